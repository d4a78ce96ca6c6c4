/*
 * Writes a layout subtree as indented text, one line per node in pre-order, with the line boxes a
 * node holds listed right beneath it. The walk appends to a single string, which the line helper
 * extends through a pointer. Optional parts are left out when absent or at their usual value,
 * which keeps the lines short.
 */
#include "engine/layout/layout_tree_dump.h"

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_tree_dump.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/text_layout_node.h"

namespace engine {
namespace {

std::string Quoted(std::u16string_view text) { return "\"" + EscapedDumpText(text) + "\""; }

// An empty result means there is nothing to name, and callers then skip the separating space too.
// Anonymous nodes are answered before the DOM node is looked at.
std::string Subject(const LayoutNode& node) {
  if (node.IsAnonymous()) return "anonymous";
  Node* dom = node.GetNode();
  if (dom == nullptr) return "";
  if (dom->IsDocumentNode()) return "#document";
  if (dom->IsElementNode()) {
    const RefString& name = static_cast<Element*>(dom)->localName().string();
    // A pseudo-element's name is bracketed already ("<pseudo:before>").
    if (dom->PseudoElementKind() != 0) return RefStringToUtf8(name);
    return "<" + RefStringToUtf8(name) + ">";
  }
  return "";
}

// Prints raw subpixel units rather than pixels, so no rounding can hide a small difference. The
// form is "x,y widthxheight", as in "64,128 640x320".
std::string RectText(const runtime_base::SubpixelRect& rect) {
  return std::to_string(rect.x().Raw()) + "," + std::to_string(rect.y().Raw()) + " " +
         std::to_string(rect.width().Raw()) + "x" + std::to_string(rect.height().Raw());
}

// A block's lines, one level deeper than the block: each root box, then its text boxes with
// the text they show.
void AppendLines(const runtime_base::LineBoxSequence& lines, int depth, std::string* out) {
  for (const runtime_base::RootLineBox& line : lines.lines()) {
    out->append(2 * depth, ' ');
    *out += "RootLineBox rect=" + RectText(line.rect) +
            " baseline=" + std::to_string(line.baseline.Raw()) + "\n";
    for (const runtime_base::TextBox& box : line.text_boxes) {
      out->append(2 * depth + 2, ' ');
      *out += "TextBox";
      // The start and length are offsets into the collapsed text, not the node's original
      // characters. A box without a text record still prints its rect.
      if (const runtime_base::LayoutTextRecord* text =
              box.node != nullptr ? box.node->layout_text() : nullptr) {
        *out += " " + Quoted(text->collapsed().text().substr(box.start, box.length));
      }
      *out += " rect=" + RectText(box.rect);
      if (box.bidi_level != 0) *out += " level=" + std::to_string(box.bidi_level);
      *out += "\n";
    }
    for (const runtime_base::InlineBoxFragment& part : line.inline_boxes) {
      out->append(2 * depth + 2, ' ');
      *out += "InlineBoxFragment";
      if (std::string subject = Subject(static_cast<const LayoutNode&>(*part.node));
          !subject.empty()) {
        *out += " " + subject;
      }
      *out += " rect=" + RectText(part.rect);
      if (part.depth != 1) *out += " depth=" + std::to_string(part.depth);
      // An inline box split over three lines prints edges=start, then no edges, then edges=end;
      // one that fits on a line prints edges=start,end.
      if (part.first || part.last) {
        *out += std::string(" edges=") + (part.first ? "start" : "") +
                (part.first && part.last ? "," : "") + (part.last ? "end" : "");
      }
      *out += "\n";
    }
  }
}

}  // namespace

std::string DumpLayoutTree(const LayoutNode& root) {
  std::string out;
  for (const LayoutNode* node = &root; node != nullptr; node = node->NextInPreOrder(&root)) {
    int depth = 0;
    // Depth is found by climbing to the root, which itself gets 0. The loop has no null check: it
    // relies on the walk staying inside the root's subtree.
    for (const LayoutNode* up = node; up != &root; up = up->Parent()) ++depth;
    out.append(2 * depth, ' ');
    out += node->Name();
    if (node->IsTextNode()) {
      out += " " + Quoted(static_cast<const TextLayoutNode*>(node)->text());
    } else if (std::string subject = Subject(*node); !subject.empty()) {
      out += " " + subject;
    }
    if (const runtime_base::LayoutBoxGeometry* box = node->box_geometry()) {
      out += " rect=" + RectText(box->frame_rect);
    }
    out += "\n";
    // Lines share the indent of the node's children and come before them, since the walk reaches
    // the children afterwards.
    if (const runtime_base::LineBoxSequence* lines = node->line_boxes()) {
      AppendLines(*lines, depth + 1, &out);
    }
  }
  return out;
}

}  // namespace engine
