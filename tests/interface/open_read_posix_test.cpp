// tqEdfOpenRead of what is not a regular file, as a host meets it on Linux: refused at once,
// even a FIFO, which a plain open would wait on until a writer comes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "host_support.h"
#include "tqedf.h"

namespace {

constexpr unsigned char untouched = 0xAB;

// tqEdfOpenRead in a thread of its own, so that a call waiting on a FIFO cannot hang the test:
// after a while it opens the FIFO's other end and closes it again, which ends any wait.
struct GuardedOpen {
    int32_t result;
    bool returnedAtOnce;
};
GuardedOpen openReadGuarded(const std::string& path, void* general, void* signals)
{
    std::packaged_task<int32_t()> task([&] { return tqEdfOpenRead(path.c_str(), general, signals); });
    std::future<int32_t> result = task.get_future();
    std::thread caller(std::move(task));
    const bool returnedAtOnce = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    caller.join();
    return {result.get(), returnedAtOnce};
}

TEST(OpenReadPosix, WhatIsNotARegularFileIsRefusedAtOnce)
{
    const std::string folder = testFolder("_folder");
    const std::string fifo = folder + "/pipe.edf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, folder}) {
        SCOPED_TRACE(path);
        std::vector<unsigned char> general(TQEDF_GENERAL_BYTES, untouched);
        std::vector<unsigned char> signals(TQEDF_SIGNAL_INFO_BYTES, untouched);
        const GuardedOpen opened = openReadGuarded(path, general.data(), signals.data());
        EXPECT_TRUE(opened.returnedAtOnce) << "tqEdfOpenRead waited for a writer";
        EXPECT_EQ(opened.result, -1);
        EXPECT_EQ(general, std::vector<unsigned char>(TQEDF_GENERAL_BYTES, untouched));
        EXPECT_EQ(signals, std::vector<unsigned char>(TQEDF_SIGNAL_INFO_BYTES, untouched));
    }

    // No handle was taken: the next file opened gets the first one.
    EXPECT_EQ(openReadableFile(testFilePath("_readable")), 0);
    EXPECT_EQ(tqEdfClose(0), 0);
}

}  // namespace
