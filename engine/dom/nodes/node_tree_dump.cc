/*
 * Writes a subtree as indented text, one line for each node. DumpNodeTree() keeps the position and
 * the depth, LineOf() chooses the form by node type, and Escaped() turns UTF-16 data into UTF-8
 * with escapes, for both overloads of EscapedDumpText(). Since data is escaped, a line feed in a
 * text cannot split its line. Shadow trees do not show under their hosts, because the walk follows
 * child links.
 */
#include "engine/dom/nodes/node_tree_dump.h"

#include <stddef.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// Appends one code point as one to four bytes: a lead byte with the top bits, then six bits in
// each following byte. U+20AC, for instance, becomes E2 82 AC. The caller replaces surrogates
// beforehand, as they have no valid UTF-8 form.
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

// `text` is anything indexable as UTF-16 code units with a length.
template <typename Text>
std::string Escaped(const Text& text, uint32_t length) {
  std::string out;
  for (uint32_t i = 0; i < length; ++i) {
    char32_t c = text[i];
    // The length is checked before the next unit is read, so a high surrogate at the very end
    // counts as unpaired and becomes U+FFFD below.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // The increment consumes the low half as well. D83D DE00 gives 0x10000 + (0x3D << 10) +
      // 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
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
  return out;
}

// Names are written as UTF-8 without escapes; data is escaped.
std::string TextOf(const RefString& text, bool escape) {
  return escape ? EscapedDumpText(text) : RefStringToUtf8(text);
}

std::string LineOf(const Node& node) {
  switch (node.nodeType()) {
    case Node::kElementNode: {
      const auto& element = static_cast<const Element&>(node);
      std::string line = "<" + TextOf(element.TagQName()->ToString(), false);
      std::vector<std::pair<std::string, std::string>> attributes;
      for (const AttributeEntry& entry : element.StoredAttributeEntries()) {
        attributes.emplace_back(TextOf(entry.name->ToString(), false), TextOf(entry.value, true));
      }
      // Sorting makes the dump independent of the order in which attributes were set. Pairs
      // compare by name first and by value when two names are equal.
      std::sort(attributes.begin(), attributes.end());
      for (const auto& [name, value] : attributes) line += " " + name + "=\"" + value + "\"";
      return line + ">";
    }
    case Node::kTextNode:
      return "\"" + TextOf(static_cast<const CharacterData&>(node).data(), true) + "\"";
    case Node::kCdataSectionNode:
      return "<![CDATA[" + TextOf(static_cast<const CharacterData&>(node).data(), true) + "]]>";
    case Node::kCommentNode:
      return "<!-- " + TextOf(static_cast<const CharacterData&>(node).data(), true) + " -->";
    case Node::kProcessingInstructionNode: {
      const auto& instruction = static_cast<const ProcessingInstruction&>(node);
      return "<?" + TextOf(instruction.target(), false) + " " + TextOf(instruction.data(), true) +
             "?>";
    }
    case Node::kDocumentTypeNode:
      return "<!DOCTYPE " + TextOf(static_cast<const DocumentType&>(node).name(), false) + ">";
    case Node::kAttributeNode:
    case Node::kDocumentNode:
    case Node::kDocumentFragmentNode:
      return TextOf(node.nodeName(), false);
  }
  return "?";
}

}  // namespace

std::string EscapedDumpText(const RefString& text) { return Escaped(text, text.Length()); }

std::string EscapedDumpText(std::u16string_view text) {
  return Escaped(text, static_cast<uint32_t>(text.size()));
}

std::string DumpNodeTree(const Node& root) {
  std::string out;
  // Pre-order without recursion, so that deep trees dump as well as shallow ones.
  const Node* node = &root;
  size_t depth = 0;
  while (node != nullptr) {
    out.append(depth * 2, ' ');
    out += LineOf(*node);
    out.push_back('\n');
    // A node with children is followed by its first child, one level deeper; the climb below runs
    // only from a leaf.
    if (const Node* child = node->firstChild()) {
      node = child;
      ++depth;
      continue;
    }
    // Climbs from the last child of each finished level until some node has a next sibling,
    // undoing one level of depth per step. It stops at the root even when that has siblings.
    while (node != &root && node->nextSibling() == nullptr) {
      node = node->parentNode();
      --depth;
    }
    // Back at the root the walk is over; taking its sibling here would dump nodes outside the
    // subtree.
    node = node == &root ? nullptr : node->nextSibling();
  }
  return out;
}

}  // namespace engine
