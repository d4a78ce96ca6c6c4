#include "engine/layout/layout_dom_hooks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/css/computed/content_replacement.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/values/computed_image.h"
#include "engine/css/values/gradient_image.h"
#include "engine/css/values/style_image.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/dom/rendering/layout_tree_walks.h"
#include "engine/html/canvas/canvas_element.h"
#include "engine/html/elements/details_element.h"
#include "engine/html/elements/embedded_content_element.h"
#include "engine/html/elements/image_element.h"
#include "engine/html/elements/meter_and_progress_elements.h"
#include "engine/html/forms/field_set_element.h"
#include "engine/html/forms/file_input_behavior.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/image_input_behavior.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/text_area_element.h"
#include "engine/html/forms/text_field_parts.h"
#include "engine/html/html_names.h"
#include "engine/html/media/video_element.h"
#include "engine/layout/element_box_factories.h"
#include "engine/layout/embedded_object_box.h"
#include "engine/layout/field_set_box.h"
#include "engine/layout/first_letter.h"
#include "engine/layout/flex_layout_box.h"
#include "engine/layout/generated_content_allowance.h"
#include "engine/layout/generated_counters.h"
#include "engine/layout/generated_image_box.h"
#include "engine/layout/grid_layout_box.h"
#include "engine/layout/image_layout_box.h"
#include "engine/layout/inline_layout_box.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/layout_geometry.h"
#include "engine/layout/layout_view.h"
#include "engine/layout/list_marker_box.h"
#include "engine/layout/list_style_text.h"
#include "engine/layout/table_boxes.h"
#include "engine/layout/text_area_box.h"
#include "engine/layout/text_field_boxes.h"
#include "engine/layout/text_layout_node.h"
#include "engine/layout/upload_control_box.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/layout/native_theme.h"
#include "runtime_base/layout/text_style.h"
#include "runtime_base/style/style_difference.h"

namespace engine {
namespace {

using runtime_base::SubpixelLength;

// The offset parent of an element's box: none for the root, the body or a fixed box; otherwise
// the nearest ancestor element whose box is positioned or that is the body, or, for a box that
// is not positioned itself, a table or table cell on the way.
Element* OffsetParentElement(const LayoutNode& box) {
  Node* node = box.GetNode();
  if (node == nullptr || !node->IsElementNode()) return nullptr;
  auto* element = static_cast<Element*>(node);
  const InternedString body("body");
  if (element->document()->documentElement() == element || element->HasHtmlTagName(body)) {
    return nullptr;
  }
  if (box.style() != nullptr && box.style()->Bits(2, 0, 3) == kPositionFixed) return nullptr;
  bool positioned = box.positioning() != LayoutNode::kStaticPositioning;
  for (const LayoutNode* n = box.Parent(); n != nullptr && !n->IsLayoutView(); n = n->Parent()) {
    Node* ancestor = n->GetNode();
    if (ancestor == nullptr || !ancestor->IsElementNode()) continue;
    auto* candidate = static_cast<Element*>(ancestor);
    if (n->positioning() != LayoutNode::kStaticPositioning) return candidate;
    if (candidate->HasHtmlTagName(body)) return candidate;
    if (!positioned && (candidate->HasHtmlTagName(InternedString("table")) ||
                        candidate->HasHtmlTagName(InternedString("td")) ||
                        candidate->HasHtmlTagName(InternedString("th")))) {
      return candidate;
    }
  }
  return nullptr;
}

std::u16string TextOf(const Text& text) {
  const RefString& data = text.data();
  std::u16string out;
  out.reserve(data.Length());
  for (uint32_t i = 0; i < data.Length(); ++i) out.push_back(data[i]);
  return out;
}

bool IsAllCollapsibleSpace(const RefString& data) {
  for (uint32_t i = 0; i < data.Length(); ++i) {
    char16_t c = data[i];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
  }
  return true;
}

// Whether `style`'s white-space keeps any of the spaces, tabs or newlines of `data`.
bool KeepsWhiteSpace(const RefString& data, const ComputedStyle* style) {
  if (style == nullptr) return false;
  const runtime_base::WhiteSpace white_space = runtime_base::WhiteSpaceOf(*style);
  for (uint32_t i = 0; i < data.Length(); ++i) {
    const char16_t c = data[i];
    if ((c == ' ' || c == '\t' || c == '\n') &&
        !runtime_base::IsCollapsibleWhiteSpace(white_space, c)) {
      return true;
    }
  }
  return false;
}

// The box for a display value; displays without a box kind of their own yet lay out as blocks.
LayoutNode* NewBoxFor(Element& element, const ComputedStyle& style, uint32_t display) {
  // Element classes above this layer may ask for a box of their own.
  if (LayoutNode* box = CreateBoxFromFactories(element, style)) return box;
  // An image that shows its image is a replaced box whatever its display.
  if (ImageElement* image = ToImageElement(&element);
      image != nullptr && image->layout_disposition() == kImagePrimaryContent) {
    return new ImageLayoutBox(*image);
  }
  // So is an image button whose image has decoded (until then it shows its alternative text).
  if (auto* input = dynamic_cast<InputElement*>(&element); input != nullptr) {
    if (auto* image = dynamic_cast<ImageInputBehavior*>(input->behavior());
        image != nullptr && image->ShowsImage()) {
      return ImageLayoutBox::ForContentReplacement(element);
    }
  }
  // A canvas where scripts run shows its bitmap; elsewhere its fallback content lays out.
  if (auto* canvas = dynamic_cast<CanvasElement*>(&element);
      canvas != nullptr && canvas->CreatesCanvasLayoutNode()) {
    return ImageLayoutBox::ForCanvas(*canvas);
  }
  // A video shows its poster or its frames.
  if (VideoElement* video = ToVideoElement(&element)) return ImageLayoutBox::ForVideo(*video);
  // An object or embed element that shows a plug-in is a replaced box of its own kind.
  if (auto* embedded = dynamic_cast<EmbeddedContentElement*>(&element);
      embedded != nullptr && embedded->EmbeddedBoxKind() == kEmbeddedBoxObject) {
    return new EmbeddedObjectBox(&element, embedded);
  }
  // So is an element whose content an image replaces (a pseudo-element's images are items of
  // its generated content instead).
  if (element.PseudoElementKind() == 0 && ContentReplacementImage(style) != nullptr) {
    return ImageLayoutBox::ForContentReplacement(element);
  }
  if (display == kDisplayInline) {
    // Note: inline text-field parts and file controls keep the inline box; their own boxes are
    // block flows.
    if (element.HasHtmlTagName(GetHtmlNames().br_tag->local_name())) {
      return new LineBreakLayoutBox(&element);
    }
    return new InlineLayoutBox(&element);
  }
  // Tables and their parts.
  if (LayoutNode* table_part = NewTableBoxFor(element, display)) return table_part;
  // List items, with their markers.
  if (display == kDisplayListItem) return new ListItemBox(&element);
  // The parts of a text field and the file control have boxes of their own kinds.
  if (dynamic_cast<TextFieldContainerElement*>(&element) != nullptr) {
    return new TextFieldContainerBox(&element);
  }
  if (dynamic_cast<TextFieldEditorElement*>(&element) != nullptr) {
    return new TextFieldEditorBox(&element);
  }
  // An input type may ask for a box of its own kind (the file control's upload box).
  if (auto* input = dynamic_cast<InputElement*>(&element);
      input != nullptr && input->behavior() != nullptr) {
    if (LayoutNode* box = input->behavior()->CreateLayoutNode()) return box;
  }
  // A text area's box sizes itself from its rows and cols.
  if (auto* area = dynamic_cast<TextAreaElement*>(&element)) {
    if (LayoutNode* box = area->CreateLayoutObject(&style)) return box;
  }
  if (display == kDisplayFlex || display == kDisplayInlineFlex) {
    return new FlexLayoutBox(&element, /*legacy=*/false);
  }
  if (display == kDisplayBox || display == kDisplayInlineBox) {
    return new FlexLayoutBox(&element, /*legacy=*/true);
  }
  if (display == kDisplayGrid || display == kDisplayInlineGrid) return new GridLayoutBox(&element);
  // A field set's box places its legend over its border.
  if (dynamic_cast<FieldSetElement*>(&element) != nullptr) return new FieldSetBox(&element);
  return new BlockFlowBox(&element);
}

// Whether `parent` takes a box for `node`: a video's box only for its built-in tree (its
// displayed cues), never for its light children (sources, tracks, fallback content); a closed
// details only its first summary.
bool TakesChildBox(LayoutNode* parent, const Node& node) {
  if (parent == nullptr || !parent->CanHaveChildren()) return false;
  if (auto* details = dynamic_cast<const DetailsElement*>(node.parentNode());
      details != nullptr && details->HidesChild(node)) {
    return false;
  }
  if (!parent->IsOfKind(kLayoutKindVideo)) return true;
  ParentNode* tree_parent = node.parentNode();
  return tree_parent != nullptr && tree_parent->IsShadowRoot();
}

// The layout node to insert before: the next sibling's box, when it sits below `parent`.
// Note: children of a parent being reattached are not simply appended: the attach walk takes
// light children in tree order, and slotted ones sit at their slots in another order.
LayoutNode* NextLayoutNode(LayoutNode* parent, const Node& node) {
  int32_t limit = kLayoutSiblingVisitLimit;
  LayoutNode* before = LayoutTreeNextSiblingLayoutNode(&node, &limit);
  if (before == nullptr || before == parent || !before->IsDescendantOf(parent)) return nullptr;
  return before;
}

constexpr int32_t kFirstLetterKind = 2;

bool IsFirstLetterBox(const LayoutNode& node) {
  Node* owner = node.GetNode();
  return owner != nullptr && owner->PseudoElementKind() == kFirstLetterKind;
}

// The fragments of a text's layout node that a first letter cuts: the letter goes into
// `letter_box` (the first-letter pseudo-element's box, placed just before the text) as a text of
// its own with the letter's style, the text keeps the rest.
void AttachFragments(LayoutNode* letter_box, TextLayoutNode* text, ComputedStyle* style) {
  Node* text_node = text->GetNode();
  std::u16string whole = text_node != nullptr && text_node->IsTextNode()
                             ? TextOf(*static_cast<Text*>(text_node))
                             : text->text();
  uint32_t taken = FirstLetterLength(whole);
  auto* letter = new TextLayoutNode(letter_box->GetNode(), whole.substr(0, taken));
  letter->SetStyle(style);
  letter_box->AddChild(letter);
  text->SetText(whole.substr(taken));
  text->set_first_letter_taken(taken);
}

// A text cut by a first letter is cut again after its data changed: the remaining text takes
// what follows the new letter, and the letter box's text the letter.
void UpdateTextFragments(LayoutNode* letter_box, TextLayoutNode* remaining,
                         const std::u16string& whole) {
  uint32_t taken = FirstLetterLength(whole);
  remaining->SetText(whole.substr(taken));
  remaining->set_first_letter_taken(taken);
  if (LayoutNode* letter = letter_box->FirstChild(); letter != nullptr && letter->IsTextNode()) {
    static_cast<TextLayoutNode*>(letter)->SetText(whole.substr(0, taken));
  }
}

// A letter box going away gives its text back, except while the document is torn down.
void RestoreFirstLetterText(LayoutNode* letter_box) {
  LayoutNode* next = letter_box->NextSibling();
  if (next == nullptr || !next->IsTextNode()) return;
  auto* text = static_cast<TextLayoutNode*>(next);
  if (text->first_letter_taken() == 0) return;
  text->set_first_letter_taken(0);
  Document* document = letter_box->GetDocument();
  Node* text_node = text->GetNode();
  if (document == nullptr || document->lifecycle_state() < kLifecycleUpdatePending ||
      document->lifecycle_state() > kLifecyclePaintClean || text_node == nullptr ||
      !text_node->IsTextNode()) {
    return;
  }
  text->SetText(TextOf(*static_cast<Text*>(text_node)));
}

// Unlinks `node` from its parent and destroys it, then any anonymous block it leaves empty.
void RemoveAndDestroy(LayoutNode* node) {
  if (IsFirstLetterBox(*node)) RestoreFirstLetterText(node);
  LayoutNode* parent = node->Parent();
  if (parent != nullptr) parent->RemoveChild(node);
  LayoutNode::Destroy(node);
  while (parent != nullptr && parent->IsAnonymous() && parent->FirstChild() == nullptr) {
    LayoutNode* up = parent->Parent();
    if (up != nullptr) up->RemoveChild(parent);
    LayoutNode::Destroy(parent);
    parent = up;
  }
}

}  // namespace

LayoutNode* LayoutDomHooks::CreateLayoutView(Document& document, ComputedStyle* style) {
  auto* view = new LayoutView(&document);
  view->SetStyle(style);
  return view;
}

ComputedStyle* LayoutDomHooks::LayoutViewStyle(LayoutNode* view) { return view->style(); }

void LayoutDomHooks::SetLayoutViewStyle(LayoutNode* view, ComputedStyle* style) {
  // The view's style is made again on every style update: only what differs costs anything.
  view->SetStyleWithDifference(
      style, style != nullptr ? runtime_base::VisualStyleDifference(view->style(), *style)
                              : runtime_base::kStyleDifferenceEverything);
}

bool LayoutDomHooks::NeedsLayout(LayoutNode* view) { return view->NeedsLayout(); }

void LayoutDomHooks::DestroyLayoutNode(LayoutNode* layout_node) {
  MarkGeneratedContentDirty(*layout_node);
  if (layout_node->IsOfKind(kLayoutKindListItem)) ListItemBox::MarkFollowingItems(*layout_node);
  RemoveAndDestroy(layout_node);
}

void LayoutDomHooks::DidUpdateStyle(LayoutNode* view) {
  if (view != nullptr && view->IsLayoutView()) {
    UpdateGeneratedContentIfDirty(*static_cast<LayoutView*>(view));
  }
}

void LayoutDomHooks::DestroyLayoutView(Document& document, LayoutNode* view) {
  // The nodes let go of their boxes first, then the rest of the tree goes with the view.
  LayoutAttachContext context;
  for (Node* child = document.firstChild(); child != nullptr; child = child->nextSibling()) {
    child->DetachLayoutTree(context);
  }
  if (view->Parent() != nullptr) view->Parent()->RemoveChild(view);
  LayoutNode::Destroy(view);
}

LayoutNode* LayoutDomHooks::CreateElementLayoutNode(Element& element, ComputedStyle* style) {
  if (style == nullptr) return nullptr;
  uint32_t display = DisplayKind(*style);
  if (display == kDisplayNone || display == kDisplayContents) return nullptr;
  if (element.PseudoElementKind() == kFirstLetterKind) {
    // The letter's box stands just before the text it is cut from.
    LayoutNode* source = static_cast<PseudoElement&>(element).text_source();
    if (source == nullptr || !source->IsTextNode() || source->Parent() == nullptr) return nullptr;
    LayoutNode* box = display == kDisplayInline
                          ? static_cast<LayoutNode*>(new InlineLayoutBox(&element))
                          : new BlockFlowBox(&element);
    box->SetStyle(style);
    source->Parent()->AddChild(box, source);
    AttachFragments(box, static_cast<TextLayoutNode*>(source), style);
    return box;
  }
  // A collapsed image leaves no box.
  if (ImageElement* image = ToImageElement(&element);
      image != nullptr && image->layout_disposition() == kImageCollapsed) {
    return nullptr;
  }
  // A form the parser opened inside a table boxes itself only as a table part there.
  if (auto* form = dynamic_cast<FormElement*>(&element);
      form != nullptr && !form->NeedsLayoutBox(style)) {
    return nullptr;
  }
  // A part its host may draw natively is boxed only while the host shows no native appearance.
  if (auto* clear = dynamic_cast<SearchClearButtonElement*>(&element);
      clear != nullptr && !AppearanceDrivenPartNeedsLayout(*clear, style)) {
    return nullptr;
  }
  // The parts of a meter or progress bar the theme draws are not boxed: the theme paints the
  // whole gauge in the host's box.
  if (Node* parent = element.parentNode(); parent != nullptr && parent->IsShadowRoot()) {
    Element* host = ShadowPartHost(element);
    const bool gauge = dynamic_cast<MeterElement*>(host) != nullptr ||
                       dynamic_cast<ProgressElement*>(host) != nullptr;
    const ComputedStyle* host_style =
        gauge && host->GetLayoutNode() != nullptr ? host->GetLayoutNode()->style() : nullptr;
    if (host_style != nullptr &&
        runtime_base::NativeTheme::Get().Draws(runtime_base::ThemeAppearanceOf(*host_style))) {
      return nullptr;
    }
  }
  // An element in the top layer hangs from the layout view, in top-layer order.
  const bool top_layer = IsInTopLayer(&element) && element.document() != nullptr;
  LayoutNode* parent =
      top_layer ? element.document()->layout_view() : LayoutTreeParentLayoutNode(&element);
  if (!TakesChildBox(parent, element)) return nullptr;
  // Generated content hangs from its element's box, which must allow it.
  if (!top_layer && element.PseudoElementKind() != 0 && !LayoutAllowsGeneratedContent(*parent)) {
    return nullptr;
  }
  LayoutNode* box = NewBoxFor(element, *style, display);
  if (ImageLayoutBox* image_box = ImageLayoutBox::From(box)) {
    image_box->SetElementStyle(style, runtime_base::kStyleDifferenceEverything);
  } else {
    box->SetStyle(style);
  }
  LayoutNode* before =
      top_layer ? NextTopLayerLayoutNode(&element) : NextLayoutNode(parent, element);
  // A table part outside a table goes into an anonymous one.
  if (!AddTablePartToParent(parent, box, before)) parent->AddChild(box, before);
  // The items after a new list item number themselves again.
  if (box->IsOfKind(kLayoutKindListItem)) ListItemBox::MarkFollowingItems(*box);
  MarkGeneratedContentDirty(*box);
  return box;
}

void LayoutDomHooks::RequestFullPaintInvalidation(LayoutNode* layout_node, uint32_t reason) {
  layout_node->RequestPaintInvalidationWithoutGeometryChange(reason);
}

void LayoutDomHooks::ReplacedContentSizeChanged(LayoutNode* layout_node) {
  // The element may show other content now (a video's poster or frame).
  if (ImageLayoutBox* image_box = ImageLayoutBox::From(layout_node)) {
    image_box->ElementImageChanged();
  }
  layout_node->MarkContainerChainPreferredWidthsDirty();
  layout_node->MarkNeedsLayout(layout_reason::kStyleChange);
}

bool LayoutDomHooks::ThemeShowsHover(LayoutNode* layout_node) {
  const ComputedStyle* style = layout_node != nullptr ? layout_node->style() : nullptr;
  return style != nullptr &&
         runtime_base::NativeTheme::Get().ShowsHover(runtime_base::ThemeAppearanceOf(*style));
}

void LayoutDomHooks::ListItemNumberingChanged(LayoutNode* layout_node) {
  if (layout_node != nullptr && layout_node->IsOfKind(kLayoutKindListItem)) {
    layout_node->MarkNeedsLayout(layout_reason::kGeneratedContent);
  }
}

void LayoutDomHooks::TableCellSpanChanged(LayoutNode* layout_node) {
  if (layout_node == nullptr || !layout_node->IsOfKind(kLayoutKindTableCell)) return;
  layout_node->MarkNeedsLayout(layout_reason::kStyleChange);
  if (TableBox* table = static_cast<TableCellBox*>(layout_node)->Table()) {
    table->MarkSectionsForRecalc();
  }
}

void LayoutDomHooks::MarkForLayoutWithReason(LayoutNode* layout_node, const char* reason) {
  if (layout_node != nullptr) layout_node->MarkNeedsLayout(reason);
}

void LayoutDomHooks::InvalidateControlState(LayoutNode* layout_node) {
  if (auto* upload = dynamic_cast<UploadControlBox*>(layout_node)) upload->UpdateFromElement();
  // A text area's rows or cols changed: its size does, whatever its style says.
  if (dynamic_cast<TextAreaBox*>(layout_node) != nullptr) {
    layout_node->MarkNeedsLayout(layout_reason::kControlSizeAttribute);
  }
}

namespace {

// Whether `text` needs a layout node under `parent`. Collapsible white space needs none at the
// start of a block, after a block-level box or right after a line break, where it could only
// collapse away; white space that the style keeps (spaces under pre and pre-wrap, newlines under
// pre-line too) lays out wherever it is.
bool TextNeedsLayoutNodeUnder(Text& text, LayoutNode* parent) {
  if (!TakesChildBox(parent, text)) return false;
  if (!IsAllCollapsibleSpace(text.data()) ||
      KeepsWhiteSpace(text.data(), text.ParentComputedStyle())) {
    return true;
  }
  LayoutNode* previous = LayoutTreePreviousSiblingLayoutNode(&text);
  if (previous != nullptr && previous->IsLineBreak()) return false;
  if (parent->IsInlineBox()) return true;
  return previous != nullptr && previous->IsInlineLevel() && previous->IsDescendantOf(parent);
}

}  // namespace

LayoutNode* LayoutDomHooks::CreateTextLayoutNode(Text& text) {
  LayoutNode* parent = LayoutTreeParentLayoutNode(&text);
  Document* document = text.document();
  if (document == nullptr || !TextNeedsLayoutNodeUnder(text, parent)) return nullptr;
  DomServices& services = DomServices::Current();
  ComputedStyle* style = services.style->TextStyleFor(*document, text.ParentComputedStyle());
  auto* node = new TextLayoutNode(&text, TextOf(text));
  if (style != nullptr) {
    node->SetStyle(style);
    services.style->ReleaseStyle(style);
  } else {
    node->SetStyle(parent->style());
  }
  parent->AddChild(node, NextLayoutNode(parent, text));
  return node;
}

bool LayoutDomHooks::TextStillNeedsLayoutNode(Text& text) {
  LayoutNode* layout_node = text.GetLayoutNode();
  return layout_node != nullptr && TextNeedsLayoutNodeUnder(text, layout_node->Parent());
}

void LayoutDomHooks::TextLayoutNodeDataChanged(LayoutNode* layout_node, Text& text) {
  if (!layout_node->IsTextNode()) return;
  auto* node = static_cast<TextLayoutNode*>(layout_node);
  LayoutNode* letter_box = node->PreviousSibling();
  if (node->first_letter_taken() == 0 || letter_box == nullptr || !IsFirstLetterBox(*letter_box)) {
    node->SetText(TextOf(text));
    return;
  }
  UpdateTextFragments(letter_box, node, TextOf(text));
}

bool LayoutDomHooks::AllowsGeneratedContent(LayoutNode* layout_node) {
  return layout_node != nullptr && LayoutAllowsGeneratedContent(*layout_node);
}

LayoutNode* LayoutDomHooks::FirstLetterTextSource(Element& element) {
  return FirstLetterTextLayoutNode(element.GetLayoutNode());
}

ComputedStyle* LayoutDomHooks::StyleOfLayoutNode(LayoutNode* layout_node) {
  // An image box answers with its element's own style, not the sized copy it lays out with.
  if (ImageLayoutBox* image_box = ImageLayoutBox::From(layout_node)) {
    return image_box->element_style();
  }
  return layout_node->style();
}

void LayoutDomHooks::SetLayoutNodeStyle(LayoutNode* layout_node, ComputedStyle* style,
                                        bool with_diff) {
  // An image box lays out with a copy of the element's style sized for its image.
  if (ImageLayoutBox* image_box = ImageLayoutBox::From(layout_node)) {
    image_box->SetElementStyle(style, with_diff ? 0 : runtime_base::kStyleDifferenceEverything);
    return;
  }
  // A change whose difference is known costs only what it asks for (a colour only repaints).
  uint32_t difference = with_diff && style != nullptr
                            ? runtime_base::VisualStyleDifference(layout_node->style(), *style)
                            : runtime_base::kStyleDifferenceEverything;
  // Counter directives, quotes and generated content move counter values and quote depths, or
  // the texts that show them.
  const ComputedStyle* old_style = layout_node->style();
  if (old_style != nullptr && style != nullptr &&
      (old_style->extra().counters != style->extra().counters ||
       old_style->extra().content != style->extra().content ||
       old_style->inherited_extra().quotes != style->inherited_extra().quotes)) {
    MarkGeneratedContentDirty(*layout_node);
  }
  layout_node->SetStyleWithDifference(style, difference);
}

LayoutNode* LayoutDomHooks::ParentOfLayoutNode(LayoutNode* layout_node) {
  return layout_node->Parent();
}

bool LayoutDomHooks::IsAnonymousLayoutNode(LayoutNode* layout_node) {
  return layout_node->IsAnonymous();
}

uint32_t LayoutDomHooks::LayoutNodeFlags(LayoutNode* layout_node) { return layout_node->flags_a(); }

bool LayoutDomHooks::UsedGridTrackSizes(LayoutNode* layout_node, bool columns,
                                        std::vector<runtime_base::SubpixelLength>* sizes,
                                        int64_t* repeated_tracks) {
  auto* grid = dynamic_cast<GridLayoutBox*>(layout_node);
  if (grid == nullptr || !grid->HasLaidOutTracks()) return false;
  *sizes = columns ? grid->used_column_sizes() : grid->used_row_sizes();
  *repeated_tracks = columns ? grid->auto_repeat_columns() : grid->auto_repeat_rows();
  return true;
}

bool LayoutDomHooks::IsLayoutNodeOfKind(LayoutNode* layout_node, int32_t kind) {
  return layout_node->IsOfKind(kind);
}

runtime_base::SubpixelSize LayoutDomHooks::BoxContentSize(LayoutNode* box) {
  if (box == nullptr || !box->IsBox()) return {};
  return static_cast<BoxLayoutNode*>(box)->ContentSize();
}

runtime_base::SubpixelPoint LayoutDomHooks::BoxPaddingOrigin(LayoutNode* box) {
  if (box == nullptr || !box->IsBox()) return {};
  auto* node = static_cast<BoxLayoutNode*>(box);
  return {node->PaddingLeft(), node->PaddingTop()};
}

bool LayoutDomHooks::BoxBorderRectInDocument(LayoutNode* box, runtime_base::SubpixelRect* rect) {
  if (box == nullptr || !box->IsBox()) return false;
  // Where the box shows: placed by its ancestors' frames, moved by the scrolls it follows (an
  // out-of-flow box not by those between it and its containing block), and a box fixed to the
  // viewport where the viewport is.
  *rect = AbsoluteBorderBox(*static_cast<BoxLayoutNode*>(box));
  return true;
}

bool LayoutDomHooks::ClipRectByBoxAncestors(LayoutNode* box, LayoutNode* stop,
                                            runtime_base::SubpixelRect* rect) {
  // An out-of-flow box is clipped by what clips its containing block, not by the boxes between
  // it and that block: walking up, the boxes below the outermost containing block the
  // out-of-flow boxes on the way have met so far are passed over.
  const runtime_base::LayoutNodeBase* passed_below = runtime_base::OutOfFlowContainerOf(*box);
  for (LayoutNode* node = box->Parent(); node != nullptr && node != stop && !node->IsLayoutView();
       node = node->Parent()) {
    if (node == passed_below) passed_below = nullptr;
    const bool passed = passed_below != nullptr;
    if (const runtime_base::LayoutNodeBase* container = runtime_base::OutOfFlowContainerOf(*node)) {
      if (passed_below == nullptr || passed_below->IsDescendantOf(container)) {
        passed_below = container;
      }
    }
    if (passed || !node->IsBox()) continue;
    auto* ancestor = static_cast<BoxLayoutNode*>(node);
    const bool clips =
        ancestor->ClipsOverflow() || (ancestor->IsOutOfFlowPositioned() && ancestor->HasClipRect());
    if (!clips) continue;
    runtime_base::SubpixelRect placed;
    (void)BoxBorderRectInDocument(ancestor, &placed);
    runtime_base::SubpixelRect clip = ancestor->ClippingRect();
    clip.location = clip.location + placed.location;
    const SubpixelLength left = std::max(rect->x(), clip.x());
    const SubpixelLength top = std::max(rect->y(), clip.y());
    const SubpixelLength right = std::min(rect->MaxX(), clip.MaxX());
    const SubpixelLength bottom = std::min(rect->MaxY(), clip.MaxY());
    if (right < left || bottom < top) return false;
    *rect = runtime_base::SubpixelRect{{left, top}, {right - left, bottom - top}};
  }
  return true;
}

bool LayoutDomHooks::IsBoxModelLayoutNode(LayoutNode* layout_node) {
  return layout_node->IsBox() || layout_node->IsInlineBox();
}

bool LayoutDomHooks::AbsoluteBoundingBoxOfLayoutNode(LayoutNode* layout_node,
                                                     gfx2d::IntRect* rect) {
  return AbsoluteBoundingBoxRect(*layout_node, rect);
}

bool LayoutDomHooks::FirstBoxCornerInSubtree(LayoutNode* root, FloatPoint* point) {
  return FirstCornerInSubtree(*root, point);
}

bool LayoutDomHooks::LastBoxCornerInSubtree(LayoutNode* root, FloatPoint* point) {
  return LastCornerInSubtree(*root, point);
}

float LayoutDomHooks::LayoutViewFallbackTop(LayoutNode* view) {
  if (!view->IsLayoutView()) return 0;
  return DocumentContentSize(*static_cast<LayoutView*>(view)).height().ToFloat();
}

bool LayoutDomHooks::BoxMetrics(LayoutNode* box, LayoutBoxMetrics* metrics) {
  if (box == nullptr || !box->IsBox()) return false;
  auto* node = static_cast<BoxLayoutNode*>(box);
  // The client size is snapped against where the client area starts in the document, so that
  // abutting boxes report sizes that add up.
  runtime_base::SubpixelRect border_box = AbsoluteBorderBox(*node);
  SubpixelLength left = SubpixelLength::FromInt(node->ClientLeft().Round());
  SubpixelLength top = SubpixelLength::FromInt(node->ClientTop().Round());
  metrics->client_left = left;
  metrics->client_top = top;
  metrics->client_width = SubpixelLength::FromInt(
      runtime_base::SnapSizeToPixel(node->ClientWidth(), border_box.x() + node->ClientLeft()));
  metrics->client_height = SubpixelLength::FromInt(
      runtime_base::SnapSizeToPixel(node->ClientHeight(), border_box.y() + node->ClientTop()));
  metrics->scroll_width = node->ScrollWidth();
  metrics->scroll_height = node->ScrollHeight();
  metrics->scroll_offset = {node->ScrollLeft(), node->ScrollTop()};
  metrics->has_scrollable_area = node->HasScrollableArea();
  return true;
}

bool LayoutDomHooks::LayoutValueFactsOf(LayoutNode* layout_node, LayoutValueFacts* facts) {
  *facts = LayoutValueFacts();
  if (layout_node == nullptr) return false;
  facts->positioning = static_cast<int32_t>(layout_node->positioning());
  if (!layout_node->IsBox()) return true;
  const auto* box = static_cast<const BoxLayoutNode*>(layout_node);
  facts->is_box = true;
  facts->keeps_used_size = !box->IsOfKind(kLayoutKindTableColumn);
  facts->frame_rect = box->FrameRect();
  facts->border_box_width = box->FrameRect().width();
  facts->border_box_height = box->FrameRect().height();
  facts->border_top = box->BorderTop();
  facts->border_left = box->BorderLeft();
  const runtime_base::BoxOutsets& margins = box->geometry().margins;
  facts->margin_top = margins.top;
  facts->margin_bottom = margins.bottom;
  facts->margin_left = margins.left;
  facts->margin_right = margins.right;
  facts->client_width = box->ClientWidth();
  facts->client_height = box->ClientHeight();
  facts->scrollbar_on_left = box->VerticalScrollbarOnLeft();
  facts->vertical_scrollbar_width = box->VerticalScrollbarWidth();
  // An out-of-flow box is placed in, and resolves its percentages against, the padding box of
  // the box that holds it; any other box against its containing block's content box.
  if (box->IsOutOfFlowPositioned()) {
    BlockContainerBox* container = BlockContainerBox::OutOfFlowContainerOf(box);
    facts->containing_block = container;
    if (container != nullptr) {
      facts->percent_base_width = container->ClientWidth();
      facts->percent_base_height = container->ClientHeight();
    }
    return true;
  }
  facts->containing_block = box->ContainingBlock();
  facts->percent_base_width = box->ContainingContentWidth();
  const SubpixelLength height = box->ContainingBlockContentLogicalHeight();
  facts->percent_base_height = height.IsIndefinite() ? SubpixelLength() : height;
  return true;
}

void LayoutDomHooks::ScrollBoxTo(LayoutNode* box, runtime_base::SubpixelPoint offset) {
  if (box == nullptr || !box->IsBox()) return;
  // Scripts give the position from the scroll origin.
  auto* node = static_cast<BoxLayoutNode*>(box);
  const IntPoint origin = node->ScrollOrigin();
  node->ScrollTo({offset.x() - SubpixelLength::FromInt(origin.x),
                  offset.y() - SubpixelLength::FromInt(origin.y)});
}

namespace {

// Where `position` (in the document) lies from `parent`'s padding edge, the point whose x and y
// are offsetLeft and offsetTop; without an offset parent, or with the body as one, the position
// in the document stands.
runtime_base::SubpixelPoint PointRelativeToOffsetParent(const runtime_base::SubpixelPoint& position,
                                                        Element* parent) {
  if (parent == nullptr || parent->HasHtmlTagName(InternedString("body"))) return position;
  LayoutNode* parent_node = parent->GetLayoutNode();
  if (parent_node == nullptr || !parent_node->IsBox()) return position;
  auto* parent_box = static_cast<BoxLayoutNode*>(parent_node);
  const runtime_base::SubpixelPoint origin = AbsoluteBorderBox(*parent_box).location;
  return position - origin -
         runtime_base::SubpixelPoint{parent_box->BorderLeft(), parent_box->BorderTop()};
}

}  // namespace

Element* LayoutDomHooks::OffsetParentOf(LayoutNode* layout_node,
                                        runtime_base::SubpixelPoint* offset) {
  *offset = {};
  if (layout_node == nullptr) return nullptr;
  runtime_base::SubpixelPoint position;
  if (layout_node->IsBox()) {
    position = AbsoluteBorderBox(*static_cast<BoxLayoutNode*>(layout_node)).location;
  } else if (layout_node->IsInlineBox()) {
    // An inline box is where its first piece on the lines is (moved with its relative offset).
    const std::vector<runtime_base::SubpixelRect> rects = AbsoluteRects(*layout_node);
    if (!rects.empty()) position = rects.front().location;
  } else {
    return nullptr;
  }
  Element* parent = OffsetParentElement(*layout_node);
  *offset = PointRelativeToOffsetParent(position, parent);
  return parent;
}

bool LayoutDomHooks::OffsetSizeOf(LayoutNode* layout_node, int32_t* width, int32_t* height) {
  *width = 0;
  *height = 0;
  if (layout_node == nullptr) return false;
  if (layout_node->IsBox()) {
    runtime_base::SubpixelRect border_box =
        AbsoluteBorderBox(*static_cast<BoxLayoutNode*>(layout_node));
    *width = runtime_base::SnapSizeToPixel(border_box.width(), border_box.x());
    *height = runtime_base::SnapSizeToPixel(border_box.height(), border_box.y());
    return true;
  }
  if (!layout_node->IsInlineBox()) return false;
  // An inline box measures the box around all its pieces.
  const std::vector<runtime_base::SubpixelRect> rects = AbsoluteRects(*layout_node);
  if (rects.empty()) return true;
  SubpixelLength left = rects.front().x(), top = rects.front().y();
  SubpixelLength right = left + rects.front().width(), bottom = top + rects.front().height();
  for (const runtime_base::SubpixelRect& rect : rects) {
    left = std::min(left, rect.x());
    top = std::min(top, rect.y());
    right = std::max(right, rect.x() + rect.width());
    bottom = std::max(bottom, rect.y() + rect.height());
  }
  *width = runtime_base::SnapSizeToPixel(right - left, left);
  *height = runtime_base::SnapSizeToPixel(bottom - top, top);
  return true;
}

namespace {

std::vector<FloatQuad> ToFloatQuads(const std::vector<runtime_base::LayoutQuad>& quads) {
  std::vector<FloatQuad> out;
  out.reserve(quads.size());
  for (const runtime_base::LayoutQuad& q : quads) {
    out.push_back(
        FloatQuad{{q.p1.x, q.p1.y}, {q.p2.x, q.p2.y}, {q.p3.x, q.p3.y}, {q.p4.x, q.p4.y}});
  }
  return out;
}

}  // namespace

std::vector<FloatQuad> LayoutDomHooks::AbsoluteQuadsOf(LayoutNode* layout_node) {
  if (layout_node == nullptr) return {};
  std::vector<runtime_base::LayoutQuad> quads;
  layout_node->QuadsInDocument(&quads);
  return ToFloatQuads(quads);
}

std::vector<FloatQuad> LayoutDomHooks::TextQuadsForRange(LayoutNode* text_layout_node,
                                                         int32_t start, int32_t end) {
  if (text_layout_node == nullptr || !text_layout_node->IsTextNode()) return {};
  std::vector<runtime_base::LayoutQuad> quads;
  runtime_base::TextLayoutNodeQuadsForRange(*text_layout_node, start, end, &quads);
  return ToFloatQuads(quads);
}

void LayoutDomHooks::ScrollRectIntoViewOfBoxes(LayoutNode* box, runtime_base::SubpixelRect* rect,
                                               ScrollAlignment horizontal, ScrollAlignment vertical,
                                               bool own_rect) {
  if (box == nullptr || !box->IsBox()) return;
  auto* first = static_cast<BoxLayoutNode*>(box);
  // Where the first box's contents show in the document before and after: the rectangle moves
  // with them.
  auto contents_origin = [first] {
    return runtime_base::LocalToDocumentPoint(*first, {}) - first->ScrollOffset();
  };
  const runtime_base::SubpixelPoint origin = runtime_base::LocalToDocumentPoint(*first, {});
  const runtime_base::SubpixelPoint before = contents_origin();
  const runtime_base::SubpixelRect local{rect->location - origin, rect->size};
  if (own_rect) {
    first->ScrollOwnRectIntoView(local, horizontal, vertical, kProgrammaticScroll,
                                 /*visual_viewport=*/true);
  } else {
    first->ScrollRectIntoView(local, horizontal, vertical, kProgrammaticScroll,
                              /*visual_viewport=*/true);
  }
  rect->location = rect->location + (contents_origin() - before);
}

runtime_base::SubpixelSize LayoutDomHooks::ViewClientSize(LayoutNode* view) {
  if (view == nullptr || !view->IsLayoutView()) return {};
  auto* layout_view = static_cast<LayoutView*>(view);
  return {layout_view->ClientWidth(), layout_view->ClientHeight()};
}

runtime_base::SubpixelSize LayoutDomHooks::ViewContentsSize(LayoutNode* view) {
  if (view == nullptr || !view->IsLayoutView()) return {};
  return DocumentContentSize(*static_cast<LayoutView*>(view));
}

Node* LayoutDomHooks::NodeOfLayoutNode(LayoutNode* layout_node) { return layout_node->GetNode(); }

std::u16string LayoutDomHooks::RenderedTextOfLayoutNode(LayoutNode* text_layout_node,
                                                        bool* collapsible) {
  *collapsible = true;
  if (text_layout_node == nullptr || !text_layout_node->IsTextNode()) return std::u16string();
  auto* text = static_cast<TextLayoutNode*>(text_layout_node);
  runtime_base::WhiteSpace white_space = runtime_base::WhiteSpace::kNormal;
  if (const ComputedStyle* style = text->style()) white_space = runtime_base::WhiteSpaceOf(*style);
  *collapsible = runtime_base::IsCollapsibleWhiteSpace(white_space, u' ');
  // The characters as text-transform shows them.
  return runtime_base::CollapsedText::Collapse(text->layout_text()->shown(), white_space, false)
      .text();
}

bool LayoutDomHooks::IsBlockLevelLayoutNode(LayoutNode* layout_node) {
  return layout_node != nullptr && !layout_node->IsTextNode() && !layout_node->IsInlineLevel();
}

bool LayoutDomHooks::IsChildAllowed(LayoutNode* parent, LayoutNode* child,
                                    const ComputedStyle* style) {
  return parent->CanHaveChildren();
}

void LayoutDomHooks::AddChild(LayoutNode* parent, LayoutNode* child) { parent->AddChild(child); }

namespace {

// The content of an image item's fetched image: what its box draws (null when it makes no box).
const StyleImageContent* ContentImageOf(const runtime_base::ContentItem& item) {
  if (item.image == nullptr) return nullptr;
  const StyleImage* fetched =
      ComputedImageOfSlot(static_cast<const runtime_base::StyleImage*>(item.image))->AsStyleImage();
  return fetched != nullptr ? fetched->Content() : nullptr;
}

// The generated image an image item names (a gradient, a cross-fade or a painted image), or null
// (fetched images).
const StyleValue* ContentGeneratedImageOf(const runtime_base::ContentItem& item) {
  if (item.image == nullptr) return nullptr;
  const ComputedImage* computed =
      ComputedImageOfSlot(static_cast<const runtime_base::StyleImage*>(item.image));
  if (computed == nullptr || computed->kind() != ComputedImage::kGenerated) return nullptr;
  const StyleValue* value = static_cast<const GeneratedComputedImage*>(computed)->value();
  return value != nullptr && GeneratedImageBox::IsGeneratedContentImage(*value) ? value : nullptr;
}

// Whether an image item makes a box: a fetched image with content, or a generated image.
bool ContentImageMakesBox(const runtime_base::ContentItem& item) {
  return ContentImageOf(item) != nullptr || ContentGeneratedImageOf(item) != nullptr;
}

}  // namespace

LayoutNode* LayoutDomHooks::CreateContentItemLayoutNode(Element& element, ComputedStyle* style,
                                                        uint32_t index) {
  if (style == nullptr || style->extra().content.get() == nullptr) return nullptr;
  const std::vector<runtime_base::ContentItem>& items = style->extra().content->items;
  if (index >= items.size()) return nullptr;
  const runtime_base::ContentItem& item = items[index];
  switch (item.kind) {
    case runtime_base::ContentItem::kText: {
      // The text lays out as the pseudo-element's own text, in its style.
      auto* node = new TextLayoutNode(&element, item.text);
      node->SetStyle(style);
      node->set_content_item(static_cast<int32_t>(index));
      return node;
    }
    case runtime_base::ContentItem::kCounter:
    case runtime_base::ContentItem::kQuote: {
      // The text comes with the next walk over the document's counters and quotes, before
      // layout. Until then a counter shows a value of its style (none shows nothing), so that a
      // first letter looking for its text finds it here and the walk cuts it again.
      auto* node = new TextLayoutNode(&element, item.kind == runtime_base::ContentItem::kCounter
                                                    ? ListStyleText(1, item.list_style)
                                                    : std::u16string());
      node->SetStyle(style);
      node->set_content_item(static_cast<int32_t>(index));
      MarkGeneratedContentDirty(*node, true);
      return node;
    }
    case runtime_base::ContentItem::kImage: {
      // A fetched image lays out as a box of its size once it arrives; a gradient or a painted
      // image as a box of the default object size, a cross-fade as one of its images' sizes.
      if (const StyleValue* generated = ContentGeneratedImageOf(item)) {
        return GeneratedImageBox::CreateForGenerated(element, style, index, *generated);
      }
      if (item.image == nullptr) return nullptr;
      const StyleImage* fetched =
          ComputedImageOfSlot(static_cast<const runtime_base::StyleImage*>(item.image))
              ->AsStyleImage();
      if (fetched == nullptr || fetched->Content() == nullptr) return nullptr;
      return GeneratedImageBox::Create(element, style, index, *fetched);
    }
  }
  return nullptr;
}

void LayoutDomHooks::PropagateGeneratedContentStyle(LayoutNode* pseudo_layout_node) {
  ComputedStyle* style = pseudo_layout_node->style();
  Node* owner = pseudo_layout_node->GetNode();
  if (style == nullptr || owner == nullptr || !owner->IsElementNode()) return;
  std::vector<LayoutNode*> generated;
  for (LayoutNode* child = pseudo_layout_node->FirstChild(); child != nullptr;
       child = child->NextSibling()) {
    if (child->GetNode() != owner) continue;
    if (child->IsTextNode() || GeneratedImageBox::From(child) != nullptr) {
      generated.push_back(child);
    }
  }
  // A first letter's text is the letter it took, not generated content.
  if (owner->PseudoElementKind() == kFirstLetterKind) {
    for (LayoutNode* child : generated) {
      if (child->style() != style) SetLayoutNodeStyle(child, style, true);
    }
    return;
  }
  // The boxes of the generated content as it now reads: kept when every item that makes a box
  // still has its box in order (text items with their text, image items with their image;
  // counter and quote boxes take their text from the counter walk), else made again.
  std::vector<uint32_t> boxed;
  const runtime_base::ContentList* content = style->extra().content.get();
  if (content != nullptr) {
    for (uint32_t i = 0; i < content->items.size(); ++i) {
      if (content->items[i].kind != runtime_base::ContentItem::kImage ||
          ContentImageMakesBox(content->items[i])) {
        boxed.push_back(i);
      }
    }
  }
  bool same = boxed.size() == generated.size();
  for (size_t i = 0; same && i < boxed.size(); ++i) {
    const runtime_base::ContentItem& item = content->items[boxed[i]];
    if (GeneratedImageBox* image = GeneratedImageBox::From(generated[i])) {
      same = item.kind == runtime_base::ContentItem::kImage && image->content_item() == boxed[i] &&
             image->content() == ContentImageOf(item) &&
             image->generated() == ContentGeneratedImageOf(item);
      continue;
    }
    if (item.kind == runtime_base::ContentItem::kImage) {
      same = false;
      continue;
    }
    auto* text = static_cast<TextLayoutNode*>(generated[i]);
    same = text->content_item() == static_cast<int32_t>(boxed[i]) &&
           (item.kind != runtime_base::ContentItem::kText || text->text() == item.text);
  }
  if (!same) {
    for (LayoutNode* child : generated) {
      pseudo_layout_node->RemoveChild(child);
      LayoutNode::Destroy(child);
    }
    const uint32_t count = static_cast<uint32_t>(
        style->extra().content.get() != nullptr ? style->extra().content->items.size() : 0);
    for (uint32_t i = 0; i < count; ++i) {
      LayoutNode* item = CreateContentItemLayoutNode(*static_cast<Element*>(owner), style, i);
      if (item != nullptr) pseudo_layout_node->AddChild(item);
    }
    pseudo_layout_node->MarkNeedsLayoutInNewPlace(layout_reason::kGeneratedContent);
    return;
  }
  for (LayoutNode* child : generated) {
    // An image box keeps a style of its own, at its image's size, inheriting from this one.
    if (GeneratedImageBox* image = GeneratedImageBox::From(child)) {
      image->UpdateStyle(style);
      continue;
    }
    if (child->style() != style) SetLayoutNodeStyle(child, style, true);
  }
}

namespace {

LayoutNode* MakeUploadControlBox(InputElement& input) {
  return new UploadControlBox(&input, input.can_receive_dropped_files());
}

LayoutNode* MakeTextAreaBox(TextAreaElement& area) { return new TextAreaBox(&area); }

}  // namespace

LayoutDomHooks* GetLayoutDomHooks() {
  // The form controls' own boxes are made here, with the hooks that insert them.
  static LayoutDomHooks* const hooks = [] {
    (void)SetUploadControlBoxFactory(&MakeUploadControlBox);
    (void)SetTextAreaBoxFactory(&MakeTextAreaBox);
    return new LayoutDomHooks();
  }();
  return hooks;
}

void InstallLayoutDomHooks() { DomServices::Current().layout = GetLayoutDomHooks(); }

void UninstallLayoutDomHooks() { DomServices::Current().layout = DomServices::Inert().layout; }

}  // namespace engine
