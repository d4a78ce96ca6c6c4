// The selection owner's read-only services and its one scrolling service: revealing the
// selection, its rectangles, whether a point lies in it, its text and markup, and the form the
// user works in. Text and markup read the flat-tree selection; reveal and bounds the node tree's.

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/dom/collections/range.h"
#include "engine/dom/documents/markup_serializer.h"
#include "engine/dom/names/float_quad.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/editing/iterators/caret_box.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/iterators/range_normalization.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/frame_owner_element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/html/forms/form_control_element.h"
#include "engine/html/forms/form_element.h"
#include "engine/layout/box_layout_node.h"
#include "runtime_base/layout/geometry_mapping.h"

namespace engine {
namespace {

using runtime_base::SubpixelRect;

}  // namespace

FloatRect SelectionBoundsInDocument(const DisplaySelection& shown) {
  if (shown.IsCaret()) {
    gfx2d::IntRect caret = CaretBoundsInDocument(shown.DisplayStart());
    return {static_cast<float>(caret.x), static_cast<float>(caret.y),
            static_cast<float>(caret.width), static_cast<float>(caret.height)};
  }
  if (!shown.IsRange()) return {};
  Range* range = shown.FirstRange().ToRange();
  if (range == nullptr) return {};
  std::vector<FloatQuad> quads;
  range->CollectQuads(&quads);
  // The range served this one measurement: the document need not keep it valid.
  range->Detach();
  float left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
  for (const FloatQuad& quad : quads) {
    for (const FloatPoint& point : {quad.p1, quad.p2, quad.p3, quad.p4}) {
      if (!any) {
        left = right = point.x;
        top = bottom = point.y;
        any = true;
      }
      left = std::min(left, point.x);
      right = std::max(right, point.x);
      top = std::min(top, point.y);
      bottom = std::max(bottom, point.y);
    }
  }
  return {left, top, right - left, bottom - top};
}

namespace {

gfx2d::IntRect ToGfxRect(const IntRect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

// A whole-pixel length as a subpixel one (64 units a pixel), saturating at +-2^25 pixels.
SubpixelLength SaturatedPixels(int32_t pixels) {
  constexpr int32_t kLimit = 1 << 25;
  if (pixels >= kLimit) return SubpixelLength::FromRaw(std::numeric_limits<int32_t>::max());
  if (pixels < -kLimit) return SubpixelLength::FromRaw(std::numeric_limits<int32_t>::min());
  return SubpixelLength::FromRaw(pixels * 64);
}

// The overlap of two rectangles; the empty rectangle at the origin when they do not overlap.
SubpixelRect RectIntersect(const SubpixelRect& a, const SubpixelRect& b) {
  SubpixelLength left = std::max(a.x(), b.x());
  SubpixelLength top = std::max(a.y(), b.y());
  SubpixelLength right = std::min(a.MaxX(), b.MaxX());
  SubpixelLength bottom = std::min(a.MaxY(), b.MaxY());
  if (right <= left || bottom <= top) return SubpixelRect();
  return {{left, top}, {right - left, bottom - top}};
}

// The size of what `view` shows of its contents, whole pixels, its scrollbars left out.
ViewSize ScrollingAreaExcludeScrollbars(const FrameView& view) { return view.VisibleContentSize(); }

// `text` with every `c` replaced by `replacement` (the empty text removes them); the same text
// when it holds none, null for null.
RefString ReplaceCharacter(const RefString& text, char16_t c, const std::u16string& replacement) {
  if (text.IsNull()) return text;
  std::u16string out;
  bool replaced = false;
  out.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) {
    if (text[i] == c) {
      out.append(replacement);
      replaced = true;
    } else {
      out.push_back(text[i]);
    }
  }
  if (!replaced) return text;
  return MakeRefString16(out.data(), static_cast<uint32_t>(out.size()));
}

// Text as markup: the characters that would start markup escaped, no-break spaces named.
void AppendEscapedText(const std::u16string& text, std::u16string* out) {
  for (char16_t c : text) {
    switch (c) {
      case u'&':
        out->append(u"&amp;");
        break;
      case u'<':
        out->append(u"&lt;");
        break;
      case u'>':
        out->append(u"&gt;");
        break;
      case 0x00A0:
        out->append(u"&nbsp;");
        break;
      default:
        out->push_back(c);
    }
  }
}

std::u16string DataOf(const Node* node) {
  const RefString& data = static_cast<const CharacterData*>(node)->data();
  std::u16string text;
  text.reserve(data.Length());
  for (uint32_t i = 0; i < data.Length(); ++i) text.push_back(data[i]);
  return text;
}

// The selected part of a character data node: its text escaped (comments and processing
// instructions give nothing).
void AppendSelectedData(Node* node, Node* start, int32_t start_offset, Node* end,
                        int32_t end_offset, std::u16string* out) {
  if (!node->IsTextNode()) return;
  std::u16string data = DataOf(node);
  const int32_t length = static_cast<int32_t>(data.size());
  const int32_t from = node == start ? std::clamp(start_offset, 0, length) : 0;
  const int32_t to = node == end ? std::clamp(end_offset, from, length) : length;
  AppendEscapedText(data.substr(from, to - from), out);
}

// The start and end tags of `element` without its children.
std::pair<std::u16string, std::u16string> TagsOf(Element& element) {
  std::u16string tags =
      CreateMarkupText(*element.CloneWithoutChildren(), MarkupScope::kIncludeNode);
  const size_t close = tags.rfind(u"</");
  if (close == std::u16string::npos) return {tags, u""};
  return {tags.substr(0, close), tags.substr(close)};
}

// The markup of what lies between (start, start_offset) and (end, end_offset) below `common`,
// their common ancestor: nodes wholly inside serialised with their subtree, the selected part of
// a partly selected text, and a partly selected element's selected inside within its own tags.
// The walk keeps its own stack, so a deep tree cannot exhaust the thread's.
// FIXME: the composite editing commands' serialiser replaces this walk: it makes URLs absolute,
// carries the styles the clipboard keeps, and wraps the selection in its highest partly
// selected ancestors above the common one.
void AppendMarkupBetween(Node* common, Node* start, int32_t start_offset, Node* end,
                         int32_t end_offset, std::u16string* out) {
  if (common->IsCharacterDataNode()) {
    AppendSelectedData(common, start, start_offset, end, end_offset, out);
    return;
  }
  // A level's children are visited in order, so where an end lies below the level's node its
  // place among them is known from the walk itself: children before the one holding the start
  // are before the start, children after the one holding the end are after the end. No child's
  // index is counted, which keeps the walk linear in the nodes it passes.
  struct Level {
    Node* node;
    Node* next_child;
    int32_t index;
    std::u16string end_tag;
    // The start lies below a later child (the node is a proper ancestor of the start and the
    // child holding it is not reached yet).
    bool start_ahead;
    // The node is a proper ancestor of the end and the child holding it was visited.
    bool end_passed;
  };
  auto make_level = [start, end](Node* node, std::u16string end_tag) {
    return Level{
        node, node->firstChild(), 0, std::move(end_tag), node != start && node->Contains(start),
        false};
  };
  std::vector<Level> levels;
  levels.push_back(make_level(common, u""));
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next_child == nullptr) {
      out->append(level.end_tag);
      levels.pop_back();
      continue;
    }
    Node* node = level.node;
    Node* child = level.next_child;
    const int32_t index = level.index++;
    level.next_child = child->nextSibling();
    // The child against the two ends: wholly before the start, wholly after the end, holding
    // one of them, or wholly inside.
    const bool holds_start = child->Contains(start);
    const bool holds_end = child->Contains(end);
    const bool before_start = level.start_ahead && !holds_start;
    if (holds_start) level.start_ahead = false;
    const bool after_end = level.end_passed;
    if (holds_end && node != end) level.end_passed = true;
    if (node == start && index < start_offset) continue;
    if (node == end && index >= end_offset) {
      level.next_child = nullptr;
      continue;
    }
    if (before_start) continue;
    if (after_end) {
      level.next_child = nullptr;
      continue;
    }
    if (!holds_start && !holds_end) {
      out->append(CreateMarkupText(*child, MarkupScope::kIncludeNode));
      continue;
    }
    if (child->IsCharacterDataNode()) {
      AppendSelectedData(child, start, start_offset, end, end_offset, out);
      continue;
    }
    std::pair<std::u16string, std::u16string> tags;
    if (child->IsElementNode()) tags = TagsOf(*static_cast<Element*>(child));
    out->append(tags.first);
    // Note: `level` is not used past this point; the push may move it.
    levels.push_back(make_level(child, std::move(tags.second)));
  }
}

// The first form of `start`'s tree scope from `start` on in tree order (child frames' documents
// searched where a frame element stands).
FormElement* FindFormNear(Node* start) {
  for (Node* node = start; node != nullptr; node = TreeTraversal::Next(node)) {
    if (!node->IsHtmlElement()) continue;
    if (IsFormElement(node)) return static_cast<FormElement*>(node);
    if (IsFormControlElement(node)) {
      if (FormElement* form = static_cast<FormControlElement*>(node)->form_owner()) return form;
    }
    if (node->IsFrameOwnerElement()) {
      auto* frame =
          InProcessFrame::InProcessOrNull(static_cast<FrameOwnerElement*>(node)->ContentFrame());
      if (frame != nullptr && frame->document() != nullptr) {
        if (FormElement* form = FindFormNear(frame->document())) return form;
      }
    }
  }
  return nullptr;
}

// The markup of a flat-tree range for the clipboard.
// The range's node-tree ends are serialised by the walk above when no styled serializer is
// installed.
std::u16string SerializeFlatRangeAsMarkup(const FlatPositionRange& range) {
  if (range.start.IsNull() || range.IsCollapsed()) return std::u16string();
  // The node-tree places of the flat range's ends (the same nodes outside shadow trees).
  const Position start = DomTreePositionOf(range.start).ToParentAnchored();
  const Position end = DomTreePositionOf(range.end).ToParentAnchored();
  if (start.IsNull() || end.IsNull()) return std::u16string();
  Node* start_container = start.ContainerNode();
  Node* end_container = end.ContainerNode();
  Node* common = CommonAncestorByParentFunction(
      start_container, end_container, [](const Node* n) -> Node* { return n->parentNode(); });
  std::u16string markup;
  if (common != nullptr) {
    AppendMarkupBetween(common, start_container, start.OffsetInContainer(), end_container,
                        end.OffsetInContainer(), &markup);
  }
  return markup;
}

}  // namespace

void SelectionOwner::RevealSelection(ScrollAlignment alignment, int32_t reveal_mode) {
  if (document_ == nullptr) return;
  const DisplaySelection shown = DisplaySelectionAfterUpdate();
  if (shown.IsNone()) return;
  SubpixelRect rect;
  if (shown.IsCaret()) {
    rect = SubpixelRect::FromIntRect(CaretBoundsInDocument());
  } else if (reveal_mode == 1) {
    SubpixelRect bounds = UnclippedBounds();
    rect = SubpixelRect::FromIntRect(
        ToGfxRect(RectToEnclosingIntegers({bounds.x().ToFloat(), bounds.y().ToFloat(),
                                           bounds.width().ToFloat(), bounds.height().ToFloat()})));
  } else {
    DisplayPosition extent = MakeDisplayPosition({shown.extent(), Affinity::kDownstream});
    rect = SubpixelRect::FromIntRect(engine::CaretBoundsInDocument(extent));
  }
  UpdateStyleAndLayout();
  Node* start = shown.start().AnchorNode();
  if (start == nullptr || start->GetLayoutNode() == nullptr) return;
  // The document now shows what the user's selection asked for, as a user's scroll would.
  frame_->loader().was_scrolled_by_user = true;
  LayoutNode* node = start->GetLayoutNode();
  while (node != nullptr && !node->IsBox()) node = node->Parent();
  if (node == nullptr) return;
  auto* box = static_cast<BoxLayoutNode*>(node);
  // The rectangle is in the document's coordinates; the box takes it in its own.
  const runtime_base::SubpixelPoint origin = runtime_base::LocalToDocumentPoint(*box, {});
  rect.location = rect.location - origin;
  box->ScrollRectIntoView(rect, alignment, alignment, 1, true);
  if (frame_->view() != nullptr) frame_->view()->ScheduleVisualUpdate();
  painted_selection_.set_needs_update(true);
}

gfx2d::IntRect SelectionOwner::CaretBoundsInDocument() {
  if (document_ == nullptr) return {};
  const DisplaySelection& shown = DisplaySelectionAfterUpdate();
  if (!shown.IsCaret()) return {};
  return engine::CaretBoundsInDocument(shown.DisplayStart());
}

SubpixelRect SelectionOwner::UnclippedBounds() {
  if (frame_->view() == nullptr || document_ == nullptr || document_->layout_view() == nullptr)
    return {};
  // A range's bounds are what the painted selection covers; a caret's its rectangle.
  const DisplaySelection& shown = DisplaySelectionAfterUpdate();
  if (shown.IsRange()) {
    painted_selection_.set_needs_update(true);
    return SubpixelRect::FromIntRect(painted_selection_.AbsoluteBounds());
  }
  const FloatRect bounds = SelectionBoundsInDocument(shown);
  return SubpixelRect::FromIntRect(ToGfxRect(RectToEnclosingIntegers(bounds)));
}

SubpixelRect SelectionOwner::Bounds() {
  FrameView* view = frame_->view();
  if (view == nullptr) return {};
  // What the view shows: from its scroll offset (whole pixels, rounded down) over its size
  // without scrollbars.
  const IntPoint origin = view->FlooredScrollOffset();
  const ViewSize size = ScrollingAreaExcludeScrollbars(*view);
  const SubpixelRect visible_rect{{SaturatedPixels(origin.x), SaturatedPixels(origin.y)},
                                  {SaturatedPixels(size.width), SaturatedPixels(size.height)}};
  return RectIntersect(UnclippedBounds(), visible_rect);
}

bool SelectionOwner::Contains(IntPoint contents_point) {
  if (document_ == nullptr || document_->layout_view() == nullptr) return false;
  const FlatDisplaySelection& shown = cache_->RefreshFlatTree();
  if (!shown.IsRange()) return false;
  const FlatPosition start = shown.start();
  const FlatPosition end = shown.end();
  DisplayPosition place = CaretPlaceForContentsPoint(contents_point, *frame_);
  if (place.IsNull()) return false;
  FlatDisplayPosition point =
      MakeDisplayPositionInFlatTree({ToFlatPosition(place.position()), place.affinity()});
  if (point.IsNull() || start.IsNull() || end.IsNull()) return false;
  return ComparePositionsInFlatTreeForm(start, point.position()) <= 0 &&
         ComparePositionsInFlatTreeForm(point.position(), end) <= 0;
}

FlatPositionRange SelectionOwner::SelectedFlatRange() {
  const FlatDisplaySelection& shown = cache_->RefreshFlatTree();
  if (shown.IsNone()) return {};
  if (shown.IsCaret()) {
    FlatPosition at = BackwardEquivalentPositionInFlatTree(shown.start(), BoundaryCrossing::Never)
                          .ToParentAnchored();
    return {at, at};
  }
  return NormalizeRange(FlatPositionRange{shown.start(), shown.end()});
}

RefString SelectionOwner::SelectedText(RangeTextWalkerFlags flags) {
  if (document_ == nullptr) return RefString();
  // NUL characters never leave the selection: they would cut the text short for the many
  // readers that take it as a C string.
  return ReplaceCharacter(PlainTextOfRange(SelectedFlatRange(), flags), 0, std::u16string());
}

RefString SelectionOwner::SelectedTextWithFlags(uint16_t flag_bits) {
  return SelectedText(RangeTextWalkerFlags(flag_bits));
}

RefString SelectionOwner::SelectedTextForClipboard() {
  // FIXME: the frame settings' clipboard option that asks for the alternative text of replaced
  // elements (bit 0x40) is not among the frame's settings yet; the text is taken without it.
  return SelectedText(RangeTextWalkerFlags());
}

namespace {
SelectedMarkupSerializer g_selected_markup_serializer = nullptr;
}  // namespace

void SetSelectedMarkupSerializer(SelectedMarkupSerializer serializer) {
  g_selected_markup_serializer = serializer;
}

RefString SelectionOwner::SelectedMarkupForClipboard() {
  if (document_ == nullptr) return RefString();
  if (g_selected_markup_serializer != nullptr) {
    const FlatPositionRange range = SelectedFlatRange();
    if (range.start.IsNull() || range.IsCollapsed()) return RefString();
    UpdateStyleAndLayout();
    return g_selected_markup_serializer(range.start, range.end);
  }
  std::u16string markup = SerializeFlatRangeAsMarkup(SelectedFlatRange());
  return MakeRefString16(markup.data(), static_cast<uint32_t>(markup.size()));
}

FormElement* SelectionOwner::CurrentForm() {
  if (document_ == nullptr) return nullptr;
  Node* start = document_->focused_element();
  if (start == nullptr) start = DisplaySelectionAfterUpdate().start().AnchorNode();
  if (start == nullptr) return nullptr;
  // The nearest HTML element at or above the start inside its tree scope, then its ancestors.
  Node* node = start;
  while (node != nullptr && !node->IsShadowRoot() && !node->IsHtmlElement())
    node = node->parentNode();
  for (; node != nullptr && node->IsHtmlElement(); node = node->parentNode()) {
    if (IsFormElement(node)) return static_cast<FormElement*>(node);
    if (IsFormControlElement(node)) {
      if (FormElement* form = static_cast<FormControlElement*>(node)->form_owner()) return form;
    }
  }
  return FindFormNear(start);
}

}  // namespace engine
