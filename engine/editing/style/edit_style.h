// EditStyle: the style record editing carries whenever it has to remember, compare or apply
// the look of text: the editor's typing style, the style of the selection start the style
// commands query, the style an edit applies and the styles copied content is wrapped in. It wraps
// a mutable property set (null until it first holds a property) with three facts a set cannot
// hold: whether the style came from a node whose font is the generic fixed-pitch family alone
// (for the legacy font sizes), a font-size delta in pixels (kNoFontSizeDelta when none) and
// whether it was made for the subscript or superscript vertical alignment.
//
//   EditStyle* style = EditStyle::FromProperty(kPropertyFontWeight, text);  // "bold"
//   int32_t state = style->TriStateOfSelection(shown);    // 0 false, 1 true, 2 mixed
//   EditStyle* block = style->ExtractBlockProperties();  // alignment and the like move out
//
// The comparisons with computed styles and the context live in style_comparison.cc, the
// presentational equivalents in style_equivalents.cc. Operations that build a new style never
// share their source's set. Collected heap; main thread only. The property lists are built once
// per process under a once-only guard.

#ifndef ENGINE_EDITING_STYLE_EDIT_STYLE_H_
#define ENGINE_EDITING_STYLE_EDIT_STYLE_H_

#include <stdint.h>

#include <vector>

#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace runtime_base {
class ComputedStyle;
}

namespace engine {

class ComputedStyleDeclaration;
class DisplayPosition;
class DisplaySelection;
class Document;
class Element;
class InternedString;
class MutablePropertySet;
class Node;
class Position;
class PropertySet;
class StyleValue;

// The delta of a style that adds nothing to computed font sizes (compared by ordered equality).
inline constexpr float kNoFontSizeDelta = 0.0f;

// Which computed properties a style taken from a node copies.
enum StyleInclusion : int32_t {
  kAllComputedProperties = 0,
  kInheritableEditingProperties = 1,
  // The inheritable editing properties plus the background colour and the decorations in effect.
  kEditingPropertiesInEffect = 2,
};

// How a style merges a property set: replacing its own values (0) or keeping them (1).
enum StyleMergeMode : int32_t {
  kOverrideValues = 0,
  kKeepValues = 1,
};

// The enabled ids of the editing properties (text-decoration left out when the level 3 switch
// is on), the enabled inherited ones among them, and the enabled block-level properties.
const std::vector<int32_t>& EditingPropertyList();
const std::vector<int32_t>& InheritableEditingPropertyList();
const std::vector<int32_t>& BlockPropertyList();
// text-decoration-line when the level 3 decoration switch was on at the first call, else
// text-decoration.
int32_t TextDecorationPropertyId();

// The keyword of `set`'s value of `id` (0 for no set, no value or a value of another class).
int32_t IdentifierOfProperty(const PropertySet* set, int32_t id);
// No background colour, a fully transparent one or the transparent keyword.
bool HasTransparentBackground(const PropertySet& set);
// The first background colour that shows, from `node` up to the root of its tree scope, as the
// node's computed value; null when none does.
const StyleValue* BackgroundColourInEffect(Node* node);
// Whether `node` or an ancestor (to the tree-scope root) computes vertical-align to `keyword`.
bool AncestorHasVerticalAlignment(Node* node, int32_t keyword);
// The ARGB colour a value names (0 for none, for other classes and for texts that are no
// colour).
uint32_t ColourOfStyleValue(const StyleValue* value);
// The physical alignment of a text-align keyword under a direction keyword: 169 left, 170 right,
// 171 center, 172 justify; 0 for anything else.
int32_t ResolveTextAlignment(int32_t alignment, int32_t direction);
int32_t TextAlignmentOfProperties(const PropertySet* set);
int32_t TextAlignmentOfComputed(const ComputedStyleDeclaration* declaration);
// The existing list's items, then underline and line-through when only the incoming list has
// them, in the existing list's separator kind.
const StyleValue* MergeTextDecorationLists(const StyleValue& existing, const StyleValue& incoming);
// The computed declaration that stands for `node`: its own for an element, its parent
// element's for other nodes (null when there is none).
ComputedStyleDeclaration* ComputedDeclarationOfNode(Node* node);

class EditStyle final {
 public:
  // Use the creation operations below; the constructor is public only for the heap.
  EditStyle() = default;

  // --- Creation ---
  static EditStyle* Create();
  static EditStyle* FromNode(Node* node, int32_t mode);
  // From the position's anchor node (not its container).
  static EditStyle* FromPosition(const Position& position, int32_t mode);
  // One property parsed from `text`; the subscript and superscript vertical alignments also set
  // the vertical-alignment flag.
  static EditStyle* FromProperty(int32_t id, const RefString& text);
  // The style at the selection's start (all computed properties) with the typing style merged
  // in; null for no selection or when no element is found there.
  static EditStyle* FromSelectionStart(const DisplaySelection& selection, bool with_background,
                                       const PropertySet* reference);
  // A style holding a copy of `set` (null stays without a set), its font-size delta taken out.
  static EditStyle* FromPropertySet(const PropertySet* set);

  MutablePropertySet* properties() const { return properties_; }
  bool monospace() const { return monospace_ != 0; }
  float font_size_delta() const { return font_size_delta_; }
  bool has_vertical_alignment() const { return vertical_alignment_ != 0; }

  // --- Property operations ---
  // Parses `text` into the set for `id`; an empty text removes the id.
  void SetProperty(int32_t id, const RefString& text, bool important);
  // No property and no delta.
  bool IsEmpty() const;
  // A copy of the set, the monospace flag and the delta (not the vertical-alignment flag).
  EditStyle* Copy() const;
  void OverrideWithProperties(const PropertySet& set);
  void MergeProperties(const PropertySet* incoming, int32_t mode);
  // Merges the typing style of the document's frame editor (when it is not this style).
  void MergeTypingStyle(Document* document);
  // The block-level properties, moved out into a new style.
  EditStyle* ExtractBlockProperties();
  void RemoveBlockProperties();
  // unicode-bidi (as isolate) and direction, moved out into a new style.
  EditStyle* ExtractTextDirection();
  // 0 natural, 1 left-to-right, 2 right-to-left into `direction`; false when the style does not
  // say.
  bool TextDirection(int32_t* direction) const;
  // display: inline !important.
  void AddForcedProperty();
  // The decorations in effect become the text-decoration property.
  void FoldDecorationsInEffect();
  // A pixel font-size delta leaves the set for the delta field (dropped when font-size is set).
  void ExtractFontSizeDelta();
  // The declarations as style-attribute text (empty for none).
  RefString AsText() const;

  // --- Comparisons with computed styles and the context (style_comparison.cc) ---
  // 0 false, 1 true (the other style shows all of this one), 2 mixed.
  int32_t TriStateAgainstStyle(const EditStyle* other) const;
  int32_t TriStateAgainstComputed(const ComputedStyleDeclaration& declaration) const;
  int32_t TriStateOfSelection(const DisplaySelection& selection) const;
  // Drops what the position already shows; direction mode 0 keeps unicode-bidi and direction.
  void PrepareForPosition(const DisplayPosition& position, int32_t direction_mode);
  void RemoveStyleContributedByElement(Element* element);
  void RemoveStyleSetByElement(Element* element);
  void MergeMatchedRulesForSerialization(Element* element);
  void RemoveRuleAndContextStyle(Element* element, Node* context);
  static EditStyle* EffectiveStyleForSerialization(Node* context);
  static EditStyle* InlineStyleForSerialization(Node* context);

  // --- Presentational equivalents (style_equivalents.cc) ---
  bool ConflictsWithInlineStyle(Element* element, EditStyle* extracted,
                                std::vector<int32_t>* conflicting) const;
  bool ConflictsWithImpliedStyle(Element* element, EditStyle* extracted, bool ignore_equal) const;
  bool ExtractConflictingAttributes(Element* element, bool include_dir, EditStyle* extracted,
                                    std::vector<const InternedString*>* attribute_names,
                                    int32_t mode) const;
  void MergeInlineAndPresentationalStyle(Element* element);
  // The legacy font size 1..7 of the style's font-size, 0 when it has none.
  int32_t LegacyFontSize(Document* document) const;

  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  MutablePropertySet* EnsureProperties();
  void SetPropertySet(MutablePropertySet* set);
  void InitFromNode(Node* node, int32_t mode);
  void RemoveColoursFollowingText(const runtime_base::ComputedStyle& style);
  void UseKeywordFontSize(const runtime_base::ComputedStyle& style,
                          const ComputedStyleDeclaration& declaration);

  MutablePropertySet* properties_ = nullptr;
  uint8_t monospace_ = 0;
  float font_size_delta_ = kNoFontSizeDelta;
  uint8_t vertical_alignment_ = 0;
};

}  // namespace engine

#endif  // ENGINE_EDITING_STYLE_EDIT_STYLE_H_
