// DumpNodeTree: a text dump of a node and its subtree, one node per line, indented two spaces per
// level, for golden tests and debugging.
//
//   engine::DumpNodeTree(document)
//   // #document
//   //   <!DOCTYPE html>
//   //   <html>
//   //     <body class="page" id="top">
//   //       "Hello"
//   //       <!-- note -->
//
// Elements show their qualified tag name and their attributes sorted by qualified name
// (name="value"); text shows its data in double quotes; comments, document types, processing
// instructions, fragments and documents have forms of their own. Backslash, double quote, line
// feed, carriage return and tab are escaped (\\, \", \n, \r, \t); other characters are written as
// UTF-8. Reads the tree only; the caller's thread.

#ifndef ENGINE_DOM_NODES_NODE_TREE_DUMP_H_
#define ENGINE_DOM_NODES_NODE_TREE_DUMP_H_

#include <string>
#include <string_view>

#include "engine/heap/ref_string.h"

namespace engine {

class Node;

std::string DumpNodeTree(const Node& root);

// Text as the dumps write it (this one and the layout tree's): UTF-8, an unpaired surrogate
// becoming U+FFFD, with the five characters above escaped.
std::string EscapedDumpText(const RefString& text);
std::string EscapedDumpText(std::u16string_view text);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_NODE_TREE_DUMP_H_
