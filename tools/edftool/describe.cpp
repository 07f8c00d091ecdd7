#include "edftool/describe.h"

#include <cstdio>

#include "edftool/recording.h"
#include "edftool/text_output.h"

namespace {

std::string two_digits(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

}  // namespace

std::string start_text(const recording& file)
{
    const edf_header& h = file.header();
    std::string out = std::to_string(h.start_year) + "-" + two_digits(h.start_month) + "-" + two_digits(h.start_day) +
                      " " + two_digits(h.start_hour) + ":" + two_digits(h.start_minute) + ":" +
                      two_digits(h.start_second);
    if (h.start_fraction == 0) return out;
    std::string fraction = ticks_as_seconds(h.start_fraction);
    return h.start_fraction > 0 ? out + fraction.substr(1) : out + " " + fraction + " s";
}

std::string type_text(const recording& file)
{
    bool bdf = file.header().file_kind >= 2;
    return file.type_name() + (bdf ? " (24-bit samples)" : " (16-bit samples)");
}

std::string length_text(const recording& file)
{
    int64_t length = file.header().recording_length;
    return ticks_as_seconds(length) + " s (" + clock_text(length) + ")";
}

std::string records_text(const recording& file)
{
    return count_text(file.header().record_count, "record") + " of " + ticks_as_seconds(file.header().record_duration) +
           " s";
}

std::string count_text(long long count, const std::string& singular)
{
    return std::to_string(count) + " " + singular + (count == 1 ? "" : "s");
}

std::vector<std::pair<std::string, std::string>> patient_fields(const recording& file)
{
    const edf_header& h = file.header();
    if (!file.is_plus()) return {{"patient", trim_right(h.patient_field)}};
    return {{"code", h.patient_code},
            {"sex", h.patient_sex},
            {"birthdate", h.patient_birthdate},
            {"name", h.patient_fullname},
            {"additional", trim_right(h.patient_extra)}};
}

std::vector<std::pair<std::string, std::string>> recording_fields(const recording& file)
{
    const edf_header& h = file.header();
    if (!file.is_plus()) return {{"recording", trim_right(h.recording_field)}};
    return {{"admin code", h.admin_code},
            {"technician", h.technician_name},
            {"equipment", h.equipment_name},
            {"additional", trim_right(h.recording_extra)}};
}
