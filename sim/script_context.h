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
// Abandons the script where it stands inside a frame (a replay that left its recording), never
// resumed. Natively its stack is kept, so that what the plug-in holds on it stays reachable
// and no leak is reported for what was never the plug-in's to free.
void abandonScript();

}  // namespace sim
