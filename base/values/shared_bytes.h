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
// (over memory they own) from `SharedBytes`; references are `base::RefPtr` handles.

#ifndef BASE_VALUES_SHARED_BYTES_H_
#define BASE_VALUES_SHARED_BYTES_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"

namespace base {

class SharedBytes : public RefCountedObject {
 public:
  virtual size_t ByteCount() const = 0;
  // Null when there are no bytes.
  virtual const uint8_t* Bytes() const = 0;

 protected:
  // The count starts at 0; whoever hands out the first reference takes it.
  SharedBytes() = default;
  ~SharedBytes() override = default;
};

using SharedBytesRef = RefPtr<const SharedBytes>;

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
  static RefPtr<const SharedStringBuffer> AdoptString(std::string* text);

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
