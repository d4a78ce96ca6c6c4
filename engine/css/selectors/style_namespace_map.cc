/*
 * Keeps one sheet's prefixes in a list searched linearly, with the default namespace in a slot of
 * its own whose null state reads as "*".
 */
#include "engine/css/selectors/style_namespace_map.h"

namespace engine {

const InternedString& StyleNamespaceMap::Universal() {
  static const InternedString* universal = new InternedString("*");
  return *universal;
}

const InternedString& StyleNamespaceMap::default_namespace() const {
  return default_namespace_.IsNull() ? Universal() : default_namespace_;
}

void StyleNamespaceMap::Declare(const InternedString& prefix, const InternedString& uri) {
  if (prefix.IsNull()) {
    default_namespace_ = uri;
    return;
  }
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    // Interned records are compared, not characters; a match overwrites the URI in place, so each
    // prefix has one entry.
    if (entries_[i].first.record() == prefix.record()) {
      entries_[i].second = uri;
      return;
    }
  }
  entries_.Append({prefix, uri});
}

bool StyleNamespaceMap::Resolve(const InternedString& prefix, InternedString* uri) const {
  if (prefix.IsNull()) {
    *uri = default_namespace();
    return true;
  }
  // Null was handled above because it takes the default namespace; an empty prefix instead returns
  // itself as the URI.
  if (prefix.string().IsEmpty()) {
    *uri = prefix;
    return true;
  }
  if (prefix.string().EqualsCString("*")) {
    *uri = Universal();
    return true;
  }
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].first.record() == prefix.record()) {
      *uri = entries_[i].second;
      return true;
    }
  }
  // Here `*uri` is left unwritten.
  return false;
}

}  // namespace engine
