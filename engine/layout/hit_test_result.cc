/*
 * Gathers what a hit test finds and answers questions about it afterwards. During the test, layout
 * records a node through SetInnerNode, or offers candidates through AddListNode and
 * AddListNodeForQuad, whose answers say whether to stop looking. The later queries (link, image
 * and media addresses, editability, selection) derive their answers from the recorded inner node,
 * link element and frame point on each call. The local point has to be set before the inner node,
 * because choosing an image map's area reads it. Nodes are held as plain pointers, so a result
 * must not outlive them.
 */
#include "engine/layout/hit_test_result.h"

#include <string_view>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/anchor_element.h"
#include "engine/html/elements/area_element.h"
#include "engine/html/html_names.h"
#include "engine/html/elements/image_map_registry.h"
#include "engine/html/elements/map_element.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/media/media_element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_hit_testing.h"
#include "engine/html/html_editing_hooks.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

// Records the node as given first, then the node a pseudo-element stands for. The resolved node
// must be stored before the image map lookup, since ImageMapAreaForImage starts from inner_node_.
// A null node clears both fields and leaves the local point, link and list alone.
void HitTestResult::SetInnerNode(Node* node) {
  inner_possibly_pseudo_node_ = node;
  if (node == nullptr) {
    inner_node_ = nullptr;
    return;
  }
  if (node->PseudoElementKind() != 0)
    node = ResolvePseudoElementToNode(static_cast<PseudoElement*>(node));
  inner_node_ = node;
  // Over an image with a map, the map's area under the point is what was hit.
  if (Element* area = ImageMapAreaForImage()) {
    inner_node_ = area;
    inner_possibly_pseudo_node_ = area;
  }
}

Element* HitTestResult::ImageMapAreaForImage() const {
  // Allocated once and kept for the life of the process, so no destructor runs at exit.
  static const InternedString* const img = new InternedString("img");
  Node* node = inner_node_;
  if (node == nullptr) return nullptr;
  // The image itself, or the image whose built-in shadow tree holds the node.
  Element* image = nullptr;
  // The tag check must come before any use as an image. For a node in a shadow tree only the
  // directly containing root is looked at, and only a built-in one counts, so content in an
  // author's shadow tree does not lead to the image.
  if (node->IsElementNode() && static_cast<Element*>(node)->HasHtmlTagName(*img)) {
    image = static_cast<Element*>(node);
  } else if (ShadowRoot* root = node->ContainingShadowRoot();
             root != nullptr && root->kind() == kShadowRootBuiltIn && root->host() != nullptr &&
             root->host()->HasHtmlTagName(*img)) {
    image = root->host();
  }
  if (image == nullptr) return nullptr;
  // Note: any box of the image measures its map's areas, until images get a box kind of their
  // own.
  LayoutNode* layout_node = image->GetLayoutNode();
  // The style is checked here because its zoom is read below, and the box kind because of the cast
  // to BoxLayoutNode.
  if (layout_node == nullptr || !layout_node->IsBox() || layout_node->style() == nullptr) {
    return nullptr;
  }
  static QualifiedName* const usemap = AttributeName("usemap");
  const std::string value = Utf8Text(image->GetStoredAttribute(usemap));
  // The first character (the '#') is dropped whatever it is.
  if (value.size() < 2) return nullptr;
  // The name is looked up in the image's own scope: "#nav" searches for "nav" there, while an
  // empty value or a lone "#" has already returned null.
  MapElement* map = ImageMapRegistry::Find(image->scope(), value.substr(1));
  if (map == nullptr) return nullptr;
  const auto& box = *static_cast<const BoxLayoutNode*>(layout_node);
  const AreaContainer container{box.FrameRect().width().ToFloat(),
                                box.FrameRect().height().ToFloat(),
                                layout_node->style()->EffectiveZoom()};
  return map->AreaForPoint(local_point_.x().ToFloat(), local_point_.y().ToFloat(), &container);
}

// The id is stored before the null check, so a region without a control still reports its id. The
// inner node is written directly and not through SetInnerNode, so the possibly-pseudo node stays
// as it was and no image map is consulted.
void HitTestResult::SetCanvasRegion(Node* control, const RefString& id) {
  canvas_region_id_ = id;
  if (control == nullptr) return;
  if (control->PseudoElementKind() != 0) {
    control = ResolvePseudoElementToNode(static_cast<PseudoElement*>(control));
  }
  inner_node_ = control;
}

// The hash set decides whether the node is new and the vector keeps the order; both must change
// together or Contains and nodes() would disagree.
bool LinkedNodeSet::Add(Node* node) {
  if (!members_.insert(node).second) return false;
  nodes_.push_back(node);
  return true;
}

// Written out because the node list is owned through a unique_ptr, which cannot be copied. A field
// added to the class must be added here too, or copies will silently lose it.
HitTestResult::HitTestResult(const HitTestResult& other)
    : location_(other.location_),
      request_flags_(other.request_flags_),
      inner_node_(other.inner_node_),
      inner_possibly_pseudo_node_(other.inner_possibly_pseudo_node_),
      point_in_frame_(other.point_in_frame_),
      local_point_(other.local_point_),
      url_element_(other.url_element_),
      scrollbar_(other.scrollbar_),
      over_embedded_content_(other.over_embedded_content_),
      canvas_region_id_(other.canvas_region_id_) {
  if (other.listed_nodes_ != nullptr) {
    listed_nodes_ = std::make_unique<LinkedNodeSet>(*other.listed_nodes_);
  }
}

HitTestResult& HitTestResult::operator=(const HitTestResult& other) {
  if (this == &other) return *this;
  // The copy is complete before this object changes, and moving it in releases the old list. Going
  // through the copy constructor keeps the field list in one place.
  HitTestResult copy(other);
  *this = std::move(copy);
  return *this;
}

LinkedNodeSet& HitTestResult::MutableHitNodeList() {
  if (listed_nodes_ == nullptr) listed_nodes_ = std::make_unique<LinkedNodeSet>();
  return *listed_nodes_;
}

// A node already in the list is still measured, since only the covered region decides whether to
// stop. For a test box at (10, 20) of one pixel, a region at (10, 20) that is 1 wide and 1 high
// stops the test; one 0.5 wide ends at 10.5, short of 11, and does not.
bool HitTestResult::AddListNodeForQuad(Node* node, float x, float y, float width, float height) {
  if ((request_flags_ & kHitTestListBased) == 0) return true;
  if (node == nullptr) return false;
  (void)MutableHitNodeList().Add(node);
  if ((request_flags_ & kHitTestPenetratingList) != 0) return false;
  const PixelBox& box = location_.box;
  // A double holds each 32-bit integer exactly, so the edges of a saturated box neither overflow
  // nor round.
  const double left = box.x;
  const double top = box.y;
  const double right = left + box.width;
  const double bottom = top + box.height;
  // NaN in the region compares false everywhere, so it never covers the box.
  return left >= x && top >= y && right <= double{x} + width && bottom <= double{y} + height;
}

bool HitTestResult::AddListNode(Node* node, const PixelBox& rect) {
  if ((request_flags_ & kHitTestListBased) == 0) return true;
  if (node == nullptr) return false;
  (void)MutableHitNodeList().Add(node);
  if ((request_flags_ & kHitTestPenetratingList) != 0) return false;
  // A candidate that covers the whole test box hides everything under it.
  const PixelBox& box = location_.box;
  // The far edges are summed in 64 bits because a padded box can have a width near the 32-bit
  // limit. A box {5, 18, 9, 7} ends at (14, 25), so a candidate {0, 0, 14, 25} covers it and {0,
  // 0, 13, 25} does not.
  const int64_t right = int64_t{rect.x} + rect.width;
  const int64_t bottom = int64_t{rect.y} + rect.height;
  return box.x >= rect.x && box.y >= rect.y && int64_t{box.x} + box.width <= right &&
         int64_t{box.y} + box.height <= bottom;
}

// Climbs from host to host while the containing tree is built-in, so nested controls end at the
// outermost host. SetInnerNode runs only if a host was found, and it repeats the pseudo-element
// and image map steps for that host.
void HitTestResult::RetargetOutOfUserAgentShadow() {
  Element* host = nullptr;
  for (Node* node = inner_node_; node != nullptr;) {
    ShadowRoot* root = node->ContainingShadowRoot();
    if (root == nullptr || root->kind() != kShadowRootBuiltIn) break;
    host = root->host();
    node = host;
  }
  if (host != nullptr) SetInnerNode(host);
}

void HitTestResult::Append(const HitTestResult& other) {
  if (other.listed_nodes_ != nullptr) {
    LinkedNodeSet& list = MutableHitNodeList();
    for (Node* node : other.listed_nodes_->nodes()) (void)list.Add(node);
  }
  // Asks the accessor and not the field, so a weak link whose scrollbar has gone counts as empty
  // and is replaced.
  if (scrollbar() == nullptr) scrollbar_ = other.scrollbar_;
  // The fields below describe one hit and are taken together or not at all; mixing them would pair
  // one node with another node's points or link. The location and request flags are never taken
  // over.
  if (inner_node_ != nullptr) return;
  inner_node_ = other.inner_node_;
  inner_possibly_pseudo_node_ = other.inner_possibly_pseudo_node_;
  local_point_ = other.local_point_;
  point_in_frame_ = other.point_in_frame_;
  url_element_ = other.url_element_;
  over_embedded_content_ = other.over_embedded_content_;
  canvas_region_id_ = other.canvas_region_id_;
}

namespace {

bool IsHtmlTag(const Node* node, const char* tag) {
  return node != nullptr && node->IsElementNode() &&
         static_cast<const Element*>(node)->HasHtmlTagName(InternedString(tag));
}

// `text` without the HTML whitespace (space, tab, line feed, form feed, return) at its ends.
std::string_view StripHtmlWhitespace(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\f\r";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// `value` (an attribute's), stripped and resolved against `element`'s document; empty for an
// empty value or an element without a document.
runtime_base::ParsedUrl ResolveAttributeUrl(Element& element, const RefString& value) {
  // Has to be a named local, because the stripped view points into it until the text is rebuilt
  // below.
  const std::string utf8 = RefStringToUtf8(value);
  const std::string_view stripped = StripHtmlWhitespace(utf8);
  Document* document = element.document();
  // Under the URL standard an empty reference resolves to the base address itself, so it is turned
  // away before resolving.
  if (stripped.empty() || document == nullptr) return runtime_base::ParsedUrl();
  RefString text;
  MakeRefStringFromUtf8(&text, stripped.data(), stripped.size());
  return document->ResolveUrl(text);
}

}  // namespace

// An area or map that no image uses falls through and is returned itself, so callers must still
// check the tag.
Node* HitTestResult::InnerNodeOrMappedImage() const {
  Node* node = inner_node_;
  if (IsHtmlTag(node, "area")) {
    if (Element* image = static_cast<AreaElement*>(node)->ImageElement()) return image;
  } else if (IsHtmlTag(node, "map")) {
    if (Element* image = static_cast<MapElement*>(node)->ImageElement()) return image;
  }
  return node;
}

RefString HitTestResult::AltText() const {
  Node* node = InnerNodeOrMappedImage();
  if (!IsHtmlTag(node, "img") && !IsHtmlTag(node, "input")) return RefString();
  static QualifiedName* const alt = AttributeName("alt");
  return static_cast<Element*>(node)->GetStoredAttribute(alt);
}

runtime_base::ParsedUrl HitTestResult::ImageUrl() const {
  Node* node = InnerNodeOrMappedImage();
  if (node == nullptr || !node->IsElementNode()) return runtime_base::ParsedUrl();
  auto& element = *static_cast<Element*>(node);
  static QualifiedName* const src = AttributeName("src");
  const QualifiedName* source = nullptr;
  if (IsHtmlTag(node, "img")) {
    source = src;
  } else if (IsHtmlTag(node, "input")) {
    // The cast relies on the tag check just above. An input of another type leaves `source` null
    // and gives an empty URL even if it has a src.
    if (static_cast<InputElement&>(element).type_keyword() == InternedString("image")) source = src;
  }
  if (source == nullptr) return runtime_base::ParsedUrl();
  return ResolveAttributeUrl(element, element.GetStoredAttribute(source));
}

runtime_base::ParsedUrl HitTestResult::LinkUrl() const {
  if (url_element_ == nullptr) return runtime_base::ParsedUrl();
  static QualifiedName* const href = AttributeName("href");
  return ResolveAttributeUrl(*url_element_, url_element_->GetStoredAttribute(href));
}

bool HitTestResult::IsLiveLink() const {
  if (url_element_ == nullptr) return false;
  // An anchor decides for itself; other link elements, such as an area, are judged by their node
  // flag.
  if (IsHtmlTag(url_element_, "a")) return static_cast<AnchorElement*>(url_element_)->IsLiveLink();
  return url_element_->HasFlag(kNodeIsLink);
}

bool HitTestResult::IsContentEditable() const {
  Node* node = inner_node_;
  if (node == nullptr) return false;
  if (IsHtmlTag(node, "textarea")) {
    static QualifiedName* const disabled = AttributeName("disabled");
    static QualifiedName* const readonly = AttributeName("readonly");
    auto* element = static_cast<Element*>(node);
    // Presence alone counts, as for HTML boolean attributes: disabled="false" still disables.
    return !element->HasAttribute(disabled) && !element->HasAttribute(readonly);
  }
  if (IsHtmlTag(node, "input")) {
    auto* input = static_cast<InputElement*>(node);
    // An input that is not a text control, such as a checkbox, is never editable here, whatever
    // its style says.
    return !input->IsDisabledOrReadOnly() && input->IsTextControl();
  }
  return node->IsEditableByStyle();
}

InProcessFrame* HitTestResult::FrameOfInnerNode() const {
  if (inner_node_ == nullptr || inner_node_->document() == nullptr) return nullptr;
  return inner_node_->document()->frame();
}

MediaElement* HitTestResult::GetMediaElement() const {
  // A media element without a layout node is not reported, so MediaUrl is empty for it as well.
  if (inner_node_ == nullptr || inner_node_->GetLayoutNode() == nullptr) return nullptr;
  if (!IsMediaElement(inner_node_)) return nullptr;
  return static_cast<MediaElement*>(inner_node_);
}

runtime_base::ParsedUrl HitTestResult::MediaUrl() const {
  const MediaElement* media = GetMediaElement();
  if (media == nullptr || media->current_source_address().empty()) return runtime_base::ParsedUrl();
  // Parsed as it stands, with no document to resolve against, unlike the attribute addresses
  // above.
  return runtime_base::ParsedUrl(media->current_source_address());
}

bool HitTestResult::IsSelected() const {
  if (inner_node_ == nullptr || FrameOfInnerNode() == nullptr) return false;
  Document* document = inner_node_->document();
  editing_hooks::SelectionOwner* owner =
      document != nullptr ? editing_hooks::SelectionOwnerOf(*document) : nullptr;
  if (owner == nullptr) return false;
  // The whole pixel the point lies in.
  return owner->ContainsPoint(
      IntPoint{point_in_frame_.x().Raw() >> 6, point_in_frame_.y().Raw() >> 6});
}

// The old hit is cleared before the layout node records the new one, since RecordHitForPoint
// writes into this same result. The request flags stay, and the location becomes a single pixel
// even if the area was padded.
void HitTestResult::FinishAreaTest(Node* node, const SubpixelPair& point) {
  location_ = HitTestPoint::FromLayoutPoint(point);
  point_in_frame_ = point;
  inner_node_ = nullptr;
  inner_possibly_pseudo_node_ = nullptr;
  listed_nodes_.reset();
  LayoutNode* layout = node != nullptr ? node->GetLayoutNode() : nullptr;
  if (layout != nullptr) RecordHitForPoint(*this, *layout, point);
}

}  // namespace engine
