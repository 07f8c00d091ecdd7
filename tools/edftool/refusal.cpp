#include "edftool/refusal.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/file_offset.h"
#include "engine/handle_table.h"
#include "engine/header_layout.h"
#include "engine/number_parse.h"
#include "engine/read/open_read.h"
#include "engine/result_codes.h"

namespace {

struct file_closer {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

std::string why_not_openable(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return "it is a directory";
    file_ptr stream(std::fopen(path.c_str(), "rb"));
    if (!stream) return std::strerror(errno);
    return "it cannot be opened";
}

// A header shorter than it declares: say how much is there and how much is needed.
std::string why_short(const std::string& path)
{
    file_ptr stream(std::fopen(path.c_str(), "rb"));
    if (!stream || edf_seek(stream.get(), 0, SEEK_END) != 0) return "its header is cut short";
    int64_t size = edf_tell(stream.get());
    if (size < edf_fixed_header_bytes)
        return "the file holds " + std::to_string(size) + " bytes, fewer than the " +
               std::to_string(edf_fixed_header_bytes) + " of a fixed header";
    char count_text[8] = {};
    std::rewind(stream.get());
    if (edf_seek(stream.get(), edf_field_signal_count.offset, SEEK_SET) != 0 ||
        std::fread(count_text, 1, edf_field_signal_count.width, stream.get()) !=
            static_cast<size_t>(edf_field_signal_count.width))
        return "its header is cut short";
    int signals = static_cast<int>(edf_text_to_double(count_text));
    return "the file holds " + std::to_string(size) + " bytes, but a header for " + std::to_string(signals) +
           " signals needs " + std::to_string(int64_t{edf_signal_header_bytes} * (signals + 1));
}

std::string reason_for(const std::string& path, int code)
{
    switch (code) {
    case edf_error_file_open: return why_not_openable(path);
    case edf_error_short_header: return why_short(path);
    case edf_error_discontinuous:
        return "it is a discontinuous recording (EDF+D or BDF+D), which the reader does not take";
    case edf_error_format: return "its header or its annotation signals break the format";
    case edf_error_argument: return "there is not enough memory to open it";
    case edf_error_too_many_files: return "too many files are open";
    case edf_error_already_open: return "it is already open";
    default: return "the reader refuses it (result " + std::to_string(code) + ")";
    }
}

}  // namespace

int open_for_reading(const std::string& path, edf_header* header, std::string* reason)
{
    if (!edf_path_fits(path.c_str())) {
        *reason = "its path is longer than the 1023 bytes the reader takes";
        return edf_error_argument;
    }
    if (edf_open_for_reading(path.c_str(), header, edf_annotations_all) == 0) return 0;
    *reason = reason_for(path, header->file_kind);
    return header->file_kind;
}
