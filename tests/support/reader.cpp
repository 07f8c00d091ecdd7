/*
 * Opens byte images through the engine by way of a temporary file and keeps the outcome whether or
 * not the open succeeded. A zero result marks a live handle, and closing resets it.
 */
#include "support/reader.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/close_handle.h"
#include "engine/handle_table.h"
#include "engine/read/open_read.h"
#include "engine/read/samples.h"

namespace edf_test {

opened_file::opened_file(const std::vector<uint8_t>& bytes, int annotation_mode, const std::string& suffix)
    : file_(bytes, suffix), header_(new edf_header())
{
    result_ = edf_open_for_reading_diagnosed(file_.c_str(), header_.get(), annotation_mode, &diagnostic_);
}

opened_file::opened_file(const file_builder& builder, int annotation_mode)
    : opened_file(builder.bytes(), annotation_mode)
{
}

opened_file::~opened_file() { close(); }

void opened_file::close()
{
    // Only a successful open has a handle to close; the reset makes the destructor's second call
    // do nothing.
    if (result_ == 0) edf_close_handle(header_->file_handle);
    result_ = -1;
}

bool opened_file::shrink_to(int64_t size)
{
    std::ifstream in(file_.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A size beyond the file's end would add zero bytes instead of cutting.
    bytes.resize(static_cast<size_t>(size));
    shrunk_ = std::make_unique<temp_file>(bytes);
    // A reference into the engine's own table, so the reopened stream replaces the one the handle
    // reads. The object must hold an open handle here.
    std::FILE*& stream = edf_open_files[handle()]->stream;
    static_cast<void>(std::fclose(stream));
    stream = std::fopen(shrunk_->c_str(), "rb");
    return stream != nullptr;
}

int open_code(const std::vector<uint8_t>& bytes, int annotation_mode)
{
    opened_file file(bytes, annotation_mode);
    return file.kind();
}

std::vector<double> read_all(int handle, int signal, int block)
{
    std::vector<double> all;
    std::vector<double> buffer(static_cast<size_t>(block));
    for (;;) {
        const int got = edf_get_physical_samples(handle, signal, block, buffer.data());
        // Zero ends the signal and a negative result is a failure; both return what was read so
        // far.
        if (got <= 0) break;
        all.insert(all.end(), buffer.begin(), buffer.begin() + got);
    }
    return all;
}

}  // namespace edf_test
