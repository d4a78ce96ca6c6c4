// The scroll chain of an element and the distribution of a scroll step along it.
//
//   std::deque<int32_t> chain = BuildScrollChain(*target);   // outermost first
//   DistributeScrollFromElement(*target, *state);             // what input handling calls
//
// Main thread only.

#ifndef ENGINE_DOM_RENDERING_SCROLL_CHAIN_H_
#define ENGINE_DOM_RENDERING_SCROLL_CHAIN_H_

#include <stdint.h>

#include <deque>

namespace engine {

class Element;
class ScrollState;

// The node ids of the elements a scroll starting at `start` may scroll: `start` and its
// ancestors (across shadow hosts) whose boxes scroll their overflow, up to the document's
// scrolling element, which always ends the chain when there is one. Outermost first. Ids are
// made for elements that have none yet.
std::deque<int32_t> BuildScrollChain(Element& start);

// Runs one scroll step from `start`: a step with no delta that neither begins nor ends a
// sequence does nothing; style and layout are brought up to date, the frame's current chain
// (emptied when the step begins a sequence) is built from `start` when empty, the state gets a
// copy of it and is handed to its first element. The chain is emptied after the ending step.
void DistributeScrollFromElement(Element& start, ScrollState& state);

}  // namespace engine

#endif  // ENGINE_DOM_RENDERING_SCROLL_CHAIN_H_
