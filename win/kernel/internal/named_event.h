// Named events: events that every process of the user opens by name.
//
// The event is a one-page file in the "events" directory of the user's runtime directory
// (win/kernel/internal/named_object_files.h), mapped shared by every handle of every process. Its first
// words hold a tag, the reset kind and the state; waits sleep on the state word with a futex
// that is shared between processes (the mapping is of one file), sets wake them.
//
// The name lasts as long as some process holds the event open, as the system's named objects do:
// every opener holds a shared lock on the file, and the last one to close (it alone can take the
// lock exclusively) removes the file. A file left behind by processes that died is found with no
// lock on it and is taken over as a new event. Any thread may use any event.

#ifndef WIN_KERNEL_INTERNAL_NAMED_EVENT_H_
#define WIN_KERNEL_INTERNAL_NAMED_EVENT_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "win/kernel/internal/kernel_objects.h"
#include "win/last_error.h"

namespace win::internal {

class NamedEventObject final : public KernelObject {
 public:
  // Opens the event, making it when `create` is set and no process holds it. Gives the handle
  // descriptor (entered in the object table) or -1 with the last error set: not found (opening
  // only), access denied (the directory is not private) or invalid parameter. `*existed` tells
  // whether the event was already there; a new one takes `manual_reset` and `initial_state`.
  static int Open(std::u16string_view name, bool create, bool manual_reset, bool initial_state,
                  bool* existed);

  ~NamedEventObject() override;

  bool manual_reset() const;
  void Set();
  void Reset();
  // True when the event was signalled within `milliseconds` (0xFFFFFFFF: no limit); an
  // auto-reset event is consumed by the wait that reports it.
  bool Wait(DWORD milliseconds);

 private:
  struct SharedState;

  NamedEventObject(int lock_fd, std::string path, SharedState* state);
  // Makes the object of an open, locked and mapped file and gives a new handle of it.
  static int Adopt(int fd, const std::string& path, SharedState* state);

  const int lock_fd_;  // Holds the shared lock for as long as any handle of this process is open.
  const std::string path_;
  SharedState* const state_;
};

}  // namespace win::internal

#endif  // WIN_KERNEL_INTERNAL_NAMED_EVENT_H_
