// Fitting a fuzz input to the file size its header declares: the header is kept as it is and
// the data records are cut or padded with 0x00 to the number and size the header gives. Almost
// every mutation of a valid file changes its size, which the reader refuses at once; fitted,
// the mutations reach the data records, the record window and the annotation walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The input fitted, or unchanged when its header gives no usable size (a count or size field
// that is no number, fewer than 1 or more than 512 signals, no data record, a header longer
// than the input) or a size above `largest` bytes.
std::vector<uint8_t> fuzz_fit_to_declared_size(const uint8_t* data, size_t size, size_t largest);
