#include "app/api/dialogs/native_color_dialog.h"

#include <mutex>
#include <utility>

#include "app/host/modal_dialog_count.h"
#include "base/callback/bind.h"
#include "base/tasks/loop_thread.h"
#include "base/tasks/task_runner_handle.h"
#include "win/dialogs/color_dialog.h"

namespace app {
namespace {

struct CustomColors {
  std::mutex mutex;
  // White until the user defines some.
  std::array<uint32_t, kCustomColorCount> colors = [] {
    std::array<uint32_t, kCustomColorCount> white;
    white.fill(0x00FFFFFF);
    return white;
  }();
};

CustomColors& Shared() {
  static CustomColors* const colors = new CustomColors;  // never destroyed
  return *colors;
}

uint32_t ReverseBytes(uint32_t value) { return __builtin_bswap32(value); }

}  // namespace

uint32_t NativeColorDialog::ArgbToColorRef(uint32_t argb) { return ReverseBytes(argb) >> 8; }

uint32_t NativeColorDialog::ColorRefToArgb(uint32_t color) {
  return (ReverseBytes(color) >> 8) | 0xFF000000u;
}

std::array<uint32_t, kCustomColorCount> NativeColorDialog::GetCustomColors() {
  std::lock_guard<std::mutex> lock(Shared().mutex);
  return Shared().colors;
}

void NativeColorDialog::SetCustomColors(const std::array<uint32_t, kCustomColorCount>& colors) {
  std::lock_guard<std::mutex> lock(Shared().mutex);
  Shared().colors = colors;
}

base::RefPtr<NativeColorDialog> NativeColorDialog::Open(ColorDialogListener* listener,
                                                        uint32_t initial_argb, win::HWND owner) {
  base::RefPtr<NativeColorDialog> dialog = base::MakeRefCounted<NativeColorDialog>(listener, owner);
  dialog->Start(initial_argb);
  return dialog;
}

NativeColorDialog::NativeColorDialog(ColorDialogListener* listener, win::HWND owner)
    : custom_colors_(GetCustomColors()), listener_(listener), owner_(owner) {}

void NativeColorDialog::Start(uint32_t initial_argb) {
  base::RefPtr<NativeColorDialog> self(this);
  if (!base::HasCurrentTaskRunner()) return;
  origin_ = base::GetCurrentTaskRunner();
  thread_ = std::make_unique<base::LoopThread>(kColorDialogThreadName);
  thread_->SetComMode(base::LoopThread::kComSingleThreaded);
  if (!thread_->Launch()) {
    thread_.reset();
    origin_->PostTask(KILN_FROM_HERE,
                      base::BindOnce(&NativeColorDialog::OnDialogClosed, self, false, 0u));
    return;
  }
  running_ = true;
  modal_ = std::make_unique<ScopedOpenModalDialog>();
  thread_->Runner()->PostTask(KILN_FROM_HERE,
                              base::BindOnce(&NativeColorDialog::RunDialog, self, initial_argb));
}

NativeColorDialog::~NativeColorDialog() = default;

bool NativeColorDialog::IsRunning(win::HWND owner) const {
  return listener_ != nullptr && running_ && owner == owner_;
}

void NativeColorDialog::RunDialog(base::RefPtr<NativeColorDialog> dialog, uint32_t initial_argb) {
  win::CHOOSECOLORW choose = {};
  choose.lStructSize = sizeof(choose);
  choose.hwndOwner = dialog->owner_;
  choose.rgbResult = ArgbToColorRef(initial_argb);
  choose.lpCustColors = dialog->custom_colors_.data();
  choose.Flags = win::kCcRgbInit | win::kCcFullOpen | win::kCcAnyColor;
  const bool chosen = win::ChooseColorW(&choose) != 0;
  const uint32_t argb = ColorRefToArgb(choose.rgbResult);
  dialog->origin_->PostTask(
      KILN_FROM_HERE, base::BindOnce(&NativeColorDialog::OnDialogClosed, dialog, chosen, argb));
}

void NativeColorDialog::OnDialogClosed(base::RefPtr<NativeColorDialog> dialog, bool chosen,
                                       uint32_t argb) {
  dialog->running_ = false;
  dialog->modal_.reset();
  dialog->thread_.reset();  // joins the dialog thread, whose task has ended
  SetCustomColors(dialog->custom_colors_);
  ColorDialogListener* listener = dialog->listener_;
  if (listener == nullptr) return;
  if (chosen) listener->ColorPicked(argb);
  // The colour may have ended the listener's interest.
  if (dialog->listener_ != nullptr) dialog->listener_->DialogEnded();
}

}  // namespace app
