// The three-letter month names of EDF+ dates ("02-AUG-1951"), read and written alike.
#pragma once

constexpr const char* edf_month_names[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                             "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
