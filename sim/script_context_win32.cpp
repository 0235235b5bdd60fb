// Script context on Windows: a fiber, as the real host uses.
#include <windows.h>

#include <cstdlib>

#include "sim/script_context.h"

namespace sim {
namespace {

struct Context {
    void* host = nullptr;
    void* script = nullptr;
    void (*entry)() = nullptr;
    bool inside = false;
    bool finished = false;
};

Context* current = nullptr;

// GCC 12 takes the segment read inside GetCurrentFiber for an out-of-bounds access.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
void* hostFiber() {
    return IsThreadAFiber() ? GetCurrentFiber() : ConvertThreadToFiber(nullptr);
}
#pragma GCC diagnostic pop

void WINAPI fiberMain(void*) {
    Context& c = *current;
    c.entry();
    c.finished = true;
    c.inside = false;
    SwitchToFiber(c.host);
}

}  // namespace

void startScript(void (*entry)()) {
    dropScript();
    auto* c = new Context;
    c->entry = entry;
    c->script = CreateFiber(1 << 20, fiberMain, nullptr);
    current = c;
}

bool scriptStarted() {
    return current != nullptr && !current->finished;
}

void resumeScript() {
    if (!scriptStarted() || current->inside) {
        return;
    }
    Context& c = *current;
    c.host = hostFiber();
    c.inside = true;
    SwitchToFiber(c.script);
}

void yieldToHost() {
    if (current == nullptr || !current->inside) {
        std::abort();  // a wait outside the script context is a fault of the caller
    }
    current->inside = false;
    SwitchToFiber(current->host);
}

bool insideScript() {
    return current != nullptr && current->inside;
}

void dropScript() {
    if (current != nullptr && current->script != nullptr) {
        DeleteFiber(current->script);
    }
    delete current;
    current = nullptr;
}

void abandonScript() {
    dropScript();  // no leak check runs under Windows
}

}  // namespace sim
