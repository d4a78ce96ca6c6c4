// The process types of an application and the switches that tell a process what it is.
//
//   if (line.SwitchValueNarrow(runtime_base::kProcessTypeSwitch) == runtime_base::kPageProcessType)
//
// Every process of an application is this executable. The main process carries no type; a child
// carries "--type=<type>" and, for the types that talk to the main process, "--channel=<n>"
// naming its end of the socket pair joined to its parent (the only descriptor it inherits).
// Types the base layer does not run itself are offered to the application's delegate first
// (MainDelegateInterface::RunProcessType). Each type has a kind number (ProcessKindOfType) with a
// text for reports (ProcessKindText). Plain data, any thread.

#ifndef RUNTIME_BASE_PROCESS_PROCESS_TYPES_H_
#define RUNTIME_BASE_PROCESS_PROCESS_TYPES_H_

#include <stdint.h>

#include <string_view>

#include "runtime_base/ipc/channel_switch.h"  // kChannelSwitch, beside the process-type switch

namespace runtime_base {

// The process-type switch; its name has 4 characters.
inline constexpr char kProcessTypeSwitch[] = "type";

// A page process: the document engine of the application's pages.
inline constexpr char kPageProcessType[] = "page";
// An auxiliary process: host messages that no page frame handles.
inline constexpr char kAuxiliaryProcessType[] = "auxiliary";

// The bound on a page process's resident memory, in MiB (runtime_base/heap/process_memory_bound.h):
// passing it ends the page. Without the switch, or with a value that is not a whole number of at
// least kMinPageMemoryLimitMiB, the bound is kDefaultPageMemoryLimitMiB or half the machine's
// memory, whichever is less.
inline constexpr char kPageMemoryLimitSwitch[] = "page-memory-limit";
inline constexpr uint64_t kDefaultPageMemoryLimitMiB = 4096;
inline constexpr uint64_t kMinPageMemoryLimitMiB = 16;

// The process kinds, as numbers: what the application's process table records.
inline constexpr int32_t kMainProcessKind = 2;
inline constexpr int32_t kPageProcessKind = 3;
// Every child that is not a page process.
inline constexpr int32_t kUtilityProcessKind = 6;

// The kind of a child started with the process type `type`.
constexpr int32_t ProcessKindOfType(std::string_view type) {
  return type == kPageProcessType ? kPageProcessKind : kUtilityProcessKind;
}

// The text of a process kind in the processes' metrics: "Main", "Page", else "Utility".
constexpr const char* ProcessKindText(int32_t kind) {
  if (kind == kMainProcessKind) return "Main";
  if (kind == kPageProcessKind) return "Page";
  return "Utility";
}

// What RunProcessType answers for a type that is not the application's.
inline constexpr int kNotThisProcessType = -1;

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PROCESS_PROCESS_TYPES_H_
