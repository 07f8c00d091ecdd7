// A small tmpfs of the test's own, mounted inside its scratch folder (Linux, as root only): a
// disk that fills up after a known number of bytes, or one that takes no writes at all.
#pragma once

#include <string>

class scratch_mount {
public:
    // Mounts a tmpfs of `bytes` (whole pages) at `folder`, which must exist and be empty;
    // read_only: nothing can be created in it.
    scratch_mount(const std::string& folder, long long bytes, bool read_only = false);
    ~scratch_mount();
    scratch_mount(const scratch_mount&) = delete;
    scratch_mount& operator=(const scratch_mount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why_not() const { return why_not_; }  // when not mounted: the reason

private:
    std::string folder_;
    bool mounted_ = false;
    std::string why_not_;
};
