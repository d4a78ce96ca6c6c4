/*
 * Works out style facts for the inspector, above all which colours may lie behind an element. For
 * that, CollectBackdropColors has HitTestElementRect list the elements under a rectangle, topmost
 * first, then walks them from the bottom up. Each box's background colour, then its first
 * background image, changes a running list of colours and an opaque flag. The list holds
 * alternatives, not layers: a gradient leaves one entry per stop. ComputeShorthandValueAfterChange
 * works apart from this, editing a throwaway rule and reading the shorthand back. The remaining
 * functions are small helpers for flags, rectangles, hashes and blending.
 */
#include "engine/inspector/style_computations.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "engine/css/cssom/property_set_declaration.h"
#include "engine/css/cssom/rule_style_declaration.h"
#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/cssom/style_rule_wrapper.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/rules/style_sheet_parser.h"
#include "engine/css/selectors/selector.h"
#include "engine/css/values/computed_image.h"
#include "engine/css/values/gradient_image.h"
#include "engine/css/values/gradient_stops.h"
#include "engine/css/values/image_style_values.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/hash_functions.h"
#include "engine/heap/string_concatenation.h"
#include "engine/inspector/node_tree_bindings.h"
#include "engine/layout/hit_test_point.h"
#include "engine/layout/hit_test_result.h"
#include "engine/layout/layout_hit_testing.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/layout_view.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

using runtime_base::SubpixelLength;
using runtime_base::SubpixelPair;
using runtime_base::SubpixelRect;

constexpr char kActiveName[] = "active";
constexpr char kHoverName[] = "hover";
constexpr char kFocusName[] = "focus";
constexpr char kFocusWithinName[] = "focus-within";
constexpr char kVisitedName[] = "visited";

// The hit-test request: read-only, active, list-based, penetrating, child frames not entered.
constexpr uint32_t kBackdropHitTestFlags = 0x1826;

// The scratch rule that holds one declaration of the shorthand.
constexpr char kScratchPrefix[] = "div {";
constexpr char kScratchSeparator[] = ":";
constexpr char kScratchSuffix[] = "}";

uint32_t Alpha(uint32_t argb) { return argb >> 24; }

// Half a length, rounded toward zero: (raw * 64) / 128 with saturation to 32 bits.
SubpixelLength HalfOf(SubpixelLength length) {
  // Widening to 64 bits first keeps the multiplication from overflowing. The division truncates,
  // so raw 3 gives 1 and raw -3 gives -1, not -2.
  int64_t half = (static_cast<int64_t>(length.Raw()) * 64) / 128;
  half = std::clamp<int64_t>(half, INT32_MIN, INT32_MAX);
  return SubpixelLength::FromRaw(static_cast<int32_t>(half));
}

// The HTML check comes first so that an element of another namespace with the same local name does
// not match.
bool HasTag(const Element& element, const char* name) {
  return element.IsHtmlElement() && element.localName().string().EqualsCString(name);
}

// The element a hit node stands for in the document's own scope: a text node or pseudo-element
// its parent element, a node of a shadow tree the host in the document's scope; null for other
// nodes.
Element* DocumentScopeElementOf(Node* node) {
  if (node == nullptr) return nullptr;
  // This step must precede the loop below: text inside a pseudo-element first moves to that
  // pseudo-element, and the loop then climbs on to the element it belongs to.
  if (node->IsTextNode()) node = node->ParentOrShadowHostNode();
  while (node != nullptr && node->IsElementNode() &&
         static_cast<Element*>(node)->PseudoElementKind() != 0) {
    node = node->ParentOrShadowHostNode();
  }
  while (node != nullptr && node->IsInShadowTree()) node = node->OwnerShadowHost();
  // The shadow climb above is a loop because a host can itself sit in another shadow tree. A climb
  // that ends at a non-element, such as the document, gives null.
  if (node == nullptr || !node->IsElementNode()) return nullptr;
  return static_cast<Element*>(node);
}

// The background colour as painted: inside a visited link the visited colour's red, green and
// blue with the unvisited colour's alpha, unless the visited colour is 0.
uint32_t PaintedBackgroundColor(const runtime_base::ComputedStyle& style) {
  const uint32_t unvisited = style.layers().color.Resolve(style.font().color);
  if (!style.UsesVisitedColors()) return unvisited;
  const uint32_t visited = style.extra()
                               .visited_colors[runtime_base::kVisitedBackgroundColor]
                               .Resolve(style.font().visited_color);
  if (visited == 0) return unvisited;
  // Visited 0xFF00FF00 with unvisited 0x80FF0000 gives 0x8000FF00, so being visited never changes
  // how opaque the background is.
  return (visited & 0x00FFFFFF) | (unvisited & 0xFF000000);
}

}  // namespace

ForcedPseudoClassFlags ForcedFlagOfPseudoKind(uint32_t pseudo_kind) {
  switch (pseudo_kind) {
    case kPseudoHover:
      return kForcedHover;
    case kPseudoFocus:
      return kForcedFocus;
    case kPseudoActive:
      return kForcedActive;
    case kPseudoVisited:
      return kForcedVisited;
    case kPseudoFocusWithin:
      return kForcedFocusWithin;
    // Zero sets no bit, so a caller can OR the result into its flags without testing for other
    // kinds.
    default:
      return 0;
  }
}

ForcedPseudoClassFlags ParsePseudoClassNames(std::unique_ptr<std::vector<RefString>> names) {
  if (names == nullptr) return 0;
  static const struct {
    const char* name;
    ForcedPseudoClassFlags flag;
  } kNames[] = {{kActiveName, kForcedActive},
                {kHoverName, kForcedHover},
                {kFocusName, kForcedFocus},
                {kFocusWithinName, kForcedFocusWithin},
                {kVisitedName, kForcedVisited}};
  ForcedPseudoClassFlags flags = 0;
  for (const RefString& name : *names) {
    if (name.IsNull()) continue;
    for (const auto& known : kNames) {
      if (name.EqualsCString(known.name)) {
        // OR-ing makes order and repeats irrelevant: "hover" given twice still yields the one bit.
        flags |= known.flag;
        break;
      }
    }
  }
  return flags;
}

std::unique_ptr<ProtocolRect> MakeProtocolRect(float x, float y, float width, float height) {
  auto rect = std::make_unique<ProtocolRect>();
  rect->x = x;
  rect->y = y;
  rect->width = width;
  rect->height = height;
  return rect;
}

uint32_t StringListHash(const std::vector<RefString>& list) {
  // Seeding with the length gives even an empty list a mixed value, and makes lists of different
  // lengths start from different inputs.
  uint32_t h = HashInt64(list.size());
  for (const RefString& text : list) {
    // A null text folds in as 0 without its record being read.
    const uint64_t s = text.IsNull() ? 0 : runtime_base::RecordHash(text.record());
    // The arithmetic wraps modulo 2^64 and the upper 32 bits are kept. Multiplying the running
    // hash before each subtraction is what makes the order of the texts count.
    h = static_cast<uint32_t>(
        (static_cast<uint64_t>(h) * 0x476ad3e5f09409f7ull - s * 0x979dc38a03e94deull) >> 32);
  }
  return h;
}

bool StringListEqual(const std::vector<RefString>& a, const std::vector<RefString>& b) {
  // This has to come first, since the loop indexes both lists by the positions of the first.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

SubpixelPair LayoutRectCenter(const SubpixelRect& rect) {
  return {rect.x() + HalfOf(rect.width()), rect.y() + HalfOf(rect.height())};
}

bool HasVideoTag(const Node* node) {
  return node != nullptr && node->IsElementNode() &&
         HasTag(*static_cast<const Element*>(node), "video");
}

uint32_t BlendColorOver(uint32_t over, uint32_t backdrop) {
  const uint32_t src_a = Alpha(over);
  // The two shortcuts return their input untouched, so an opaque colour or a fully transparent one
  // involves no rounding.
  if (src_a == 255) return over;
  if (src_a == 0) return backdrop;
  const uint32_t dst_a = Alpha(backdrop);
  // out_a = src_a + dst_a * (1 - src_a), in 0..255 * 255.
  const uint32_t out_a255 = src_a * 255 + dst_a * (255 - src_a);
  if (out_a255 == 0) return 0;
  // Each channel is weighted by alpha, then divided by the combined alpha, with half the divisor
  // added to round to nearest. For 0x80FF0000 over 0xFF0000FF the divisor is 128 * 255 + 255 * 127
  // = 65025; red becomes 128 and blue 127, giving 0xFF80007F. The numerator is at most 255 *
  // 65025, which fits in 32 bits.
  auto channel = [&](int shift) {
    const uint32_t s = (over >> shift) & 0xFF;
    const uint32_t d = (backdrop >> shift) & 0xFF;
    const uint32_t num = s * src_a * 255 + d * dst_a * (255 - src_a);
    return (num + out_a255 / 2) / out_a255;
  };
  // Brings the alpha back to 0..255, rounded. Alpha 128 over full transparency gives 32640, and
  // (32640 + 127) / 255 is 128 again.
  const uint32_t out_a = (out_a255 + 127) / 255;
  return (out_a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

void AddGradientStopColors(const std::vector<uint32_t>& stops, std::vector<uint32_t>* colours,
                           bool* has_colour, bool* found) {
  if (colours->empty()) {
    colours->insert(colours->end(), stops.begin(), stops.end());
  } else if (colours->size() > 1) {
    // Blending each stop over several colours gives too many combinations to tell.
    colours->clear();
    // Both flags keep their values here, so the list can come back empty while `found` is still
    // true.
    return;
  } else {
    // Copied out before the clear, because the list is refilled with one blended colour per stop.
    const uint32_t backdrop = colours->front();
    colours->clear();
    for (uint32_t stop : stops) {
      if (Alpha(stop) != 0) *has_colour = true;
      colours->push_back(BlendColorOver(stop, backdrop));
    }
  }
  // Once something opaque lies underneath, translucent stops cannot undo it, so a true value is
  // left alone. Only a false one is decided by the stops themselves.
  if (!*found) {
    *found = std::all_of(stops.begin(), stops.end(),
                         [](uint32_t stop) { return Alpha(stop) == 255; });
  }
}

void AddBackgroundImageColors(const runtime_base::ComputedStyle& style, Document& document,
                              std::vector<uint32_t>* colours, bool* found, bool* has_colour) {
  const runtime_base::StyleImage* slot = style.layers().first.image;
  if (slot == nullptr) return;
  const ComputedImage* image = ComputedImageOfSlot(slot);
  if (image->kind() != ComputedImage::kGenerated) {
    // A fetched image: what it paints is not known here.
    colours->clear();
    *found = false;
    return;
  }
  const StyleValue* value = ValueOfComputedImage(*image);
  if (value == nullptr) return;
  if (!value->IsA(StyleValueClass::kLinearGradient) &&
      !value->IsA(StyleValueClass::kRadialGradient) &&
      !value->IsA(StyleValueClass::kConicGradient)) {
    return;
  }
  const auto* gradient = static_cast<const GradientStyleValue*>(value);
  BoxGradientClient client(document, const_cast<runtime_base::ComputedStyle*>(&style));
  std::vector<uint32_t> stops;
  for (const GradientStop& stop : gradient->stops()) {
    // A stop entry without a colour adds no alternative, so the list can be shorter than the
    // gradient's own stop list.
    if (stop.color != nullptr) stops.push_back(ResolveStopColor(stop.color, client));
  }
  AddGradientStopColors(stops, colours, has_colour, found);
}

void HitTestElementRect(std::vector<Element*>* elements, const SubpixelRect& rect,
                        Document& document) {
  const SubpixelPair center = LayoutRectCenter(rect);
  // The padding is in whole units of 64 raw steps, with the fraction dropped: a raw width of 1280
  // halves to 640 and pads by 10 on each side of the centre.
  const int32_t half_width = HalfOf(rect.width()).Raw() / 64;
  const int32_t half_height = HalfOf(rect.height()).Raw() / 64;
  HitTestResult result(HitTestPoint::FromLayoutPointWithPadding(center, half_height, half_width,
                                                                half_height, half_width),
                       kBackdropHitTestFlags);
  LayoutNode* view = document.layout_view();
  if (view == nullptr) return;
  if (InProcessFrame* frame = document.frame()) {
    if (FrameView* frame_view = frame->view()) {
      frame_view->UpdateLifecycleToState(kLifecycleCompositingClean);
    }
  }
  // Fetched again so that the hit test uses the view as it stands after the lifecycle update, not
  // a pointer taken before it. The second null check belongs to that.
  view = document.layout_view();
  if (view == nullptr) return;
  HitTestLayoutView(*static_cast<LayoutView*>(view), result);
  if (result.listed_nodes() == nullptr) return;
  for (Node* node : result.listed_nodes()->nodes()) {
    Element* element = DocumentScopeElementOf(node);
    if (element == nullptr) continue;
    // Several hit nodes can map to one element, such as a box and its text. Only neighbours are
    // merged: A, A, B, A becomes A, B, A.
    if (!elements->empty() && elements->back() == element) continue;
    elements->push_back(element);
  }
}

bool CollectBackdropColors(const SubpixelRect& rect, Document& document, Element* element,
                           std::vector<uint32_t>* colours) {
  std::vector<Element*> elements;
  HitTestElementRect(&elements, rect, document);
  bool found = false;
  bool reached = false;
  // From the bottom-most node up to the element; what is painted above it does not count.
  for (size_t i = elements.size(); i-- > 0 && !reached;) {
    Element* node = elements[i];
    // Set before the element's own box is handled, so its background still counts and the loop
    // ends after it. If the element is null or was not hit, this stays false and the whole list is
    // walked.
    reached = node == element;
    LayoutNode* layout = node->GetLayoutNode();
    if (layout == nullptr) continue;
    if (HasTag(*node, "canvas") || HasTag(*node, "embed") || HasTag(*node, "img") ||
        HasTag(*node, "object") || HasTag(*node, "picture") || HasVideoTag(node) ||
        node->IsSecondKindElement()) {
      // Replaced and vector content paints what is not known here.
      colours->clear();
      found = false;
      // The walk goes on, since boxes painted above this content can start a new list.
      continue;
    }
    const runtime_base::ComputedStyle* style = layout->style();
    if (style == nullptr) continue;
    const uint32_t colour = PaintedBackgroundColor(*style);
    bool has_colour = false;
    // Held apart from `found` until the box has passed the coverage check below.
    bool next_found = found;
    if (Alpha(colour) != 0) {
      has_colour = true;
      if (colours->empty()) {
        // With nothing known below, a translucent colour is stored as it is, alpha included, and
        // does not count as opaque.
        next_found = found || Alpha(colour) == 255;
        colours->push_back(colour);
      } else if (Alpha(colour) == 255) {
        // An opaque colour hides all alternatives below it, so they collapse into this one.
        colours->clear();
        colours->push_back(colour);
        next_found = true;
      } else {
        for (uint32_t& below : *colours) below = BlendColorOver(colour, below);
      }
    }
    // Must follow the colour step, because CSS paints a box's background image over its background
    // colour.
    AddBackgroundImageColors(*style, document, colours, &next_found, &has_colour);
    // The element itself is exempt from this check, and so is a box that added no colour. For the
    // others, partial cover would mean different colours behind different parts of the rectangle.
    if (!reached && has_colour) {
      const SubpixelRect box = node->BoundingBoxFromFirstAndLastBoxes();
      const bool covers = box.x() <= rect.x() && box.y() <= rect.y() &&
                          rect.MaxX() <= box.MaxX() && rect.MaxY() <= box.MaxY();
      if (!covers) {
        colours->clear();
        found = false;
        continue;
      }
    }
    found = next_found;
  }
  // The flag and the list have to be read together: false can come with a translucent colour, and
  // true with an empty list when a gradient lay over several colours.
  return found;
}

RefString ComputeShorthandValueAfterChange(Document& document, const RefString& shorthand,
                                           const RefString& value, const RefString& longhand,
                                           const RefString& new_value) {
  RefString text;
  MakeConcatenatedString(
      CStringPart{kScratchPrefix} + shorthand + kScratchSeparator + value + kScratchSuffix, &text);
  // The text is parsed with the document's context and base URL, so the value is read as it would
  // be in that document.
  const StyleParserContext* context =
      StyleParserContext::ForDocument(document, document.base_url(), RefString(), 0);
  ParsedStyleSheet* contents =
      ParsedStyleSheet::Create(nullptr, RefString(), StyleParserContext::Default());
  ParseStyleSheetText(text, *context, contents);
  StyleSheet* sheet = StyleSheet::CreateWithOwnerRule(contents, nullptr);
  // Parsing can leave no rule, or one of another type, so both are checked before the cast; the
  // caller then gets a null string.
  RuleWrapper* rule = sheet->RuleCount() > 0 ? sheet->RuleAt(0) : nullptr;
  if (rule == nullptr || rule->type() != kRuleTypeStyle) return RefString();
  RuleStyleDeclaration* declaration = static_cast<StyleRuleWrapper*>(rule)->Style();
  // The declaration answers no script: a value that does not parse just changes nothing.
  const RefString priority = declaration->GetPropertyPriority(longhand);
  // The priority is read beforehand and handed back, because setting the longhand without it would
  // drop an `!important` that came with the shorthand value.
  declaration->SetProperty(longhand, new_value, priority);
  return declaration->GetPropertyValue(shorthand);
}

}  // namespace engine
