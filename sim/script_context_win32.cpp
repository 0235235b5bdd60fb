// Script contexts on Windows: a fiber each, as the real host uses.
#include <windows.h>

#include <cstdlib>

#include "sim/script_context.h"

namespace sim {

struct ScriptContext {
    void* host = nullptr;
    void* script = nullptr;
    void (*entry)() = nullptr;
    bool finished = false;
};

namespace {

ScriptContext* running = nullptr;  // the script between its resume and its yield

// GCC 12 takes the segment read inside GetCurrentFiber for an out-of-bounds access.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
void* hostFiber() {
    return IsThreadAFiber() ? GetCurrentFiber() : ConvertThreadToFiber(nullptr);
}
#pragma GCC diagnostic pop

void WINAPI fiberMain(void* context) {
    ScriptContext& c = *static_cast<ScriptContext*>(context);
    c.entry();
    c.finished = true;
    SwitchToFiber(c.host);
}

}  // namespace

ScriptContext* startScript(void (*entry)()) {
    auto* c = new ScriptContext;
    c->entry = entry;
    c->script = CreateFiber(1 << 20, fiberMain, c);
    return c;
}

bool scriptFinished(const ScriptContext* context) {
    return context->finished;
}

void resumeScript(ScriptContext* context) {
    if (context->finished || running != nullptr) {
        return;
    }
    context->host = hostFiber();
    running = context;
    SwitchToFiber(context->script);
    running = nullptr;
}

void yieldToHost() {
    if (running == nullptr) {
        std::abort();  // a wait outside the script context is a fault of the caller
    }
    SwitchToFiber(running->host);
}

bool insideScript() {
    return running != nullptr;
}

void dropScript(ScriptContext* context) {
    if (context != nullptr && context->script != nullptr) {
        DeleteFiber(context->script);
    }
    delete context;
}

void abandonScript(ScriptContext* context) {
    dropScript(context);  // no leak check runs under Windows
}

}  // namespace sim
