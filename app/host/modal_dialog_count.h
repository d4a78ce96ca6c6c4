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
// Dialogs that run on threads of their own raise and lower it there while the main thread reads
// it, so the count is atomic: any thread may open a scope or read the count.

#ifndef APP_HOST_MODAL_DIALOG_COUNT_H_
#define APP_HOST_MODAL_DIALOG_COUNT_H_

#include <stdint.h>

namespace app {

int32_t OpenModalDialogCount();

class ScopedOpenModalDialog {
 public:
  ScopedOpenModalDialog();
  ScopedOpenModalDialog(const ScopedOpenModalDialog&) = delete;
  ScopedOpenModalDialog& operator=(const ScopedOpenModalDialog&) = delete;
  ~ScopedOpenModalDialog();
};

}  // namespace app

#endif  // APP_HOST_MODAL_DIALOG_COUNT_H_
