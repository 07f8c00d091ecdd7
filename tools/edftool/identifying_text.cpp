/*
 * Gathers the texts that could name a patient and counts, or overwrites, the places where they
 * stand in a buffer. identifying_terms puts the longest first, and identifying_hits depends on
 * that order because it takes the first term that matches at a position. Terms keep their own case
 * and are compared without regard to it.
 */
#include "edftool/identifying_text.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "edftool/recording.h"
#include "edftool/text_output.h"

namespace {

constexpr size_t shortest_word = 3;  // shorter words (an initial, "F") stand in too much else

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

void add_term(std::vector<std::string>& terms, std::string term)
{
    term = trim_right(term);
    if (term.empty() || term == "X" || std::find(terms.begin(), terms.end(), term) != terms.end()) return;
    terms.push_back(std::move(term));
}

void add_words(std::vector<std::string>& terms, const std::string& text)
{
    std::istringstream words(text);
    for (std::string word; words >> word;)
        if (word.size() >= shortest_word) add_term(terms, word);
}

std::string with(std::string text, char from, char to)
{
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

}  // namespace

std::vector<std::string> identifying_terms(const recording& file)
{
    const edf_header& h = file.header();
    std::vector<std::string> terms;
    if (!file.is_plus()) {
        const std::string field = trim_right(h.patient_field);
        add_words(terms, field);
        // The second pass also splits at underscores: "AB12_east" gives itself first, then "AB12"
        // and "east". Repeats are dropped by add_term.
        add_words(terms, with(field, '_', ' '));
    } else {
        // The code and the whole name skip the minimum length, which add_words applies to single
        // words.
        add_term(terms, h.patient_code);
        add_term(terms, with(h.patient_code, ' ', '_'));
        const std::string name = h.patient_fullname;  // the reader gives its underscores as spaces
        add_term(terms, name);
        add_term(terms, with(name, ' ', '_'));
        add_words(terms, name);
    }
    // Longest first, so that where a name and a word of it both stand, the name is the hit.
    std::sort(terms.begin(), terms.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return terms;
}

int identifying_hits(char* text, size_t size, const std::vector<std::string>& terms, bool redact)
{
    int hits = 0;
    for (size_t at = 0; at < size;) {
        const auto found = std::find_if(terms.begin(), terms.end(), [&](const std::string& term) {
            // The length test comes first, so the comparison never reads past the end of the
            // buffer.
            return term.size() <= size - at &&
                   std::equal(term.begin(), term.end(), text + at, [](char a, char b) { return lower(a) == lower(b); });
        });
        if (found == terms.end()) {
            ++at;
            continue;
        }
        ++hits;
        if (redact) std::fill(text + at, text + at + found->size(), 'X');
        // The search goes on after the hit, so hits never overlap.
        at += found->size();
    }
    return hits;
}
