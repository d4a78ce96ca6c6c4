#include "engine/frame/content_under_rect.h"

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/names/geometry_conversions.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/frame/frame_owner_element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/scaled_viewport.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/html_names.h"
#include "engine/layout/layout_geometry.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/layout/subpixel_geometry.h"
#include "runtime_base/style/style_layer_images.h"
#include "runtime_base/style/style_layers.h"

namespace engine {
namespace {

// Replaced elements: what they show is content in itself.
bool IsReplacedContentTag(const Element& element) {
  for (const char* tag : {"img", "video", "canvas", "embed", "object", "svg", "input"}) {
    if (element.HasHtmlTagName(InternedString(tag))) return true;
  }
  return false;
}

bool IsRootOrBody(const Element& element) {
  return element.HasHtmlTagName(InternedString("html")) ||
         element.HasHtmlTagName(InternedString("body"));
}

// A tree scope's root (a document, a shadow root) counts as no parent.
Node* ParentOf(const Node* node) {
  Node* parent = node->parentNode();
  return parent != nullptr && !parent->IsDocumentNode() ? parent : nullptr;
}

// The node's box in document coordinates, snapped to whole pixels; false without a layout node
// or without anything laid out.
bool SnappedBox(const Node* node, gfx2d::IntRect* box) {
  LayoutNode* layout = node->GetLayoutNode();
  if (layout == nullptr) return false;
  gfx2d::IntRect united;
  bool any = false;
  for (const runtime_base::SubpixelRect& rect : AbsoluteRects(*layout)) {
    gfx2d::IntRect snapped = runtime_base::PixelSnappedRect(rect);
    if (!any) {
      united = snapped;
      any = true;
    } else {
      united.Union(snapped);
    }
  }
  *box = united;
  return any;
}

bool Contains(const gfx2d::IntRect& outer, const gfx2d::IntRect& inner) {
  return outer.x <= inner.x && outer.y <= inner.y && outer.right() >= inner.right() &&
         outer.bottom() >= inner.bottom();
}

bool HasBackgroundImage(const runtime_base::ComputedStyle& style) {
  return runtime_base::ScopeChainHasEntry(&style.layers().first);
}

// Marked draggable="true": the subtree is skipped.
bool IsDraggableSubtree(const Element& element) {
  return EqualsIgnoringAsciiCase(element.GetStoredAttribute(GetHtmlNames().draggable_attr), "true");
}

bool IsContentNode(const Node* node) {
  gfx2d::IntRect box;
  if (!SnappedBox(node, &box) || box.width == 0 || box.height == 0) return false;
  if (node->IsTextNode()) return true;
  if (!node->IsElementNode()) return false;
  const auto* element = static_cast<const Element*>(node);
  if (element->IsHtmlElement() && IsReplacedContentTag(*element)) return true;
  if (element->IsFrameOwnerElement()) return true;
  const runtime_base::ComputedStyle* style = element->GetLayoutNode()->style();
  return style != nullptr && HasBackgroundImage(*style) && !IsExcludedFromBackgroundMatch(element);
}

// The document the local frame that `element` owns shows, or null.
Document* ContentDocumentOf(Node* node) {
  if (!node->IsElementNode() || !static_cast<Element*>(node)->IsFrameOwnerElement()) {
    return nullptr;
  }
  auto* owner = static_cast<FrameOwnerElement*>(static_cast<Element*>(node));
  InProcessFrame* frame = InProcessFrame::InProcessOrNull(owner->ContentFrame());
  return frame != nullptr ? frame->document() : nullptr;
}

InProcessFrame* FrameOfDocument(Document* document) {
  return document != nullptr ? document->frame() : nullptr;
}

// The computed style a node reports: an element's own, a text node's parent's.
const runtime_base::ComputedStyle* ReportedStyle(const Node* node) {
  if (node->IsElementNode()) return static_cast<const Element*>(node)->CurrentComputedStyle();
  if (node->IsTextNode()) return node->ParentComputedStyle();
  return nullptr;
}

bool RefusesSelection(const runtime_base::ComputedStyle& style) {
  const KeywordField* field = KeywordFieldFor(kPropertyUserSelect);
  return field != nullptr && field->KeywordOf(ReadKeywordField(*field, style)) == kKeywordNone;
}

// A text of one no-break space reads as a plain space.
constexpr char kNoBreakSpace[] = "\xC2\xA0";

}  // namespace

gfx2d::IntRect ConvertQueryToDocument(InProcessFrame* frame, const gfx2d::IntRect& query) {
  FrameView* view = frame != nullptr ? frame->view() : nullptr;
  if (view == nullptr) return query;
  IntRect root{query.x, query.y, query.width, query.height};
  if (frame->page() != nullptr) root = frame->page()->scaled_viewport().ViewportToRootFrame(root);
  IntPoint origin = view->RootFrameToContents(IntPoint{root.x, root.y});
  gfx2d::IntRect converted{origin.x, origin.y, root.width, root.height};
  // A query of no width (a point), or one the scale shrinks to nothing, still searches one pixel:
  // an empty area would meet no box at all.
  if (query.width >= 0 && converted.width <= 0) converted.width = 1;
  if (query.height >= 0 && converted.height <= 0) converted.height = 1;
  return converted;
}

bool IsExcludedFromBackgroundMatch(const Element* element) {
  if (element == nullptr || !element->IsHtmlElement() || !IsRootOrBody(*element)) return true;
  LayoutNode* layout = element->GetLayoutNode();
  if (layout == nullptr || layout->style() == nullptr) return false;
  // The root and the body stand for the canvas unless they are sized like a picture of their own.
  const runtime_base::ComputedStyle& style = *layout->style();
  return style.size().width.IsAuto() || style.size().height.IsAuto();
}

Element* CombineCandidates(Element* candidate, Element* element) {
  if (candidate == nullptr) return element;
  if (element == nullptr) return candidate;
  gfx2d::IntRect candidate_box;
  gfx2d::IntRect element_box;
  bool has_candidate_box = SnappedBox(candidate, &candidate_box);
  bool has_element_box = SnappedBox(element, &element_box);
  Node* candidate_parent = ParentOf(candidate);
  Node* element_parent = ParentOf(element);
  if (has_candidate_box && has_element_box && Contains(candidate_box, element_box)) {
    // A cousin one level down: the candidate's parent holds them both.
    if (candidate_parent != nullptr && element_parent != nullptr &&
        ParentOf(element_parent) == candidate_parent && candidate_parent->IsElementNode()) {
      return static_cast<Element*>(candidate_parent);
    }
    return candidate;
  }
  if (has_candidate_box && has_element_box && Contains(element_box, candidate_box)) {
    if (candidate_parent != nullptr && element_parent != nullptr &&
        ParentOf(candidate_parent) == element_parent && element_parent->IsElementNode()) {
      return static_cast<Element*>(element_parent);
    }
    return element;
  }
  // Neither holds the other: the nearest ancestor of the candidate that holds the element.
  for (Node* node = candidate; node != nullptr; node = ParentOf(node)) {
    gfx2d::IntRect box;
    if (node->IsElementNode() && has_element_box && SnappedBox(node, &box) &&
        Contains(box, element_box)) {
      return static_cast<Element*>(node);
    }
  }
  return nullptr;
}

Element* FindDeepestContentElement(InProcessFrame* frame, Document* document,
                                   const gfx2d::IntRect& query) {
  if (document == nullptr) return nullptr;
  gfx2d::IntRect area = ConvertQueryToDocument(frame, query);
  Element* candidate = nullptr;
  Node* node = document;
  while (node != nullptr) {
    if (node->IsElementNode() && IsDraggableSubtree(*static_cast<Element*>(node))) {
      node = TreeTraversal::NextSkippingChildren(node, document);
      continue;
    }
    if (IsContentNode(node)) {
      gfx2d::IntRect box;
      (void)SnappedBox(node, &box);
      if (!box.Intersects(area)) {
        node = TreeTraversal::NextSkippingChildren(node, document);
        continue;
      }
      // A text node stands for the element that holds it.
      Node* element = node->IsElementNode() ? node : node->parentNode();
      if (element != nullptr && element->IsElementNode()) {
        candidate = CombineCandidates(candidate, static_cast<Element*>(element));
      }
    }
    node = TreeTraversal::NextWithin(node, document);
  }
  return candidate;
}

void CollectIntersectingChildren(InProcessFrame* frame, Element* element,
                                 const gfx2d::IntRect& query, std::vector<Node*>* nodes) {
  gfx2d::IntRect area = ConvertQueryToDocument(frame, query);
  for (Node* child = element->firstChild(); child != nullptr; child = child->nextSibling()) {
    gfx2d::IntRect box;
    if (SnappedBox(child, &box) && box.Intersects(area)) nodes->push_back(child);
  }
}

void CollectVisibleText(InProcessFrame* frame, std::string* text, Node* root) {
  int32_t line_top = -99999;
  for (Node* node = root; node != nullptr; node = TreeTraversal::NextWithin(node, root)) {
    const runtime_base::ComputedStyle* style = ReportedStyle(node);
    // Content that may not be selected gives nothing itself; its descendants speak for
    // themselves.
    if (style != nullptr && RefusesSelection(*style)) continue;
    if (Document* inner = ContentDocumentOf(node)) {
      CollectVisibleText(FrameOfDocument(inner), text, inner);
      continue;
    }
    gfx2d::IntRect box;
    if (!node->IsTextNode() || !SnappedBox(node, &box) || box.width <= 0 || box.height <= 0) {
      continue;
    }
    std::string piece = RefStringToUtf8(static_cast<CharacterData*>(node)->data());
    if (piece == kNoBreakSpace) piece = " ";
    // Each line of boxes starts a line of text, the first one too.
    if (box.y != line_top) {
      text->push_back('\n');
      line_top = box.y;
    }
    *text += piece;
  }
}

ContentUnderRectResult FindContentUnderRect(InProcessFrame* frame, const gfx2d::IntRect& query) {
  ContentUnderRectResult result;
  if (frame == nullptr || frame->document() == nullptr || frame->view() == nullptr) return result;
  Element* element = FindDeepestContentElement(frame, frame->document(), query);
  if (element == nullptr) return result;
  InProcessFrame* element_frame = frame;
  // Inside a local frame's document the deepest element there is the answer, when there is one.
  if (Document* inner = ContentDocumentOf(element)) {
    if (Element* found = FindDeepestContentElement(FrameOfDocument(inner), inner, query)) {
      element = found;
      element_frame = FrameOfDocument(inner);
    }
  }
  std::vector<Node*> nodes;
  CollectIntersectingChildren(element_frame, element, query, &nodes);
  uint32_t child_count = 0;
  for (Node* child = element->firstChild(); child != nullptr; child = child->nextSibling()) {
    ++child_count;
  }
  if (nodes.empty() || nodes.size() >= child_count) nodes.assign(1, element);
  std::string text;
  gfx2d::IntRect united;
  for (Node* node : nodes) {
    CollectVisibleText(element_frame, &text, node);
    gfx2d::IntRect box;
    if (SnappedBox(node, &box)) united.Union(box);
  }
  // The boxes are in the coordinates of the document they were found in: an element of a child
  // frame's document goes up through that frame's view.
  FrameView* view = element_frame->view() != nullptr ? element_frame->view() : frame->view();
  IntRect root = view->ContentsRectToRootFrame(
      IntRect{united.x, united.y, united.width, united.height});
  result.nothing_found = false;
  result.rect = {root.x, root.y, root.width, root.height};
  MakeRefStringFromUtf8(&result.text, text.data(), text.size());
  return result;
}

}  // namespace engine
