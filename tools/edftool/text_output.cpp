/*
 * Turns numbers, ticks and raw header bytes into text for output, and digits back into a number.
 * The conversions of doubles go through to_chars and from_chars, which ignore the locale.
 * trimmed_text() shortens what fixed_text() gives, and clock_text() puts hours and minutes before
 * the seconds of ticks_as_seconds(). The functions share no state, so they can be called in any
 * order.
 */
#include "edftool/text_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/format/seconds_text.h"

std::string fixed_text(double value, int decimals)
{
    // The largest double has 309 digits before the point; with a sign, the point and 17 decimals
    // that makes 328 characters.
    char text[400];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed,
                                std::clamp(decimals, 0, 17));
    if (result.ec != std::errc()) return "nan";
    std::string out(text, result.ptr);
    // Rounding can leave a sign on zero: -0.001 with 2 decimals comes out as "-0.00" and must read
    // "0.00".
    if (out.find_first_not_of("-0.") == std::string::npos && out[0] == '-') out.erase(0, 1);  // no "-0.00"
    return out;
}

std::string shortest_text(double value)
{
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    return result.ec == std::errc() ? std::string(text, result.ptr) : "nan";
}

std::string trimmed_text(double value, int decimals)
{
    std::string out = fixed_text(value, decimals);
    // Without a point the zeros at the end carry value: 100 with 0 decimals must not become "1".
    if (out.find('.') == std::string::npos) return out;
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.') out.pop_back();
    return out;
}

std::string ticks_as_seconds(int64_t ticks)
{
    char text[edf_seconds_text_size];
    return std::string(text, static_cast<size_t>(edf_format_seconds(text, ticks, edf_plain_seconds)));
}

std::string count_text(long long count, const std::string& singular)
{
    return std::to_string(count) + " " + singular + (count == 1 ? "" : "s");
}

int decimals_for_step(double step)
{
    step = std::fabs(step);
    // Written as a negation so that NaN lands here too.
    if (!(step > 0) || !std::isfinite(step)) return 6;
    // One digit more than the step needs, so neighbouring values never print alike.
    // Steps read from 8-character header texts are a hair off round numbers (0.0099999...).
    double digits = std::ceil(-std::log10(step) - 1e-4) + 1;
    // A step of 0.01 gives ceil(2 - 0.0001) + 1 = 3; 0.0099999 gives 3 as well, where without the
    // 1e-4 it would give 4. A step of 1000 comes to -2 and is raised to 0.
    return static_cast<int>(std::clamp(digits, 0.0, 15.0));
}

std::string trim_right(const std::string& text)
{
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string csv_field(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        // A quote inside a quoted field is written twice.
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string clock_text(int64_t ticks)
{
    if (ticks < 0) return ticks_as_seconds(ticks) + " s";  // lengths are never negative
    int64_t whole = ticks / edf_ticks_per_second;
    // The remainder keeps the fraction: 3723.5 s leaves "3.5", padded to "03.5", with 62 whole
    // minutes, so the result is "1:02:03.5".
    std::string seconds = ticks_as_seconds(ticks % (60 * edf_ticks_per_second));  // seconds within the minute
    if (whole % 60 < 10) seconds = "0" + seconds;
    int64_t minutes = whole / 60;
    if (minutes < 60) return std::to_string(minutes) + ":" + seconds;
    // Adding 100 and dropping the first digit pads to two places: 2 becomes "102", then "02".
    std::string mm = std::to_string(minutes % 60 + 100).substr(1);
    return std::to_string(minutes / 60) + ":" + mm + ":" + seconds;
}

std::string one_line(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return text;
}

double decimal_value(const std::string& text)
{
    double value = 0;
    // from_chars leaves value alone when it fails, so the 0 set above is the answer then.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string valid_utf8(const std::string& text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        auto byte = [&text](size_t at) { return static_cast<unsigned char>(text[at]); };
        unsigned char lead = byte(i);
        // The lead byte's high bits give the sequence length: 0xC3 starts two bytes, while a
        // continuation byte such as 0xA9 starts none and gets 0.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        bool whole = length > 0 && i + length <= text.size() && !(lead == 0xC0 || lead == 0xC1 || lead > 0xF4);
        for (size_t k = 1; whole && k < length; ++k) whole = (byte(i + k) & 0xC0) == 0x80;
        // No overlong forms, surrogates or code points beyond U+10FFFF.
        if (whole && length == 3) whole = !(lead == 0xE0 && byte(i + 1) < 0xA0) && !(lead == 0xED && byte(i + 1) >= 0xA0);
        if (whole && length == 4) whole = !(lead == 0xF0 && byte(i + 1) < 0x90) && !(lead == 0xF4 && byte(i + 1) >= 0x90);
        if (!whole) {
            out += "\xEF\xBF\xBD";
            // Only one byte is given up, so the next is tried as a lead itself: a Latin-1 0xE9
            // before "t" becomes one U+FFFD and the "t" survives.
            ++i;
            continue;
        }
        out.append(text, i, length);
        i += length;
    }
    return out;
}
