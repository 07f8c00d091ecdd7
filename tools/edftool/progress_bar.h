// A progress bar on standard error, drawn only when it is a terminal and the work is long.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class progress_bar {
public:
    // `quiet`: never draw (say, when the results themselves go to the terminal).
    explicit progress_bar(std::string what, bool quiet = false);
    ~progress_bar();  // clears the bar
    progress_bar(const progress_bar&) = delete;
    progress_bar& operator=(const progress_bar&) = delete;

    // Cheap enough to call for every unit of work.
    void update(int64_t done, int64_t total)
    {
        if (enabled_ && ++calls_ % 4096 == 0) draw(done, total);
    }

private:
    void draw(int64_t done, int64_t total);

    std::string what_;
    bool enabled_;
    bool shown_ = false;
    uint64_t calls_ = 0;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point drawn_;
};
