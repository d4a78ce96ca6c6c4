// CspMediaTypeList: the directive object of a content security policy whose value is a list of
// media types (plugin-types): the type/subtype entries as written, and the embedded-enforcement
// comparison with the same directive of other policies.
//
//   CspMediaTypeList* list = CspMediaTypeList::Create(name, value, policy);
//   bool allowed = list->Allows(type);
//
// A malformed entry is reported whole to the policy and skipped; an empty value is reported
// once. Built once, never changed. Collected heap; main thread only.

#ifndef ENGINE_HTML_CSP_CSP_MEDIA_TYPE_LIST_H_
#define ENGINE_HTML_CSP_CSP_MEDIA_TYPE_LIST_H_

#include <vector>

#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"
#include "engine/html/csp/csp_directive.h"

namespace engine {

using CspMediaTypeSet = OpenHashTable<RefStringKeyTraits>;

class CspMediaTypeList : public CspDirective {
 public:
  static CspMediaTypeList* Create(const RefString& name, const RefString& value,
                                  CspPolicyHooks* policy);
  CspMediaTypeList(const RefString& name, const RefString& value, CspPolicyHooks* policy);
  ~CspMediaTypeList() override;

  void Parse(const char16_t* begin, const char16_t* end);

  // Whether `type` is one of the entries, exactly as written.
  bool Allows(const RefString& type) const;
  // The entries of this list that `types` holds too.
  CspMediaTypeSet IntersectTypes(const CspMediaTypeSet& types) const;
  // Whether the types common to all of `others` are all in this list (with this list empty:
  // whether there are none). Requires `others` not empty.
  bool Subsumes(const std::vector<const CspMediaTypeList*>& others) const;

  const CspMediaTypeSet& types() const { return types_; }

 private:
  CspMediaTypeSet types_;
};

}  // namespace engine

#endif  // ENGINE_HTML_CSP_CSP_MEDIA_TYPE_LIST_H_
