// ReleaseHandleNumber: gives a registration's handle number back to the runtime base layer.
//
//   uint32_t observer_number_ = runtime_base::RegisterHandleNumber();
//   ~Watcher() { app::ReleaseHandleNumber(&observer_number_); }
//
// The number 0 means that nothing was registered: releasing it does nothing. Any other number is
// returned once and the slot is cleared to 0, so a second release of the same slot does nothing
// either. Any thread; the slot belongs to the caller.

#ifndef APP_API_BINDING_HANDLE_NUMBER_RELEASE_H_
#define APP_API_BINDING_HANDLE_NUMBER_RELEASE_H_

#include <stdint.h>

namespace app {

void ReleaseHandleNumber(uint32_t* number);

}  // namespace app

#endif  // APP_API_BINDING_HANDLE_NUMBER_RELEASE_H_
