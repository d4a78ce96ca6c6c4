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

namespace engine {

class Node;

std::string DumpNodeTree(const Node& root);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_NODE_TREE_DUMP_H_
