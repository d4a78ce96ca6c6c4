// The process types of an application and the switches that tell a process what it is.
//
//   if (line.SwitchValueNarrow(runtime_base::kProcessTypeSwitch) == runtime_base::kPageProcessType)
//
// Every process of an application is this executable. The main process carries no type; a child
// carries "--type=<type>" and, for the types that talk to the main process, "--channel=<n>"
// naming its end of the socket pair joined to its parent (the only descriptor it inherits).
// Types the base layer does not run itself are offered to the application's delegate first
// (MainDelegateInterface::RunProcessType). Plain data, any thread.

#ifndef RUNTIME_BASE_PROCESS_PROCESS_TYPES_H_
#define RUNTIME_BASE_PROCESS_PROCESS_TYPES_H_

namespace runtime_base {

// The process-type switch; its name has 4 characters.
inline constexpr char kProcessTypeSwitch[] = "type";
// The descriptor of the child's channel end.
inline constexpr char kChannelSwitch[] = "channel";

// A page process: the document engine of the application's pages.
inline constexpr char kPageProcessType[] = "page";
// An auxiliary process: host messages that no page frame handles.
inline constexpr char kAuxiliaryProcessType[] = "auxiliary";

// What RunProcessType answers for a type that is not the application's.
inline constexpr int kNotThisProcessType = -1;

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PROCESS_PROCESS_TYPES_H_
