// Script context on Linux: a ucontext with its own stack.
#include <ucontext.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "sim/script_context.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIM_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SIM_ASAN 1
#endif
#if defined(SIM_ASAN)
#include <sanitizer/common_interface_defs.h>
#endif

namespace sim {

struct ScriptContext {
    ucontext_t host{};
    ucontext_t script{};
    std::unique_ptr<char[]> stack;
    void (*entry)() = nullptr;
    bool finished = false;
    const void* hostStackBottom = nullptr;
    std::size_t hostStackSize = 0;
};

namespace {

constexpr std::size_t stackSize = 1 << 20;

ScriptContext* running = nullptr;  // the script between its resume and its yield

// Tells the address sanitizer which stack is in use around each switch.
void beforeSwitch([[maybe_unused]] ScriptContext& c, [[maybe_unused]] bool toScript,
                  [[maybe_unused]] void** fakeStack) {
#if defined(SIM_ASAN)
    __sanitizer_start_switch_fiber(fakeStack, toScript ? c.stack.get() : c.hostStackBottom,
                                   toScript ? stackSize : c.hostStackSize);
#endif
}

void afterSwitch([[maybe_unused]] ScriptContext& c, [[maybe_unused]] bool onScript,
                 [[maybe_unused]] void* fakeStack) {
#if defined(SIM_ASAN)
    __sanitizer_finish_switch_fiber(fakeStack, onScript ? &c.hostStackBottom : nullptr,
                                    onScript ? &c.hostStackSize : nullptr);
#endif
}

void trampoline() {
    ScriptContext& c = *running;
    afterSwitch(c, true, nullptr);
    c.entry();
    c.finished = true;
    beforeSwitch(c, false, nullptr);
    setcontext(&c.host);
}

}  // namespace

ScriptContext* startScript(void (*entry)()) {
    auto* c = new ScriptContext;
    c->entry = entry;
    c->stack = std::make_unique<char[]>(stackSize);
    getcontext(&c->script);
    c->script.uc_stack.ss_sp = c->stack.get();
    c->script.uc_stack.ss_size = stackSize;
    c->script.uc_link = nullptr;
    makecontext(&c->script, trampoline, 0);
    return c;
}

bool scriptFinished(const ScriptContext* context) {
    return context->finished;
}

void resumeScript(ScriptContext* context) {
    if (context->finished || running != nullptr) {
        return;
    }
    ScriptContext& c = *context;
    running = context;
    void* fakeStack = nullptr;
    beforeSwitch(c, true, &fakeStack);
    swapcontext(&c.host, &c.script);
    afterSwitch(c, false, fakeStack);
    running = nullptr;
}

void yieldToHost() {
    if (running == nullptr) {
        std::abort();  // a wait outside the script context is a fault of the caller
    }
    ScriptContext& c = *running;
    void* fakeStack = nullptr;
    beforeSwitch(c, false, &fakeStack);
    swapcontext(&c.script, &c.host);
    afterSwitch(c, true, fakeStack);
}

bool insideScript() {
    return running != nullptr;
}

void dropScript(ScriptContext* context) {
    delete context;
}

void abandonScript(ScriptContext* context) {
    // A replay abandons one script at its end; the oldest go once many have piled up.
    constexpr std::size_t mostKept = 64;
    // Never destroyed: the leak check at the program's end still finds them reachable.
    static auto* const abandoned = new std::vector<std::unique_ptr<ScriptContext>>;
    if (abandoned->size() == mostKept) {
        abandoned->erase(abandoned->begin());
    }
    abandoned->emplace_back(context);
}

}  // namespace sim
