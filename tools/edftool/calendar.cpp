/*
 * Converts between dates and day numbers with whole-number arithmetic alone. The two conversions
 * undo each other for real dates because both count years from March and use the same day offset,
 * so a change to one needs its match in the other. Neither checks its input; that is left to
 * is_calendar_date.
 */
#include "edftool/calendar.h"

#include <cstdio>

namespace {

// Whole-number division rounded down, also for negative days.
int64_t floor_div(int64_t value, int64_t divisor) { return value / divisor - (value % divisor < 0 ? 1 : 0); }

}  // namespace

int days_in_month(int64_t year, int month)
{
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    // Must come before the table lookup. The 0 also makes is_calendar_date reject every day of
    // such a month.
    if (month < 1 || month > 12) return 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

bool is_calendar_date(calendar_date date) { return date.day >= 1 && date.day <= days_in_month(date.year, date.month); }

// The year is counted from March, so that the leap day ends it; eras of 400 years repeat exactly.
int64_t days_from_date(calendar_date date)
{
    const int64_t year = date.year - (date.month <= 2 ? 1 : 0);
    const int64_t era = floor_div(year, 400);
    const int64_t year_of_era = year - era * 400;
    const int64_t month_from_march = (date.month + 9) % 12;
    // March to July last 153 days, and the rounding spreads the 31s and 30s: April (1) starts at
    // 155 / 5 = 31, May (2) at 308 / 5 = 61.
    const int64_t day_of_year = (153 * month_from_march + 2) / 5 + date.day - 1;
    const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;  // 719468: days from 0000-03-01 to 1970-01-01
}

calendar_date date_from_days(int64_t days)
{
    const int64_t shifted = days + 719468;
    const int64_t era = floor_div(shifted, 146097);
    const int64_t day_of_era = shifted - era * 146097;
    // Leap days are taken out before dividing by 365. The last term matters on the era's final
    // day: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
    const int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const int64_t month_from_march = (5 * day_of_year + 2) / 153;
    const int day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
    const int month = static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
    return calendar_date{year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::string iso_date(calendar_date date)
{
    char text[48];  // room for any year, month and day
    static_cast<void>(std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(date.year),
                                    date.month, date.day));
    return text;
}
