// LinkRelationList: link.relList, the live token list over a link element's rel attribute, with
// the link types the element supports (what relList.supports() answers).
//
//   LinkRelationList* list = link->RelList();
//   list->Contains(InternedString("stylesheet"));
//   list->SetValue(text("icon"));        // writes rel; the attribute change splits it again
//
// The element tells the list of every change of its rel attribute (UpdateTokens). Collected
// with its element; main thread only.

#ifndef ENGINE_HTML_ELEMENTS_LINK_RELATION_LIST_H_
#define ENGINE_HTML_ELEMENTS_LINK_RELATION_LIST_H_

#include "engine/dom/collections/dom_token_list.h"
#include "engine/heap/open_hash_table.h"

namespace engine {

class LinkElement;

// The set of the link types a link element supports, ASCII case ignored; made on first use and
// kept for the process.
using LinkRelationTokenSet = OpenHashTable<CaseFoldedStringKeyTraits>;
const LinkRelationTokenSet& SupportedLinkRelationTokens();

class LinkRelationList final : public DomTokenList {
 public:
  explicit LinkRelationList(LinkElement* owner) : owner_(owner) {}
  ~LinkRelationList() override;
  void Trace(GcTracer* tracer) const override;

  // While the rel attribute is missing or empty: no tokens, a null item and no token contained,
  // whatever the list split before.
  uint32_t Length() const override;
  RefString Item(uint32_t index) const override;
  bool Contains(const InternedString& token) const override;
  // Reads and writes the rel attribute.
  RefString Value() const override;
  void SetValue(const RefString& value) override;
  // The rel attribute changed to `value` (null: removed): the tokens are split again.
  void UpdateTokens(const RefString& value);
  // A supported link type; one more type is supported while its feature is on for the link's
  // document (for an imported document, for its master).
  bool IsSupportedToken(const RefString& token) const;
  bool ValidateTokenValue(const RefString& token, BindingErrorState* errors) override;

 private:
  LinkElement* owner_;
};

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_LINK_RELATION_LIST_H_
