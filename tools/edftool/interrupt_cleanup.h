// Files a command has begun and not yet finished are removed when Ctrl-C (SIGINT), SIGTERM or
// SIGHUP ends the process: an interrupted export must not leave half a CSV that passes for a
// whole one.
#pragma once

#include <signal.h>

#include <string>

// Installs the handlers, once, before any command runs. A signal the caller ignores (nohup)
// stays ignored.
void install_interrupt_cleanup();

// `path` is removed if a signal ends the process before forget_on_interrupt(ticket). Throws a
// tool_error when the path is too long to keep or too many files are watched.
int remove_on_interrupt(const std::string& path);
void forget_on_interrupt(int ticket);

// Holds the signals back for its lifetime, so that a step such as moving a finished file into
// place and forgetting it happens whole or not at all; a signal that came meanwhile is taken
// when it ends.
class interrupts_held {
public:
    interrupts_held();
    ~interrupts_held();
    interrupts_held(const interrupts_held&) = delete;
    interrupts_held& operator=(const interrupts_held&) = delete;

private:
    sigset_t saved_;  // the caller's signal mask
};
