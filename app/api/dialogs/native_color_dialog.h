// NativeColorDialog: the desktop's colour dialog for a page that asks for a colour. The dialog
// runs modally on a thread of its own, so the main thread keeps working; its answer comes back to
// the thread that made it and goes to the listener. The custom colours a user defines stay in a
// process-wide set and are offered again by the next dialog (also after a cancel).
//
//   base::RefPtr<app::NativeColorDialog> dialog =
//       app::NativeColorDialog::Open(&chooser, 0x80FF0000, owner);    // opens on pure red
//   // later, on this thread: chooser.ColorPicked(0xFFFF0000) when a colour was chosen, then
//   // chooser.DialogEnded() in every case
//   dialog->ListenerGone();     // before the listener goes: nothing more is delivered
//
// Colours are 0xAARRGGBB on the listener's side; the dialog opens on the colour without its alpha
// and every chosen colour comes back opaque. The posted tasks hold references, so the dialog lives
// until its thread's part and its completion have run. Made on a thread with a task runner (the
// main thread); without one no dialog opens and nothing is delivered.

#ifndef APP_API_DIALOGS_NATIVE_COLOR_DIALOG_H_
#define APP_API_DIALOGS_NATIVE_COLOR_DIALOG_H_

#include <stdint.h>

#include <array>
#include <memory>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "win/desktop/window.h"

namespace base {
class LoopThread;
}

namespace app {

class ScopedOpenModalDialog;

class ColorDialogListener {
 public:
  virtual void ColorPicked(uint32_t argb) = 0;
  virtual void DialogEnded() = 0;

 protected:
  virtual ~ColorDialogListener() = default;
};

inline constexpr char kColorDialogThreadName[] = "Color dialog thread";
inline constexpr int kCustomColorCount = 16;

class NativeColorDialog final : public base::RefCountedObject {
 public:
  // Makes the dialog and starts its thread.
  static base::RefPtr<NativeColorDialog> Open(ColorDialogListener* listener, uint32_t initial_argb,
                                              win::HWND owner);
  NativeColorDialog(ColorDialogListener* listener, win::HWND owner);

  // True while the listener is set and a dialog runs for `owner`.
  bool IsRunning(win::HWND owner) const;
  void ListenerGone() { listener_ = nullptr; }

  // The process-wide custom colours (0x00BBGGRR); tests may set them.
  static std::array<uint32_t, kCustomColorCount> GetCustomColors();
  static void SetCustomColors(const std::array<uint32_t, kCustomColorCount>& colors);

  static uint32_t ArgbToColorRef(uint32_t argb);
  static uint32_t ColorRefToArgb(uint32_t color);

 private:
  ~NativeColorDialog() override;
  void Start(uint32_t initial_argb);
  // On the dialog thread.
  static void RunDialog(base::RefPtr<NativeColorDialog> dialog, uint32_t initial_argb);
  // On the making thread.
  static void OnDialogClosed(base::RefPtr<NativeColorDialog> dialog, bool chosen, uint32_t argb);

  std::array<uint32_t, kCustomColorCount> custom_colors_;
  ColorDialogListener* listener_;
  win::HWND owner_;
  bool running_ = false;
  std::unique_ptr<ScopedOpenModalDialog> modal_;
  std::unique_ptr<base::LoopThread> thread_;
  base::RefPtr<base::TaskRunner> origin_;
};

}  // namespace app

#endif  // APP_API_DIALOGS_NATIVE_COLOR_DIALOG_H_
