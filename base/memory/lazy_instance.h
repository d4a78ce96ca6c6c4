// Lazily created process-wide objects: LazySingletonWord, the one-word protocol every such object
// follows, and LazyInstance<T>, the typed form.
//
//   constinit base::LazyInstance<NameRegistry> g_names;                  // kept for the process
//   constinit base::LazyInstance<Bridge, base::LazyExit::kDestroyAtExit> g_bridge;
//   g_names.Get()->Add(...);      // created by whichever thread asks first
//
// The word is 0 while there is no object, 1 while some thread creates it, and otherwise the
// address of the finished object, published with a release store after construction. The first
// thread to change it from 0 to 1 creates the object; threads that find 1 yield the processor
// until it changes. No thread ever blocks on a lock, and readers of a finished object need no
// further synchronisation. An object published with an exit function is destroyed when the
// current ExitCallbackStack (base/memory/exit_callback_stack.h) runs its callbacks.

#ifndef BASE_MEMORY_LAZY_INSTANCE_H_
#define BASE_MEMORY_LAZY_INSTANCE_H_

#include <stdint.h>

#include <atomic>

namespace base {

class LazySingletonWord {
 public:
  constexpr LazySingletonWord() = default;
  LazySingletonWord(const LazySingletonWord&) = delete;
  LazySingletonWord& operator=(const LazySingletonWord&) = delete;

  // The finished object, or null.
  void* Get() const {
    uintptr_t word = word_.load(std::memory_order_acquire);
    return word > kBeingCreated ? reinterpret_cast<void*>(word) : nullptr;
  }

  // True when the caller has won the right to create the object and must Publish (or Abandon)
  // it. Otherwise waits while another thread creates it and answers false; the caller then reads
  // Get, which is null only when the creator abandoned.
  bool Claim();

  // Stores the finished object and, when `exit_function` is given, registers
  // exit_function(exit_argument) with the current exit callback stack.
  void Publish(void* object, void* exit_argument = nullptr, void (*exit_function)(void*) = nullptr);

  // Gives up a claim without an object (the word returns to 0), or forgets a destroyed object.
  void Reset() { word_.store(0, std::memory_order_release); }

 private:
  static constexpr uintptr_t kBeingCreated = 1;

  std::atomic<uintptr_t> word_{0};
};

enum class LazyExit {
  kLeak,                      // never destroyed
  kDestroyAtExit,             // destroyed by the exit callbacks; a later Get creates a new one
  kDestroyAtExitCreatedOnce,  // destroyed by the exit callbacks; never created again
};

template <typename T, LazyExit kExit = LazyExit::kLeak>
class LazyInstance {
 public:
  constexpr LazyInstance() = default;

  // The object, created with `new T()` on first use from any thread. Null only for a created-once
  // instance whose object was already destroyed at exit.
  T* Get() {
    if (void* object = word_.Get()) return static_cast<T*>(object);
    if (!word_.Claim()) return static_cast<T*>(word_.Get());
    if constexpr (kExit == LazyExit::kDestroyAtExitCreatedOnce) {
      if (created_once_.exchange(true)) {
        word_.Reset();
        return nullptr;
      }
    }
    T* object = new T();
    if constexpr (kExit == LazyExit::kLeak) {
      word_.Publish(object);
    } else {
      word_.Publish(object, this, &DestroyAtExit);
    }
    return object;
  }

  T* operator->() { return Get(); }

 private:
  static void DestroyAtExit(void* self) {
    auto* instance = static_cast<LazyInstance*>(self);
    T* object = static_cast<T*>(instance->word_.Get());
    instance->word_.Reset();
    delete object;
  }

  LazySingletonWord word_;
  std::atomic<bool> created_once_{false};
};

}  // namespace base

#endif  // BASE_MEMORY_LAZY_INSTANCE_H_
