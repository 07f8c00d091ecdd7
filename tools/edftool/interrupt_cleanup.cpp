#include "edftool/interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "edftool/tool_error.h"

namespace {

constexpr int watched_signals[] = {SIGINT, SIGTERM, SIGHUP};

// A command makes at most an output and a backup at a time.
struct watched_file {
    volatile sig_atomic_t armed;
    char path[PATH_MAX];
};
watched_file watched[4];

sigset_t watched_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : watched_signals) sigaddset(&set, signal_number);
    return set;
}

// Only async-signal-safe calls: unlink, sigaction, raise. The paths are written while the
// signals are held, so the handler never sees half of one.
extern "C" void remove_and_end(int signal_number)
{
    for (watched_file& file : watched)
        if (file.armed) unlink(file.path);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
    // Taken as the handler returns: the process ends as the signal asks (raise fails only for
    // a signal number that is not one).
    static_cast<void>(raise(signal_number));
}

}  // namespace

void install_interrupt_cleanup()
{
    for (int signal_number : watched_signals) {
        struct sigaction previous {};
        if (sigaction(signal_number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = remove_and_end;
        action.sa_mask = watched_set();
        sigaction(signal_number, &action, nullptr);
    }
}

int remove_on_interrupt(const std::string& path)
{
    if (path.size() >= sizeof watched[0].path) throw tool_error("the path " + path.substr(0, 40) + "... is too long");
    interrupts_held held;
    for (int ticket = 0; ticket < static_cast<int>(sizeof watched / sizeof watched[0]); ++ticket) {
        if (watched[ticket].armed) continue;
        std::memcpy(watched[ticket].path, path.c_str(), path.size() + 1);
        watched[ticket].armed = 1;
        return ticket;
    }
    throw tool_error("too many unfinished files");
}

void forget_on_interrupt(int ticket)
{
    interrupts_held held;
    watched[ticket].armed = 0;
}

interrupts_held::interrupts_held() : saved_()
{
    const sigset_t set = watched_set();
    sigprocmask(SIG_BLOCK, &set, &saved_);
}

interrupts_held::~interrupts_held() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
