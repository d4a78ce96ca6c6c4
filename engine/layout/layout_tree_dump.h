// DumpLayoutTree: a text dump of a layout subtree for golden tests, one node per line, indented
// two spaces per level: the class name, what it stands for (an element's tag, "anonymous", the
// document) and, for boxes, the frame rectangle in 1/64 px as x,y widthxheight; text nodes show
// their text in double quotes. A block that laid out lines lists them below itself, one level
// deeper: each root line box (its rectangle and baseline) with its text boxes (the text each
// shows, its rectangle and, when not 0, its bidi level), then the parts of inline boxes on it
// (the box, the part's border box, how deep the box sits when not directly in the block, and
// which of the box's start and end edges the part holds), all in the block's space.
//
//   engine::DumpLayoutTree(*view)
//   // LayoutView #document rect=0,0 51200x38400
//   //   BlockFlowBox <html> rect=0,0 51200x1664
//   //     BlockFlowBox <body> rect=512,512 50176x640
//   //       RootLineBox rect=0,0 3200x640 baseline=512
//   //         TextBox "Hello" rect=0,0 3200x640
//   //       TextLayoutNode "Hello"
//
// Main thread.

#ifndef ENGINE_LAYOUT_LAYOUT_TREE_DUMP_H_
#define ENGINE_LAYOUT_LAYOUT_TREE_DUMP_H_

#include <string>

namespace engine {

class LayoutNode;

std::string DumpLayoutTree(const LayoutNode& root);

}  // namespace engine

#endif  // ENGINE_LAYOUT_LAYOUT_TREE_DUMP_H_
