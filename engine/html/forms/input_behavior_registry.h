// InputBehaviorRegistry: the process-wide table from input type keywords to the factories of
// their behaviours, built on first use and never freed. It holds the 21 keywords of the HTML
// Standard's input types other than text (text is the fallback), keyed ignoring ASCII case.
//
//   const engine::InputBehaviorRegistry& registry = engine::InputBehaviorRegistry::Get();
//   engine::InputBehavior* behavior = registry.Create(keyword, *input);
//
// Main thread only (the keys are the main thread's interned strings).

#ifndef ENGINE_HTML_FORMS_INPUT_BEHAVIOR_REGISTRY_H_
#define ENGINE_HTML_FORMS_INPUT_BEHAVIOR_REGISTRY_H_

#include <stdint.h>

#include <vector>

#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"

namespace engine {

class InputBehavior;
class InputElement;

using InputBehaviorFactory = InputBehavior* (*)(InputElement& element);

class InputBehaviorRegistry {
 public:
  static const InputBehaviorRegistry& Get();

  // The table's own key for `type` (ASCII case ignored), or null.
  const InternedString* CanonicalKey(const RefString& type) const;
  // A new behaviour for the canonical keyword `type`; the text type's for any other keyword.
  InputBehavior* Create(const InternedString& type, InputElement& element) const;
  // The keywords in the order they were added.
  const std::vector<InternedString>& keywords() const { return keywords_; }

 private:
  InputBehaviorRegistry();
  void Add(const char* keyword, InputBehaviorFactory factory);

  OpenHashTable<CaseFoldedStringKeyTraits, InputBehaviorFactory> table_;
  std::vector<InternedString> keywords_;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_INPUT_BEHAVIOR_REGISTRY_H_
