// Reading several signals over a stretch of whole data records, a chunk of records at a time and
// each signal of a chunk in turn, so that the engine's record window serves them all and the
// file is read about once, however many signals there are.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class recording;

// Calls `take(signal, first, values, count)` for each signal of `signals` and each chunk of
// records [first_record, end_record): `count` values of the signal from its sample `first` on,
// in order. A signal that cannot be read throws a tool_error.
void read_record_chunks(recording& file, const std::vector<int>& signals, int64_t first_record, int64_t end_record,
                        const std::function<void(int signal, int64_t first, const double* values, int64_t count)>& take);
