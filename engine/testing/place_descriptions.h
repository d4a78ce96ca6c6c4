// Short readable names of caret places for editing tests: "abc 2" for offset 2 in the text node
// "abc", "before BR" or "end of DIV" for places anchored at a node.
//
//   EXPECT_EQ(DescribePlace(caret.position()), "abc 2");
#ifndef ENGINE_TESTING_PLACE_DESCRIPTIONS_H_
#define ENGINE_TESTING_PLACE_DESCRIPTIONS_H_

#include <string>

#include "engine/editing/positions/position.h"

namespace engine {

// The text of a text anchor (an element's node name otherwise) with the offset for a place at an
// offset, "before", "after", "start of" or "end of" the name for the others; "null" for the null
// position.
std::string DescribePlace(const Position& position);

}  // namespace engine

#endif  // ENGINE_TESTING_PLACE_DESCRIPTIONS_H_
