// The game's prompt with a given text, for tests: a prompt that is not there fails the test with
// a message naming the text and the prompts there are, instead of crashing it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "sim/game_world.h"

namespace testing_support {

// Throws when no prompt has this text; GoogleTest reports the message as the test's failure.
inline const sim::GamePrompt& promptWithText(const sim::GameWorld& world, std::string_view text) {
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
    throw std::runtime_error(message);
}

}  // namespace testing_support
