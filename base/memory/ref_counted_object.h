// RefCountedObject: an object shared across threads through an intrusive atomic reference count,
// and RefPtr, the handle that owns one reference to it.
//
//   class Runner : public base::RefCountedObject { ... };
//   base::RefPtr<Runner> runner = base::MakeRefCounted<Runner>();   // count 1
//   base::RefPtr<Runner> other = runner;                          // count 2
//
// The count is a signed 64-bit atomic that sits right after the object's interface pointer; it
// starts at 0 when the object is built and the first handle takes it to 1. The release that takes
// it from 1 to 0 runs the object's last-release operation (OnLastRelease, which deletes the object
// unless a subclass says otherwise) on the releasing thread. Handles may be copied and released on
// any thread; one handle must not be used by two threads at once.

#ifndef BASE_MEMORY_REF_COUNTED_OBJECT_H_
#define BASE_MEMORY_REF_COUNTED_OBJECT_H_

#include <stdint.h>

#include <atomic>
#include <cstddef>
#include <utility>

namespace base {

class RefCountedObject {
 public:
  RefCountedObject(const RefCountedObject&) = delete;
  RefCountedObject& operator=(const RefCountedObject&) = delete;

  // Adds one reference.
  void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }

  // True when exactly one reference is held.
  bool HasOneRef() const { return count_.load(std::memory_order_acquire) == 1; }

 protected:
  RefCountedObject() = default;
  virtual ~RefCountedObject() = default;

  // Runs once, when the last reference is released. The default deletes the object.
  virtual void OnLastRelease() const { delete this; }

 private:
  friend int64_t ReleaseRefCountedObjectDirect(const RefCountedObject* object);

  mutable std::atomic<int64_t> count_{0};
};

// Releases one reference of `object` (null is ignored) and answers the count before the
// decrement (0 for null). When that count was 1 the object's last-release operation runs.
int64_t ReleaseRefCountedObjectDirect(const RefCountedObject* object);

// The same release through a handle word (a pointer to the object, or null). The word is not
// cleared.
template <typename T>
int64_t ReleaseRefCountedObject(T* const* handle) {
  return ReleaseRefCountedObjectDirect(*handle);
}

template <typename T>
class RefPtr {
 public:
  constexpr RefPtr() = default;
  constexpr RefPtr(std::nullptr_t) {}
  // Takes a new reference on `object`.
  RefPtr(T* object) : object_(object) {
    if (object_ != nullptr) object_->AddRef();
  }
  RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
  RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <typename U>
  RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
  template <typename U>
  RefPtr(RefPtr<U>&& other) noexcept : object_(other.Leak()) {}
  ~RefPtr() { ReleaseRefCountedObjectDirect(object_); }

  RefPtr& operator=(RefPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  // Takes over a reference that the caller already owns.
  static RefPtr Adopt(T* object) {
    RefPtr handle;
    handle.object_ = object;
    return handle;
  }

  // Gives up the reference without releasing it; the caller owns it from now on.
  T* Leak() { return std::exchange(object_, nullptr); }

  void Reset() { RefPtr().swap(*this); }
  void swap(RefPtr& other) noexcept { std::swap(object_, other.object_); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

  friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.object_ == b.object_; }
  friend bool operator==(const RefPtr& a, std::nullptr_t) { return a.object_ == nullptr; }

 private:
  T* object_ = nullptr;
};

template <typename T, typename... Args>
RefPtr<T> MakeRefCounted(Args&&... args) {
  return RefPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace base

#endif  // BASE_MEMORY_REF_COUNTED_OBJECT_H_
