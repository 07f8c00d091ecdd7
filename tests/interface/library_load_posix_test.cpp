// Loading and unloading the library: its state starts empty and nothing else happens.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "host_support.h"
#include "tqedf.h"

namespace {

// A copy under another path loads as a second instance, with state of its own.
TEST(LibraryLoad, FreshInstanceStartsEmptyAndSaysNothing)
{
    const std::string copy = testFilePath(".so");
    std::filesystem::copy_file(TQEDF_LIBRARY_FILE, copy);
    StdoutCapture capture;
    void* library = dlopen(std::filesystem::absolute(copy).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto readNextData = reinterpret_cast<decltype(&tqEdfReadNextData)>(dlsym(library, "tqEdfReadNextData"));
    auto writeData = reinterpret_cast<decltype(&tqEdfWriteData)>(dlsym(library, "tqEdfWriteData"));
    auto closeHandle = reinterpret_cast<decltype(&tqEdfClose)>(dlsym(library, "tqEdfClose"));
    ASSERT_TRUE(readNextData != nullptr && writeData != nullptr && closeHandle != nullptr);

    double samples[8] = {};
    EXPECT_EQ(readNextData(0, samples, sizeof samples), -2);  // no recording opened for reading
    const int32_t frame[4] = {1, 2, 3, 4};
    EXPECT_EQ(writeData(0, frame, sizeof frame), -1);  // no recording to take them
    EXPECT_EQ(closeHandle(0), 0);
    EXPECT_EQ(dlclose(library), 0);
    EXPECT_EQ(capture.finish(), "");
}

}  // namespace
