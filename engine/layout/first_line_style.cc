// The style of a layout node's content on its block's first formatted line. A block whose own
// style has ::first-line rules lays its first line out with its ::first-line style; the blocks
// that begin that line (first in-flow children, down through nested block flows) and the inline
// boxes and text on it take styles inheriting from it: each element's own rules resolved again
// under its parent's first-line style. Each node keeps the style it made with the two styles it
// was made from (its own and its parent's first-line style), held, so that the record is current
// exactly while both are.

#include "engine/layout/first_line_style.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/layout_node.h"

namespace engine {

namespace {

// The first-line pseudo kind.
constexpr int32_t kFirstLineKind = 1;

Document* DocumentOfNode(const LayoutNode& node) { return node.GetDocument(); }

// Whether the document's rules have any ::first-line rule (without one every first-line style is
// the node's own, and nothing is resolved).
bool DocumentUsesFirstLineRules(const LayoutNode& node) {
  Document* document = DocumentOfNode(node);
  StyleEngineState* state = document != nullptr ? document->style_engine() : nullptr;
  return state != nullptr && state->RuleFeatures().uses_first_line_rules();
}

// The style of `node` (an element's layout node, its own style `own`) on the first line that
// `parent_line` (its parent's first-line style, or null) styles: a new reference, or null when
// there is none to make. `own_rules`: the node is a block with ::first-line rules, whose line
// style is its ::first-line style over its own style (itself resolved again under
// `parent_line` when the block begins an outer block's first line).
ComputedStyle* ResolveFirstLineStyle(const LayoutNode& node, ComputedStyle* own,
                                     ComputedStyle* parent_line, bool own_rules) {
  Node* dom = node.GetNode();
  if (dom == nullptr || !dom->IsElementNode()) return nullptr;
  auto& element = static_cast<Element&>(*dom);
  DomStyleHooks& hooks = *DomServices::Current().style;
  Document* document = element.document();
  ComputedStyle* base = nullptr;
  if (parent_line != nullptr) {
    const int32_t kind = element.PseudoElementKind();
    if (kind == kPseudoKindBefore || kind == kPseudoKindAfter) {
      // Generated content inherits from the first line through its own pseudo rules.
      Element* origin = static_cast<PseudoElement&>(element).parent_element_of_pseudo();
      base = origin != nullptr ? hooks.ResolvePseudoStyleFor(*origin, kind, parent_line) : nullptr;
    } else if (kind == 0) {
      base = hooks.ResolveStyleFor(element, parent_line);
    }
    // A first letter's style inherits from the first line already.
    if (base == nullptr) return nullptr;
  }
  if (!own_rules || document == nullptr) return base;
  ComputedStyle* over = base != nullptr ? base : own;
  ComputedStyle* line = hooks.ResolvePseudoStyleFor(element, kFirstLineKind, over);
  if (base != nullptr) hooks.ReleaseStyle(base);
  return line;
}

}  // namespace

// FIXME: each answer asks the parent for its own first, so a node nested n inline boxes deep
// costs n calls (and n frames) however current the records are; a pass-wide memo would make
// deep nesting linear.
ComputedStyle* LayoutNode::FirstLineStyle() const {
  ComputedStyle* own = style();
  if (own == nullptr || !DocumentUsesFirstLineRules(*this)) return own;
  // What the node's first-line style derives from: an outer first line's style, and whether the
  // node is a block with ::first-line rules of its own.
  ComputedStyle* parent_line = nullptr;
  bool own_rules = false;
  const LayoutNode* parent = Parent();
  if (IsBlockContainer()) {
    const LayoutNode* source = static_cast<const BlockContainerBox*>(this)->FirstLineStyleSource();
    if (source == nullptr) return own;
    own_rules = source == this;
    if (parent != nullptr && BeginsParentsFirstLine(*this)) {
      parent_line = parent->FirstLineStyle();
      if (parent_line == parent->style()) parent_line = nullptr;
    }
    // An anonymous block only carries its parent's inherited values.
    if (IsAnonymous()) return parent_line != nullptr ? parent_line : own;
    if (!own_rules && parent_line == nullptr) return own;
  } else if (IsTextNode() || IsInlineBox() || IsLineBreak()) {
    if (parent == nullptr) return own;
    parent_line = parent->FirstLineStyle();
    if (parent_line == parent->style()) return own;
    // Text (and what shares its parent's style, as generated text does) inherits the line's
    // style as it inherits its parent's.
    if (own == parent->style() || IsAnonymous()) return parent_line;
  } else {
    // Atomic and replaced boxes lay out with their own styles.
    return own;
  }
  if (first_line_ != nullptr && first_line_->own == own &&
      first_line_->parent_line == parent_line && first_line_->own_rules == own_rules) {
    return first_line_->style != nullptr ? first_line_->style : own;
  }
  ComputedStyle* made = nullptr;
  if (IsTextNode()) {
    Document* document = DocumentOfNode(*this);
    made = document != nullptr ? DomServices::Current().style->TextStyleFor(*document, parent_line)
                               : nullptr;
  } else {
    made = ResolveFirstLineStyle(*this, own, parent_line, own_rules);
  }
  // The new references are taken before the old ones go: the record may hold the same styles.
  own->Retain();
  if (parent_line != nullptr) parent_line->Retain();
  if (first_line_ == nullptr) first_line_ = std::make_unique<FirstLineStyleRecord>();
  first_line_->Clear();
  first_line_->style = made;
  first_line_->own = own;
  first_line_->parent_line = parent_line;
  first_line_->own_rules = own_rules;
  return made != nullptr ? made : own;
}

}  // namespace engine
