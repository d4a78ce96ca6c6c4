#include "win/desktop/window_subclass.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace win {
namespace {

struct Subclass {
  SUBCLASSPROC procedure;
  UINT_PTR id;
  DWORD_PTR data;
};

struct Chain {
  WNDPROC original;
  std::vector<Subclass> subclasses;  // oldest first
};

struct Chains {
  std::mutex mutex;
  std::map<HWND, Chain> by_window;
};

Chains& GetChains() {
  static Chains* const chains = new Chains;
  return *chains;
}

// A message being passed down a chain on this thread: the snapshot and the level now running.
struct Frame {
  HWND window;
  Chain chain;
  int level;
};
thread_local std::vector<Frame>* frames = nullptr;

LRESULT CallLevel(Frame& frame, UINT message, WPARAM wparam, LPARAM lparam) {
  if (frame.level < 0) {
    return frame.chain.original != nullptr
               ? frame.chain.original(frame.window, message, wparam, lparam)
               : DefWindowProcW(frame.window, message, wparam, lparam);
  }
  const Subclass& subclass = frame.chain.subclasses[static_cast<std::size_t>(frame.level)];
  return subclass.procedure(frame.window, message, wparam, lparam, subclass.id, subclass.data);
}

LRESULT Router(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Chain chain;
  {
    Chains& chains = GetChains();
    std::lock_guard<std::mutex> lock(chains.mutex);
    auto found = chains.by_window.find(window);
    if (found == chains.by_window.end()) return DefWindowProcW(window, message, wparam, lparam);
    chain = found->second;
  }
  std::vector<Frame> own_frames;
  if (frames == nullptr) frames = &own_frames;
  const int level = static_cast<int>(chain.subclasses.size()) - 1;
  frames->push_back(Frame{window, std::move(chain), level});
  const std::size_t index = frames->size() - 1;
  // Note: the frame is looked up by index, as nested messages may grow the vector.
  Frame frame_copy = (*frames)[index];
  const LRESULT result = CallLevel(frame_copy, message, wparam, lparam);
  frames->pop_back();
  if (frames == &own_frames) frames = nullptr;
  if (message == kWmNcDestroy) {
    Chains& chains = GetChains();
    std::lock_guard<std::mutex> lock(chains.mutex);
    chains.by_window.erase(window);
  }
  return result;
}

}  // namespace

BOOL SetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data) {
  if (procedure == nullptr || !IsWindow(window)) return 0;
  Chains& chains = GetChains();
  std::lock_guard<std::mutex> lock(chains.mutex);
  auto found = chains.by_window.find(window);
  if (found == chains.by_window.end()) {
    const auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, kGwlpWndProc));
    SetWindowLongPtrW(window, kGwlpWndProc, reinterpret_cast<LONG_PTR>(&Router));
    found = chains.by_window.emplace(window, Chain{original, {}}).first;
  }
  for (Subclass& subclass : found->second.subclasses) {
    if (subclass.procedure == procedure && subclass.id == id) {
      subclass.data = data;
      return 1;
    }
  }
  found->second.subclasses.push_back(Subclass{procedure, id, data});
  return 1;
}

BOOL GetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR* data) {
  Chains& chains = GetChains();
  std::lock_guard<std::mutex> lock(chains.mutex);
  auto found = chains.by_window.find(window);
  if (found == chains.by_window.end()) return 0;
  for (const Subclass& subclass : found->second.subclasses) {
    if (subclass.procedure == procedure && subclass.id == id) {
      if (data != nullptr) *data = subclass.data;
      return 1;
    }
  }
  return 0;
}

BOOL RemoveWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id) {
  Chains& chains = GetChains();
  std::lock_guard<std::mutex> lock(chains.mutex);
  auto found = chains.by_window.find(window);
  if (found == chains.by_window.end()) return 0;
  const std::size_t removed = std::erase_if(found->second.subclasses, [&](const Subclass& entry) {
    return entry.procedure == procedure && entry.id == id;
  });
  return removed != 0 ? 1 : 0;
}

LRESULT DefSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (frames == nullptr) return 0;
  // The innermost frame of this window is the message being passed down.
  for (auto it = frames->rbegin(); it != frames->rend(); ++it) {
    if (it->window != window) continue;
    Frame next = *it;
    --next.level;
    const int saved = it->level;
    it->level = next.level;
    const std::size_t index = static_cast<std::size_t>(frames->rend() - it) - 1;
    const LRESULT result = CallLevel(next, message, wparam, lparam);
    (*frames)[index].level = saved;
    return result;
  }
  return 0;
}

}  // namespace win
