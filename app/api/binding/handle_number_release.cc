#include "app/api/binding/handle_number_release.h"

#include "runtime_base/process/handle_numbers.h"

namespace app {

void ReleaseHandleNumber(uint32_t* number) {
  if (*number == 0) return;
  // Note: the slot is cleared so that the number goes back exactly once even when an owner's
  // clean-up path runs twice.
  runtime_base::ReturnHandleNumber(*number);
  *number = 0;
}

}  // namespace app
