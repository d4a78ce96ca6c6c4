// The process's exit-code slot: where the application host keeps the code the process is to end
// with. The host points it at its result code when it starts and clears it when it stops; the
// application object's exit writes through it.
//
//   int32_t result_code = 0;
//   app::SetExitCodeSlot(&result_code);   // the application host
//   ...
//   if (int32_t* slot = app::GetExitCodeSlot()) *slot = code;   // the application object
//
// A process-wide pointer of the main thread; null until set.

#ifndef APP_HOST_EXIT_CODE_SLOT_H_
#define APP_HOST_EXIT_CODE_SLOT_H_

#include <stdint.h>

namespace app {

void SetExitCodeSlot(int32_t* slot);
int32_t* GetExitCodeSlot();

}  // namespace app

#endif  // APP_HOST_EXIT_CODE_SLOT_H_
