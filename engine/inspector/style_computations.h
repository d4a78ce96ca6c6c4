// The style agent's own computations, tied to no tracked sheet: the colours behind an element
// (for contrast checks), a shorthand's value after one of its longhands changes, the distinct
// style rules of a rule list, pseudo-class names as forced-state flags, protocol rectangles, and
// the hash of a list of value texts that shares equal computed values in one snapshot. (The
// distinct style rules of a rule list are in style_rule_lists.h.)
//
//   std::vector<uint32_t> colours;
//   bool opaque = engine::CollectBackdropColors(rect, document, element, &colours);
//   engine::ForcedPseudoClassFlags flags = engine::ParsePseudoClassNames(std::move(names));
//
// Main thread (the backdrop and shorthand computations read documents); the rest are pure.

#ifndef ENGINE_INSPECTOR_STYLE_COMPUTATIONS_H_
#define ENGINE_INSPECTOR_STYLE_COMPUTATIONS_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/heap/ref_string.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace runtime_base {
class ComputedStyle;
}

namespace engine {

class CssRuleList;
class Document;
class Element;
class GradientStyleValue;
class LayoutNode;
class Node;
class NodeTreeRectangle;
class RuleWrapper;

// The forced pseudo-class states of an element, one bit each.
using ForcedPseudoClassFlags = uint32_t;
inline constexpr ForcedPseudoClassFlags kForcedHover = 1;
inline constexpr ForcedPseudoClassFlags kForcedFocus = 2;
inline constexpr ForcedPseudoClassFlags kForcedActive = 4;
inline constexpr ForcedPseudoClassFlags kForcedVisited = 8;
inline constexpr ForcedPseudoClassFlags kForcedFocusWithin = 16;

// The forced-state bit of one of the selector matcher's pseudo-class kinds (hover, focus,
// active, visited, focus-within); 0 for every other kind.
ForcedPseudoClassFlags ForcedFlagOfPseudoKind(uint32_t pseudo_kind);

// The flags the names give, each compared exactly with the five pseudo-class names; other names
// are ignored. A null or empty list gives 0. The list is consumed.
ForcedPseudoClassFlags ParsePseudoClassNames(std::unique_ptr<std::vector<RefString>> names);

// The protocol rectangle of a float rectangle.
using ProtocolRect = NodeTreeRectangle;
std::unique_ptr<ProtocolRect> MakeProtocolRect(float x, float y, float width, float height);

// The hash and equality of a list of value texts: the list's length mixed, then each text's
// stored hash folded in, in order.
uint32_t StringListHash(const std::vector<RefString>& list);
bool StringListEqual(const std::vector<RefString>& a, const std::vector<RefString>& b);

// The rectangle's centre, each half rounded toward zero, each sum saturating.
runtime_base::SubpixelPair LayoutRectCenter(const runtime_base::SubpixelRect& rect);

// Whether the node is an HTML video element.
bool HasVideoTag(const Node* node);

// `over` drawn over `backdrop` (non-premultiplied 8-bit channels, source-over).
uint32_t BlendColorOver(uint32_t over, uint32_t backdrop);

// The colours of a gradient's stops blended into `colours`: all of them into an empty list, each
// over the one colour a one-colour list holds, and none into a longer list (which is emptied).
// `has_colour` becomes true for a stop with alpha; `found` (when false) becomes whether every
// stop is opaque.
void AddGradientStopColors(const std::vector<uint32_t>& stops, std::vector<uint32_t>* colours,
                           bool* has_colour, bool* found);

// The image of the style's first background layer applied to `colours`: a fetched image empties
// them (its pixels are unknown) and clears `found`; a gradient adds its stops; nothing else
// changes anything.
void AddBackgroundImageColors(const runtime_base::ComputedStyle& style, Document& document,
                              std::vector<uint32_t>* colours, bool* found, bool* has_colour);

// The elements of the document's tree scope that a hit test of the rectangle (its centre padded
// by half its size each way) lists, topmost first, each once in a row; text nodes and
// pseudo-elements count as their element, nodes of shadow trees as their host.
void HitTestElementRect(std::vector<Element*>* elements, const runtime_base::SubpixelRect& rect,
                        Document& document);

// The colours painted behind `element` (null: behind everything the rectangle covers) in the
// document, blended into `colours` from the bottom up to the element; true when an opaque colour
// was found. Images and embedded content clear what lies below them, and a coloured box that
// does not cover the whole rectangle makes the answer unknown.
bool CollectBackdropColors(const runtime_base::SubpixelRect& rect, Document& document,
                           Element* element, std::vector<uint32_t>* colours);

// The shorthand's value text once `longhand` is set to `new_value` (keeping its priority) in a
// scratch rule that declares the shorthand with `value`; errors of the scratch rule are dropped.
RefString ComputeShorthandValueAfterChange(Document& document, const RefString& shorthand,
                                           const RefString& value, const RefString& longhand,
                                           const RefString& new_value);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_STYLE_COMPUTATIONS_H_
