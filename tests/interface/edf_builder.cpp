/*
 * Lays out a complete EDF or BDF file in one string: a fixed header of 256 bytes, another 256 for
 * each signal, then the data records. buildEdf appends the parts strictly in file order, so each
 * field's position depends on the widths before it. The same test for annotation signals decides
 * both their header unit and their record content, which keeps the two in step.
 */
#include "edf_builder.h"

namespace {

std::string padded(const std::string& text, size_t width)
{
    std::string field = text.substr(0, width);
    field.resize(width, ' ');
    return field;
}

// Without `plus` the label means nothing: such a signal is filled from sample() like the others.
bool isAnnotation(const BuiltFile& file, const BuiltSignal& signal)
{
    return file.plus && (signal.label == "EDF Annotations" || signal.label == "BDF Annotations");
}

std::string signalHeaders(const BuiltFile& file)
{
    std::string out;
    // Signal headers are grouped by field, not by signal: all labels, then the next field of all
    // signals, and so on. The widths add up to 256 per signal.
    auto each = [&](auto field, size_t width) {
        for (const BuiltSignal& s : file.signals) out += padded(field(s), width);
    };
    each([](const BuiltSignal& s) { return s.label; }, 16);
    each([](const BuiltSignal&) { return std::string(); }, 80);
    each([&](const BuiltSignal& s) { return isAnnotation(file, s) ? std::string() : s.unit; }, 8);
    each([](const BuiltSignal& s) { return s.physicalMin; }, 8);
    each([](const BuiltSignal& s) { return s.physicalMax; }, 8);
    each([](const BuiltSignal& s) { return std::to_string(s.digitalMin); }, 8);
    each([](const BuiltSignal& s) { return std::to_string(s.digitalMax); }, 8);
    each([](const BuiltSignal&) { return std::string(); }, 80);
    each([](const BuiltSignal& s) { return std::to_string(s.samplesPerRecord); }, 8);
    each([](const BuiltSignal&) { return std::string(); }, 32);
    return out;
}

}  // namespace

BuiltSignal annotationSignal(bool bdf, int samplesPerRecord)
{
    BuiltSignal signal;
    signal.label = bdf ? "BDF Annotations" : "EDF Annotations";
    signal.samplesPerRecord = samplesPerRecord;
    signal.physicalMin = "-1";
    signal.physicalMax = "1";
    signal.digitalMin = bdf ? -8388608 : -32768;
    signal.digitalMax = bdf ? 8388607 : 32767;
    return signal;
}

std::string buildEdf(const BuiltFile& file)
{
    const int bytesPerSample = file.bdf ? 3 : 2;
    const int signalCount = static_cast<int>(file.signals.size());
    // The literals are split because B is a hex digit: written together, the escape would run on
    // into "BIOSEMI".
    std::string out = file.bdf ? std::string("\xff") + "BIOSEMI" : padded("0", 8);
    out += padded(file.plus ? "X X X X" : "local patient", 80);
    out += padded(file.plus ? "Startdate 05-MAR-2024 X X X" : "local recording", 80);
    out += "05.03.24";
    out += "14.30.00";
    out += padded(std::to_string(256 * (signalCount + 1)), 8);
    out += padded(file.plus ? (file.bdf ? "BDF+C" : "EDF+C") : "", 44);
    out += padded(std::to_string(file.records), 8);
    out += padded(file.duration, 8);
    out += padded(std::to_string(signalCount), 4);
    out += signalHeaders(file);

    // Sample numbers run on across records: at 2 samples per record, record 1 starts with k = 2.
    // They are kept by position in the file, while sample() gets the signal's number among the
    // ordinary ones.
    std::vector<int64_t> next(file.signals.size(), 0);
    for (int r = 0; r < file.records; ++r) {
        bool firstAnnotationSignal = true;
        int ordinary = 0;
        for (size_t s = 0; s < file.signals.size(); ++s) {
            const BuiltSignal& signal = file.signals[s];
            const size_t bytes = size_t(signal.samplesPerRecord) * size_t(bytesPerSample);
            if (isAnnotation(file, signal)) {
                std::string text;
                if (firstAnnotationSignal) {
                    // The length 3 keeps the NUL, which a plain literal would lose. Further
                    // annotation signals get no onset and hold only NULs.
                    text = file.recordOnset(r) + std::string("\x14\x14\0", 3) + file.annotations(r);
                }
                firstAnnotationSignal = false;
                // Fills with NULs or cuts, so that the record keeps its size whatever the text's
                // length.
                text.resize(bytes, '\0');
                out += text;
                continue;
            }
            for (int i = 0; i < signal.samplesPerRecord; ++i) {
                // Low byte first, in two's complement: -2 becomes FE FF in EDF and FE FF FF in
                // BDF.
                const auto bits = static_cast<uint32_t>(file.sample(ordinary, next[s]++));
                for (int b = 0; b < bytesPerSample; ++b) out.push_back(char((bits >> (8 * b)) & 0xFF));
            }
            ++ordinary;
        }
    }
    return out;
}
