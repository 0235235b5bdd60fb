// The host's script context: the registered script runs on a stack of its own and hands
// control back at every wait, so that each frame resumes it where it stopped.
#pragma once

namespace sim {

void startScript(void (*entry)());  // prepares the context; nothing runs yet
bool scriptStarted();
void resumeScript();  // runs the script until it next yields (or its entry returns)
void yieldToHost();   // from inside the script
bool insideScript();
void dropScript();  // abandons the script; it is never resumed

}  // namespace sim
