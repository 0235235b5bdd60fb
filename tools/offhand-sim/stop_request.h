// The stop that a signal or Ctrl-C asks for: set from a handler, looked at while a recording is
// read, while frames run and while a replay's recording is looked through.
#pragma once

namespace offhand_sim {

// What a shell reports for a program that Ctrl-C ended.
inline constexpr int interruptedExit = 130;

// What stopIfRequested() throws when a stop was asked for: the exit code asked for.
struct Stopped {
    int exitCode = interruptedExit;
};

// Stops the run at the next look (the ride or the replay then ends as at its end: the plug-in
// unloaded, its game folder removed) with `exitCode` (a signal's: 128 and its number); the
// first one asked for stays. Safe in a signal handler and from any thread.
void requestStop(int exitCode = interruptedExit);

// Throws Stopped, and forgets the stop, when one was asked for. Cheap enough for every line.
void stopIfRequested();

}  // namespace offhand_sim
