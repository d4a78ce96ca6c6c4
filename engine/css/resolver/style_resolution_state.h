// StyleResolutionState: the short-lived record one resolution builds a style in: the element and
// its parents, the style being built and the parent styles (one reference each), the length
// conversion data every length applier reads, the font assembly, the named property sets and the
// link-mode flags the cascade passes share, and the custom property resolution of the style.
//
//   StyleResolutionState state(document, element, parent_style, layout_parent_style);
//   state.SetStyle(StyleResolutionEngine::CreateInheritingStyle(*state.parent_style()));
//   ApplyProperty(kPropertyColor, state, value);
//   ComputedStyle* style = state.TakeStyle();
//
// A state lives on the stack of one resolution and is never copied; its destructor releases the
// styles it still holds. Main thread only.

#ifndef ENGINE_CSS_RESOLVER_STYLE_RESOLUTION_STATE_H_
#define ENGINE_CSS_RESOLVER_STYLE_RESOLUTION_STATE_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>

#include "engine/css/computed/font_assembler.h"
#include "engine/css/resolver/pending_style_resources.h"
#include "engine/css/values/length_conversion.h"
#include "engine/css/values/property_set.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

class AnimationUpdate;
class CustomPropertyResolver;
class Document;
class Element;
class TokenSequenceData;
class Node;
using runtime_base::ComputedStyle;

// The longhand values one shorthand value with references parsed into, by property id.
using PropertyIdValueMap = std::map<int32_t, const StyleValue*>;

// Link states of an element: not inside a link, inside an unvisited one, inside a visited one.
inline constexpr int32_t kNotInsideLink = 0;
inline constexpr int32_t kInsideUnvisitedLink = 1;
inline constexpr int32_t kInsideVisitedLink = 2;

// The element's place in the tree as style resolution sees it.
struct ElementStyleContext {
  Element* element = nullptr;
  Node* parent_node = nullptr;
  Node* layout_parent_node = nullptr;
  const ComputedStyle* root_element_style = nullptr;
  int32_t link_state = kNotInsideLink;
  bool distributed = false;

  // Parents from the node tree: the element's flat-tree parent (none for an active slot), and
  // the node its box goes under, past display: contents ancestors; a link's state from its href
  // (none: 0, empty: 2, else 1, since no visited-link history is kept).
  static ElementStyleContext ForElement(Element* element, const ComputedStyle* root_style);
  static ElementStyleContext ForDocument(const ComputedStyle* root_style);
};

class StyleResolutionState {
 public:
  // Takes a reference to each given parent style; without a layout parent style, that of the
  // context's layout parent node when it is not the parent, else the parent style serves as both.
  StyleResolutionState(Document* document, const ElementStyleContext& context,
                       ComputedStyle* parent_style, ComputedStyle* layout_parent_style);
  ~StyleResolutionState();
  StyleResolutionState(const StyleResolutionState&) = delete;
  StyleResolutionState& operator=(const StyleResolutionState&) = delete;

  const ElementStyleContext& context() const { return context_; }
  Element* element() const { return context_.element; }
  // The element whose animations this resolution updates: the element itself, the node of the
  // pseudo-element a pseudo style is resolved for, or null when nothing animates (a pseudo style
  // resolved without its node).
  Element* animating_element() const { return animating_element_; }
  void SetAnimatingElement(Element* element) { animating_element_ = element; }
  Document* document() const { return document_; }
  bool HasParentNode() const { return context_.parent_node != nullptr || has_parent_override_; }
  // Treats the state as having a parent node (styles built for a given parent style).
  void SetHasParentNode(bool has) { has_parent_override_ = has; }

  ComputedStyle* style() const { return style_; }
  ComputedStyle* parent_style() const { return parent_style_; }
  ComputedStyle* layout_parent_style() const { return layout_parent_style_; }

  // Installs `style` (the reference moves in; the previous style is released) and rebuilds the
  // length conversion data from it.
  void SetStyle(ComputedStyle* style);
  // Replaces the parent style (the reference moves in).
  void SetParentStyle(ComputedStyle* style);
  // The parent style is a clone of the initial style made for a root (no parent style was
  // given): a style kept from this resolution was made under no parent's style.
  bool parent_style_is_initial_clone() const { return parent_style_is_initial_clone_; }
  void set_parent_style_is_initial_clone() { parent_style_is_initial_clone_ = true; }
  void SetLayoutParentStyle(ComputedStyle* style);
  // Hands the built style to the caller (its reference moves out).
  ComputedStyle* TakeStyle();

  const LengthConversionData& conversion_data() const { return conversion_; }
  // The viewport the viewport units convert against (default 0 x 0).
  void SetViewport(const ViewportSizeForUnits& viewport);
  // Whether the viewport's size changed since the document's last style recalculation (the
  // compositor snapshots of keyframes in viewport units are then stale).
  bool viewport_resized() const { return viewport_resized_; }
  void set_viewport_resized(bool resized) { viewport_resized_ = resized; }

  FontAssembler& font_assembler() { return font_assembler_; }
  // Builds the font from the pending font values, then refreshes the em and root em sizes.
  void UpdateFont();

  // The update of the element's style-driven animations and transitions, once built (the
  // animation engine makes it; the state owns it).
  AnimationUpdate* animation_update() const { return animation_update_; }
  // Takes ownership of `update` (destroying an earlier one).
  void SetAnimationUpdate(AnimationUpdate* update);
  bool animation_update_computed() const { return animation_update_computed_; }
  void set_animation_update_computed() { animation_update_computed_ = true; }
  // The update animates custom properties: the custom properties are applied again with it, and
  // the style is not cached.
  bool animating_custom_properties() const { return animating_custom_properties_; }
  void set_animating_custom_properties() { animating_custom_properties_ = true; }

  // The images the cascade left for loading once it is done (LoadPendingResources).
  PendingStyleResources& pending_resources() { return pending_resources_; }

  bool apply_to_regular() const { return apply_to_regular_; }
  bool apply_to_visited() const { return apply_to_visited_; }
  void SetLinkModes(bool regular, bool visited) {
    apply_to_regular_ = regular;
    apply_to_visited_ = visited;
  }
  bool auto_direction() const { return auto_direction_; }
  void SetAutoDirection() { auto_direction_ = true; }

  // The border and background that the default style sheets gave a control with a native
  // appearance, taken before the author's declarations apply (null: none taken).
  struct DefaultBorderAndBackground {
    runtime_base::EdgeSet border;
    runtime_base::LayerRecord layers;
    runtime_base::StyleColor background_color;
  };
  const DefaultBorderAndBackground* border_and_background_snapshot() const {
    return snapshot_.get();
  }
  void SetBorderAndBackgroundSnapshot(std::unique_ptr<DefaultBorderAndBackground> snapshot) {
    snapshot_ = std::move(snapshot);
  }

  // Declaration blocks that named-set references (property id 1) apply, by custom property name.
  std::map<std::string, const PropertySet*>& named_property_sets() { return named_sets_; }

  // The custom properties the cascade declared on this element and that still await resolution,
  // by name (the records stay owned by their declarations, which outlive the state).
  std::map<std::string, const TokenSequenceData*>& declared_custom_properties() {
    return declared_custom_properties_;
  }
  // The resolver of the style's custom properties, made on first use; Reset makes a new one and
  // Discard drops it (the values the old one resolved are forgotten).
  CustomPropertyResolver& custom_property_resolver();
  CustomPropertyResolver& ResetCustomPropertyResolver();
  void DiscardCustomPropertyResolver();
  // The longhands each shorthand value with references (class 37) gave, parsed once per state.
  std::map<const StyleValue*, PropertyIdValueMap>& pending_substitution_cache() {
    return pending_substitutions_;
  }

 private:
  void RebuildConversionData();

  ElementStyleContext context_;
  Document* document_;
  Element* animating_element_ = nullptr;
  ComputedStyle* style_ = nullptr;
  LengthConversionData conversion_;
  ViewportSizeForUnits viewport_;
  bool viewport_resized_ = false;
  ComputedStyle* parent_style_ = nullptr;
  ComputedStyle* layout_parent_style_ = nullptr;
  AnimationUpdate* animation_update_ = nullptr;
  bool animation_update_computed_ = false;
  bool animating_custom_properties_ = false;
  bool parent_style_is_initial_clone_ = false;
  PendingStyleResources pending_resources_;
  FontAssembler font_assembler_;
  std::map<std::string, const PropertySet*> named_sets_;
  std::map<std::string, const TokenSequenceData*> declared_custom_properties_;
  std::unique_ptr<CustomPropertyResolver> custom_property_resolver_;
  std::map<const StyleValue*, PropertyIdValueMap> pending_substitutions_;
  std::unique_ptr<DefaultBorderAndBackground> snapshot_;
  bool apply_to_regular_ = true;
  bool apply_to_visited_ = false;
  bool auto_direction_ = false;
  bool has_parent_override_ = false;
};

}  // namespace engine

#endif  // ENGINE_CSS_RESOLVER_STYLE_RESOLUTION_STATE_H_
