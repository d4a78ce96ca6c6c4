/*
 * Implements the taskbar list object, which checks a caller's arguments and writes them into the
 * taskbar record the desktop keeps for each window. Calls that alter a record go through Change,
 * which tests for HrInit, finds the live window under the desktop's lock and runs a small lambda
 * on its record. Calls refused for their arguments go through Fails, which keeps the same order of
 * errors. Icons are copied before the lock is taken. An object holds just its own initialised
 * flag; the active tab, the active alt window and the count of objects are shared by the process.
 */
#include "win/shell/taskbar_list.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "win/desktop/icons.h"
#include "win/com/internal/com_object_base.h"
#include "win/desktop/internal/window_table.h"

namespace win {

using internal::Desktop;
using internal::WindowRecord;

namespace {

// These handles may outlive their windows, so the getters at the end test them with IsWindow
// before giving them out.
std::atomic<HWND> g_active_tab{nullptr};
std::atomic<HWND> g_active_alt{nullptr};
std::atomic<std::int64_t> g_live_objects{0};

// A copy of what the icon shows; not set for a null or dead handle. Reads the icon table, so it
// is called before the desktop's lock is taken.
std::optional<TaskbarIconRecord> CopyIconRecord(HICON icon) {
  IconPixels pixels;
  if (icon == nullptr || !GetIconPixels(icon, &pixels) || pixels.pixels == nullptr) {
    return std::nullopt;
  }
  // The record takes the size and a digest in place of the pixels, so the caller may destroy the
  // icon afterwards.
  return TaskbarIconRecord{pixels.width, pixels.height,
                           DigestIconPixels(pixels.pixels->data(), pixels.pixels->size())};
}

// A button's tip up to its first terminator, never past the record.
std::u16string TipText(const THUMBBUTTON& button) {
  std::u16string tip;
  // The bound is 259, one less than the array, so a tip without a terminator gives its first 259
  // units.
  for (int i = 0; i < kThumbButtonTipUnits - 1 && button.szTip[i] != 0; ++i) {
    tip.push_back(button.szTip[i]);
  }
  return tip;
}

// What one button record gives, with its icon read beforehand.
struct ButtonChange {
  // Points into the caller's array, so a change is good only during the call that built it.
  const THUMBBUTTON* button;
  std::optional<TaskbarIconRecord> icon;
};

void ApplyButton(const ButtonChange& change, TaskbarThumbButtonRecord* record) {
  const THUMBBUTTON& button = *change.button;
  record->id = button.iId;
  // Mask bits add up over updates: a button added with kThbFlags (0x8) and later updated with
  // kThbTooltip (0x4) ends with 0xC. The bitmap bit is dropped because no bitmap index is kept.
  record->mask |= button.dwMask & (kThbIcon | kThbTooltip | kThbFlags);
  if (button.dwMask & kThbFlags) record->flags = button.dwFlags;
  if (button.dwMask & kThbTooltip) record->tip = TipText(button);
  // With the icon bit set and a null or dead handle, the empty optional replaces, and so removes,
  // an icon kept earlier.
  if (button.dwMask & kThbIcon) record->icon = change.icon;
}

// Compares whole values, so a mix of state bits such as 3 is refused.
bool IsProgressState(DWORD state) {
  return state == kTbpfNoProgress || state == kTbpfIndeterminate || state == kTbpfNormal ||
         state == kTbpfError || state == kTbpfPaused;
}

class TaskbarList final : public internal::ComObject<ITaskbarList3> {
 public:
  TaskbarList() : ComObject({kIidITaskbarList, kIidITaskbarList2, kIidITaskbarList3}) {
    ++g_live_objects;
  }

  HRESULT HrInit() override {
    // The flag belongs to this object alone; a second object for the same window needs its own
    // HrInit.
    initialized_ = true;
    return kSOk;
  }
  HRESULT AddTab(HWND window) override {
    return Change(window, [](TaskbarWindowState& state) {
      state.tab_present = true;
      return kSOk;
    });
  }
  HRESULT DeleteTab(HWND window) override {
    // The taskbar button goes with everything it showed; a later AddTab makes a bare one.
    return Change(window, [](TaskbarWindowState& state) {
      // A fresh state also resets buttons_added, which is what lets ThumbBarAddButtons succeed
      // again after the tab is deleted.
      state = TaskbarWindowState{};
      state.tab_present = false;
      return kSOk;
    });
  }
  HRESULT ActivateTab(HWND window) override {
    // The empty change serves as the test for HrInit and a live window. The handle is stored only
    // on success, so a refused call leaves the earlier active tab in place.
    const HRESULT result = Change(window, [](TaskbarWindowState&) { return kSOk; });
    if (Succeeded(result)) g_active_tab.store(window);
    return result;
  }
  HRESULT SetActiveAlt(HWND window) override {
    const HRESULT result = Change(window, [](TaskbarWindowState&) { return kSOk; });
    if (Succeeded(result)) g_active_alt.store(window);
    return result;
  }
  HRESULT MarkFullscreenWindow(HWND window, BOOL fullscreen) override {
    return Change(window, [&](TaskbarWindowState& state) {
      state.marked_fullscreen = fullscreen != 0;
      return kSOk;
    });
  }

  HRESULT SetProgressValue(HWND window, ULONGLONG completed, ULONGLONG total) override {
    if (total == 0) return Fails(window, kEInvalidArg);
    return Change(window, [&](TaskbarWindowState& state) {
      // Cut to the total: 500 of 200 is kept as 200 of 200.
      state.progress_completed = completed < total ? completed : total;
      state.progress_total = total;
      // Paused and error are left alone, so a new value moves the indicator without hiding that
      // state.
      if (state.progress_state == kTbpfNoProgress || state.progress_state == kTbpfIndeterminate) {
        state.progress_state = kTbpfNormal;
      }
      return kSOk;
    });
  }
  HRESULT SetProgressState(HWND window, DWORD progress_state) override {
    if (!IsProgressState(progress_state)) return Fails(window, kEInvalidArg);
    return Change(window, [&](TaskbarWindowState& state) {
      state.progress_state = progress_state;
      return kSOk;
    });
  }

  HRESULT RegisterTab(HWND, HWND) override { return kENotImpl; }
  HRESULT UnregisterTab(HWND) override { return kENotImpl; }
  HRESULT SetTabOrder(HWND, HWND) override { return kENotImpl; }
  HRESULT SetTabActive(HWND, HWND, DWORD) override { return kENotImpl; }

  HRESULT ThumbBarAddButtons(HWND window, UINT count, THUMBBUTTON* buttons) override {
    if (count == 0 || count > kMaxThumbButtons || buttons == nullptr) {
      return Fails(window, kEInvalidArg);
    }
    // Reads the icons now, because CopyIconRecord must not run inside Change, where the desktop's
    // lock is held.
    const std::vector<ButtonChange> changes = ReadButtons(count, buttons);
    return Change(window, [&](TaskbarWindowState& state) {
      // The flag stays set until DeleteTab replaces the record, so a second add fails and leaves
      // the first toolbar as it was.
      if (state.buttons_added) return kEFail;
      state.buttons.clear();
      for (const ButtonChange& change : changes) {
        TaskbarThumbButtonRecord record;
        ApplyButton(change, &record);
        state.buttons.push_back(std::move(record));
      }
      state.buttons_added = true;
      return kSOk;
    });
  }
  HRESULT ThumbBarUpdateButtons(HWND window, UINT count, THUMBBUTTON* buttons) override {
    if (count == 0 || count > kMaxThumbButtons || buttons == nullptr) {
      return Fails(window, kEInvalidArg);
    }
    const std::vector<ButtonChange> changes = ReadButtons(count, buttons);
    return Change(window, [&](TaskbarWindowState& state) {
      if (!state.buttons_added) return kEFail;
      // Every id must be known before anything changes.
      std::vector<TaskbarThumbButtonRecord*> targets;
      // This pass only looks up. The pointers it gathers stay good because the button vector is
      // not resized before they are used.
      for (const ButtonChange& change : changes) {
        TaskbarThumbButtonRecord* target = nullptr;
        for (TaskbarThumbButtonRecord& record : state.buttons) {
          // The search does not stop at a match, so if two records share an id the last one is
          // updated.
          if (record.id == change.button->iId) target = &record;
        }
        if (target == nullptr) return kEInvalidArg;
        targets.push_back(target);
      }
      // Runs in the caller's order: when an id is given twice, the later entry wins for the parts
      // both masks name.
      for (std::size_t i = 0; i < changes.size(); ++i) ApplyButton(changes[i], targets[i]);
      return kSOk;
    });
  }
  HRESULT ThumbBarSetImageList(HWND, HIMAGELIST) override { return kENotImpl; }

  HRESULT SetOverlayIcon(HWND window, HICON icon, const char16_t* description) override {
    const std::optional<TaskbarIconRecord> copy = CopyIconRecord(icon);
    return Change(window, [&](TaskbarWindowState& state) {
      state.overlay_icon = copy;
      // The description is kept only beside an icon; with a null or dead handle it becomes empty
      // whatever text was passed.
      state.overlay_description = copy && description != nullptr ? description : u"";
      return kSOk;
    });
  }
  HRESULT SetThumbnailTooltip(HWND window, const char16_t* tip) override {
    return Change(window, [&](TaskbarWindowState& state) {
      if (tip == nullptr) {
        state.thumbnail_tooltip.reset();
      } else {
        state.thumbnail_tooltip = std::u16string(tip);
      }
      return kSOk;
    });
  }
  HRESULT SetThumbnailClip(HWND window, RECT* clip) override {
    return Change(window, [&](TaskbarWindowState& state) {
      if (clip == nullptr) {
        state.thumbnail_clip.reset();
      } else {
        state.thumbnail_clip = *clip;
      }
      return kSOk;
    });
  }

 private:
  ~TaskbarList() { --g_live_objects; }

  static std::vector<ButtonChange> ReadButtons(UINT count, const THUMBBUTTON* buttons) {
    std::vector<ButtonChange> changes;
    for (UINT i = 0; i < count; ++i) {
      const THUMBBUTTON& button = buttons[i];
      // An empty icon here can mean "not named" or "no icon"; ApplyButton tells them apart by the
      // mask bit, not by the optional.
      changes.push_back(
          {&button, (button.dwMask & kThbIcon) ? CopyIconRecord(button.hIcon) : std::nullopt});
    }
    return changes;
  }

  // The answer of a call refused for its arguments: not initialised and dead windows come first.
  HRESULT Fails(HWND window, HRESULT failure) {
    // Same order as in Change, so a bad argument never hides a missing HrInit.
    if (!initialized_) return kEFail;
    if (!IsWindow(window)) return kEInvalidArg;
    return failure;
  }

  // Runs `change` on the window's record (made when missing) under the desktop's lock.
  template <typename Function>
  HRESULT Change(HWND window, Function change) {
    if (!initialized_) return kEFail;
    // Set only when the lambda runs, which separates a window without a record from a change that
    // itself answered an error.
    bool live = false;
    const HRESULT result = internal::WithWindowRecord(window, [&](WindowRecord& record, Desktop&) {
      live = true;
      // Made before the change runs, so even a change that then fails, such as an update without a
      // toolbar, leaves a default record behind.
      if (!record.taskbar) record.taskbar.emplace();
      return change(*record.taskbar);
    });
    return live ? result : kEInvalidArg;
  }

  bool initialized_ = false;
};

}  // namespace

HRESULT CreateTaskbarListObject(const IID& iid, void** object) {
  if (object == nullptr) return kEPointer;
  *object = nullptr;
  // Asked only when an object is made; the methods above do not ask again.
  if (!IsTaskbarAvailable()) return kRegdbEClassNotReg;
  return internal::MakeComObject<TaskbarList>(iid, object);
}

std::int64_t LiveTaskbarListCountForTesting() { return g_live_objects.load(); }

HWND GetTaskbarActiveTab() {
  const HWND window = g_active_tab.load();
  // A window destroyed since its activation reads as none; the stored handle itself is not reset.
  return window != nullptr && IsWindow(window) ? window : nullptr;
}

HWND GetTaskbarActiveAlt() {
  const HWND window = g_active_alt.load();
  return window != nullptr && IsWindow(window) ? window : nullptr;
}

}  // namespace win
