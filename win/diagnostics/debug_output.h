// The debugger output channel of the system's diagnostics.
//
//   win::OutputDebugStringA("text\n");
//
// Linux has no channel for a process to hand text to an attached debugger, so the text goes to an
// installed sink when there is one and is dropped otherwise; tests install a sink to see what would
// have reached the debugger. The sink is set during start-up or by a test before other threads
// write; any thread may write.

#ifndef WIN_DIAGNOSTICS_DEBUG_OUTPUT_H_
#define WIN_DIAGNOSTICS_DEBUG_OUTPUT_H_

namespace win {

using DebugOutputSink = void (*)(const char* text);

// Hands the zero-terminated text to the debugger output.
void OutputDebugStringA(const char* text);

// Replaces the sink (null drops the text) and gives the previous one.
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);

}  // namespace win

#endif  // WIN_DIAGNOSTICS_DEBUG_OUTPUT_H_
