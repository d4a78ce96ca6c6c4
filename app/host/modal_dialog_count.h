// The number of native modal dialogs (message boxes, file dialogs) now open in the process. The
// dialog code raises it while a dialog is open; windows do not report a page as unresponsive
// while it is above 0, since the page cannot run while a dialog holds the main thread.
//
//   {
//     app::ScopedOpenModalDialog open;   // raised here, lowered at the end of the block
//     RunMessageBox(...);
//   }
//   if (app::OpenModalDialogCount() > 0) ...
//
// A plain counter of the main thread.

#ifndef APP_HOST_MODAL_DIALOG_COUNT_H_
#define APP_HOST_MODAL_DIALOG_COUNT_H_

#include <stdint.h>

namespace app {

int32_t& OpenModalDialogCount();

class ScopedOpenModalDialog {
 public:
  ScopedOpenModalDialog() { ++OpenModalDialogCount(); }
  ScopedOpenModalDialog(const ScopedOpenModalDialog&) = delete;
  ScopedOpenModalDialog& operator=(const ScopedOpenModalDialog&) = delete;
  ~ScopedOpenModalDialog() { --OpenModalDialogCount(); }
};

}  // namespace app

#endif  // APP_HOST_MODAL_DIALOG_COUNT_H_
