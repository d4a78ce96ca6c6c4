// DumpLayoutTree: a text dump of a layout subtree for golden tests, one node per line, indented
// two spaces per level: the class name, what it stands for (an element's tag, "anonymous", the
// document) and, for boxes, the frame rectangle in 1/64 px as x,y widthxheight; text nodes show
// their text in double quotes.
//
//   engine::DumpLayoutTree(*view)
//   // LayoutView #document rect=0,0 0x0
//   //   BlockFlowBox <html> rect=0,0 0x0
//   //     BlockFlowBox <body> rect=0,0 0x0
//   //       TextLayoutNode "Hello"
//
// Rectangles stay at zero until block layout places boxes. Main thread.

#ifndef ENGINE_LAYOUT_LAYOUT_TREE_DUMP_H_
#define ENGINE_LAYOUT_LAYOUT_TREE_DUMP_H_

#include <string>

namespace engine {

class LayoutNode;

std::string DumpLayoutTree(const LayoutNode& root);

}  // namespace engine

#endif  // ENGINE_LAYOUT_LAYOUT_TREE_DUMP_H_
