// PlainCountedPtr<T>: the owning handle of a single-thread counted object (one with AddRef and
// Release over a plain count), such as a ScriptWorld or a ScriptContextState.
//
//   engine::PlainCountedPtr<ScriptWorld> world = engine::ScriptWorld::Create(isolate, 2);
//   engine::PlainCountedPtr<ScriptWorld> copy = world;       // count 2
//
// Adopt takes over a count the caller already holds; copying adds one, destruction releases one.
// Handles and their objects belong to one thread.

#ifndef ENGINE_BINDINGS_SUPPORT_PLAIN_COUNTED_H_
#define ENGINE_BINDINGS_SUPPORT_PLAIN_COUNTED_H_

#include <utility>

namespace engine {

template <typename T>
class PlainCountedPtr {
 public:
  PlainCountedPtr() = default;
  explicit PlainCountedPtr(T* object) : object_(object) {
    if (object_ != nullptr) object_->AddRef();
  }
  static PlainCountedPtr Adopt(T* object) {
    PlainCountedPtr handle;
    handle.object_ = object;
    return handle;
  }
  PlainCountedPtr(const PlainCountedPtr& other) : PlainCountedPtr(other.object_) {}
  PlainCountedPtr(PlainCountedPtr&& other) noexcept
      : object_(std::exchange(other.object_, nullptr)) {}
  PlainCountedPtr& operator=(PlainCountedPtr other) {
    std::swap(object_, other.object_);
    return *this;
  }
  ~PlainCountedPtr() {
    if (object_ != nullptr) object_->Release();
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  friend bool operator==(const PlainCountedPtr& a, const PlainCountedPtr& b) {
    return a.object_ == b.object_;
  }

 private:
  T* object_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_SUPPORT_PLAIN_COUNTED_H_
