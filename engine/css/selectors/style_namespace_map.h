// StyleNamespaceMap: the namespace declarations of one style sheet: the default namespace ("*",
// the universal namespace, until a sheet declares one) and the prefixes mapped to namespace URIs.
// The selector parser resolves prefixes through it; a sheet owns one.
//
//   StyleNamespaceMap map;
//   map.Declare(InternedString("svg"), InternedString("http://www.w3.org/2000/svg"));
//   InternedString uri;
//   bool known = map.Resolve(&prefix, &uri);
//
// Main thread.

#ifndef ENGINE_CSS_SELECTORS_STYLE_NAMESPACE_MAP_H_
#define ENGINE_CSS_SELECTORS_STYLE_NAMESPACE_MAP_H_

#include <utility>

#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

class StyleNamespaceMap {
 public:
  StyleNamespaceMap() = default;
  StyleNamespaceMap(const StyleNamespaceMap& other) { *this = other; }
  StyleNamespaceMap& operator=(const StyleNamespaceMap& other) {
    if (this == &other) return *this;
    default_namespace_ = other.default_namespace_;
    entries_.Clear();
    for (uint32_t i = 0; i < other.entries_.size(); ++i) entries_.Append(other.entries_[i]);
    return *this;
  }

  // "*" until a default namespace is declared.
  const InternedString& default_namespace() const;
  // A null prefix declares the default namespace; a later declaration of a prefix replaces the
  // earlier one.
  void Declare(const InternedString& prefix, const InternedString& uri);
  // The namespace of `prefix`: the default namespace for a null prefix, the empty namespace for
  // an empty one, "*" for "*", else the declared URI. False for an undeclared prefix.
  [[nodiscard]] bool Resolve(const InternedString& prefix, InternedString* uri) const;
  // The universal namespace "*".
  static const InternedString& Universal();
  bool empty() const { return entries_.size() == 0 && default_namespace_.IsNull(); }

 private:
  InternedString default_namespace_;  // null: "*"
  BufferVector<std::pair<InternedString, InternedString>> entries_;
};

}  // namespace engine

#endif  // ENGINE_CSS_SELECTORS_STYLE_NAMESPACE_MAP_H_
