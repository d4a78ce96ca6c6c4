#include "engine/layout/layout_tree_dump.h"

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/text_layout_node.h"

namespace engine {
namespace {

void AppendUtf8(std::string* out, char32_t c) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string Quoted(const std::u16string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        AppendUtf8(&out, c);
    }
  }
  return out + "\"";
}

std::string Subject(const LayoutNode& node) {
  if (node.IsAnonymous()) return "anonymous";
  Node* dom = node.GetNode();
  if (dom == nullptr) return "";
  if (dom->IsDocumentNode()) return "#document";
  if (dom->IsElementNode()) {
    const RefString& name = static_cast<Element*>(dom)->localName().string();
    std::string out = "<";
    for (uint32_t i = 0; i < name.Length(); ++i) AppendUtf8(&out, name[i]);
    return out + ">";
  }
  return "";
}

std::string RectText(const runtime_base::SubpixelRect& rect) {
  return std::to_string(rect.x().Raw()) + "," + std::to_string(rect.y().Raw()) + " " +
         std::to_string(rect.width().Raw()) + "x" + std::to_string(rect.height().Raw());
}

// A block's lines, one level deeper than the block: each root box, then its text boxes with
// the text they show.
void AppendLines(const runtime_base::LineBoxList& lines, int depth, std::string* out) {
  for (const runtime_base::RootLineBox& line : lines.lines()) {
    out->append(2 * depth, ' ');
    *out += "RootLineBox rect=" + RectText(line.rect) +
            " baseline=" + std::to_string(line.baseline.Raw()) + "\n";
    for (const runtime_base::TextBox& box : line.text_boxes) {
      out->append(2 * depth + 2, ' ');
      *out += "TextBox";
      if (const runtime_base::LayoutTextRecord* text =
              box.node != nullptr ? box.node->layout_text() : nullptr) {
        *out += " " + Quoted(text->collapsed().text().substr(box.start, box.length));
      }
      *out += " rect=" + RectText(box.rect);
      if (box.bidi_level != 0) *out += " level=" + std::to_string(box.bidi_level);
      *out += "\n";
    }
  }
}

}  // namespace

std::string DumpLayoutTree(const LayoutNode& root) {
  std::string out;
  for (const LayoutNode* node = &root; node != nullptr; node = node->NextInPreOrder(&root)) {
    int depth = 0;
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
    if (const runtime_base::LineBoxList* lines = node->line_boxes()) {
      AppendLines(*lines, depth + 1, &out);
    }
  }
  return out;
}

}  // namespace engine
