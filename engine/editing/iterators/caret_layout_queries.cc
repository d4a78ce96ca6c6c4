#include "engine/editing/iterators/caret_layout_queries.h"

#include <algorithm>

#include "base/check/check.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/hit_test_result.h"
#include "engine/layout/inline_layout_box.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/text_layout_node.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/layout/line_box_sequence.h"

namespace engine {

namespace {

// A read-only hit test as for a pointer moving with a button down, so that it changes no hover
// or active state. 0x20 is the caret query's own bit, which the hit tester does not read today.
constexpr uint32_t kCaretPointRequestFlags =
    kHitTestReadOnly | kHitTestActive | kHitTestMove | 0x20;

}  // namespace

DisplayPosition CaretPlaceForContentsPoint(const IntPoint& point, InProcessFrame& frame) {
  const SubpixelPair at(SubpixelLength::FromInt(point.x), SubpixelLength::FromInt(point.y));
  HitTestResult result = HitTestFrameAtContentPoint(frame, at, kCaretPointRequestFlags);
  Node* hit = result.inner_node();
  if (hit == nullptr) return DisplayPosition();
  Document* document = frame.document();
  if (document == nullptr) return DisplayPosition();
  document->RunStyleUpdateForPendingSheets();
  document->RunStyleAndLayoutUpdate();
  // The box of the node hit (or of its nearest ancestor with one, a shadow tree's host
  // included) answers for the point in its own space.
  // FIXME: a point over content that is not editable while the selection starts in an editable
  // element stays outside it; mapping it back into that element waits for the selection owner.
  Position position;
  for (Node* n = hit; n != nullptr && position.IsNull(); n = n->ParentOrShadowHostNode()) {
    const LayoutNode* layout_node = n->GetLayoutBox();
    if (layout_node == nullptr || !layout_node->IsBox()) continue;
    const auto& box = static_cast<const BoxLayoutNode&>(*layout_node);
    const SubpixelPair origin = runtime_base::LocalToDocumentPoint(box, SubpixelPair());
    const AffinityPosition found = box.PositionForPoint(at - origin);
    if (found.IsNull()) break;
    position = Position::FromNodeAndOffset(found.node, found.offset);
    if (!position.IsNull()) return MakeDisplayPosition({position, found.affinity});
  }
  return MakeDisplayPosition({Position::FromNodeAndOffset(hit, 0), Affinity::kDownstream});
}

const LayoutNode* LayoutNodeForPosition(const Node* node, int32_t offset) {
  if (node == nullptr) return nullptr;
  const LayoutNode* layout_node = node->GetLayoutNode();
  if (layout_node == nullptr || !node->IsTextNode() || !layout_node->IsTextNode()) {
    return layout_node;
  }
  const auto* text = static_cast<const TextLayoutNode*>(layout_node);
  const int32_t taken = static_cast<int32_t>(text->first_letter_taken());
  if (taken == 0) return layout_node;
  if (!text->text().empty() && offset >= taken) return layout_node;
  // The first letter's box stands just before the rest of the text and holds the letter's text.
  const LayoutNode* letter_box = text->PreviousSibling();
  const LayoutNode* letter = letter_box != nullptr ? letter_box->FirstChild() : nullptr;
  KILN_CHECK(letter != nullptr && letter->IsTextNode(),
             "a first letter's box holds the letter's text");
  return letter;
}

bool HasTextBoxes(const LayoutNode* text) {
  const runtime_base::LayoutNodeBase* block = runtime_base::LineBlockOf(*text);
  if (block == nullptr || block->line_boxes() == nullptr) return false;
  for (const runtime_base::RootLineBox& line : block->line_boxes()->lines()) {
    for (const runtime_base::TextBox& box : line.text_boxes) {
      if (box.node == text) return true;
    }
  }
  return false;
}

int32_t LayoutTextCaretMaxOffset(const LayoutNode* text) {
  if (text == nullptr || !text->IsTextNode()) return 0;
  const runtime_base::CollapsedText& collapsed =
      text->layout_text()->collapsed();
  int32_t max = 0;
  const runtime_base::LayoutNodeBase* block = runtime_base::LineBlockOf(*text);
  if (block != nullptr && block->line_boxes() != nullptr) {
    for (const runtime_base::RootLineBox& line : block->line_boxes()->lines()) {
      for (const runtime_base::TextBox& box : line.text_boxes) {
        if (box.node != text) continue;
        max = std::max(max, collapsed.DataOffsetFor(box.start + box.length));
      }
    }
  }
  return max;
}

int32_t CaretMaxOffsetOf(const Node* node) {
  if (node == nullptr) return 0;
  const LayoutNode* layout_node = node->GetLayoutNode();
  if (node->IsTextNode() && layout_node != nullptr && layout_node->IsTextNode()) {
    const auto* text = static_cast<const TextLayoutNode*>(layout_node);
    return LayoutTextCaretMaxOffset(text) + static_cast<int32_t>(text->first_letter_taken());
  }
  return node->MaxEditingOffset();
}

bool ChildrenRenderNothing(const LayoutNode* layout_node) {
  if (layout_node == nullptr) return true;
  for (const LayoutNode* child = layout_node->FirstChild(); child != nullptr;
       child = child->NextSibling()) {
    if (child->IsBox()) {
      const SubpixelRect& rect = static_cast<const BoxLayoutNode*>(child)->FrameRect();
      if (rect.width() > SubpixelLength() && rect.height() > SubpixelLength()) return false;
    } else if (child->IsInlineBox()) {
      if (child->IsLineBreak() ||
          static_cast<const InlineLayoutBox*>(child)->FirstLineBoxIncludingCulled() != nullptr) {
        return false;
      }
    } else if (child->IsTextNode()) {
      if (HasTextBoxes(child)) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace engine
