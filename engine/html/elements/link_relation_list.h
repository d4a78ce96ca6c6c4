// LinkRelationList: link.relList, the live token list over a link element's rel attribute, with
// the link types the element supports (what relList.supports() answers).
//
//   LinkRelationList* list = link->RelList();
//   list->Contains(InternedString("stylesheet"));
//   list->SetValue(text("icon"));        // writes rel; the attribute change splits it again
//
// The element tells the list of every change of its rel attribute (DidUpdateValue). Collected
// with its element; main thread only.

#ifndef ENGINE_HTML_ELEMENTS_LINK_RELATION_LIST_H_
#define ENGINE_HTML_ELEMENTS_LINK_RELATION_LIST_H_

#include "engine/dom/collections/dom_token_list.h"

namespace engine {

class LinkElement;

// Whether `token` is a link type a link element supports (ASCII case ignored).
bool IsSupportedLinkRelationToken(const RefString& token);

class LinkRelationList final : public DomTokenList {
 public:
  explicit LinkRelationList(LinkElement* owner) : owner_(owner) {}
  void Trace(GcTracer* tracer) const override;

  // No tokens while the rel attribute is missing or empty, whatever it held before.
  uint32_t Length() const override;
  // Writes the rel attribute.
  void SetValue(const RefString& value) override;
  bool ValidateTokenValue(const RefString& token, BindingErrorState* errors) override;

 private:
  LinkElement* owner_;
};

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_LINK_RELATION_LIST_H_
