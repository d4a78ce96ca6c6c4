// The list elements: ol (OrderedListElement), ul (UnorderedListElement) and li (ListItemElement),
// with their type presentation attribute (the list-style-type of the items' markers), the
// numbering attributes start and reversed of an ol and value of an li, and the CORS settings
// attribute's state (GetCorsSettingsMode) that elements fetching resources read from
// crossorigin.
//
//   <ol type=i start=3 reversed><li>iii<li value=7>vii</ol>
//   engine::ListItemTypeToKeyword(value);   // "a" is lower-alpha, "DISC" is disc, "B" nothing
//   engine::GetCorsSettingsMode(element->GetStoredAttribute(crossorigin));   // 0, 1 or 2
//
// An li keeps its ordinal record (whether its value attribute parsed, the value, whether it stands
// in a list); the layout layer numbers the items and is told through the layout hooks when an
// item's number needs working out again. Elements live in the node arena of their thread; main
// thread only.

#ifndef ENGINE_HTML_ELEMENTS_LIST_ELEMENTS_H_
#define ENGINE_HTML_ELEMENTS_LIST_ELEMENTS_H_

#include <stdint.h>

#include "engine/dom/nodes/element.h"

namespace engine {

class MutablePropertySet;

// The state of a CORS settings attribute: absent, anonymous (any value but use-credentials, the
// empty one included) or use-credentials (ASCII case ignored).
enum CorsSettingsMode : int32_t {
  kCorsSettingsNoCors = 0,
  kCorsSettingsAnonymous = 1,
  kCorsSettingsUseCredentials = 2,
};
CorsSettingsMode GetCorsSettingsMode(const RefString& value);

// The list-style-type keyword of an li's type value, or 0 for none: a, A, i, I and 1 compared
// exactly, disc, circle, square and none with ASCII case ignored.
int32_t ListItemTypeToKeyword(const RefString& value);
// The same for a ul, which knows only the four case-insensitive ones.
int32_t UnorderedListTypeToKeyword(const RefString& value);

// The value an ol's start reads as when it is absent or does not parse.
inline constexpr int32_t kNoListStart = 0xBADBEEF;

// An li's ordinal record: bit 0 has explicit value (its value attribute parsed), bit 1 value is
// valid (the layout layer's number is up to date), bit 2 not in a list.
inline constexpr uint8_t kOrdinalHasExplicitValue = 1 << 0;
inline constexpr uint8_t kOrdinalValueIsValid = 1 << 1;
inline constexpr uint8_t kOrdinalNotInList = 1 << 2;

class ListItemElement final : public HtmlElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  static ListItemElement* Create(Document& document);
  explicit ListItemElement(Document* document);

  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
  // A new value attribute is parsed again when the item has a list-item box.
  void OnAttributeChanged(const AttributeChange& change) override;
  // After the box is made: whether the item stands in an ol or ul (walking up the flat tree),
  // then its value attribute.
  void AttachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) override;
  // Parses `text` as the item's explicit value; a change tells the layout layer.
  void ParseValue(const RefString& text);

  uint8_t ordinal_flags() const { return ordinal_flags_; }
  int32_t explicit_value() const { return explicit_value_; }
  int32_t value() const { return value_; }
  // The layout layer's number of the item must be worked out again (its explicit value stays).
  void InvalidateOrdinalValue() { ordinal_flags_ &= ~kOrdinalValueIsValid; }
  // The ol or ul the item stands in (walking up the flat tree), or null.
  Element* EnclosingList() const;
  // Times the layout layer was told that the explicit value changed.
  int32_t explicit_value_changes() const { return explicit_value_changes_; }

 private:
  void ExplicitValueChanged();

  uint8_t ordinal_flags_ = 0;
  int32_t explicit_value_ = 0;
  int32_t value_ = 0;
  int32_t explicit_value_changes_ = 0;
};

// The ol element: its type attribute maps to the list-style-type of its items' markers (a, A,
// i, I and 1, compared exactly), and a change of start or reversed that changes where the
// numbering starts renumbers its items (those without a value of their own) at the next layout.
class OrderedListElement final : public HtmlElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  static OrderedListElement* Create(Document& document);
  explicit OrderedListElement(Document* document);
  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
  void OnAttributeChanged(const AttributeChange& change) override;

  // The parsed start (kNoListStart when absent or not a number).
  int32_t start() const { return start_; }
  bool has_explicit_start() const { return (flags_ & kHasExplicitStart) != 0; }
  bool is_reversed() const { return (flags_ & kReversed) != 0; }
  // Where the numbering starts: the start attribute, else for a reversed list the number of its
  // items, else 1.
  int32_t StartConsideringItemCount();
  // The list's items changed: the item count is counted again when next needed.
  void ItemCountChanged() { flags_ |= kItemCountDirty; }
  // Times the list's items were renumbered.
  int32_t item_updates() const { return item_updates_; }

 private:
  static constexpr uint8_t kHasExplicitStart = 1 << 0;
  static constexpr uint8_t kReversed = 1 << 1;
  static constexpr uint8_t kItemCountDirty = 1 << 2;

  void UpdateItemValues();

  int32_t start_ = kNoListStart;
  int32_t item_count_ = 0;
  uint8_t flags_ = kItemCountDirty;
  int32_t item_updates_ = 0;
};

// The ul element: its type attribute (disc, circle, square or none, ASCII case ignored).
class UnorderedListElement final : public HtmlElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  static UnorderedListElement* Create(Document& document);
  explicit UnorderedListElement(Document* document);
  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
};

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_LIST_ELEMENTS_H_
