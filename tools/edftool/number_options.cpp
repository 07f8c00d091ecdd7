/*
 * Builds CLI11 validators that parse an option's text with from_chars and return an empty string
 * to accept it, or the reason for refusing it. Both work in the same order: drop a leading '+',
 * parse, check that the parse used up the text, then compare with the inclusive bounds. The text
 * itself is left as typed, and the messages quote it that way.
 */
#include "edftool/number_options.h"

#include <charconv>
#include <cmath>

#include "edftool/text_output.h"

namespace {

std::string in_quotes(const std::string& text) { return "'" + text + "'"; }

// The text without a leading '+', which from_chars does not take.
std::string unsigned_sign(const std::string& text) { return text.size() > 1 && text[0] == '+' ? text.substr(1) : text; }

// Bounds as people write them: 100000, not 1e+05.
std::string bound_text(double bound)
{
    // The 1e15 limit keeps the cast within long long. 100000.0 prints as "100000", while 0.5 is
    // not whole and goes to shortest_text.
    return std::fabs(bound) < 1e15 && bound == std::floor(bound) ? std::to_string(static_cast<long long>(bound))
                                                                 : shortest_text(bound);
}

std::string outside(double low, double high, const std::string& text)
{
    return in_quotes(text) + " is outside " + bound_text(low) + " to " + bound_text(high);
}

}  // namespace

CLI::Validator real_within(double low, double high, const std::string& what)
{
    return CLI::Validator(
        [low, high](std::string& text) -> std::string {
            const std::string digits = unsigned_sign(text);
            double value = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            // from_chars stops at the first character it cannot use, so "12abc" parses as 12 and
            // is caught by the end check. It also accepts "inf" and "nan", hence isfinite.
            if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
                return in_quotes(text) + " is not a number";
            if (!(value >= low && value <= high)) return outside(low, high, text);
            return "";
        },
        what);
}

CLI::Validator whole_within(long long low, long long high, const std::string& what)
{
    return CLI::Validator(
        [low, high](std::string& text) -> std::string {
            const std::string digits = unsigned_sign(text);
            long long value = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            // Must come before the syntax test: 99999999999999999999 is a whole number that
            // overflows long long, so the user is told the range.
            if (error == std::errc::result_out_of_range) return outside(static_cast<double>(low), static_cast<double>(high), text);
            // "1e2" stops at the 'e' and "2.5" at the point, so both fail the end check.
            if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
                return in_quotes(text) + " is not a whole number";
            if (value < low || value > high) return outside(static_cast<double>(low), static_cast<double>(high), text);
            return "";
        },
        what);
}
