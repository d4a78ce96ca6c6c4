// The engine's probes for inspection: while a page has an inspection record registered, the DOM's
// probe calls for nodes of that page's documents reach the enabled agents in it.
//
//   engine::ScopedPageInstrumentation scope(root_frame, &instrumenting_agents);
//   ...   // tree changes of the page's documents now reach its enabled node-tree agents
//
// A node belongs to a page through its document's frame: the root of that frame's tree names the
// page. Nodes of frameless documents (fragments being built, template contents) reach no agent.
// A frame made below an inspected page's frame reaches the page's enabled frame-tree agents
// through a frame creation hook, and its detaching, the start and the end of its loading and a new
// size of the page's main frame view reach them through the probes. The page's fetches, the pumps
// of its documents' markup parsers and the guarded script function calls of its documents reach
// its timeline trace hooks. The probes are installed into
// the thread's DomServices while any page is registered and the earlier probes come back after the
// last one goes. Main thread only.

#ifndef ENGINE_INSPECTOR_INSPECTION_PROBES_H_
#define ENGINE_INSPECTOR_INSPECTION_PROBES_H_

namespace engine {

class InstrumentingAgents;
class InProcessFrame;
class Node;

// Registers `agents` as the record of the page whose root frame is `root` for the scope.
class ScopedPageInstrumentation {
 public:
  ScopedPageInstrumentation(InProcessFrame* root, InstrumentingAgents* agents);
  ~ScopedPageInstrumentation();
  ScopedPageInstrumentation(const ScopedPageInstrumentation&) = delete;
  ScopedPageInstrumentation& operator=(const ScopedPageInstrumentation&) = delete;

 private:
  InProcessFrame* root_;
};

// The record of the page `node` belongs to; null when none is registered.
InstrumentingAgents* InstrumentingAgentsForNode(const Node* node);
// The record of the page `frame` (may be null) belongs to; null when none is registered.
InstrumentingAgents* InstrumentingAgentsForFrame(InProcessFrame* frame);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_INSPECTION_PROBES_H_
