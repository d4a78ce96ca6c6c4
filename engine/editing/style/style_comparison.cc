/*
 * Works out which parts of an editing style are still missing from a computed style, a property
 * set or the content around a node. The central step is PropertiesDifferentFromComputed, which
 * reads its reference through a StyleValueSource and returns the remainder as a new set.
 * TriStateAgainst turns the size of that remainder into 1 (nothing missing), 0 (everything
 * missing) or 2 (partly missing). The EditStyle methods pick the reference, then either report
 * such an answer or cut down properties_ itself. The serialisation methods also gather the rules
 * matching an element and walk up its ancestors.
 */
#include "engine/editing/style/style_comparison.h"

#include <vector>

#include "engine/css/cssom/computed_style_declaration.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/declaration_collector.h"
#include "engine/css/resolver/matched_declaration_list.h"
#include "engine/css/resolver/rule_collection.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/style/edit_style.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Relies on the value classes from kList onwards being lists. Callers static_cast to
// StyleValueList on the strength of this test, so it must stay false for null and for single
// values.
bool IsValueList(const StyleValue* value) {
  return value != nullptr &&
         static_cast<uint8_t>(value->value_class()) >= static_cast<uint8_t>(StyleValueClass::kList);
}

// Gives 0 for null and for values that are not identifiers, so the callers can treat 0 as "no
// keyword" without a separate null test.
int32_t KeywordOf(const StyleValue* value) {
  return value != nullptr && value->IsA(StyleValueClass::kIdentifier)
             ? To<IdentifierStyleValue>(*value).keyword()
             : 0;
}

// Weights from 600 up count as bold. The range test needs the keyword ids from kKeywordN600 to
// kKeywordN900 to be consecutive.
bool IsBoldKeyword(int32_t keyword) {
  return keyword == kKeywordBold || (keyword >= kKeywordN600 && keyword <= kKeywordN900);
}

// A relative weight says nothing about boldness on its own.
bool IsAbsoluteWeightKeyword(int32_t keyword) {
  // Rejecting 0 keeps a missing weight from passing as "not bold" and so cancelling a real one.
  return keyword != 0 && keyword != kKeywordBolder && keyword != kKeywordLighter;
}

// The tri-state of a style's set against a source.
int32_t TriStateAgainst(const MutablePropertySet* own, const StyleValueSource& source) {
  // A style that has no property set is compared as an empty one, which leads to the answer 1.
  MutablePropertySet* empty = nullptr;
  if (own == nullptr) empty = MutablePropertySet::Create(kQuirksParserMode);
  const PropertySet& set = own != nullptr ? static_cast<const PropertySet&>(*own) : *empty;
  MutablePropertySet* different = PropertiesDifferentFromComputed(set, source);
  // This test must come first: for an empty set both size tests hold, and the answer has to be 1.
  // With three properties, none left gives 1, three left give 0, and one or two left give 2.
  if (different->size() == 0) return 1;
  if (different->size() == set.size()) return 0;
  return 2;
}

// Removes from `set` every property `other` gives an equal value; colours count as equal when
// they name the same colour, whatever their spelling.
void RemoveEqualProperties(MutablePropertySet* set, const PropertySet& other) {
  set->RemoveEquivalentProperties(other);
  // Both sides must hold the colour here, so an absent colour is not taken for a match.
  for (int32_t id : {kPropertyColor, kPropertyBackgroundColor}) {
    const StyleValue* ours = set->GetPropertyValue(id);
    const StyleValue* theirs = other.GetPropertyValue(id);
    if (ours != nullptr && theirs != nullptr &&
        ColourOfStyleValue(ours) == ColourOfStyleValue(theirs)) {
      set->RemoveProperty(id, nullptr);
    }
  }
}

// The computed values of the editing properties for `node`'s element (empty for no element).
MutablePropertySet* EditingValuesOf(Node* node) {
  ComputedStyleDeclaration* declaration =
      node != nullptr && node->IsElementNode() ? ComputedDeclarationOfNode(node) : nullptr;
  // An empty set rather than null lets callers dereference the result directly. It also means that
  // subtracting the values of a parent that is not an element, such as the document, removes
  // nothing.
  if (declaration == nullptr) return MutablePropertySet::Create(kQuirksParserMode);
  return declaration->CopyPropertiesInSet(EditingPropertyList());
}

// What `element` computes for the editing properties beyond what its parent does; null when it
// has no parent to compare with.
MutablePropertySet* StyleAddedByElement(Element* element) {
  // Null tells the callers there was nothing to compare, and they then leave their own properties
  // untouched.
  if (element == nullptr) return nullptr;
  Node* parent = element->parentNode();
  if (parent == nullptr) return nullptr;
  MutablePropertySet* own = EditingValuesOf(element);
  RemoveEqualProperties(own, *EditingValuesOf(parent));
  return own;
}

// A span whose only attribute, if any, is its style attribute.
bool IsSpanWithOnlyStyleAttribute(Element* element) {
  if (!IsSpanTagElement(element)) return false;
  uint32_t count = element->AttributeCount();
  if (count == 0) return true;
  static const InternedString* const kStyle = new InternedString("style");
  // With exactly one attribute present, finding `style` proves that it is the sole one.
  return count == 1 && element->HasAttributeByName(kStyle->string());
}

}  // namespace

// --- Sources ---

const StyleValue* StyleValueSource::Value(int32_t id) const {
  // The override wins over the declaration and the set alike. Id 0 means no override is in place,
  // and an override whose value is null reads as an absent property.
  if (override_id_ != 0 && id == override_id_) return override_value_;
  if (declaration_ != nullptr) return declaration_->GetPropertyValue(id);
  return set_ != nullptr ? set_->GetPropertyValue(id) : nullptr;
}

bool StyleValueSource::Matches(int32_t id, const StyleValue* value) const {
  // The declaration does its own matching, except for the overridden id: there it would answer
  // with the node's computed value and ignore the override.
  if (declaration_ != nullptr && !(override_id_ != 0 && id == override_id_)) {
    return declaration_->PropertyMatches(id, value);
  }
  // A property missing on either side is not a match, so the style keeps asking for it.
  const StyleValue* theirs = Value(id);
  return theirs != nullptr && value != nullptr && StyleValue::Equals(*theirs, *value);
}

// --- Property sets ---

void SetTextDecorationListProperty(MutablePropertySet* set, int32_t id, const StyleValue& list,
                                   bool important) {
  if (static_cast<const StyleValueList&>(list).size() == 0) {
    set->RemoveProperty(id, nullptr);
    return;
  }
  // The value goes through its text and the parser of `id`, so the set ends up with a freshly
  // parsed value and not with the caller's list object.
  set->ParseAndSetProperty(id, list.ToText(), important, nullptr);
}

// Works in two stages: a plain comparison copies the entries the source does not match, then the
// later steps drop entries that differ in form but look the same. `set` is left unchanged.
MutablePropertySet* PropertiesDifferentFromComputed(const PropertySet& set,
                                                    const StyleValueSource& source) {
  MutablePropertySet* result = MutablePropertySet::Create(set.parser_mode());
  for (uint32_t i = 0; i < set.size(); ++i) {
    PropertySetEntry entry = set.EntryAt(i);
    if (!source.Matches(entry.id(), entry.value)) (void)result->SetEntry(entry);
  }

  // Decorations: what the source already draws leaves the list.
  const StyleValue* in_effect = source.Value(kPropertyWebkitTextDecorationsInEffect);
  // Both decoration properties are measured against the source's decorations in effect. If the
  // style asks for underline and line-through and the source draws underline, line-through
  // remains; if the source draws both, the list becomes empty and the property goes.
  for (int32_t id : {TextDecorationPropertyId(), kPropertyWebkitTextDecorationsInEffect}) {
    const StyleValue* value = result->GetPropertyValue(id);
    if (!IsValueList(value) || !IsValueList(in_effect)) continue;
    const auto& drawn = static_cast<const StyleValueList&>(*in_effect);
    // The value may still be held by `set`, so the removal works on a copy.
    StyleValueList* left = static_cast<const StyleValueList&>(*value).Copy();
    for (uint32_t i = 0; i < drawn.size(); ++i) {
      if (drawn.item(i) != nullptr) left->RemoveAll(*drawn.item(i));
    }
    SetTextDecorationListProperty(result, id, *left, result->IsImportant(id));
  }

  // Font weight counts by boldness alone.
  int32_t theirs = KeywordOf(source.Value(kPropertyFontWeight));
  int32_t ours = IdentifierOfProperty(result, kPropertyFontWeight);
  // Against a computed kKeywordN700 a wanted `bold` is dropped, since both are bold, while a
  // wanted `normal` stays. Bolder and lighter are left to the plain comparison above.
  if (IsAbsoluteWeightKeyword(theirs) && IsAbsoluteWeightKeyword(ours) &&
      IsBoldKeyword(theirs) == IsBoldKeyword(ours)) {
    result->RemoveProperty(kPropertyFontWeight, nullptr);
  }

  // Colours compare by the colour they name, whatever their spelling.
  for (int32_t id : {kPropertyColor, kPropertyBackgroundColor}) {
    const StyleValue* source_value = source.Value(id);
    // A source that has no colour shows none, so the style's colour must stay in the result.
    if (source_value == nullptr) continue;
    if (ColourOfStyleValue(result->GetPropertyValue(id)) == ColourOfStyleValue(source_value)) {
      result->RemoveProperty(id, nullptr);
    }
  }

  // Alignment compares by the physical side it names.
  if (const StyleValue* alignment = source.Value(kPropertyTextAlign)) {
    // A logical alignment such as `start` names a side only together with a direction, so the
    // source's own direction goes in with its alignment.
    int32_t shown =
        ResolveTextAlignment(KeywordOf(alignment), KeywordOf(source.Value(kPropertyDirection)));
    if (TextAlignmentOfProperties(result) == shown) {
      result->RemoveProperty(kPropertyTextAlign, nullptr);
    }
  }
  return result;
}

// Bit 0x02 is the one filter bit tested. Without an element, a document or a style engine the
// result is an empty set, not null, so callers can use it unchecked.
MutablePropertySet* StyleFromMatchedRules(Element* element, int32_t filter) {
  MutablePropertySet* merged = MutablePropertySet::Create(kQuirksParserMode);
  if (element == nullptr) return merged;
  Document* document = element->document();
  if (document == nullptr || document->style_engine() == nullptr) return merged;
  MatchedDeclarationList list;
  DeclarationCollector collector(*element, nullptr, &list);
  // This fills `list`; its size and author start index mean nothing before it has run.
  CollectAllDeclarations(document->style_engine(), nullptr, &collector);
  // The entries before the author start are the default sheet's.
  uint32_t first = (filter & 0x02) != 0 ? 0 : list.author_start_index();
  // Suppose the list has five entries and the author start is 3: kAuthorMatchedRules (20, bit 0x02
  // clear) merges entries 3 and 4, while kAllMatchedRules (22, bit set) merges 0 to 4.
  for (uint32_t i = first; i < list.size(); ++i) {
    if (list.entry(i).properties != nullptr) merged->MergeAndOverride(*list.entry(i).properties);
  }
  return merged;
}

// Goes by id alone and ignores the values. `a` and `b` must be different sets, because `b` is read
// by index while `a` shrinks.
void RemovePropertiesPresentIn(MutablePropertySet* a, const PropertySet& b) {
  if (a == nullptr) return;
  for (uint32_t i = 0; i < b.size(); ++i) a->RemoveProperty(b.EntryAt(i).id(), nullptr);
}

// --- Tri-states ---

int32_t EditStyle::TriStateAgainstStyle(const EditStyle* other) const {
  // With nothing to compare against the answer is 0 even for an empty style, which TriStateAgainst
  // would answer with 1.
  if (other == nullptr || other->properties() == nullptr) return 0;
  return TriStateAgainst(properties_, StyleValueSource(other->properties()));
}

int32_t EditStyle::TriStateAgainstComputed(const ComputedStyleDeclaration& declaration) const {
  return TriStateAgainst(properties_, StyleValueSource(&declaration));
}

// Walks the nodes from the start anchor to the end anchor in tree order. The first comparable node
// sets the answer, and a later text node that disagrees makes it 2. States of 1, 1 and then 0 on
// text nodes give 2.
int32_t EditStyle::TriStateOfSelection(const DisplaySelection& selection) const {
  if (selection.IsNone()) return 0;
  if (selection.IsCaret()) {
    // A caret covers no nodes, so the style at the selection start stands in for them.
    return TriStateAgainstStyle(FromSelectionStart(selection, false, nullptr));
  }
  Node* first = selection.start().AnchorNode();
  Node* last = selection.end().AnchorNode();
  if (first == nullptr || last == nullptr) return 0;
  int32_t wanted_alignment = IdentifierOfProperty(properties_, kPropertyVerticalAlign);
  const StyleValue* wanted_value =
      wanted_alignment != 0 ? StyleValuePool::Instance().GetIdentifierStyleValue(wanted_alignment)
                            : nullptr;
  int32_t answer = 0;
  bool compared = false;
  for (Node* node = first; node != nullptr; node = TreeTraversal::Next(node)) {
    // Nodes without layout or outside editable content have no say in the answer.
    if (node->GetLayoutNode() != nullptr && node->IsEditableByStyle()) {
      if (ComputedStyleDeclaration* declaration = ComputedDeclarationOfNode(node)) {
        // A fresh source for each node keeps an override made for one node from carrying over to
        // the next.
        StyleValueSource source(declaration);
        // Text inside a subscript or superscript ancestor counts as having that alignment. The
        // comparison reads the alignment from the source; the node's own style is left alone,
        // since computed styles are shared between nodes.
        if (vertical_alignment_ != 0 && wanted_value != nullptr &&
            KeywordOf(declaration->GetPropertyValue(kPropertyVerticalAlign)) == kKeywordBaseline &&
            AncestorHasVerticalAlignment(node, wanted_alignment)) {
          source.Override(kPropertyVerticalAlign, wanted_value);
        }
        int32_t state = TriStateAgainst(properties_, source);
        if (!compared) {
          answer = state;
          compared = true;
        } else if (state != answer && node->IsTextNode()) {
          return 2;
        }
      }
    }
    // Tested after the comparison, so that the last node still counts.
    if (node == last) break;
  }
  return answer;
}

// --- Preparing a style for a position ---

void EditStyle::PrepareForPosition(const DisplayPosition& position, int32_t direction_mode) {
  // Strips from the style what the position already shows, so that applying the rest adds no
  // redundant markup. With `direction_mode` 0 the embedding and direction survive even when they
  // match the surroundings.
  if (properties_ == nullptr) return;
  const MutablePropertySet* at =
      FromPosition(position.position(), kEditingPropertiesInEffect)->properties();
  const StyleValue* bidi = nullptr;
  const StyleValue* direction = nullptr;
  // These must be read before the removals below, which may take both properties out of the set.
  if (direction_mode == 0) {
    bidi = properties_->GetPropertyValue(kPropertyUnicodeBidi);
    direction = properties_->GetPropertyValue(kPropertyDirection);
  }
  if (at != nullptr) {
    properties_->RemoveEquivalentProperties(*at);
    if (TextAlignmentOfProperties(properties_) == TextAlignmentOfProperties(at)) {
      properties_->RemoveProperty(kPropertyTextAlign, nullptr);
    }
    if (ColourOfStyleValue(properties_->GetPropertyValue(kPropertyColor)) ==
        ColourOfStyleValue(at->GetPropertyValue(kPropertyColor))) {
      properties_->RemoveProperty(kPropertyColor, nullptr);
    }
  }
  // A transparent background paints nothing, so it is dropped without looking at the surroundings.
  // Any other is compared with the background in effect at the container, which may come from an
  // ancestor.
  if (HasTransparentBackground(*properties_)) {
    properties_->RemoveProperty(kPropertyBackgroundColor, nullptr);
  } else if (ColourOfStyleValue(properties_->GetPropertyValue(kPropertyBackgroundColor)) ==
             ColourOfStyleValue(BackgroundColourInEffect(position.position().ContainerNode()))) {
    properties_->RemoveProperty(kPropertyBackgroundColor, nullptr);
  }
  // In the other modes both values are still null and this does nothing. Direction is put back
  // only together with an embedding.
  if (KeywordOf(bidi) != 0) {
    properties_->SetIdentifierValue(kPropertyUnicodeBidi, KeywordOf(bidi), false);
    if (KeywordOf(direction) != 0) {
      properties_->SetIdentifierValue(kPropertyDirection, KeywordOf(direction), false);
    }
  }
}

// --- What an element contributes ---

void EditStyle::RemoveStyleContributedByElement(Element* element) {
  // Drops a property only when its value equals the one the element adds. If the element adds bold
  // to a normal parent, a style holding `normal` keeps it here but loses it in
  // RemoveStyleSetByElement, which ignores values.
  if (properties_ == nullptr) return;
  MutablePropertySet* added = StyleAddedByElement(element);
  if (added != nullptr) RemoveEqualProperties(properties_, *added);
}

void EditStyle::RemoveStyleSetByElement(Element* element) {
  if (properties_ == nullptr) return;
  MutablePropertySet* added = StyleAddedByElement(element);
  if (added != nullptr) RemovePropertiesPresentIn(properties_, *added);
}

// --- Serialisation wrapper styles ---

void EditStyle::MergeMatchedRulesForSerialization(Element* element) {
  MutablePropertySet* rules = StyleFromMatchedRules(element, kAuthorMatchedRules);
  // The style's own properties go on top of the rules, so they replace a rule's value for the same
  // id.
  if (properties_ != nullptr) rules->MergeAndOverride(*properties_);
  SetPropertySet(rules);
  font_size_delta_ = kNoFontSizeDelta;
  monospace_ = 0;

  // Percentages mean nothing away from their element: its computed values stand for them.
  ComputedStyleDeclaration* declaration = ComputedDeclarationOfNode(element);
  if (declaration == nullptr) return;
  // Replacements are collected apart and merged after the loop, so `rules` does not change while
  // it is being indexed.
  MutablePropertySet* replacements = MutablePropertySet::Create(kQuirksParserMode);
  for (uint32_t i = 0; i < rules->size(); ++i) {
    PropertySetEntry entry = rules->EntryAt(i);
    if (entry.value == nullptr || !entry.value->IsA(StyleValueClass::kNumeric) ||
        To<NumericStyleValue>(*entry.value).UnitType() != kUnitPercentage) {
      continue;
    }
    // If the element computes no value for the property, the percentage stays. The copied entry
    // keeps its other fields, and just the value changes.
    if (const StyleValue* computed = declaration->GetPropertyValue(entry.id())) {
      PropertySetEntry replaced = entry;
      replaced.value = computed;
      (void)replacements->SetEntry(replaced);
    }
  }
  rules->MergeAndOverride(*replacements);
}

// Subtracts first what the matching rules give the element, then what the context supplies,
// leaving what a wrapper still has to state.
void EditStyle::RemoveRuleAndContextStyle(Element* element, Node* context) {
  if (properties_ == nullptr) return;
  MutablePropertySet* rules = StyleFromMatchedRules(element, kAllMatchedRules);
  if (rules->size() != 0) {
    SetPropertySet(PropertiesDifferentFromComputed(*properties_, StyleValueSource(rules)));
  }
  EditStyle* around = FromNode(context, kEditingPropertiesInEffect);
  if (MutablePropertySet* around_set = around->properties()) {
    // A context without a background is treated as transparent, so a transparent background in the
    // style is recognised as redundant.
    if (around_set->GetPropertyValue(kPropertyBackgroundColor) == nullptr) {
      around_set->SetIdentifierValue(kPropertyBackgroundColor, kKeywordTransparent, false);
    }
    // A property the rules set does not come through from the context. If the context is italic, a
    // rule says normal and the style wants italic, comparing against the context would drop the
    // italic and the rule would win.
    RemovePropertiesPresentIn(around_set, *rules);
    SetPropertySet(PropertiesDifferentFromComputed(*properties_, StyleValueSource(around_set)));
  }
  if (IsSpanWithOnlyStyleAttribute(element)) {
    // Inline display and no float are what a plain span has anyway, so they go unless a matching
    // rule sets that property and the style has to counter it.
    if (rules->GetPropertyValue(kPropertyDisplay) == nullptr &&
        IdentifierOfProperty(properties_, kPropertyDisplay) == kKeywordInline) {
      properties_->RemoveProperty(kPropertyDisplay, nullptr);
    }
    if (rules->GetPropertyValue(kPropertyFloat) == nullptr &&
        IdentifierOfProperty(properties_, kPropertyFloat) == kKeywordNone) {
      properties_->RemoveProperty(kPropertyFloat, nullptr);
    }
  }
}

EditStyle* EditStyle::EffectiveStyleForSerialization(Node* context) {
  EditStyle* style = FromNode(context, kEditingPropertiesInEffect);
  Element* quotation = nullptr;
  // The search starts at `context` itself and stops at the nearest quotation block. With none
  // found `quotation` stays null, and the removal below does nothing.
  for (Node* at = context; at != nullptr; at = at->parentNode()) {
    if (IsQuotationBlock(at)) {
      quotation = static_cast<Element*>(at);
      break;
    }
  }
  style->RemoveStyleContributedByElement(quotation);
  style->FoldDecorationsInEffect();
  return style;
}

EditStyle* EditStyle::InlineStyleForSerialization(Node* context) {
  EditStyle* style = Create();
  // Goes from the inside outwards. MergeInlineAndPresentationalStyle keeps values already held, so
  // the nearest element wins: a red span inside a blue div gives red.
  for (Node* at = context; at != nullptr && !at->IsDocumentNode(); at = at->parentNode()) {
    // Passing one of these flags is what allows the cast to Element below.
    if (!at->HasFlag(kNodeIsHtmlElement) && !at->HasFlag(kNodeIsSecondKindElement)) continue;
    if (IsQuotationBlock(at)) continue;
    style->MergeInlineAndPresentationalStyle(static_cast<Element*>(at));
  }
  return style;
}

}  // namespace engine
