// LaunchAttributes: the extended startup record of a child process, with an optional attribute
// list that passes handles (or other attributes) to the child.
//
//   base::LaunchAttributes launch;
//   win::HANDLE keep[] = {segment_handle};
//   if (launch.PrepareAttributeList(1) &&
//       launch.SetAttribute(win::kProcThreadAttributeHandleList, keep, sizeof(keep))) {
//     win::CreateProcessW(nullptr, text.data(), nullptr, nullptr, 1,
//                         win::kExtendedStartupInfoPresent, nullptr, nullptr,
//                         &launch.startup_info()->StartupInfo, &info);
//   }
//
// On systems of version class 3 (`kOsClassVista`) and later the record is the extended one (112
// bytes) and the attribute-list functions are looked up in the system module the first time a
// record is made; earlier systems get the plain record (104 bytes) and no list. The list keeps
// the addresses of attribute values: they must outlive the record. On Linux the handle list is
// the set of descriptors the child keeps (win/kernel/processes.h). A record belongs to one thread; the
// function lookup may race harmlessly (every thread finds the same functions).

#ifndef BASE_PROCESS_LAUNCH_ATTRIBUTES_H_
#define BASE_PROCESS_LAUNCH_ATTRIBUTES_H_

#include <stddef.h>
#include <stdint.h>

#include "win/kernel/processes.h"

namespace base {

class LaunchAttributes {
 public:
  // The record for the running system.
  LaunchAttributes();
  // The record for a system of `os_version_class` (callers that already know it, and tests).
  explicit LaunchAttributes(int32_t os_version_class);
  LaunchAttributes(const LaunchAttributes&) = delete;
  LaunchAttributes& operator=(const LaunchAttributes&) = delete;
  // Deletes and frees the attribute list, when there is one.
  ~LaunchAttributes();

  // Makes an attribute list for `attribute_count` attributes. False for the plain record, when a
  // list exists already, or when the system refuses (the list pointer then stays null).
  bool PrepareAttributeList(uint32_t attribute_count);
  // Adds one attribute to the list; false without a list, else the system's answer.
  bool SetAttribute(uintptr_t attribute, void* value, size_t size);

  // The record to hand to process creation (its size field tells which form it is).
  win::STARTUPINFOEXW* startup_info() { return &info_; }
  const win::STARTUPINFOEXW& info() const { return info_; }

 private:
  win::STARTUPINFOEXW info_;
};

}  // namespace base

#endif  // BASE_PROCESS_LAUNCH_ATTRIBUTES_H_
