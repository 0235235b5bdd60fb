// The stop flag: one lock-free integer, so that a signal handler may set it, and the handlers
// that set it.
#include "tools/offhand-sim/stop_request.h"

#include <atomic>

#include "tools/offhand-sim/exit_codes.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

namespace offhand_sim {
namespace {

std::atomic<int> stopCode{0};  // the exit code asked for; 0: none
static_assert(std::atomic<int>::is_always_lock_free);

#ifdef _WIN32
BOOL WINAPI onConsoleBreak(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    requestStop(interruptedExit);
    return TRUE;
}
#else
void onSignal(int signal) {
    requestStop(exitBySignal + signal);
}
#endif

}  // namespace

void stopOnSignals() {
#ifdef _WIN32
    SetConsoleCtrlHandler(onConsoleBreak, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU}) {
        sigaction(signal, &action, nullptr);
    }
    action.sa_handler = SIG_IGN;
    for (const int signal : {SIGPIPE, SIGXFSZ}) {
        sigaction(signal, &action, nullptr);
    }
#endif
}

void requestStop(int exitCode) {
    int none = 0;
    stopCode.compare_exchange_strong(none, exitCode);
}

void stopIfRequested() {
    if (stopCode.load(std::memory_order_relaxed) == 0) {
        return;
    }
    if (const int exitCode = stopCode.exchange(0); exitCode != 0) {
        throw Stopped{exitCode};
    }
}

int stopRequested() {
    return stopCode.load();
}

}  // namespace offhand_sim
