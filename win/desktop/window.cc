/*
 * Implements window classes and windows over one process-wide Desktop: classes by atom, windows by
 * handle, the z-order and the active window. Functions here look records up by handle under the
 * desktop mutex, and those whose names end in Locked expect the caller to hold it. Window
 * procedures, activation and ShowWindow run with the mutex released, because a procedure may call
 * straight back into these functions and a std::mutex cannot be locked twice by one thread. A
 * window belongs to the thread that created it and shares that thread's message queue.
 */
#include "win/desktop/window.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "win/desktop/internal/desktop.h"
#include "win/desktop/internal/window_table.h"
#include "win/desktop/monitors.h"
#include "win/desktop/window_attributes.h"
#include "win/desktop/window_state.h"

namespace win {
namespace {

using internal::ClassRecord;
using internal::Desktop;
using internal::FindWindowLocked;
using internal::GetDesktop;
using internal::WindowRecord;

std::uintptr_t Key(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? c - u'A' + u'a' : c; }

// Ignores case for A to Z only. The null check at each step keeps b from being read past its end,
// and the last test rejects a mere prefix: Edit against EditBox stops at the B.
bool SameClassName(const std::u16string& a, const char16_t* b) {
  std::size_t i = 0;
  for (; i < a.size(); ++i) {
    if (b[i] == 0 || FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return b[i] == 0;
}

// A class may be given as a number in place of a pointer; values below 0x10000 are taken as atoms
// and must not be dereferenced.
bool IsAtom(const char16_t* class_name) {
  return reinterpret_cast<std::uintptr_t>(class_name) < 0x10000;
}

// The atom of a class given by name or atom, or 0. Requires the desktop lock.
ATOM FindClassLocked(Desktop& desktop, const char16_t* class_name) {
  if (class_name == nullptr) return 0;
  if (IsAtom(class_name)) {
    const ATOM atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(class_name));
    return desktop.classes.count(atom) != 0 ? atom : 0;
  }
  // At most one class can match, since RegisterClassExW refuses a name that this same search
  // already finds.
  for (const auto& [atom, record] : desktop.classes) {
    if (SameClassName(record.name, class_name)) return atom;
  }
  return 0;
}

// Removes a window record. Requires the desktop lock.
void EraseWindowLocked(Desktop& desktop, HWND window) {
  RemoveFromZOrderLocked(desktop, window);
  if (desktop.active == window) desktop.active = nullptr;
  auto found = desktop.windows.find(Key(window));
  if (found == desktop.windows.end()) return;
  auto window_class = desktop.classes.find(found->second.class_atom);
  // The count has to fall with each erased record, or UnregisterClassW would go on refusing the
  // class.
  if (window_class != desktop.classes.end()) --window_class->second.window_count;
  desktop.windows.erase(found);
}

// The bounds of a new window; kCwUseDefault places it on the primary monitor's work area,
// cascaded by the number of windows, and sizes it to three quarters of that area.
RECT DefaultBounds(int x, int y, int width, int height, std::size_t window_count) {
  const RECT work = GetDesktopMonitors().front().work_area;
  // A default x replaces y as well, and a default width replaces height, so the second value of
  // such a pair is ignored.
  if (x == kCwUseDefault) {
    // The offset starts over after eight windows: with 7 windows present it is 182 pixels, with 8
    // it is 0 again.
    const int step = 26 * static_cast<int>(window_count % 8);
    x = work.left + step;
    y = work.top + step;
  }
  if (width == kCwUseDefault) {
    width = RectWidth(work) * 3 / 4;
    height = RectHeight(work) * 3 / 4;
  }
  return RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
}

// Looks the procedure up for each message, so one replaced during a message receives the next. The
// lookup releases the mutex before the procedure runs. A window that no longer exists gives 0.
LRESULT SendToProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, kGwlpWndProc));
  return procedure != nullptr ? procedure(window, message, wparam, lparam) : 0;
}

}  // namespace

namespace internal {

Desktop& GetDesktop() {
  // Created on first use and never deleted, so threads still running while the process exits do
  // not meet a destroyed desktop.
  static Desktop* const desktop = new Desktop;
  return *desktop;
}

// The pointer may be used only while the mutex is held; after that another thread can erase the
// record.
WindowRecord* FindWindowLocked(Desktop& desktop, HWND window) {
  auto found = desktop.windows.find(Key(window));
  return found == desktop.windows.end() ? nullptr : &found->second;
}

// Returns a copy, which the caller can walk without the mutex, though windows in it may be gone by
// then.
std::vector<HWND> TopLevelWindows() {
  Desktop& desktop = GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  return desktop.z_order;
}

// A minimized window answers with its restored rectangle instead of its current bounds. When the
// window does not exist, bounds is left unwritten.
bool MonitorLookupBounds(HWND window, RECT* bounds) {
  Desktop& desktop = GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  WindowRecord* record = FindWindowLocked(desktop, window);
  if (record == nullptr) return false;
  *bounds = (record->style & kWsMinimize) ? record->restored : record->bounds;
  return true;
}

// Reads both under one lock, so the procedure and the queue belong to the same moment. The shared
// pointer keeps the queue alive even if the window is erased right afterwards.
std::shared_ptr<ThreadQueue> QueueAndProcedureOfWindow(HWND window, WNDPROC* procedure) {
  Desktop& desktop = GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  WindowRecord* record = FindWindowLocked(desktop, window);
  if (record == nullptr) return nullptr;
  *procedure = record->procedure;
  return record->queue;
}

std::shared_ptr<ThreadQueue> QueueOfWindow(HWND window) {
  Desktop& desktop = GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  WindowRecord* record = FindWindowLocked(desktop, window);
  return record != nullptr ? record->queue : nullptr;
}

bool IsWindowOfCurrentThread(HWND window) {
  Desktop& desktop = GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  WindowRecord* record = FindWindowLocked(desktop, window);
  return record != nullptr && record->thread_id == CurrentThreadId();
}

void ForgetWindowsOfThread(DWORD thread_id) {
  Desktop& desktop = GetDesktop();
  std::unique_lock<std::mutex> lock(desktop.mutex);
  HWND next_active = nullptr;
  bool active_gone = false;
  for (auto it = desktop.windows.begin(); it != desktop.windows.end();) {
    if (it->second.thread_id != thread_id) {
      ++it;
      continue;
    }
    const HWND window = reinterpret_cast<HWND>(it->first);
    if (window == desktop.active) active_gone = true;
    const HWND passed = RemoveFromZOrderLocked(desktop, window);
    // The last successor named wins. It may itself be a window of this thread that a later round
    // erases, which is why it is looked up again after the loop.
    if (passed != nullptr) next_active = passed;
    auto window_class = desktop.classes.find(it->second.class_atom);
    if (window_class != desktop.classes.end()) --window_class->second.window_count;
    it = desktop.windows.erase(it);
  }
  if (!active_gone) return;
  // The windows are gone: the new active window gets its messages, the old ones none.
  if (next_active != nullptr && FindWindowLocked(desktop, next_active) == nullptr) {
    next_active = nullptr;
  }
  // The old handle no longer names a window, and without a successor no window is active.
  desktop.active = nullptr;
  // Activation sends messages, and a procedure that handles them may need this mutex.
  lock.unlock();
  if (next_active != nullptr) ActivateWindow(next_active, kWaActive);
}

}  // namespace internal

ATOM RegisterClassExW(const WNDCLASSEXW* window_class) {
  // A name pointer in the atom range is refused here, because the code below reads it as text.
  if (window_class == nullptr || window_class->cbSize != sizeof(WNDCLASSEXW) ||
      window_class->lpfnWndProc == nullptr || window_class->lpszClassName == nullptr ||
      IsAtom(window_class->lpszClassName)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  Desktop& desktop = GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  if (FindClassLocked(desktop, window_class->lpszClassName) != 0) {
    SetLastError(kErrorClassAlreadyExists);
    return 0;
  }
  if (desktop.next_atom == 0) {  // every atom is taken
    SetLastError(kErrorNotEnoughMemory);
    return 0;
  }
  // Atoms only count up, and those of unregistered classes are not handed out again. Giving out
  // the last one wraps the counter to 0, which the check above then treats as exhausted.
  const ATOM atom = desktop.next_atom++;
  desktop.classes[atom] =
      ClassRecord{std::u16string(window_class->lpszClassName), window_class->lpfnWndProc,
                  window_class->hInstance, window_class->hbrBackground};
  return atom;
}

BOOL UnregisterClassW(const char16_t* class_name, HINSTANCE instance) {
  Desktop& desktop = GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  const ATOM atom = FindClassLocked(desktop, class_name);
  if (atom == 0) {
    SetLastError(kErrorClassDoesNotExist);
    return 0;
  }
  // Window records refer to their class by atom alone, so the class has to stay until its last
  // window is erased.
  if (desktop.classes[atom].window_count != 0) {
    SetLastError(kErrorClassHasWindows);
    return 0;
  }
  desktop.classes.erase(atom);
  return 1;
}

// Enters the record first and sends messages after, so the procedure can already use the handle in
// kWmNcCreate. A 0 from that message erases the record with no further messages. A -1 from
// kWmCreate goes through DestroyWindow instead, so the procedure also gets kWmDestroy and
// kWmNcDestroy and can release what it had set up. Showing the window comes last.
HWND CreateWindowExW(DWORD ex_style, const char16_t* class_name, const char16_t* window_name,
                     DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, void* param) {
  std::shared_ptr<internal::ThreadQueue> queue = internal::CurrentThreadQueueReference();
  Desktop& desktop = GetDesktop();
  HWND window;
  const char16_t* registered_name;
  {
    std::lock_guard<std::mutex> lock(desktop.mutex);
    const ATOM atom = FindClassLocked(desktop, class_name);
    if (atom == 0) {
      SetLastError(kErrorCannotFindWindowClass);
      return nullptr;
    }
    if (parent != nullptr && parent != kHwndMessage &&
        FindWindowLocked(desktop, parent) == nullptr) {
      SetLastError(kErrorInvalidWindowHandle);
      return nullptr;
    }
    ClassRecord& window_class = desktop.classes[atom];
    // Counted before the mutex is released, so no other thread can unregister the class during
    // creation; registered_name points into that class record.
    ++window_class.window_count;
    registered_name = window_class.name.c_str();
    window = reinterpret_cast<HWND>(desktop.next_handle);
    // A destroyed window's handle is not given back, so a stale handle finds no record instead of
    // a newer window.
    desktop.next_handle += 2;
    WindowRecord record;
    record.thread_id = queue->thread_id();
    record.queue = queue;
    record.procedure = window_class.procedure;
    record.class_atom = atom;
    record.parent = parent;
    // Visibility and the minimized and maximized states come from ShowWindow below.
    record.style = style & ~(kWsVisible | kWsMinimize | kWsMaximize);
    record.ex_style = ex_style;
    if (window_name != nullptr) record.title = window_name;
    // Without kWsChild, parent means the owner, whose destruction also affects this window. Child
    // and message-only windows get no owner and stay out of the z-order.
    record.top_level = parent != kHwndMessage && (style & kWsChild) == 0;
    if (record.top_level) record.owner = parent;
    record.bounds = DefaultBounds(x, y, width, height, desktop.windows.size());
    record.restored = record.bounds;
    desktop.windows.emplace(Key(window), std::move(record));
    if (desktop.windows[Key(window)].top_level) internal::AddToZOrderLocked(desktop, window);
  }
  // The order is that of CREATESTRUCTW, with height before width and y before x. The procedure
  // sees the caller's own values: kCwUseDefault is not yet resolved, and style still holds the
  // visible, minimized and maximized bits.
  CREATESTRUCTW create = {param,
                          instance,
                          menu,
                          parent,
                          height,
                          width,
                          y,
                          x,
                          static_cast<std::int32_t>(style),
                          window_name,
                          registered_name,
                          ex_style};
  const LPARAM create_address = reinterpret_cast<LPARAM>(&create);
  if (SendToProcedure(window, kWmNcCreate, 0, create_address) == 0) {
    std::lock_guard<std::mutex> lock(desktop.mutex);
    EraseWindowLocked(desktop, window);
    return nullptr;
  }
  if (SendToProcedure(window, kWmCreate, 0, create_address) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  if (style & kWsVisible) {
    // When the style asks for both states, maximized wins over minimized.
    ShowWindow(window, (style & kWsMaximize)   ? kSwShowMaximized
                       : (style & kWsMinimize) ? kSwShowMinimized
                                               : kSwShow);
  }
  return window;
}

// Works in stages: mark and unlink the window under the lock, destroy what it owns, pass
// activation on, send the two last messages, and only then erase the record. The record has to
// outlive the messages, because SendToProcedure reads the procedure from it and the procedure may
// still fetch its user data.
BOOL DestroyWindow(HWND window) {
  Desktop& desktop = GetDesktop();
  std::shared_ptr<internal::ThreadQueue> queue;
  HWND next_active = nullptr;
  bool was_active = false;
  std::vector<HWND> owned;
  {
    std::lock_guard<std::mutex> lock(desktop.mutex);
    WindowRecord* record = FindWindowLocked(desktop, window);
    // The mark makes a second call fail, so a procedure that calls DestroyWindow while handling
    // kWmDestroy does not start over.
    if (record == nullptr || record->destroying) {
      SetLastError(kErrorInvalidWindowHandle);
      return 0;
    }
    // The last messages run on the calling thread, so that has to be the window's own.
    if (record->thread_id != internal::CurrentThreadId()) {
      SetLastError(kErrorAccessDenied);
      return 0;
    }
    record->destroying = true;
    queue = record->queue;
    next_active = internal::RemoveFromZOrderLocked(desktop, window);
    was_active = desktop.active == window;
    // Owned windows are only gathered here. Destroying them inside the loop would lock the mutex
    // again and erase from the map being walked.
    for (auto& [key, other] : desktop.windows) {
      if (other.owner != window) continue;
      // Owned windows of this thread go first; those of other threads lose their owner.
      if (other.thread_id == record->thread_id && !other.destroying) {
        owned.push_back(reinterpret_cast<HWND>(key));
      } else {
        other.owner = nullptr;
      }
    }
  }
  for (HWND owned_window : owned) DestroyWindow(owned_window);
  // The successor was chosen before the owned windows were destroyed and may have been one of
  // them.
  if (was_active && !IsWindow(next_active)) next_active = nullptr;
  // Activation passes on before the window hears of its end.
  if (was_active) internal::ActivateWindow(next_active, kWaActive);
  SendToProcedure(window, kWmDestroy, 0, 0);
  SendToProcedure(window, kWmNcDestroy, 0, 0);
  queue->ForgetWindow(window);
  std::lock_guard<std::mutex> lock(desktop.mutex);
  EraseWindowLocked(desktop, window);
  return 1;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // CreateWindowExW takes 0 as a refusal, so a procedure that passes this message on needs the 1
    // for its window to come into being.
    case kWmNcCreate:
      return 1;
    // A procedure that wants to keep its window open has to handle this message itself and not
    // pass it on.
    case kWmClose:
      DestroyWindow(window);
      return 0;
    case kWmSetIcon:
    case kWmGetIcon:
      return internal::DefaultIconMessage(window, message, wparam, lparam);
    case kWmSetText: {
      {
        // The inner block ends the lock before NotifyWindowChange is called. The text is copied
        // into the title, so the sender's buffer need not live on; a null text empties the title.
        Desktop& desktop = GetDesktop();
        std::lock_guard<std::mutex> lock(desktop.mutex);
        WindowRecord* record = FindWindowLocked(desktop, window);
        if (record == nullptr) return 0;
        const auto* text = reinterpret_cast<const char16_t*>(lparam);
        record->title = text != nullptr ? text : u"";
      }
      internal::NotifyWindowChange();
      return 1;
    }
    default:
      return 0;
  }
}

// A 0 can be a stored value, an unknown index or a missing window; only the missing window sets
// the last error here.
LONG_PTR GetWindowLongPtrW(HWND window, int index) {
  Desktop& desktop = GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  WindowRecord* record = FindWindowLocked(desktop, window);
  if (record == nullptr) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  if (index == kGwlpUserData) return record->user_data;
  if (index == kGwlpWndProc) return reinterpret_cast<LONG_PTR>(record->procedure);
  if (index == kGwlStyle) return static_cast<LONG_PTR>(record->style);
  if (index == kGwlExStyle) return static_cast<LONG_PTR>(record->ex_style);
  return 0;
}

// Swaps the field under one lock and returns the old value, which a replacement procedure needs to
// pass messages on to the one before it. A null procedure or an unknown index changes nothing and
// gives 0. Style bits are just stored: setting kWsVisible here does not call ShowWindow.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  Desktop& desktop = GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  WindowRecord* record = FindWindowLocked(desktop, window);
  if (record == nullptr) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  LONG_PTR previous = 0;
  if (index == kGwlpUserData) {
    previous = record->user_data;
    record->user_data = value;
  } else if (index == kGwlpWndProc && value != 0) {
    previous = reinterpret_cast<LONG_PTR>(record->procedure);
    record->procedure = reinterpret_cast<WNDPROC>(value);
  } else if (index == kGwlStyle) {
    previous = static_cast<LONG_PTR>(record->style);
    record->style = static_cast<DWORD>(value);
  } else if (index == kGwlExStyle) {
    previous = static_cast<LONG_PTR>(record->ex_style);
    record->ex_style = static_cast<DWORD>(value);
  }
  return previous;
}

namespace {

// The class record of a live window's class, or null with the last error set. Requires the lock.
ClassRecord* WindowClassLocked(Desktop& desktop, HWND window, int index) {
  WindowRecord* record = FindWindowLocked(desktop, window);
  if (record == nullptr) {
    SetLastError(kErrorInvalidWindowHandle);
    return nullptr;
  }
  auto found = desktop.classes.find(record->class_atom);
  // The background brush is the one index served; any other sets the invalid-index error.
  if (index != kGclpHbrBackground || found == desktop.classes.end()) {
    SetLastError(kErrorInvalidIndex);
    return nullptr;
  }
  return &found->second;
}

}  // namespace

LONG_PTR GetClassLongPtrW(HWND window, int index) {
  Desktop& desktop = GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  ClassRecord* window_class = WindowClassLocked(desktop, window, index);
  return window_class != nullptr ? reinterpret_cast<LONG_PTR>(window_class->background) : 0;
}

// The brush sits in the class record, so the change applies to every window of the class, not just
// the one named. The previous brush is handed back and not deleted here.
LONG_PTR SetClassLongPtrW(HWND window, int index, LONG_PTR value) {
  Desktop& desktop = GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  ClassRecord* window_class = WindowClassLocked(desktop, window, index);
  if (window_class == nullptr) return 0;
  const LONG_PTR previous = reinterpret_cast<LONG_PTR>(window_class->background);
  window_class->background = reinterpret_cast<HBRUSH>(value);
  return previous;
}

// The answer holds only for the moment of the call, as another thread may destroy its window right
// after. A window in the middle of DestroyWindow still counts until its record is erased.
BOOL IsWindow(HWND window) {
  Desktop& desktop = GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  return FindWindowLocked(desktop, window) != nullptr ? 1 : 0;
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* process_id) {
  Desktop& desktop = GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  WindowRecord* record = FindWindowLocked(desktop, window);
  if (record == nullptr) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  // The desktop holds windows of this process only, so its own id is right for each of them.
  if (process_id != nullptr) *process_id = static_cast<DWORD>(getpid());
  return record->thread_id;
}

}  // namespace win
