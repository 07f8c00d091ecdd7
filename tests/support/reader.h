// Opening built files through the engine in tests: the file, the header and the handle,
// closed and removed when the object goes.
#pragma once

#include <memory>
#include <vector>

#include "engine/format/file_type.h"
#include "engine/read/diagnostic.h"
#include "engine/result_codes.h"
#include "support/edf_builder.h"
#include "tqedf.h"

namespace edf_test {

class opened_file {
public:
    explicit opened_file(const std::vector<uint8_t>& bytes, int annotation_mode = 2, const std::string& suffix = ".edf");
    explicit opened_file(const file_builder& builder, int annotation_mode = 2);
    opened_file(const opened_file&) = delete;
    opened_file& operator=(const opened_file&) = delete;
    ~opened_file();

    bool ok() const { return result_ == 0; }
    int result() const { return result_; }
    int kind() const { return header_->file_kind; }  // file type, or the refusal's code
    int handle() const { return header_->file_handle; }
    const edf_header& header() const { return *header_; }
    const edf_diagnostic& diagnostic() const { return diagnostic_; }
    const std::string& path() const { return file_.path(); }
    void close();
    // As if the file had shrunk after the open: the handle reads from then on a copy of the
    // file's first `size` bytes. False when the copy cannot be opened.
    bool shrink_to(int64_t size);

private:
    temp_file file_;
    std::unique_ptr<temp_file> shrunk_;
    std::unique_ptr<edf_header> header_;
    edf_diagnostic diagnostic_{};
    int result_ = -1;
};

// The file_kind an open of these bytes reports (the file type, or the refusal's code).
int open_code(const std::vector<uint8_t>& bytes, int annotation_mode = 2);

// Every sample of public signal `signal`, read in blocks of `block` samples.
std::vector<double> read_all(int handle, int signal, int block);

}  // namespace edf_test
