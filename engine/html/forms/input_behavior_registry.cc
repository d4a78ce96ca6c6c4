#include "engine/html/forms/input_behavior_registry.h"

#include "engine/heap/gc_allocation.h"
#include "engine/html/forms/color_input_behavior.h"
#include "engine/html/forms/file_input_behavior.h"
#include "engine/html/forms/image_input_behavior.h"
#include "engine/html/forms/input_behavior.h"
#include "engine/html/forms/input_types.h"

namespace engine {
namespace {

// The behaviour of a keyword whose type class is not built yet: the shared base behaviour,
// reporting the keyword as its type.
// FIXME: the per-type classes come with the input element's own work and replace this.
class KeywordInputBehavior final : public InputBehavior {
 public:
  KeywordInputBehavior(InputElement& element, InternedString keyword)
      : InputBehavior(element), keyword_(std::move(keyword)) {}
  InternedString TypeName() const override { return keyword_; }

 private:
  InternedString keyword_;
};

}  // namespace

const InputBehaviorRegistry& InputBehaviorRegistry::Get() {
  static const InputBehaviorRegistry* const kRegistry = new InputBehaviorRegistry();
  return *kRegistry;
}

InputBehaviorRegistry::InputBehaviorRegistry() {
  // The file and colour types, the text fields, number and the checkable types have their
  // classes; the others make the shared behaviour for their keyword for now.
  static constexpr const char* kKeywords[] = {
      "button", "checkbox", "color",  "date",   "datetime-local", "email", "file",
      "hidden", "image",    "month",  "number", "password",       "radio", "range",
      "reset",  "search",   "submit", "tel",    "time",           "url",   "week"};
  for (const char* keyword : kKeywords) {
    const std::string_view name(keyword);
    Add(keyword, name == "file"    ? &FileInputBehavior::Create
                 : name == "image" ? &ImageInputBehavior::Create
                 : name == "color" ? &ColorInputBehavior::Create
                                   : BuiltInputTypeFactory(keyword));
  }
}

void InputBehaviorRegistry::Add(const char* keyword, InputBehaviorFactory factory) {
  InternedString key(keyword);
  table_.Add(key.record(), factory);
  keywords_.push_back(key);
}

const InternedString* InputBehaviorRegistry::CanonicalKey(const RefString& type) const {
  if (type.IsNull()) return nullptr;
  auto* bucket = table_.Find(type.record());
  if (bucket == nullptr) return nullptr;
  for (const InternedString& keyword : keywords_) {
    if (keyword.record() == bucket->key) return &keyword;
  }
  return nullptr;
}

InputBehavior* InputBehaviorRegistry::Create(const InternedString& type,
                                             InputElement& element) const {
  auto* bucket = type.IsNull() ? nullptr : table_.Find(type.record());
  if (bucket == nullptr) return BuiltInputTypeFactory("text")(element);
  if (bucket->value != nullptr) return bucket->value(element);
  return MakeGarbageCollected<KeywordInputBehavior>(element, type);
}

}  // namespace engine
