// Reference-counted read-only bytes that several owners on several threads hold without copying.
//
//   std::string text = BuildJson();
//   SharedBytesRef bytes = SharedStringBuffer::AdoptString(&text);   // text is now empty
//   SharedBytesRef another = bytes;                                   // one more reference
//   Consume(bytes->Bytes(), bytes->ByteCount());
//
// The creator fills the bytes before handing out references; afterwards nobody changes them, so
// readers need no lock. References may be taken and released on any thread: the count is atomic
// and the release that brings it to zero destroys the object. Other modules derive their own forms
// (over memory they own) from `SharedBytes`.

#ifndef BASE_VALUES_SHARED_BYTES_H_
#define BASE_VALUES_SHARED_BYTES_H_

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace base {

class SharedBytes {
 public:
  SharedBytes(const SharedBytes&) = delete;
  SharedBytes& operator=(const SharedBytes&) = delete;
  virtual ~SharedBytes() = default;

  virtual size_t ByteCount() const = 0;
  // Null when there are no bytes.
  virtual const uint8_t* Bytes() const = 0;

  void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
  // Destroys the object when this was the last reference.
  void Release() const {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

 protected:
  // The count starts at 0; whoever hands out the first reference takes it.
  SharedBytes() = default;

 private:
  mutable std::atomic<int64_t> count_{0};
};

// An owning reference to a SharedBytes (or a subclass), released when it goes.
template <typename T>
class SharedRef {
 public:
  SharedRef() = default;
  // Takes a new reference on the object.
  explicit SharedRef(T* object) : object_(object) {
    if (object_ != nullptr) object_->AddRef();
  }
  SharedRef(const SharedRef& other) : SharedRef(other.object_) {}
  SharedRef(SharedRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <typename U>
  SharedRef(SharedRef<U> other) : object_(other.Leak()) {}  // NOLINT: implicit upcast
  SharedRef& operator=(SharedRef other) {
    std::swap(object_, other.object_);
    return *this;
  }
  ~SharedRef() {
    if (object_ != nullptr) object_->Release();
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // Gives up the reference without releasing it.
  T* Leak() { return std::exchange(object_, nullptr); }

 private:
  T* object_ = nullptr;
};

using SharedBytesRef = SharedRef<const SharedBytes>;

class SharedByteBuffer final : public SharedBytes {
 public:
  SharedByteBuffer() = default;
  explicit SharedByteBuffer(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  SharedByteBuffer(const uint8_t* first, const uint8_t* last) : bytes_(first, last) {}

  size_t ByteCount() const override { return bytes_.size(); }
  const uint8_t* Bytes() const override { return ByteCount() == 0 ? nullptr : bytes_.data(); }

 private:
  std::vector<uint8_t> bytes_;
};

class SharedStringBuffer final : public SharedBytes {
 public:
  // Moves the caller's string (left empty) into a new buffer and gives the first reference.
  static SharedRef<const SharedStringBuffer> AdoptString(std::string* text);

  size_t ByteCount() const override { return text_.size(); }
  const uint8_t* Bytes() const override {
    return text_.empty() ? nullptr : reinterpret_cast<const uint8_t*>(text_.data());
  }
  const std::string& text() const { return text_; }

 private:
  SharedStringBuffer() = default;

  std::string text_;
};

}  // namespace base

#endif  // BASE_VALUES_SHARED_BYTES_H_
