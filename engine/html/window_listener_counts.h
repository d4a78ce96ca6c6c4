// WindowListenerCountTable: the process's two counts of windows that listen for a tracked event
// type: windows with unload listeners, and windows of main frames with beforeunload listeners
// (each window with its number of such listeners). The platform hears when the first window
// enters a table and when the last leaves it, and the window's embedder when its own window makes
// a table non-empty or empty.
//
//   engine::WindowListenerCountTable::Unload().AddOne(window);       // an unload listener
//   engine::WindowListenerCountTable::Unload().Count(window);        // 1
//   engine::WindowListenerCountTable::RemoveWindow(window);          // the window goes
//
// Made on first use and kept for the process; touched only on the main thread. A window leaves
// both tables when it is destroyed.

#ifndef ENGINE_HTML_WINDOW_LISTENER_COUNTS_H_
#define ENGINE_HTML_WINDOW_LISTENER_COUNTS_H_

#include <stdint.h>

#include <unordered_map>

namespace engine {

class WindowObject;

// The kinds the embedder is told of.
inline constexpr int32_t kMainFrameBeforeUnloadListenerKind = 0;
inline constexpr int32_t kUnloadListenerKind = 1;
// The platform notification's argument: a tracked listener now exists, or none remains.
inline constexpr int32_t kTrackedListenersAppeared = 0;
inline constexpr int32_t kTrackedListenersGone = 1;

class WindowListenerCountTable {
 public:
  static WindowListenerCountTable& Unload();
  static WindowListenerCountTable& MainFrameBeforeUnload();
  // Both tables forget `window` whatever its counts.
  static void RemoveWindow(WindowObject* window);
  // The platform's observer of the tables becoming non-empty or empty (null: none).
  using PlatformObserver = void (*)(int32_t argument);
  static void SetPlatformObserver(PlatformObserver observer);

  void AddOne(WindowObject* window);
  // A window that is absent changes nothing.
  void RemoveOne(WindowObject* window);
  void RemoveAll(WindowObject* window);
  int32_t Count(const WindowObject* window) const;
  bool empty() const { return counts_.empty(); }

 private:
  explicit WindowListenerCountTable(int32_t kind) : kind_(kind) {}
  // The table became non-empty (true) or empty through `window`.
  void Tell(WindowObject* window, bool present);

  const int32_t kind_;
  std::unordered_map<const WindowObject*, int32_t> counts_;
};

}  // namespace engine

#endif  // ENGINE_HTML_WINDOW_LISTENER_COUNTS_H_
