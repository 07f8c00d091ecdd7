// Dates of the Gregorian calendar counted in days, so that a start date can be moved by days
// across month and year ends, and a start time with its fraction becomes one instant.
#pragma once

#include <cstdint>
#include <string>

struct calendar_date {
    int64_t year;
    int month;  // 1..12
    int day;    // 1..31
};

// Whether the day lies within its month (no 31 February, no 29 February outside leap years).
bool is_calendar_date(calendar_date date);
// 28 to 31.
int days_in_month(int64_t year, int month);

// Days from 1970-01-01 (day 0); a day beyond its month's end counts on into the next month.
int64_t days_from_date(calendar_date date);
calendar_date date_from_days(int64_t days);

// "2024-05-01": the year with at least four digits, the month and day as they are.
std::string iso_date(calendar_date date);
