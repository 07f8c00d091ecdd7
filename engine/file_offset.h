// 64-bit positioning of the standard streams on every platform: the long-based calls
// stop at 2 GiB on 32-bit Windows.
#pragma once

#include <cstdint>
#include <cstdio>

// As fseek: 0 on success.
int edf_seek(std::FILE* stream, int64_t offset, int origin);
// As ftell: the position, or -1.
int64_t edf_tell(std::FILE* stream);
