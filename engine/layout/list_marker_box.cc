#include "engine/layout/list_marker_box.h"

#include <algorithm>

#include "engine/css/computed/style_flags.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/values/computed_image.h"
#include "engine/css/values/style_image.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/ref_string.h"
#include "engine/layout/generated_image_box.h"
#include "engine/layout/list_style_text.h"
#include "engine/layout/table_boxes.h"
#include "engine/layout/text_layout_node.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {
namespace {

// A signed integer attribute (leading spaces, an optional sign, digits up to the first other
// character, clamped to 32 bits); false when missing or not a number.
bool IntegerAttribute(Node* node, const InternedString& name, int64_t* value) {
  if (node == nullptr || !node->IsElementNode()) return false;
  RefString text = static_cast<Element*>(node)->GetAttributeByName(name.string());
  if (text.IsNull()) return false;
  uint32_t i = 0;
  const uint32_t length = text.Length();
  while (i < length && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                        text[i] == '\f')) {
    ++i;
  }
  bool negative = false;
  if (i < length && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= length || text[i] < '0' || text[i] > '9') return false;
  int64_t result = 0;
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    result = std::min<int64_t>(result * 10 + (text[i] - '0'), int64_t{1} << 31);
  }
  *value = std::clamp<int64_t>(negative ? -result : result, INT32_MIN, INT32_MAX);
  return true;
}

bool HasAttribute(Node* node, const InternedString& name) {
  return node != nullptr && node->IsElementNode() &&
         !static_cast<Element*>(node)->GetAttributeByName(name.string()).IsNull();
}

bool IsOrderedList(Node* node) {
  return node != nullptr && node->IsElementNode() &&
         static_cast<Element*>(node)->HasHtmlTagName(InternedString("ol"));
}

// The list item boxes of the elements among `owner`'s children, in order.
template <typename Visit>
void ForEachItemOf(Node* owner, Visit visit) {
  for (Node* child = owner->firstChild(); child != nullptr; child = child->nextSibling()) {
    LayoutNode* box = child->GetLayoutNode();
    if (box != nullptr && box->IsOfKind(kLayoutKindListItem)) {
      if (!visit(static_cast<ListItemBox*>(box))) return;
    }
  }
}

bool IsBullet(int32_t kind) {
  return kind == runtime_base::kListStyleDisc || kind == runtime_base::kListStyleCircle ||
         kind == runtime_base::kListStyleSquare;
}

}  // namespace

std::u16string ListMarkerText(int64_t ordinal, int32_t kind) {
  std::u16string text = ListStyleText(ordinal, kind);
  if (!text.empty() && !IsBullet(kind)) text += u'.';
  return text;
}

ListItemBox::ListItemBox(Node* node) : BlockFlowBox(node) {}

ListItemBox::~ListItemBox() {
  // The marker goes with the item's subtree, before the item; one left outside it (in a subtree
  // taken out of the item) forgets the item.
  if (marker_ != nullptr) marker_->owner_ = nullptr;
}

ListMarkerBox::~ListMarkerBox() {
  if (owner_ != nullptr) owner_->marker_ = nullptr;
}

void ListItemBox::PlaceMarker() {
  // The block whose first line the marker stands on: down through first children that are
  // plain blocks beginning their parent's first line, to one that holds lines. The anonymous
  // block that holds the marker alone does not count.
  LayoutNode* home = this;
  while (!home->ChildrenInline()) {
    LayoutNode* first = home->FirstChild();
    if (first != nullptr && first->IsAnonymousBlock() && first->FirstChild() == marker_ &&
        marker_->NextSibling() == nullptr) {
      first = first->NextSibling();
    }
    if (first == nullptr || !first->IsBlockFlow() || first->FirstChild() == nullptr ||
        first->IsOfKind(kLayoutKindListItem) || IsTablePart(*first) ||
        (first->Display() != kDisplayBlock && first->Display() != kDisplayFlowRoot) ||
        first->HasFlagA(kAtomicInlineLevel) || first->IsFloating() ||
        first->IsOutOfFlowPositioned()) {
      break;
    }
    home = first;
  }
  if (home->ChildrenInline()) {
    if (marker_->Parent() == home && home->FirstChild() == marker_) return;
    if (marker_->Parent() != nullptr) marker_->Parent()->RemoveChild(marker_);
    home->AddChild(marker_, home->FirstChild());
    return;
  }
  // No block of the item's first children holds lines: the marker takes a line of its own at
  // the item's start.
  LayoutNode* holder = marker_->Parent();
  if (holder != nullptr && holder->Parent() == this && holder == FirstChild() &&
      holder->IsAnonymousBlock() && holder->FirstChild() == marker_) {
    return;
  }
  if (holder != nullptr) holder->RemoveChild(marker_);
  AddChild(marker_, FirstChild());
}

void ListItemBox::MarkFollowingItems(LayoutNode& item) {
  // The next item is enough: an item whose number changes in its layout marks the one after it.
  Node* node = item.GetNode();
  for (Node* next = node != nullptr ? node->nextSibling() : nullptr; next != nullptr;
       next = next->nextSibling()) {
    LayoutNode* box = next->GetLayoutNode();
    if (box != nullptr && box->IsOfKind(kLayoutKindListItem)) {
      box->MarkNeedsLayout(layout_reason::kGeneratedContent);
      return;
    }
  }
}

int64_t ListItemBox::ComputeOrdinal() const {
  static const InternedString kValue("value");
  static const InternedString kStart("start");
  static const InternedString kReversed("reversed");
  Node* node = GetNode();
  int64_t value = 0;
  if (IntegerAttribute(node, kValue, &value)) return value;
  Node* owner = node != nullptr ? node->parentNode() : nullptr;
  if (owner == nullptr) return 1;
  const bool reversed = IsOrderedList(owner) && HasAttribute(owner, kReversed);
  const int64_t step = reversed ? -1 : 1;
  // Optimization: the item before this one was numbered in this layout pass or a previous one
  // that nothing has changed since (an item coming or going marks those after it).
  const ListItemBox* previous = nullptr;
  for (Node* sibling = node->previousSibling(); sibling != nullptr;
       sibling = sibling->previousSibling()) {
    LayoutNode* box = sibling->GetLayoutNode();
    if (box != nullptr && box->IsOfKind(kLayoutKindListItem)) {
      previous = static_cast<const ListItemBox*>(box);
      break;
    }
  }
  if (previous != nullptr) return std::clamp<int64_t>(previous->Ordinal() + step, INT32_MIN, INT32_MAX);
  int64_t start = 0;
  if (IsOrderedList(owner) && IntegerAttribute(owner, kStart, &start)) return start;
  if (!reversed) return 1;
  int64_t count = 0;
  ForEachItemOf(owner, [&](ListItemBox*) {
    ++count;
    return true;
  });
  return count;
}

void ListItemBox::UpdateMarker() {
  const int64_t ordinal = ComputeOrdinal();
  if (ordinal != ordinal_ && HasFlagA(kEverHadLayout)) MarkFollowingItems(*this);
  ordinal_ = ordinal;
  if (style() == nullptr) return;
  const auto kind = static_cast<int32_t>(style()->Bits(0, 14, 6));
  const runtime_base::StyleImage* slot = style()->inherited_extra().list_style_image;
  const StyleImage* image =
      slot != nullptr && ComputedImageOfSlot(slot) != nullptr
          ? ComputedImageOfSlot(slot)->AsStyleImage()
          : nullptr;
  if (image != nullptr && image->Content() == nullptr) image = nullptr;
  const std::u16string text = ListMarkerText(ordinal_, kind);
  ListMarkerBox* marker = Marker();
  if (text.empty() && image == nullptr) {
    if (marker != nullptr) {
      if (marker->Parent() != nullptr) marker->Parent()->RemoveChild(marker);
      LayoutNode::Destroy(marker);
    }
    return;
  }
  const bool outside = style()->Bits(3, 15, 1) == 0;
  Node* element = GetNode();
  if (marker == nullptr) {
    marker = new ListMarkerBox(this);
    marker->SetAnonymousDocument(GetDocument());
    ComputedStyle* marker_style = CreateInheritingStyle(*style());
    SetDisplayKind(marker_style, kDisplayInlineBlock);
    marker->SetStyle(marker_style);
    ComputedStyle::Release(marker_style);
    marker_ = marker;
  }
  PlaceMarker();
  marker->set_outside(outside);
  // The marker shows the image when there is one, else the text.
  LayoutNode* content = marker->FirstChild();
  const bool wants_image = image != nullptr && element != nullptr && element->IsElementNode();
  const bool has_image = content != nullptr && !content->IsTextNode();
  if (content != nullptr && wants_image != has_image) {
    marker->RemoveChild(content);
    LayoutNode::Destroy(content);
    content = nullptr;
  }
  if (content == nullptr) {
    if (wants_image) {
      marker->AddChild(
          GeneratedImageBox::Create(*static_cast<Element*>(element), marker->style(), 0, *image));
    } else {
      auto* text_node = new TextLayoutNode(element, text);
      text_node->SetStyle(marker->style());
      marker->AddChild(text_node);
    }
  } else if (content->IsTextNode() && static_cast<TextLayoutNode*>(content)->text() != text) {
    static_cast<TextLayoutNode*>(content)->SetText(text);
  }
}

void ListItemBox::Layout() {
  if (NeedsLayout()) UpdateMarker();
  BlockFlowBox::Layout();
}

float BoxLayoutNode::MaxListMarkerWidth() {
  float widest = 0;
  for (LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (!child->IsOfKind(kLayoutKindListItem)) continue;
    ListMarkerBox* marker = static_cast<ListItemBox*>(child)->Marker();
    if (marker == nullptr) continue;
    if (marker->NeedsLayout()) marker->Layout();
    widest = std::max(widest, marker->LogicalWidth().ToFloat());
  }
  return widest;
}

void ListMarkerBox::UpdateLogicalWidth() {
  BlockFlowBox::UpdateLogicalWidth();
  // The gap between the marker and the line's content: half the font's size.
  const float size = style() != nullptr ? style()->font().font.computed_size : 0;
  const SubpixelLength gap = SubpixelLength::FromFloat(std::max(0.0f, size) / 2);
  const SubpixelLength start = outside_ ? -(LogicalWidth() + gap) : SubpixelLength();
  runtime_base::SetOutsetsLogicalStart(geometry().margins, WritingModeOf(), IsLeftToRight(),
                                       start);
  runtime_base::SetOutsetsLogicalEnd(geometry().margins, WritingModeOf(), IsLeftToRight(), gap);
}

}  // namespace engine
