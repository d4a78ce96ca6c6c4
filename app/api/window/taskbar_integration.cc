#include "app/api/window/taskbar_integration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "base/text/utf_conversion.h"
#include "runtime_base/media/image_decoding.h"
#include "win/desktop/icons.h"

namespace app {

namespace {

// The THUMBBUTTON flag of a flag text; false for a text outside the five.
bool ParseButtonFlag(const std::string& text, win::DWORD* flag) {
  struct Entry {
    const char* text;
    win::DWORD flag;
  };
  static constexpr Entry kFlags[] = {
      {TaskbarIntegration::kDisabledFlag, win::kThbfDisabled},
      {TaskbarIntegration::kDismissOnClickFlag, win::kThbfDismissOnClick},
      {TaskbarIntegration::kNoBackgroundFlag, win::kThbfNoBackground},
      {TaskbarIntegration::kHiddenFlag, win::kThbfHidden},
      {TaskbarIntegration::kNonInteractiveFlag, win::kThbfNonInteractive},
  };
  for (const Entry& entry : kFlags) {
    if (text.size() == std::strlen(entry.text) &&
        std::memcmp(text.data(), entry.text, text.size()) == 0) {
      *flag = entry.flag;
      return true;
    }
  }
  return false;
}

// The icon handle of an image's bitmap, owned by the caller; null for an empty image.
win::HICON MakeIcon(const runtime_base::ImageValue& image) {
  if (image.IsEmpty()) return nullptr;
  return runtime_base::CreateIconFromBitmap(image.GetBitmap());
}

// Destroys the icons it holds when it goes.
struct IconHandles {
  std::array<win::HICON, TaskbarIntegration::kButtonCount> icons = {};
  ~IconHandles() {
    for (win::HICON icon : icons) {
      if (icon != nullptr) win::DestroyIcon(icon);
    }
  }
};

}  // namespace

TaskbarIntegration::TaskbarIntegration() = default;

TaskbarIntegration::~TaskbarIntegration() {
  if (taskbar_ != nullptr) taskbar_->Release();
}

bool TaskbarIntegration::EnsureInitialized() {
  // Note: a new object every time, as the shell's may go away with the taskbar; the one it
  // replaces is released so it does not leak.
  if (taskbar_ != nullptr) {
    taskbar_->Release();
    taskbar_ = nullptr;
  }
  win::ITaskbarList3* made = nullptr;
  if (!win::Succeeded(win::CoCreateInstance(win::kClsidTaskbarList, nullptr,
                                            win::kClsctxInprocServer, win::kIidITaskbarList3,
                                            reinterpret_cast<void**>(&made))) ||
      made == nullptr) {
    return false;
  }
  if (!win::Succeeded(made->HrInit())) {
    made->Release();
    return false;
  }
  taskbar_ = made;
  return true;
}

bool TaskbarIntegration::SetThumbnailButtons(win::HWND window,
                                             const std::vector<TaskbarButtonSpec>& buttons) {
  if (!EnsureInitialized()) return false;
  callbacks_.clear();
  std::array<win::THUMBBUTTON, kButtonCount> records = {};
  IconHandles icons;
  for (int32_t i = 0; i < kButtonCount; ++i) {
    win::THUMBBUTTON& record = records[i];
    record.iId = static_cast<win::UINT>(kFirstButtonId + i);
    record.dwMask = win::kThbFlags;
    if (static_cast<size_t>(i) >= buttons.size()) {
      record.dwFlags = win::kThbfHidden;
      continue;
    }
    const TaskbarButtonSpec& spec = buttons[i];
    for (const std::string& text : spec.modes) {
      win::DWORD flag = 0;
      if (!ParseButtonFlag(text, &flag)) return false;
      record.dwFlags |= flag;
    }
    if (!spec.image.IsEmpty()) {
      record.dwMask |= win::kThbIcon;
      icons.icons[i] = MakeIcon(spec.image);
      record.hIcon = icons.icons[i];
    }
    if (!spec.caption.empty()) {
      record.dwMask |= win::kThbTooltip;
      const std::u16string tip = base::ConvertUtf8ToWide(spec.caption);
      const size_t units = std::min<size_t>(tip.size(), win::kThumbButtonTipUnits - 1);
      std::copy(tip.begin(), tip.begin() + static_cast<std::ptrdiff_t>(units), record.szTip);
      record.szTip[units] = 0;
    }
    callbacks_[record.iId] = spec.callback;
  }
  const win::HRESULT result =
      buttons_added_ ? taskbar_->ThumbBarUpdateButtons(window, kButtonCount, records.data())
                     : taskbar_->ThumbBarAddButtons(window, kButtonCount, records.data());
  buttons_added_ = true;
  buttons_ = buttons;
  return win::Succeeded(result);
}

bool TaskbarIntegration::SetProgress(win::HWND window, double progress, int32_t mode) {
  if (!EnsureInitialized()) return false;
  if (progress > kFullProgress || mode == 1) {
    return win::Succeeded(taskbar_->SetProgressState(window, win::kTbpfIndeterminate));
  }
  // Note: NaN passes neither comparison; it shows no progress rather than a value made from it.
  if (progress < 0 || std::isnan(progress) || mode == 0) {
    return win::Succeeded(taskbar_->SetProgressState(window, win::kTbpfNoProgress));
  }
  const win::DWORD state = mode == 2   ? win::kTbpfError
                           : mode == 3 ? win::kTbpfPaused
                                       : win::kTbpfNormal;
  if (!win::Succeeded(taskbar_->SetProgressState(window, state))) return false;
  const double scaled = std::clamp(progress * kProgressScale, 0.0, kProgressScale);
  return win::Succeeded(
      taskbar_->SetProgressValue(window, static_cast<uint64_t>(scaled), kProgressTotal));
}

bool TaskbarIntegration::SetOverlayIcon(win::HWND window, const runtime_base::ImageValue& image,
                                        const std::string& description) {
  if (!EnsureInitialized()) return false;
  win::HICON icon = MakeIcon(image);
  const std::u16string text = base::ConvertUtf8ToWide(description);
  const win::HRESULT result = taskbar_->SetOverlayIcon(window, icon, text.c_str());
  if (icon != nullptr) win::DestroyIcon(icon);
  return win::Succeeded(result);
}

bool TaskbarIntegration::HandleButtonClick(int32_t button_id) {
  auto found = callbacks_.find(button_id);
  if (found == callbacks_.end() || found->second.is_empty()) return false;
  // A reference of its own: the callback may replace the toolbar (and this map) while it runs.
  const NoArgumentScriptCallback callback = found->second;
  callback.Run();
  return true;
}

bool TaskbarIntegration::ReAddThumbnailButtons(win::HWND window) {
  if (!buttons_added_) return false;
  buttons_added_ = false;
  if (buttons_.size() > static_cast<size_t>(kButtonCount)) return false;
  const std::vector<TaskbarButtonSpec> buttons = buttons_;
  return SetThumbnailButtons(window, buttons);
}

}  // namespace app
