// The start, the patient and the free-text signal fields of a file being written. Each returns
// 0, or -1 and changes nothing: bad handle (or one opened for reading), bad signal index, a
// value out of range, absent text, or a header already written.
#pragma once

#include <cstdint>

// The start date and time; without it the header takes the local clock when it is written.
// A year the header's two digits hold (1985..2084), a day 1..31 of a month 1..12, an hour
// 0..23, a minute and a second 0..59.
int edf_set_start(int handle, int year, int month, int day, int hour, int minute, int second);
// The EDF+ patient subfields: code, sex ("Male", "Female" or "" for unknown), birth date as
// "dd.mm.yyyy" or "" for unknown, full name, and the rest; each the first 80 bytes. The header
// writer turns spaces into underscores and fills the field to 80 characters.
int edf_set_patient(int handle, const char* code, const char* sex, const char* birthdate, const char* name,
                    const char* extra);
// The signal's transducer type and prefiltering, each the first 80 bytes, trimmed of spaces.
int edf_set_transducer(int handle, int signal, const char* text);
int edf_set_prefilter(int handle, int signal, const char* text);
