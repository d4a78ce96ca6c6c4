// NamedScriptValue: a counted pair of an engine name and a script value tied to its context (an
// entry of a named-value list handed between engine objects).
//
//   auto* entry = new engine::NamedScriptValue(name, engine::ContextualScriptValue(state, value));
//   entry->AddRef();
//   if (entry->Release()) { /* that was not the last count */ }
//   entry->Release();   // true: the last count, the entry is gone
//
// A new entry has count 1. Destruction lets go of the value first, then of the name. Counts are
// plain: an entry belongs to the thread of its value's context.

#ifndef ENGINE_BINDINGS_CONVERSIONS_NAMED_SCRIPT_VALUE_H_
#define ENGINE_BINDINGS_CONVERSIONS_NAMED_SCRIPT_VALUE_H_

#include <stdint.h>

#include <utility>

#include "engine/bindings/core/script_context_state.h"
#include "engine/heap/ref_string.h"

namespace engine {

class NamedScriptValue {
 public:
  NamedScriptValue(RefString name, ContextualScriptValue value)
      : name_(std::move(name)), value_(std::move(value)) {}
  virtual ~NamedScriptValue() = default;
  NamedScriptValue(const NamedScriptValue&) = delete;
  NamedScriptValue& operator=(const NamedScriptValue&) = delete;

  const RefString& name() const { return name_; }
  const ContextualScriptValue& value() const { return value_; }
  int32_t count() const { return count_; }

  void AddRef() { ++count_; }
  // Drops one count; true when it was the last (the entry is destroyed then).
  bool Release() {
    if (--count_ != 0) return false;
    delete this;
    return true;
  }

 private:
  int32_t count_ = 1;
  // Members go in reverse order: the value before the name.
  RefString name_;
  ContextualScriptValue value_;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_CONVERSIONS_NAMED_SCRIPT_VALUE_H_
