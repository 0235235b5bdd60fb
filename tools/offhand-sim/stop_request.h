// The stop that a signal or Ctrl-C asks for: set from a handler, looked at while a recording is
// read, while frames run and while a replay's recording is looked through. Every tool that plays
// the plug-in in the game double sets it up the same way, with stopOnSignals().
#pragma once

namespace offhand_sim {

// What a shell reports for a program that Ctrl-C ended.
inline constexpr int interruptedExit = 130;

// What stopIfRequested() throws when a stop was asked for: the exit code asked for.
struct Stopped {
    int exitCode = interruptedExit;
};

// Every signal that would end the program short of SIGKILL (Ctrl-C, SIGTERM as `timeout` sends
// it, SIGHUP of a closed terminal, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU) asks for a stop
// with 128 and its number; on Windows the console's Ctrl-C and Ctrl-Break ask for 130. A closed
// pipe and a file past its size limit (SIGPIPE, SIGXFSZ) fail the write that meets them instead,
// so that the failure is told. Either way the run ends as at its end, its game folder removed.
void stopOnSignals();

// Stops the run at the next look, as at its end, with `exitCode` (a signal's: 128 and its
// number); the first one asked for stays. Safe in a signal handler and from any thread.
void requestStop(int exitCode = interruptedExit);

// Throws Stopped, and forgets the stop, when one was asked for. Cheap enough for every line.
void stopIfRequested();

// The exit code asked for, 0 when none; kept, for a loop that ends by itself.
int stopRequested();

}  // namespace offhand_sim
