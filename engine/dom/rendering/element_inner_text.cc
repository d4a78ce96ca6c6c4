// The element's rendered text (innerText): its text as the layout shows it, white space collapsed
// as each text's style collapses it, line breaks where boxes are block-level, at line-break
// elements and after table rows, and a tab between the cells of a row.

#include <stdint.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/child_list_change_collector.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/heap/string_accumulator.h"

namespace engine {
namespace {

RefString ToRefString(const std::u16string& text) {
  StringAccumulator out;
  for (char16_t unit : text) out.AppendUnit16(unit);
  RefString result;
  out.ToString(&result);
  return result;
}

// Joins the pieces of rendered text: collapsible spaces fold into one and vanish at line edges;
// required line breaks (from block-level boxes) merge into the largest count asked for between
// two pieces of text, and vanish at the start and the end.
class RenderedTextBuilder {
 public:
  void AddText(const std::u16string& text, bool collapsible) {
    for (char16_t c : text) {
      if (c == u'\n') {
        AddLineBreak();
      } else if (collapsible && (c == u' ' || c == u'\t')) {
        if (!at_line_start_) pending_space_ = true;
      } else {
        Flush();
        out_.push_back(c);
        at_line_start_ = false;
      }
    }
  }
  // A line break that is content (a line-break element, a kept newline).
  void AddLineBreak() {
    FlushBreaks();
    pending_space_ = false;
    out_.push_back(u'\n');
    at_line_start_ = true;
  }
  // The tab that stands between two table cells: it is content, so spaces around it go.
  void AddTab() {
    FlushBreaks();
    pending_space_ = false;
    out_.push_back(u'\t');
    at_line_start_ = true;
  }
  void RequireLineBreaks(int32_t count) {
    // What follows starts a line: its leading spaces go too.
    pending_space_ = false;
    at_line_start_ = true;
    if (count > required_breaks_) required_breaks_ = count;
  }
  std::u16string Take() { return std::move(out_); }

 private:
  void FlushBreaks() {
    if (required_breaks_ > 0 && !out_.empty()) {
      out_.append(static_cast<size_t>(required_breaks_), u'\n');
      at_line_start_ = true;
    }
    required_breaks_ = 0;
  }
  void Flush() {
    FlushBreaks();
    if (pending_space_) out_.push_back(u' ');
    pending_space_ = false;
  }

  std::u16string out_;
  bool at_line_start_ = true;
  bool pending_space_ = false;
  int32_t required_breaks_ = 0;
};

bool IsHtmlElementNamed(const Node* node, const char* local_name) {
  if (!node->IsElementNode()) return false;
  const auto* element = static_cast<const Element*>(node);
  return element->IsHtmlElement() && element->localName().string().EqualsCString(local_name);
}

int32_t BreaksAround(const Node* node) { return IsHtmlElementNamed(node, "p") ? 2 : 1; }

// The display kinds of table rows and cells (DomStyleHooks::DisplayOf).
constexpr int32_t kTableRowDisplay = 9;
constexpr int32_t kTableCellDisplay = 12;

int32_t DisplayOfBox(const Node* node) {
  LayoutNode* box = node->IsElementNode() ? node->GetLayoutNode() : nullptr;
  if (box == nullptr) return -1;
  return DomServices::Current().style->DisplayOf(
      DomServices::Current().layout->StyleOfLayoutNode(box));
}

// Whether a table cell box comes after `cell` among its flat-tree siblings: then a tab ends it.
bool HasLaterCell(const Node* cell) {
  for (const Node* next = FlatTreeSibling(cell, kFlatTreeNext); next != nullptr;
       next = FlatTreeSibling(next, kFlatTreeNext)) {
    if (DisplayOfBox(next) == kTableCellDisplay) return true;
  }
  return false;
}

// The rendered text of what lies inside `element` (its own box adds no breaks).
std::u16string RenderedTextInside(const Element& element) {
  DomLayoutHooks& layout = *DomServices::Current().layout;
  RenderedTextBuilder out;
  // Flat-tree order below the element (shadow trees in place of their hosts' children, slotted
  // nodes where their slots are); a node without a box hides its subtree, except an element that
  // stands for its children without one (display: contents).
  const Node* node = FlatTreeFirstChild(&element);
  while (node != nullptr) {
    bool descend = false;
    LayoutNode* box = node->GetLayoutNode();
    if (node->IsTextNode()) {
      if (box != nullptr) {
        bool collapsible = true;
        std::u16string text = layout.RenderedTextOfLayoutNode(box, &collapsible);
        out.AddText(text, collapsible);
      }
    } else if (node->IsElementNode()) {
      const auto& child = static_cast<const Element&>(*node);
      if (box == nullptr) {
        descend = child.IsBoxlessWithStoredStyle();
      } else if (IsHtmlElementNamed(node, "br")) {
        out.AddLineBreak();
      } else {
        descend = true;
        // Paragraphs stand apart by a blank line; other block-level boxes by a line break.
        if (layout.IsBlockLevelLayoutNode(box) && DisplayOfBox(node) != kTableCellDisplay) {
          out.RequireLineBreaks(BreaksAround(node));
        }
      }
    }
    const Node* first = descend ? FlatTreeFirstChild(node) : nullptr;
    if (first != nullptr) {
      node = first;
      continue;
    }
    // Leaving nodes upwards: a block-level box ends its lines behind it too.
    const Node* next = nullptr;
    while (node != nullptr && node != &element) {
      // A table row ends its line; a cell (a block container, but no block-level box) with
      // another after it in its row is followed by a tab.
      const int32_t display = DisplayOfBox(node);
      if (node->IsElementNode() && node->GetLayoutNode() != nullptr &&
          !IsHtmlElementNamed(node, "br") && display != kTableCellDisplay &&
          layout.IsBlockLevelLayoutNode(node->GetLayoutNode())) {
        out.RequireLineBreaks(BreaksAround(node));
      }
      if (display == kTableRowDisplay) {
        out.RequireLineBreaks(1);
      } else if (display == kTableCellDisplay && HasLaterCell(node)) {
        out.AddTab();
      }
      next = FlatTreeSibling(node, kFlatTreeNext);
      if (next != nullptr) break;
      node = FlatTreeParent(node);
    }
    node = node == nullptr || node == &element ? nullptr : next;
  }
  return out.Take();
}

}  // namespace

RefString Element::InnerText() {
  Document* owner = document();
  if (owner != nullptr) owner->UpdateStyleAndLayoutForNode(this);
  // Without a box there is no rendering to read: the text content, line breaks as they stand.
  if (GetLayoutNode() == nullptr) return TextContent(/*convert_line_breaks=*/true);
  return ToRefString(RenderedTextInside(*this));
}

}  // namespace engine
