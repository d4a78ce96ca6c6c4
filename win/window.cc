/*
 * Keeps one process-wide table of window classes and windows behind a single mutex, and sends
 * creation and destruction messages straight to window procedures. A window record holds its
 * creating thread's id and a share of that thread's queue. The lock covers only lookups and
 * changes and is released before a procedure runs, because procedures call back into these
 * functions and the mutex is not recursive. CreateWindowExW therefore stores the record first and
 * sends messages afterwards, while DestroyWindow sends its messages first and erases the record
 * last.
 */
#include "win/window.h"

#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "win/internal/desktop.h"

namespace win {
namespace {

// Registered class atoms take the range the system gives them.
constexpr ATOM kFirstClassAtom = 0xC000;

struct ClassRecord {
  std::u16string name;
  WNDPROC procedure;
  HINSTANCE instance;
  // Raised by CreateWindowExW and lowered wherever a window record is erased; UnregisterClassW
  // refuses while it is not zero.
  int window_count = 0;
};

struct WindowRecord {
  DWORD thread_id;
  std::shared_ptr<internal::ThreadQueue> queue;
  // Copied from the class at creation, so replacing it through SetWindowLongPtrW affects this
  // window alone.
  WNDPROC procedure;
  LONG_PTR user_data = 0;
  ATOM class_atom;
  HWND parent;
  bool destroying = false;
};

// Every class and window of the process. Never destroyed, so that threads ending during process
// exit still find it.
struct Desktop {
  std::mutex mutex;
  std::map<ATOM, ClassRecord> classes;
  ATOM next_atom = kFirstClassAtom;
  std::unordered_map<std::uintptr_t, WindowRecord> windows;
  // Handles are even numbers well away from the special values near 0 and -1.
  std::uintptr_t next_handle = 0x10000;
};

Desktop& GetDesktop() {
  static Desktop* const desktop = new Desktop;
  return *desktop;
}

std::uintptr_t Key(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? c - u'A' + u'a' : c; }

bool SameClassName(const std::u16string& a, const char16_t* b) {
  std::size_t i = 0;
  for (; i < a.size(); ++i) {
    // Testing for the NUL first keeps the loop from reading past the end of a shorter name.
    if (b[i] == 0 || FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return b[i] == 0;
}

// By Windows convention a class name argument below 0x10000 is an atom, not a pointer, so this
// test must come before any read through it.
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
  for (const auto& [atom, record] : desktop.classes) {
    if (SameClassName(record.name, class_name)) return atom;
  }
  return 0;
}

// Requires the desktop lock, and the result is good only while it is held: another thread may
// erase the record afterwards.
WindowRecord* FindWindowLocked(Desktop& desktop, HWND window) {
  auto found = desktop.windows.find(Key(window));
  return found == desktop.windows.end() ? nullptr : &found->second;
}

// Removes a window record. Requires the desktop lock.
void EraseWindowLocked(Desktop& desktop, HWND window) {
  auto found = desktop.windows.find(Key(window));
  // The record can be gone already, for instance when a procedure destroyed its window during
  // kWmNcCreate and then returned 0.
  if (found == desktop.windows.end()) return;
  auto window_class = desktop.classes.find(found->second.class_atom);
  if (window_class != desktop.classes.end()) --window_class->second.window_count;
  desktop.windows.erase(found);
}

LRESULT SendToProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Looked up afresh for each message, so a procedure installed during kWmNcCreate already
  // receives kWmCreate. A window that no longer exists gives null, and the result is 0.
  WNDPROC procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, kGwlpWndProc));
  return procedure != nullptr ? procedure(window, message, wparam, lparam) : 0;
}

}  // namespace

namespace internal {

std::shared_ptr<ThreadQueue> QueueOfWindow(HWND window) {
  Desktop& desktop = GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  WindowRecord* record = FindWindowLocked(desktop, window);
  // Returns a share of the queue, so the caller can go on using it even if the window is destroyed
  // meanwhile.
  return record != nullptr ? record->queue : nullptr;
}

bool IsWindowOfCurrentThread(HWND window) {
  Desktop& desktop = GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  WindowRecord* record = FindWindowLocked(desktop, window);
  return record != nullptr && record->thread_id == CurrentThreadId();
}

// Drops the records without sending kWmDestroy or kWmNcDestroy, but keeps the class counts right
// so that the classes can still be unregistered.
void ForgetWindowsOfThread(DWORD thread_id) {
  Desktop& desktop = GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  for (auto it = desktop.windows.begin(); it != desktop.windows.end();) {
    if (it->second.thread_id != thread_id) {
      ++it;
      continue;
    }
    auto window_class = desktop.classes.find(it->second.class_atom);
    if (window_class != desktop.classes.end()) --window_class->second.window_count;
    it = desktop.windows.erase(it);
  }
}

}  // namespace internal

ATOM RegisterClassExW(const WNDCLASSEXW* window_class) {
  if (window_class == nullptr || window_class->cbSize != sizeof(WNDCLASSEXW) ||
      window_class->lpfnWndProc == nullptr || window_class->lpszClassName == nullptr ||
      IsAtom(window_class->lpszClassName)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  Desktop& desktop = GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  // Checked under the same lock as the insertion below, so two threads cannot both register one
  // name.
  if (FindClassLocked(desktop, window_class->lpszClassName) != 0) {
    SetLastError(kErrorClassAlreadyExists);
    return 0;
  }
  if (desktop.next_atom == 0) {  // every atom is taken
    SetLastError(kErrorNotEnoughMemory);
    return 0;
  }
  // The counter only rises, so the atom of an unregistered class is not given out again. From
  // 0xC000 to 0xFFFF there are 16384 atoms, after which it wraps to 0.
  const ATOM atom = desktop.next_atom++;
  desktop.classes[atom] = ClassRecord{std::u16string(window_class->lpszClassName),
                                      window_class->lpfnWndProc, window_class->hInstance};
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
  if (desktop.classes[atom].window_count != 0) {
    SetLastError(kErrorClassHasWindows);
    return 0;
  }
  desktop.classes.erase(atom);
  return 1;
}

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
    // kHwndMessage is a special value with no record in the table, so it skips the lookup.
    if (parent != nullptr && parent != kHwndMessage &&
        FindWindowLocked(desktop, parent) == nullptr) {
      SetLastError(kErrorInvalidWindowHandle);
      return nullptr;
    }
    ClassRecord& window_class = desktop.classes[atom];
    ++window_class.window_count;
    // Used after the lock is released: map nodes do not move, and the class cannot be unregistered
    // while this window is counted.
    registered_name = window_class.name.c_str();
    window = reinterpret_cast<HWND>(desktop.next_handle);
    // Steps of 2 keep handles even, and values are not reused, so a stale handle fails its lookup
    // instead of reaching a newer window.
    desktop.next_handle += 2;
    desktop.windows.emplace(Key(window), WindowRecord{queue->thread_id(), queue,
                                                      window_class.procedure, 0, atom, parent});
  }
  // Height, width, y and x run in the reverse of the parameter order. The structure lives on this
  // stack frame, so a procedure may use its address only during the two creation messages.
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
  // Zero refuses the window, which is then erased without any destruction messages.
  if (SendToProcedure(window, kWmNcCreate, 0, create_address) == 0) {
    std::lock_guard<std::mutex> lock(desktop.mutex);
    EraseWindowLocked(desktop, window);
    return nullptr;
  }
  // Only -1 refuses at this stage. The window has accepted kWmNcCreate by now, so it goes through
  // DestroyWindow and its procedure gets the destruction messages.
  if (SendToProcedure(window, kWmCreate, 0, create_address) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  return window;
}

BOOL DestroyWindow(HWND window) {
  Desktop& desktop = GetDesktop();
  std::shared_ptr<internal::ThreadQueue> queue;
  {
    std::lock_guard<std::mutex> lock(desktop.mutex);
    WindowRecord* record = FindWindowLocked(desktop, window);
    if (record == nullptr || record->destroying) {
      SetLastError(kErrorInvalidWindowHandle);
      return 0;
    }
    if (record->thread_id != internal::CurrentThreadId()) {
      SetLastError(kErrorAccessDenied);
      return 0;
    }
    // Set under the lock, so that a handler calling DestroyWindow again from kWmDestroy gets an
    // error instead of endless recursion.
    record->destroying = true;
    // A share of its own keeps the queue alive for the call below, after the lock is released.
    queue = record->queue;
  }
  SendToProcedure(window, kWmDestroy, 0, 0);
  SendToProcedure(window, kWmNcDestroy, 0, 0);
  queue->ForgetWindow(window);
  std::lock_guard<std::mutex> lock(desktop.mutex);
  // The record stays until here so that both handlers can still read their user data through the
  // handle.
  EraseWindowLocked(desktop, window);
  return 1;
}

// kWmNcCreate must answer 1, or CreateWindowExW gives the window up; the 0 for kWmCreate lets
// creation go on. A procedure that wants to stay open handles kWmClose itself and does not pass it
// here.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kWmNcCreate:
      return 1;
    case kWmClose:
      DestroyWindow(window);
      return 0;
    default:
      return 0;
  }
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
  Desktop& desktop = GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  WindowRecord* record = FindWindowLocked(desktop, window);
  if (record == nullptr) {
    SetLastError(kErrorInvalidWindowHandle);
    // Zero is also a valid user data value; only a bad handle sets the last error.
    return 0;
  }
  if (index == kGwlpUserData) return record->user_data;
  if (index == kGwlpWndProc) return reinterpret_cast<LONG_PTR>(record->procedure);
  return 0;
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  Desktop& desktop = GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  WindowRecord* record = FindWindowLocked(desktop, window);
  if (record == nullptr) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  // The old value is returned so that a replacement procedure can keep it and call on to it. A
  // zero procedure is ignored, as is an unknown index: nothing changes and the result is 0.
  LONG_PTR previous = 0;
  if (index == kGwlpUserData) {
    previous = record->user_data;
    record->user_data = value;
  } else if (index == kGwlpWndProc && value != 0) {
    previous = reinterpret_cast<LONG_PTR>(record->procedure);
    record->procedure = reinterpret_cast<WNDPROC>(value);
  }
  return previous;
}

// A snapshot: the owning thread may destroy the window right after. A window still handling its
// destruction messages counts as existing.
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
  // The table holds only windows of this process, so its own id is the answer. With a bad handle
  // the output is left untouched.
  if (process_id != nullptr) *process_id = static_cast<DWORD>(getpid());
  return record->thread_id;
}

}  // namespace win
