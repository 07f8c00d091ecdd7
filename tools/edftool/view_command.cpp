// edftool view: a recording in the browser. A local web server for the one file named, at an
// address with a random token, until Ctrl-C.
#include <pthread.h>
#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "edftool/commands.h"
#include "edftool/output.h"
#include "edftool/recording_view.h"
#include "edftool/text_output.h"
#include "edftool/tool_error.h"
#include "edftool/view_server.h"

extern char** environ;

namespace {

// The signals that end the viewer, those the caller has not set to be ignored (nohup).
sigset_t ending_signals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) sigaddset(&set, signal_number);
    }
    return set;
}

// The desktop's browser on the page, when there is a desktop and xdg-open; 0 when none started.
pid_t open_browser(const std::string& url)
{
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) return 0;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_init(&attributes);
    // The browser must not inherit the viewer's held signals.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xdg-open", &actions, &attributes, argv, environ) != 0) child = 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

}  // namespace

int run_view(const view_options& options)
{
    // Requests must name the address as their host, which no browser does for a wildcard.
    if (options.address == "0.0.0.0" || options.address == "::" || options.address.empty())
        throw usage_error("--listen needs one address of this machine, not '" + options.address + "'");
    const auto started = std::chrono::steady_clock::now();
    recording_view view(options.file);
    view_server server(view, options.address, options.port);
    if (options.address.rfind("127.", 0) != 0 && options.address != "::1")  // beyond this machine's loopback
        write_stderr(("warning: listening on " + options.address +
                      ", not only on this machine: anyone who can reach it and has the address can read the recording")
                         .c_str());
    // The server's threads start with the ending signals held, and this one waits for them;
    // held before the address is shown, so that a Ctrl-C as soon as it shows is waited for too.
    const sigset_t ending = ending_signals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    write_stdout("viewing " + options.file + " (summarised in " + trimmed_text(seconds, 3) + " s) at\n  " + server.url() +
                 "\nCtrl-C ends it.\n");

    std::atomic<bool> stopping{false};
    std::atomic<bool> finished{false};
    bool served = true;
    std::thread serving([&] {
        served = server.run();
        finished = true;
        if (!stopping) kill(getpid(), SIGTERM);  // it gave up by itself: end the wait
    });
    pid_t browser = options.no_browser ? 0 : open_browser(server.url());
    int taken = 0;
    sigwait(&ending, &taken);
    stopping = true;
    // A signal that came before the server began to answer would find nothing to stop.
    while (!finished && !server.running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server.stop();
    serving.join();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (browser > 0) waitpid(browser, nullptr, WNOHANG);
    if (!served) write_stderr("the server stopped: it could not accept connections");
    return served ? 0 : 1;
}
