/*
 * Builds the explanation for a refused file step by step and renders it as one line of text.
 * edf_refuse has to come first, because it wipes the caller's struct; the edf_diagnose_ functions
 * then add the found bytes, the signal, the record or a requirement with numbers to that same
 * struct. edf_describe_diagnostic only reads the result and picks its wording from which parts
 * were filled. Text too long for its place is cut, never reported as an error.
 */
#include "engine/read/diagnostic.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

void copy_text(char* out, size_t size, const char* text)
{
    // Callers pass a null requirement when edf_diagnose_required will supply the text afterwards;
    // the field is then empty until that call.
    if (text == nullptr) text = "";
    static_cast<void>(std::snprintf(out, size, "%s", text));  // a longer text is cut to the field
}

}  // namespace

int edf_refuse(edf_diagnostic* diagnostic, int code, const char* rule, const char* field,
               const char* required)
{
    if (diagnostic == nullptr) return code;
    // Clears the label, found bytes and requirement of an earlier refusal, so anything added
    // before this call is lost.
    std::memset(diagnostic, 0, sizeof *diagnostic);
    diagnostic->code = code;
    // Zero is a valid index for both signal and record, so "not concerned" needs -1 here.
    diagnostic->signal = -1;
    diagnostic->record = -1;
    copy_text(diagnostic->rule, sizeof diagnostic->rule, rule);
    copy_text(diagnostic->field, sizeof diagnostic->field, field);
    copy_text(diagnostic->required, sizeof diagnostic->required, required);
    return code;
}

void edf_diagnose_found(edf_diagnostic* diagnostic, const void* bytes, size_t length)
{
    if (diagnostic == nullptr) return;
    const auto* in = static_cast<const unsigned char*>(bytes);
    char* out = diagnostic->found;
    // With a 128-byte field, room is 124: at worst the dots fill bytes 124 to 126 and the NUL
    // takes byte 127.
    const size_t room = sizeof diagnostic->found - 4;  // keeps space for "..." and the NUL
    size_t used = 0;
    while (length > 0 && in[length - 1] == ' ') --length;  // the padding of a field says nothing
    for (size_t i = 0; i < length; ++i) {
        char piece[5];
        if (in[i] >= 0x20 && in[i] <= 0x7E) {
            piece[0] = static_cast<char>(in[i]);
            piece[1] = '\0';
        } else {
            static_cast<void>(std::snprintf(piece, sizeof piece, "\\x%02X", in[i]));  // fits: 4 + NUL
        }
        const size_t n = std::strlen(piece);
        // Pieces go in whole or not at all, so an escape is never split: with 122 bytes used, a
        // 4-byte escape would reach 126, so the dots follow at 122 instead.
        if (used + n > room) {
            std::memcpy(out + used, "...", 3);
            used += 3;
            break;
        }
        std::memcpy(out + used, piece, n);
        used += n;
    }
    out[used] = '\0';
}

void edf_diagnose_signal(edf_diagnostic* diagnostic, int signal, const char* label)
{
    if (diagnostic == nullptr) return;
    diagnostic->signal = signal;
    size_t n = 0;
    while (label != nullptr && n < sizeof diagnostic->label - 1 && label[n] != '\0') ++n;
    // The test also keeps a null label, for which n stays 0, away from memcpy.
    if (n > 0) std::memcpy(diagnostic->label, label, n);
    diagnostic->label[n] = '\0';
}

void edf_diagnose_record(edf_diagnostic* diagnostic, int64_t record)
{
    if (diagnostic != nullptr) diagnostic->record = record;
}

// NOLINTNEXTLINE(cert-dcl50-cpp): printf-style, so that the compiler checks each format
void edf_diagnose_required(edf_diagnostic* diagnostic, const char* format, ...)
{
    if (diagnostic == nullptr) return;
    va_list arguments;
    va_start(arguments, format);
    // A longer requirement is cut to the field.
    static_cast<void>(std::vsnprintf(diagnostic->required, sizeof diagnostic->required, format, arguments));
    va_end(arguments);
}

size_t edf_describe_diagnostic(const edf_diagnostic* diagnostic, char* out, size_t size)
{
    if (out == nullptr || size == 0) return 0;
    out[0] = '\0';
    if (diagnostic == nullptr) return 0;
    // Labels are space-padded in the file; the message shows them without the padding.
    char label[sizeof diagnostic->label];
    // Trimming works on a copy, so the caller's diagnostic keeps the label as written.
    std::memcpy(label, diagnostic->label, sizeof label);
    label[sizeof label - 1] = '\0';
    for (size_t n = std::strlen(label); n > 0 && label[n - 1] == ' '; --n) label[n - 1] = '\0';

    char where[96] = "";  // room for the longest: a 16-byte label and a 19-digit record
    if (diagnostic->signal >= 0 && diagnostic->record >= 0) {
        static_cast<void>(std::snprintf(where, sizeof where, "signal %d '%s', data record %lld: ",
                                        static_cast<int>(diagnostic->signal), label,
                                        static_cast<long long>(diagnostic->record)));
    } else if (diagnostic->signal >= 0) {
        static_cast<void>(std::snprintf(where, sizeof where, "signal %d '%s': ",
                                        static_cast<int>(diagnostic->signal), label));
    } else if (diagnostic->record >= 0) {
        static_cast<void>(std::snprintf(where, sizeof where, "data record %lld: ",
                                        static_cast<long long>(diagnostic->record)));
    }
    const bool has_found = diagnostic->found[0] != '\0';
    const bool has_required = diagnostic->required[0] != '\0';
    // The quotes and the colon appear only with the part they belong to: with no found bytes the
    // line reads "file size: file is 10 bytes longer...".
    const int n = std::snprintf(out, size, "%s%s%s%s%s%s%s", where, diagnostic->field,
                                has_found ? " \"" : "", diagnostic->found, has_found ? "\"" : "",
                                has_required ? ": " : "", diagnostic->required);
    if (n < 0) return 0;
    // snprintf returns the length the whole line would need, so a 40-character line in a 10-byte
    // buffer reports the 9 characters really written.
    return static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
}
