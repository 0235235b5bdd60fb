// The game's prompt with a given text, for tests: a prompt that is not there fails the test at
// the line that looked for it, with a message naming the text and the prompts there are, instead
// of crashing it.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "sim/game_world.h"

namespace testing_support {

// Fails the test at the caller's line (GCC's and Clang's builtins give it) and throws when no
// prompt has this text: the failure names the test's own file, so that a changed prompt text is
// told by the file that holds the old one; the throw ends the test, which has nothing to go on.
inline const sim::GamePrompt& promptWithText(const sim::GameWorld& world, std::string_view text,
                                             const char* file = __builtin_FILE(),
                                             int line = __builtin_LINE()) {
    if (const sim::GamePrompt* prompt = world.findPrompt(text)) {
        return *prompt;
    }
    std::string message = "no prompt \"" + std::string(text) + "\" in the game; its prompts:";
    for (const sim::GamePrompt& prompt : world.prompts) {
        message += " \"" + prompt.text + "\"";
    }
    if (world.prompts.empty()) {
        message += " none";
    }
    ADD_FAILURE_AT(file, line) << message;
    throw std::runtime_error(message);
}

}  // namespace testing_support
