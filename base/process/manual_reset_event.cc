#include "base/process/manual_reset_event.h"

#include "win/kernel/synch.h"

namespace base {

win::HANDLE CreateManualResetEvent() {
  return win::CreateEventW(nullptr, /*manual_reset=*/1, /*initial_state=*/0, nullptr);
}

}  // namespace base
