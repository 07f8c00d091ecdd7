// A recorder host in a process of its own, for the recovery tests: it records through the
// seven exports, queues an annotation every second, and after a given number of frames says so
// on its standard output and waits to be killed, never closing its file.
//
//   recording_host PATH edf|bdf CHANNELS RATE FRAMES [close]
//
// With "close" it closes the file and exits instead. When its standard input reaches its end
// (the test is gone) it exits at once, as if killed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/host/host_signal.h"
#include "tqedf.h"

namespace {

// Acquisition hands over frames in uneven blocks; none of these divides a data record.
constexpr int64_t block_frames[] = {1, 7, 97, 13, 251, 3, 61, 509, 29};

int usage()
{
    std::fprintf(stderr, "usage: recording_host PATH edf|bdf CHANNELS RATE FRAMES [close]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6 && argc != 7) return usage();
    const std::string path = argv[1];
    const bool bdf = std::strcmp(argv[2], "bdf") == 0;
    const int channels = std::atoi(argv[3]);
    const int rate = std::atoi(argv[4]);
    const int64_t frames = std::atoll(argv[5]);
    const bool close = argc == 7 && std::strcmp(argv[6], "close") == 0;
    if (channels < 1 || channels > 511 || rate < 1 || frames < 0) return usage();

    std::vector<ChannelDescriptor> descriptors(static_cast<size_t>(channels));
    for (ChannelDescriptor& d : descriptors) d = ChannelDescriptor{1, static_cast<float>(rate), host_resolution, {}};
    tqEdfOpenWrite(path.c_str(), bdf, static_cast<uint32_t>(channels), descriptors.data());
    const int32_t handle = 0;  // the lowest free handle, as no other file is open

    std::vector<int32_t> block;
    int64_t written = 0;
    for (size_t b = 0; written < frames; ++b) {
        int64_t count = block_frames[b % (sizeof block_frames / sizeof block_frames[0])];
        if (count > frames - written) count = frames - written;
        block.clear();
        for (int64_t f = written; f < written + count; ++f)
            for (int c = 0; c < channels; ++c) block.push_back(host_sample(c, f, bdf));
        tqEdfWriteData(handle, block.data(), static_cast<uint32_t>(block.size() * sizeof(int32_t)));
        for (int64_t f = written; f < written + count; ++f)
            if (f % rate == 0) tqEdfWriteAnnotation(handle, static_cast<double>(f / rate), -1, "second mark");
        written += count;
    }
    if (close) return tqEdfClose(handle);

    std::printf("%lld\n", static_cast<long long>(written));
    std::fflush(stdout);
    char byte = 0;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    _exit(3);  // no close, no flush of the library's stream: as a killed host
}
