#include "engine/layout/layout_dom_hooks.h"

#include <string>

#include "engine/css/resolver/style_flags.h"
#include "engine/dom/character_data.h"
#include "engine/dom/document.h"
#include "engine/dom/dom_services.h"
#include "engine/dom/dom_style_hooks.h"
#include "engine/dom/element.h"
#include "engine/dom/layout_tree_walks.h"
#include "engine/layout/inline_layout_box.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/layout_view.h"
#include "engine/layout/text_layout_node.h"
#include "runtime_base/layout/text_style.h"

namespace engine {
namespace {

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
LayoutNode* NewBoxFor(Element& element, uint32_t display) {
  if (display == kDisplayInline) return new InlineLayoutBox(&element);
  return new BlockFlowBox(&element);
}

// The layout node to insert before: the next sibling's box, when it sits below `parent`.
LayoutNode* InsertionPointIn(LayoutNode* parent, const Node& node) {
  int32_t limit = kLayoutSiblingVisitLimit;
  LayoutNode* before = LayoutTreeNextSiblingLayoutNode(&node, &limit);
  if (before == nullptr || before == parent || !before->IsDescendantOf(parent)) return nullptr;
  return before;
}

// Unlinks `node` from its parent and destroys it, then any anonymous block it leaves empty.
void RemoveAndDestroy(LayoutNode* node) {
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
  view->SetStyle(style);
}

bool LayoutDomHooks::NeedsLayout(LayoutNode* view) { return view->NeedsLayout(); }

void LayoutDomHooks::DestroyLayoutNode(LayoutNode* layout_node) { RemoveAndDestroy(layout_node); }

void LayoutDomHooks::DestroyLayoutView(Document& document, LayoutNode* view) {
  // The nodes let go of their boxes first, then the rest of the tree goes with the view.
  LayoutAttachContext context;
  for (Node* child = document.firstChild(); child != nullptr; child = child->nextSibling()) {
    child->DetachLayoutTree(context);
  }
  if (view->Parent() != nullptr) view->Parent()->RemoveChild(view);
  LayoutNode::Destroy(view);
}

LayoutNode* LayoutDomHooks::CreateLayoutNodeFor(Element& element, ComputedStyle* style) {
  if (style == nullptr) return nullptr;
  uint32_t display = DisplayKindOf(*style);
  if (display == kDisplayNone || display == kDisplayContents) return nullptr;
  LayoutNode* parent = LayoutTreeParentLayoutNode(&element);
  if (parent == nullptr || !parent->CanHaveChildren()) return nullptr;
  LayoutNode* box = NewBoxFor(element, display);
  box->SetStyle(style);
  parent->AddChild(box, InsertionPointIn(parent, element));
  return box;
}

LayoutNode* LayoutDomHooks::CreateTextLayoutNodeFor(Text& text) {
  LayoutNode* parent = LayoutTreeParentLayoutNode(&text);
  Document* document = text.document();
  if (parent == nullptr || !parent->CanHaveChildren() || document == nullptr) return nullptr;
  // Collapsible white space makes no node at the start of a block or after a block-level box,
  // where it could only collapse away; white space that the style keeps (spaces under pre and
  // pre-wrap, newlines under pre-line too) lays out wherever it is.
  if (IsAllCollapsibleSpace(text.data()) &&
      !KeepsWhiteSpace(text.data(), text.ParentComputedStyle())) {
    if (!parent->IsInlineBox()) {
      LayoutNode* previous = LayoutTreePreviousSiblingLayoutNode(&text);
      if (previous == nullptr || !previous->IsInlineLevel() || !previous->IsDescendantOf(parent)) {
        return nullptr;
      }
    }
  }
  DomServices& services = DomServices::Current();
  ComputedStyle* style = services.style->TextStyleFor(*document, text.ParentComputedStyle());
  auto* node = new TextLayoutNode(&text, TextOf(text));
  if (style != nullptr) {
    node->SetStyle(style);
    services.style->ReleaseStyle(style);
  } else {
    node->SetStyle(parent->style());
  }
  parent->AddChild(node, InsertionPointIn(parent, text));
  return node;
}

void LayoutDomHooks::TextLayoutNodeDataChanged(LayoutNode* layout_node, Text& text) {
  if (layout_node->IsTextNode()) static_cast<TextLayoutNode*>(layout_node)->SetText(TextOf(text));
}

ComputedStyle* LayoutDomHooks::StyleOfLayoutNode(LayoutNode* layout_node) {
  return layout_node->style();
}

void LayoutDomHooks::SetLayoutNodeStyle(LayoutNode* layout_node, ComputedStyle* style,
                                        bool with_diff) {
  // FIXME: the style difference decides between relayout and repaint once layout reads it;
  // until then every change relayouts.
  layout_node->SetStyle(style);
}

LayoutNode* LayoutDomHooks::ParentOfLayoutNode(LayoutNode* layout_node) {
  return layout_node->Parent();
}

bool LayoutDomHooks::IsAnonymousLayoutNode(LayoutNode* layout_node) {
  return layout_node->IsAnonymous();
}

uint32_t LayoutDomHooks::LayoutNodeFlags(LayoutNode* layout_node) { return layout_node->flags_a(); }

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
  // A box's frame rectangle is placed in its parent box; the layout view's sits at the origin.
  *rect = static_cast<BoxLayoutNode*>(box)->FrameRect();
  for (LayoutNode* node = box->Parent(); node != nullptr && !node->IsLayoutView();
       node = node->Parent()) {
    if (node->IsBox())
      rect->location = rect->location + static_cast<BoxLayoutNode*>(node)->FrameRect().location;
  }
  return true;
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
  return runtime_base::CollapsedText::Collapse(text->text(), white_space, false).text();
}

bool LayoutDomHooks::IsBlockLevelLayoutNode(LayoutNode* layout_node) {
  return layout_node != nullptr && !layout_node->IsTextNode() && !layout_node->IsInlineLevel();
}

bool LayoutDomHooks::IsChildAllowed(LayoutNode* parent, LayoutNode* child,
                                    const ComputedStyle* style) {
  return parent->CanHaveChildren();
}

void LayoutDomHooks::AddChild(LayoutNode* parent, LayoutNode* child) { parent->AddChild(child); }

LayoutDomHooks* GetLayoutDomHooks() {
  static LayoutDomHooks* const hooks = new LayoutDomHooks();
  return hooks;
}

void InstallLayoutDomHooks() { DomServices::Current().layout = GetLayoutDomHooks(); }

void UninstallLayoutDomHooks() { DomServices::Current().layout = DomServices::Inert().layout; }

}  // namespace engine
