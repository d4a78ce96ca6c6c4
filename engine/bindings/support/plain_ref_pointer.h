// PlainRefPointer<T>: the owning handle of a single-thread counted object (one with AddRef and
// Release over a plain count), such as a ScriptWorld or a ScriptContextState.
//
//   engine::PlainRefPointer<ScriptWorld> world = engine::ScriptWorld::Create(isolate, 2);
//   engine::PlainRefPointer<ScriptWorld> copy = world;       // count 2
//
// Adopt takes over a count the caller already holds; copying adds one, destruction releases one.
// Handles and their objects belong to one thread.

#ifndef ENGINE_BINDINGS_SUPPORT_PLAIN_REF_POINTER_H_
#define ENGINE_BINDINGS_SUPPORT_PLAIN_REF_POINTER_H_

#include <utility>

namespace engine {

template <typename T>
class PlainRefPointer {
 public:
  PlainRefPointer() = default;
  explicit PlainRefPointer(T* object) : object_(object) {
    if (object_ != nullptr) object_->AddRef();
  }
  static PlainRefPointer Adopt(T* object) {
    PlainRefPointer handle;
    handle.object_ = object;
    return handle;
  }
  PlainRefPointer(const PlainRefPointer& other) : PlainRefPointer(other.object_) {}
  PlainRefPointer(PlainRefPointer&& other) noexcept
      : object_(std::exchange(other.object_, nullptr)) {}
  PlainRefPointer& operator=(PlainRefPointer other) {
    std::swap(object_, other.object_);
    return *this;
  }
  ~PlainRefPointer() {
    if (object_ != nullptr) object_->Release();
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  friend bool operator==(const PlainRefPointer& a, const PlainRefPointer& b) {
    return a.object_ == b.object_;
  }

 private:
  T* object_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_SUPPORT_PLAIN_REF_POINTER_H_
