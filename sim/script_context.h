// The host's script contexts: each registered script runs on a stack of its own and hands
// control back at every wait, so that each frame resumes it where it stopped.
#pragma once

namespace sim {

struct ScriptContext;  // one script's stack, and where on it the script stands

ScriptContext* startScript(void (*entry)());        // prepares a context; nothing runs yet
bool scriptFinished(const ScriptContext* context);  // its entry returned
// Runs the script until it next yields (or its entry returns); not a finished one, and not
// from inside a script.
void resumeScript(ScriptContext* context);
void yieldToHost();  // from inside the running script
bool insideScript();
void dropScript(ScriptContext* context);  // abandons the script; it is never resumed
// Abandons the script where it stands inside a frame (a replay that left its recording), never
// resumed. Natively its stack is kept, so that what the plug-in holds on it stays reachable
// and no leak is reported for what was never the plug-in's to free.
void abandonScript(ScriptContext* context);

}  // namespace sim
