#include "app/host/modal_dialog_count.h"

namespace app {

int32_t& OpenModalDialogCount() {
  static int32_t count = 0;
  return count;
}

}  // namespace app
