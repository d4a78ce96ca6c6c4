// StringList: an ordered, unchangeable list of texts that scripts read as a "DOMStringList"
// (length, item(index), contains(text) and indexed reads); the location's ancestor origins are
// one.
//
//   auto* list = engine::MakeGarbageCollected<engine::StringList>();
//   list->Append(origin_text);
//   list->Contains(origin_text);   // true
//
// Collected; main thread only.

#ifndef ENGINE_HTML_STRING_LIST_H_
#define ENGINE_HTML_STRING_LIST_H_

#include <stdint.h>

#include <vector>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace engine {

class StringList final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  void Append(RefString text) { texts_.push_back(std::move(text)); }
  uint32_t Length() const { return static_cast<uint32_t>(texts_.size()); }
  // The text at `index`; the null string past the end.
  RefString Item(uint32_t index) const;
  bool Contains(const RefString& text) const;
  const std::vector<RefString>& texts() const { return texts_; }

 private:
  std::vector<RefString> texts_;
};

}  // namespace engine

#endif  // ENGINE_HTML_STRING_LIST_H_
