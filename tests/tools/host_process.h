// A recorder host run as a process of its own and stopped part-way, as a crash, a power cut or
// a killed process stops one (Linux only).
#pragma once

#include <cstdint>
#include <string>

struct host_plan {
    bool bdf = false;
    int channels = 3;
    int rate = 1000;        // samples per second of every channel
    int64_t frames = 0;     // frames handed to the library before the host stops
    // When not negative: the disk takes no byte of the recording beyond this size, so the host
    // is stopped in the middle of writing a data record.
    int64_t file_size_limit = -1;
};

// Runs the host until it has handed over plan.frames frames, then kills it with SIGKILL. The
// file holds what the library had flushed by then. Fails the test when the host does not get
// that far or does not die of the signal.
void record_and_kill(const std::string& path, const host_plan& plan);

// The same recording, closed by the host as it should be.
void record_and_close(const std::string& path, const host_plan& plan);
