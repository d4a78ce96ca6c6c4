// Thread names by thread id, interned for the life of the process.
//
//   base::GetThreadNameRegistry()->RegisterThread(handle, tid);   // when a thread starts
//   base::GetThreadNameRegistry()->SetName(tid, "IoThread");
//   const char* name = base::GetThreadNameRegistry()->GetName(tid);  // valid forever
//
// Every name ever used is kept exactly once, so a looked-up name stays valid after the thread
// ended or was renamed. Ids map to names through the threads' handles (an id may be reused by a
// later thread). A thread that names itself without being registered (the main thread) is
// remembered separately. All maps change and are read under the registry's lock, so any thread
// may call anything; the registry is made on first use and never destroyed.

#ifndef BASE_THREADS_THREAD_NAME_REGISTRY_H_
#define BASE_THREADS_THREAD_NAME_REGISTRY_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "base/sync/lock_word.h"

namespace base {

class ThreadNameRegistry {
 public:
  // The operating system's handle of a thread (its `pthread_t` value here).
  using ThreadHandle = uintptr_t;

  static constexpr char kDefaultName[] = "";

  ThreadNameRegistry();
  ThreadNameRegistry(const ThreadNameRegistry&) = delete;
  ThreadNameRegistry& operator=(const ThreadNameRegistry&) = delete;

  // Maps `id` to `handle` (replacing an older handle of that id) with the default name.
  void RegisterThread(ThreadHandle handle, uint32_t id);
  // Names the thread `id` (the main name when `id` is not registered).
  void SetName(uint32_t id, std::string_view name);
  // The name of `id`, or the default name; the text lives for the process.
  const char* GetName(uint32_t id);
  // Forgets `handle`, and `id` when it still maps to it.
  void RemoveName(ThreadHandle handle, uint32_t id);

 private:
  const char* Intern(std::string_view name);

  LockWord lock_;
  std::map<std::string, const char*, std::less<>> names_;
  std::map<uint32_t, ThreadHandle> handles_by_id_;
  std::map<ThreadHandle, const char*> names_by_handle_;
  const char* main_name_ = nullptr;
  uint32_t main_id_ = 0;
  const char* default_name_;
};

ThreadNameRegistry* GetThreadNameRegistry();

// Whether the executable carries the pair of sections that marks a build for debugging (then
// thread names are also announced to debugging tools while one is attached).
bool ImageHasSectionPair();

}  // namespace base

#endif  // BASE_THREADS_THREAD_NAME_REGISTRY_H_
