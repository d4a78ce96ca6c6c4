/*
 * Stores small attributes in a window's record and reads them back. The calls that take a window
 * or menu hand a lambda to WithWindowRecord, which runs it on a live window's record under the
 * desktop lock and gives a zero value for a dead handle. A menu handle is the window handle cast,
 * so the menu calls cast it back. RegisterWindowMessageW uses no window: it locks the desktop
 * itself and works on one list of names shared by its callers.
 */
#include "win/desktop/window_attributes.h"

#include <mutex>
#include <string>

#include "win/desktop/internal/window_table.h"
#include "win/desktop/non_client_metrics.h"

namespace win {

using internal::Desktop;
using internal::FindWindowLocked;
using internal::GetDesktop;
using internal::WindowRecord;

namespace {

char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? c - u'A' + u'a' : c; }

std::u16string Folded(const char16_t* text) {
  std::u16string out;
  for (; *text != 0; ++text) out.push_back(Fold(*text));
  return out;
}

}  // namespace

namespace internal {

// WM_SETICON and WM_GETICON for DefWindowProcW.
LRESULT DefaultIconMessage(HWND window, UINT message, WPARAM which, LPARAM icon) {
  // The value indexes record.icons, so anything above kIconBig must be turned away first; WPARAM
  // is unsigned, so this one test covers the whole range.
  if (which > kIconBig) return 0;
  return internal::WithWindowRecord(window, [&](WindowRecord& record, Desktop&) {
    void* previous = record.icons[which];
    // Both messages answer the icon held before the call; only WM_SETICON replaces it, and a null
    // icon clears the slot.
    if (message == kWmSetIcon) record.icons[which] = reinterpret_cast<void*>(icon);
    return reinterpret_cast<LRESULT>(previous);
  });
}

}  // namespace internal

HMENU GetSystemMenu(HWND window, BOOL revert) {
  return internal::WithWindowRecord(window, [&](WindowRecord& record, Desktop&) -> HMENU {
    // Reverting gives null even for a live window, so a usable handle comes only from a call with
    // revert 0.
    if (revert) {
      record.close_item_state = 0;
      return nullptr;
    }
    return reinterpret_cast<HMENU>(window);
  });
}

int EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  if (item != kScClose || (flags & 0x400) != 0) return -1;  // MF_BYPOSITION is not kept
  const int previous =
      internal::WithWindowRecord(reinterpret_cast<HWND>(menu), [&](WindowRecord& record, Desktop&) {
        const int old = static_cast<int>(record.close_item_state);
        record.close_item_state = flags & kMfsGrayedDisabled;
        // A dead window yields 0 from WithWindowRecord, so live states are shifted up by one here
        // and back down below: state 3 travels as 4 and returns as 3, while a dead menu's 0
        // becomes -1.
        return old + 1;
      });
  return previous - 1;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL by_position, MENUITEMINFOW* info) {
  if (info == nullptr || info->cbSize != sizeof(MENUITEMINFOW) || by_position || item != kScClose) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  return internal::WithWindowRecord(reinterpret_cast<HWND>(menu),
                                    [&](WindowRecord& record, Desktop&) {
                                      // A call without kMiimState still succeeds and leaves fState
                                      // as the caller had it.
                                      if (info->fMask & kMiimState)
                                        info->fState = record.close_item_state;
                                      return BOOL{1};
                                    });
}

BOOL SetLayeredWindowAttributes(HWND window, DWORD color_key, std::uint8_t alpha, DWORD flags) {
  return internal::WithWindowRecord(window, [&](WindowRecord& record, Desktop&) {
    if (!(record.ex_style & kWsExLayered)) {
      SetLastError(kErrorInvalidParameter);
      return BOOL{0};
    }
    // The alpha is stored even when kLwaAlpha is absent; alpha_set alone decides whether
    // GetLayeredWindowAttributes reports the flag.
    record.alpha = alpha;
    record.alpha_set = (flags & kLwaAlpha) != 0;
    return BOOL{1};
  });
}

BOOL GetLayeredWindowAttributes(HWND window, DWORD* color_key, std::uint8_t* alpha, DWORD* flags) {
  return internal::WithWindowRecord(window, [&](WindowRecord& record, Desktop&) {
    if (!(record.ex_style & kWsExLayered)) {
      SetLastError(kErrorInvalidParameter);
      return BOOL{0};
    }
    if (color_key != nullptr) *color_key = 0;
    if (alpha != nullptr) *alpha = record.alpha;
    if (flags != nullptr) *flags = record.alpha_set ? kLwaAlpha : 0;
    return BOOL{1};
  });
}

BOOL SetWindowDisplayAffinity(HWND window, DWORD affinity) {
  if (affinity != kWdaNone && affinity != kWdaMonitor && affinity != kWdaExcludeFromCapture) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  return internal::WithWindowRecord(window, [&](WindowRecord& record, Desktop&) {
    record.display_affinity = affinity;
    return BOOL{1};
  });
}

BOOL GetWindowDisplayAffinity(HWND window, DWORD* affinity) {
  if (affinity == nullptr) return 0;
  return internal::WithWindowRecord(window, [&](WindowRecord& record, Desktop&) {
    *affinity = record.display_affinity;
    return BOOL{1};
  });
}

BOOL FlashWindowEx(const FLASHWINFO* info) {
  if (info == nullptr || info->cbSize != sizeof(FLASHWINFO)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  return internal::WithWindowRecord(info->hwnd, [&](WindowRecord& record, Desktop&) {
    const bool was_flashing = record.flashing != kFlashwStop;
    record.flashing = info->dwFlags;
    return was_flashing ? BOOL{1} : BOOL{0};
  });
}

DWORD GetWindowFlashing(HWND window) {
  return internal::WithWindowRecord(window,
                                    [](WindowRecord& record, Desktop&) { return record.flashing; });
}

UINT RegisterWindowMessageW(const char16_t* name) {
  if (name == nullptr || *name == 0) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  const std::u16string key = Folded(name);
  Desktop& desktop = GetDesktop();
  // Held from the search to the append, so two threads registering the same new name cannot both
  // add it.
  std::lock_guard<std::mutex> lock(desktop.mutex);
  std::vector<std::u16string>& names = desktop.registered_messages;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The position in the list is the number, so entries must never move or be removed: the third
    // name registered is 0xC002.
    if (names[i] == key) return static_cast<UINT>(0xC000 + i);
  }
  // 0x4000 entries use up the numbers 0xC000 to 0xFFFF; one more would not fit in 16 bits.
  if (names.size() >= 0x4000) {
    SetLastError(kErrorNotEnoughMemory);
    return 0;
  }
  names.push_back(key);
  return static_cast<UINT>(0xC000 + names.size() - 1);
}

}  // namespace win
