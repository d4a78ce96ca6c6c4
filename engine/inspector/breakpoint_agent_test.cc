// The breakpoint agent over a running page's tree, with a script debugger that records the pauses
// asked for.
#include "engine/inspector/breakpoint_agent.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/hooks/user_callback_probe.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/inspection_probes.h"
#include "engine/inspector/node_tree_agent.h"
#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/test/recording_channel.h"
#include "engine/inspector/test/recording_script_debugger.h"

namespace engine {
namespace {

// Drives the breakpoint agent against a real loaded page and checks three things: the pauses it
// asks for, the per-node masks it keeps and the state object it writes. The fixture loads a small
// tree, ties the page's instrumentation to a registry, and puts a node-tree agent under the
// breakpoint agent to translate between nodes and client ids. Tests set breakpoints through the
// agent, then change the tree, open a callback scope or call a hook, and compare the strings the
// debugger recorded. Setting comes first, because what was not watched at the time of an event
// records nothing.
RefString ProtocolText(const std::string& text) { return MakeProtocolTextFromUtf8(text); }

constexpr uint32_t kOwn = 1;            // subtree change set on the node
// Bit 16 lies clear of the low bits used for a node's own kinds, so one mask can hold both. A node
// that watches its subtree inside another watched subtree has 1 | 65536.
constexpr uint32_t kDerived = 1 << 16;  // an ancestor watches the subtree

// Owns the page-side objects and hands raw pointers between them, so the order in which they are
// built and torn down matters. Tests call Load first; until then the agent pointers are null.
class BreakpointAgentTest : public EnginePageTest {
 protected:
  // Builds from the bottom up: the breakpoint agent needs the node-tree agent, which needs the
  // frames and the router. The fatal assertion inside leaves only this function, so after a
  // failure here agent_ is still null while the test body goes on.
  void Load(const std::string& html) {
    Commit(html);
    frames_ = std::make_unique<InspectedFrames>(MainInProcessFrame());
    router_ = std::make_unique<ProtocolRouter>(&channel_, false);
    // Connects agents_ to the main frame. Tests that remove nodes or set attributes call no agent
    // hook themselves and rely on this link to get the change reported.
    instrumentation_ = std::make_unique<ScopedPageInstrumentation>(MainInProcessFrame(), &agents_);
    tree_ = std::make_unique<NodeTreeAgent>(frames_.get(), runner_);
    tree_->Attach(&agents_, router_.get(), &state_);
    tree_->EnableNow();
    // The client asks for the root first; only then can nodes be pushed to it.
    std::unique_ptr<NodeTreeNodeRecord> root;
    ASSERT_TRUE(tree_->GetRootNode(1, std::nullopt, &root).IsSuccess());
    // The agent borrows the node-tree agent and the debugger as raw pointers, so both have to
    // outlive it.
    agent_ = std::make_unique<BreakpointAgent>(nullptr, tree_.get(), &debugger_);
    agent_->Attach(&agents_, router_.get(), &state_);
  }
  // Undoes Load in reverse: the agent goes before the node-tree agent it points to, and the page
  // last. Tests that have already reset agent_ can still end here, as resetting an empty pointer
  // does nothing.
  void TearDown() override {
    agent_.reset();
    tree_.reset();
    instrumentation_.reset();
    router_.reset();
    EnginePageTest::TearDown();
  }

  Document* document() { return MainInProcessFrame()->document(); }
  Element* ById(const char* id) { return document()->GetElementById(InternedString(id)); }
  // Not a plain lookup: it pushes the path to the node, so afterwards the client knows the node by
  // an id. A test about a node the client has not seen must not call this for it first.
  int32_t IdOf(const char* id) { return tree_->PushNodePathToTool(ById(id)); }
  // Finds the node through the document, so it works only for nodes still in the tree. For a
  // removed node, keep its pointer beforehand and ask NodeMask directly.
  uint32_t Mask(const char* id) { return agent_->NodeMask(ById(id)); }
  // Goes through IdOf, so setting a breakpoint also pushes the node to the client.
  ResponseStatus Set(const char* id, const char* kind) {
    return agent_->SetNodeBreakpoint(IdOf(id), ProtocolText(kind));
  }
  ResponseStatus Remove(const char* id, const char* kind) {
    return agent_->RemoveNodeBreakpoint(IdOf(id), ProtocolText(kind));
  }
  // Removes through the DOM's RemoveChild, which is reported to the agent, unlike the parser's
  // removal used further down. Afterwards ById no longer finds the element or anything below it.
  void RemoveFromTree(const char* id) {
    Element* element = ById(id);
    BindingErrorState errors;
    element->parentNode()->RemoveChild(element, &errors);
  }
  bool Registered() const { return agents_.HasAgents(AgentKind::kBreakpoint); }
  // Null once the agent is disposed, so StateKeys and StateText, which dereference it, must not be
  // called after Dispose.
  ProtocolObject* AgentState() { return agent_->state(); }
  // Keeps the entries in their stored order, so comparisons with it also pin the order in which
  // the keys were first written.
  std::vector<std::string> StateKeys() {
    std::vector<std::string> keys;
    for (uint32_t i = 0; i < AgentState()->size(); ++i) {
      keys.push_back(RefStringToUtf8(AgentState()->EntryAt(i).key));
    }
    return keys;
  }
  std::string StateText() { return RefStringToUtf8(AgentState()->ToJsonText()); }

  RecordingChannel channel_;
  // The connection's state, shared by both agents. Each keeps its part in an object below it; the
  // breakpoint agent's part sits under "domBreakpoint", as the restore tests show.
  ProtocolObject state_;
  InstrumentingAgents agents_;
  std::unique_ptr<InspectedFrames> frames_;
  std::unique_ptr<ProtocolRouter> router_;
  std::unique_ptr<ScopedPageInstrumentation> instrumentation_;
  // One string per request: "break" or "schedule", then the reason, then the details as JSON.
  // Declared before debugger_, which writes into it, so it is destroyed after it.
  std::vector<std::string> pauses_;
  RecordingScriptDebugger debugger_{&pauses_};
  std::unique_ptr<NodeTreeAgent> tree_;
  std::unique_ptr<BreakpointAgent> agent_;
};

// inner holds leaf, leaf holds deep, and deep holds a text node; side is inner's sibling under
// outer. away stands outside outer and shows that a subtree breakpoint does not spread beyond its
// node.
constexpr char kNested[] =
    "<div id=outer><div id=inner><p id=leaf><b id=deep>x</b></p></div><span id=side></span></div>"
    "<i id=away></i>";

// Lifecycle ---------------------------------------------------------------------------------------

TEST_F(BreakpointAgentTest, DisableLeavesNoStateKeysAndUnregisters) {
  Load(kNested);
  ASSERT_TRUE(Set("outer", "subtreeChange").IsSuccess());
  ASSERT_TRUE(
      agent_->SetListenerBreakpoint(ProtocolText("click"), ProtocolText("DIV")).IsSuccess());
  ASSERT_TRUE(agent_->SetProbeBreakpoint(ProtocolText("setTimeout")).IsSuccess());
  ASSERT_TRUE(agent_->SetUrlBreakpoint(ProtocolText("api")).IsSuccess());
  // The empty text becomes the "pauseOnEveryUrl" flag and is not stored as a key among the request
  // texts.
  ASSERT_TRUE(agent_->SetUrlBreakpoint(ProtocolText("")).IsSuccess());
  EXPECT_TRUE(Registered());
  // "enabled" comes first because the node breakpoint wrote nothing but that flag: node
  // breakpoints live in the agent's masks and leave no entry of their own in the state.
  EXPECT_EQ(StateKeys(), (std::vector<std::string>{"enabled", "namedBreakpoints", "urlBreakpoints",
                                                   "pauseOnEveryUrl"}));
  ASSERT_TRUE(agent_->Disable().IsSuccess());
  EXPECT_EQ(StateKeys(), std::vector<std::string>{});
  // Six nodes had a mask before: outer with its own bit, and inner, leaf, deep, the text and side
  // with the derived one.
  EXPECT_EQ(agent_->NodeBreakpointCount(), 0u);
  EXPECT_FALSE(Registered());

  // Disable with nothing set answers success and leaves the state as empty.
  ASSERT_TRUE(agent_->Disable().IsSuccess());
  EXPECT_EQ(StateKeys(), std::vector<std::string>{});
}

// Each row gets its own registry, connection and agent, so a registration from one row cannot show
// up in the next.
TEST_F(BreakpointAgentTest, RestoreRegistersOnlyWhenTheStateSaysEnabled) {
  Load(kNested);
  struct Case {
    const char* state;
    bool registered;
  } cases[] = {{"{}", false}, {R"({"enabled":false})", false}, {R"({"enabled":true})", true}};
  // The fixture's agent goes first, leaving the restored one as the only breakpoint agent on this
  // node-tree agent and debugger.
  agent_.reset();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    InstrumentingAgents agents;
    ProtocolObject connection;
    ProtocolRouter router(&channel_, false);
    // The state a host handed back from an earlier connection.
    std::unique_ptr<ProtocolValue> saved = ParseJsonValueFromText(ProtocolText(c.state));
    ASSERT_NE(saved->AsObject(), nullptr);
    // AsObject only lends the object that saved owns, so the connection is given a clone of its
    // own.
    connection.SetObject("domBreakpoint", saved->AsObject()->CloneObject());
    BreakpointAgent restored(nullptr, tree_.get(), &debugger_);
    restored.Attach(&agents, &router, &connection);
    restored.Restore();
    EXPECT_EQ(agents.HasAgents(AgentKind::kBreakpoint), c.registered);
    // Node breakpoints are never restored.
    EXPECT_EQ(restored.NodeBreakpointCount(), 0u);
    // Restore reads the state and writes nothing: the text comes back just as it was given, so
    // {"enabled":false} is not dropped either.
    EXPECT_EQ(RefStringToUtf8(restored.state()->ToJsonText()), c.state);
    restored.Dispose();
    EXPECT_FALSE(agents.HasAgents(AgentKind::kBreakpoint));
  }
}

// A saved state is outside input: entries of the wrong kind match nothing and are replaced.
TEST_F(BreakpointAgentTest, ARestoredStateOfTheWrongShapeIsReadSafely) {
  Load(kNested);
  agent_.reset();
  InstrumentingAgents agents;
  ProtocolObject connection;
  ProtocolRouter router(&channel_, false);
  // Four wrong shapes at once: a number where the map of targets belongs, a string where true
  // belongs, an array in place of the map of request texts, and a string for the flag.
  std::unique_ptr<ProtocolValue> saved = ParseJsonValueFromText(
      ProtocolText(R"({"enabled":true,"namedBreakpoints":{"on:click":5,"on:input":{"*":"yes"}},)"
                   R"("urlBreakpoints":[1],"pauseOnEveryUrl":"no"})"));
  connection.SetObject("domBreakpoint", saved->AsObject()->CloneObject());
  BreakpointAgent restored(nullptr, tree_.get(), &debugger_);
  restored.Attach(&agents, &router, &connection);
  restored.Restore();
  { ScopedUserCallback listener(document(), ProtocolText("click"), ById("side")); }
  { ScopedUserCallback listener(document(), ProtocolText("input"), ById("side")); }
  // Neither the array nor "no" may count as a match here. Reading any non-empty string as true
  // would make this URL pause.
  restored.OnUrl(ProtocolText("https://a.example/"));
  EXPECT_TRUE(pauses_.empty());
  // Writing is what repairs the state: the 5 under "on:click" gives way to a fresh map, and the
  // next call does the same to the array of request texts.
  ASSERT_TRUE(restored.SetListenerBreakpoint(ProtocolText("click"), std::nullopt).IsSuccess());
  ASSERT_TRUE(restored.SetUrlBreakpoint(ProtocolText("a.example")).IsSuccess());
  restored.OnUrl(ProtocolText("https://a.example/"));
  // Drops the "yes" entry although it never matched. That leaves "on:input" without targets, so
  // the name itself goes too and is absent from the text below.
  ASSERT_TRUE(restored.RemoveListenerBreakpoint(ProtocolText("input"), std::nullopt).IsSuccess());
  EXPECT_EQ(RefStringToUtf8(restored.state()->ToJsonText()),
            R"({"enabled":true,"namedBreakpoints":{"on:click":{"*":true}},)"
            R"("urlBreakpoints":{"a.example":true},"pauseOnEveryUrl":"no"})");
  // The same URL was raised twice, but only the second time, after "a.example" was set, is a text
  // found in it.
  EXPECT_EQ(pauses_,
            std::vector<std::string>{
                R"(break requestUrl {"breakpointUrl":"a.example","url":"https://a.example/"})"});
  restored.Dispose();
}

TEST_F(BreakpointAgentTest, ASecondSetKeepsOneRegistrationAndTheFlagAsItWas) {
  Load(kNested);
  ASSERT_TRUE(agent_->SetUrlBreakpoint(ProtocolText("a")).IsSuccess());
  // Keeps the pointer, not the value: a second write of true would look equal by value, while the
  // same object shows the flag was not written again.
  ProtocolValue* flag = AgentState()->Get("enabled");
  ASSERT_TRUE(Set("leaf", "nodeChange").IsSuccess());
  EXPECT_EQ(agents_.AgentList(AgentKind::kBreakpoint).size(), 1u);
  EXPECT_EQ(AgentState()->Get("enabled"), flag);
  // Dispose unregisters the only agent and forgets the connection.
  agent_->Dispose();
  EXPECT_FALSE(Registered());
  // Dispose goes further than Disable, which empties the state but leaves it attached.
  EXPECT_EQ(agent_->state(), nullptr);
  EXPECT_TRUE(pauses_.empty());
}

// Node breakpoints
// ---------------------------------------------------------------------------------

TEST_F(BreakpointAgentTest, SubtreeBitsOverNestedWatchedNodes) {
  Load(kNested);
  ASSERT_TRUE(Set("outer", "subtreeChange").IsSuccess());
  // The watched node takes only its own bit; the derived one is for the nodes below it.
  EXPECT_EQ(Mask("outer"), kOwn);
  for (const char* id : {"inner", "leaf", "deep", "side"}) EXPECT_EQ(Mask(id), kDerived) << id;
  EXPECT_EQ(Mask("away"), 0u);
  // A descendant that owns the kind also takes the bit; its subtree is not visited again.
  ASSERT_TRUE(Set("inner", "subtreeChange").IsSuccess());
  // Both bits are needed at once: the own bit says where the breakpoint sits, the derived one that
  // outer also covers this node. With only one of them, removing either breakpoint would lose the
  // other.
  EXPECT_EQ(Mask("inner"), kOwn | kDerived);
  EXPECT_EQ(Mask("leaf"), kDerived);

  // Removing it from the inner node, which an ancestor still covers, leaves its descendants.
  ASSERT_TRUE(Remove("inner", "subtreeChange").IsSuccess());
  // Were the derived bit cleared from here down, leaf and deep would fall out of outer's watch,
  // which is still set.
  EXPECT_EQ(Mask("inner"), kDerived);
  EXPECT_EQ(Mask("leaf"), kDerived);
  EXPECT_EQ(Mask("deep"), kDerived);

  // Removing it from the outer of two watched nodes clears the bit down to and on the inner one,
  // whose own subtree stays covered.
  ASSERT_TRUE(Set("inner", "subtreeChange").IsSuccess());
  ASSERT_TRUE(Remove("outer", "subtreeChange").IsSuccess());
  EXPECT_EQ(Mask("outer"), 0u);
  EXPECT_EQ(Mask("side"), 0u);
  EXPECT_EQ(Mask("inner"), kOwn);
  EXPECT_EQ(Mask("leaf"), kDerived);
  EXPECT_EQ(Mask("deep"), kDerived);
  // Masks are kept for all kinds of node, not just elements: the text "x" inside deep is covered
  // too.
  EXPECT_EQ(agent_->NodeMask(ById("deep")->firstChild()), kDerived);
  // inner, leaf, deep and the text remain. outer and side have come down to zero and are no longer
  // counted, so the count is of nodes with a nonzero mask.
  EXPECT_EQ(agent_->NodeBreakpointCount(), 4u);
}

TEST_F(BreakpointAgentTest, OwnKindsTouchOnlyTheNodeAndUnsetRemovalsChangeNothing) {
  Load(kNested);
  ASSERT_TRUE(Set("inner", "nodeChange").IsSuccess());
  ASSERT_TRUE(Set("inner", "nodeRemoval").IsSuccess());
  // nodeChange is 0b010 and nodeRemoval 0b100, which together give 0b110. Neither spreads to
  // descendants, so the count stays at one node.
  EXPECT_EQ(Mask("inner"), 0b110u);
  EXPECT_EQ(agent_->NodeBreakpointCount(), 1u);
  // Both removals aim at something not set: a kind inner does not have, and a node with no mask at
  // all. They succeed and must neither clear other bits nor create an entry.
  ASSERT_TRUE(Remove("inner", "subtreeChange").IsSuccess());
  ASSERT_TRUE(Remove("leaf", "nodeChange").IsSuccess());
  EXPECT_EQ(Mask("inner"), 0b110u);
  EXPECT_EQ(agent_->NodeBreakpointCount(), 1u);
  EXPECT_TRUE(Registered());
  // Takes the mask from 0b110 to 0b100, which keeps the entry; the next removal brings it to zero
  // and the entry goes.
  ASSERT_TRUE(Remove("inner", "nodeChange").IsSuccess());
  ASSERT_TRUE(Remove("inner", "nodeRemoval").IsSuccess());
  EXPECT_EQ(agent_->NodeBreakpointCount(), 0u);
  // The last removal unregisters the agent and makes no state objects on the way.
  EXPECT_FALSE(Registered());
  EXPECT_EQ(StateKeys(), std::vector<std::string>{});
}

TEST_F(BreakpointAgentTest, BadIdsAndKindsAreRefusedAndChangeNothing) {
  Load(kNested);
  // A node_id of -2 asks for leaf's real id, known only once the page is loaded. Those rows get
  // past the id check, so the error they see is about the kind. "NodeRemoval" fails there because
  // kinds are compared with case.
  struct Case {
    int32_t node_id;
    const char* kind;
    const char* message;
  } cases[] = {
      {0, "nodeChange", "no node has that id"},
      {987654, "nodeChange", "no node has that id"},
      {-1, "nodeRemoval", "no node has that id"},
      {-2, "NodeRemoval", "unknown node breakpoint kind: NodeRemoval"},
      {-2, "", "unknown node breakpoint kind: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const int32_t id = c.node_id == -2 ? IdOf("leaf") : c.node_id;
    // Setting and removing must refuse the same input with the same words, so each row goes
    // through both.
    for (bool set : {true, false}) {
      ResponseStatus status = set ? agent_->SetNodeBreakpoint(id, ProtocolText(c.kind))
                                  : agent_->RemoveNodeBreakpoint(id, ProtocolText(c.kind));
      // This code lies in the range JSON-RPC leaves to the server, unlike the -32602 the
      // dispatcher answers for badly shaped parameters.
      EXPECT_EQ(status.code, -32000);
      EXPECT_EQ(RefStringToUtf8(status.message), c.message);
    }
  }
  EXPECT_EQ(agent_->NodeBreakpointCount(), 0u);
  EXPECT_FALSE(Registered());
}

TEST_F(BreakpointAgentTest, RemovalBeatsSubtreeChangeAndBreaksOnce) {
  Load(kNested);
  const int32_t inner = IdOf("inner");
  ASSERT_TRUE(Set("inner", "subtreeChange").IsSuccess());
  // leaf now has the removal bit and, from inner, the derived one, so taking it out satisfies two
  // breakpoints at once.
  ASSERT_TRUE(Set("leaf", "nodeRemoval").IsSuccess());
  // Taken before the removal, since the element can no longer be found by its id afterwards.
  const int32_t leaf = IdOf("leaf");
  RemoveFromTree("leaf");
  // The node's own removal wins, and the subtree watcher adds no second pause. These details name
  // only the node itself, with no target or insertion field.
  EXPECT_EQ(pauses_, std::vector<std::string>{"break nodeChange {\"nodeId\":" +
                                              std::to_string(leaf) + ",\"type\":\"nodeRemoval\"}"});
  // The leaving node's entry and its descendants' went; the watching parent's stays.
  EXPECT_EQ(agent_->NodeBreakpointCount(), 1u);
  EXPECT_EQ(Mask("inner"), kOwn);
  EXPECT_NE(inner, 0);
}

TEST_F(BreakpointAgentTest, SubtreeDetailsNameTheNearestWatcherAndThePushedTarget) {
  Load(kNested);
  // These two ids are handed out before deep has one, which is what lets the test expect deep's id
  // to be the larger.
  const int32_t outer = IdOf("outer");
  const int32_t inner = IdOf("inner");
  ASSERT_TRUE(Set("outer", "subtreeChange").IsSuccess());
  ASSERT_TRUE(Set("inner", "subtreeChange").IsSuccess());
  // The client has seen none of the removed nodes: the target is pushed to it before it goes.
  ASSERT_EQ(tree_->IdForNode(ById("deep")), 0);
  // Drops what the earlier pushes sent, so that a match in the loop below can only come from the
  // removal.
  channel_.notifications.clear();
  RemoveFromTree("deep");
  ASSERT_FALSE(pauses_.empty());
  // The quoted key with its colon is 15 characters long: 12 for the name, two quotes and the
  // colon. atoi then reads the digits and stops at the comma.
  const size_t at = pauses_[0].find("\"targetNodeId\":") + 15;
  const int32_t deep_id = std::atoi(pauses_[0].c_str() + at);
  EXPECT_GT(deep_id, inner);
  bool pushed = false;
  for (const std::string& text : channel_.notifications) {
    // The method name and the id must occur in the same message; found in two separate ones they
    // would not show that deep itself was sent.
    pushed = pushed || (text.find("NodeTree.setChildren") != std::string::npos &&
                        text.find("\"nodeId\":" + std::to_string(deep_id)) != std::string::npos);
  }
  EXPECT_TRUE(pushed);
  // side hangs directly under outer, so this pause names outer as owner even though inner watches
  // its subtree too.
  RemoveFromTree("side");
  Element* added = document()->CreateElement(HtmlTagName("em"));
  BindingErrorState errors;
  ById("inner")->AppendChild(added, &errors);
  ById("leaf")->AppendChild(document()->CreateElement(HtmlTagName("u")), &errors);
  // leaf was never asked for by name; pushing deep made its ancestors known to the client, so a
  // lookup is enough.
  const std::string leaf_target = std::to_string(tree_->IdForNode(ById("leaf")));
  // In order: deep removed, side removed, the em added to inner, the u added to leaf.
  ASSERT_EQ(pauses_.size(), 4u);
  // The leaf's parent holds only the derived bit: the owner is the inner node above it.
  EXPECT_EQ(pauses_[0], "break nodeChange {\"targetNodeId\":" + std::to_string(deep_id) +
                            ",\"insertion\":false,\"nodeId\":" + std::to_string(inner) +
                            ",\"type\":\"subtreeChange\"}");
  EXPECT_NE(pauses_[1].find("\"insertion\":false,\"nodeId\":" + std::to_string(outer)),
            std::string::npos)
      << pauses_[1];
  // On insertion the receiving parent that owns the kind is its own owner.
  EXPECT_EQ(pauses_[2], "break nodeChange {\"targetNodeId\":" + std::to_string(inner) +
                            ",\"insertion\":true,\"nodeId\":" + std::to_string(inner) +
                            ",\"type\":\"subtreeChange\"}");
  EXPECT_EQ(pauses_[3], "break nodeChange {\"targetNodeId\":" + leaf_target +
                            ",\"insertion\":true,\"nodeId\":" + std::to_string(inner) +
                            ",\"type\":\"subtreeChange\"}");
  // The inserted element joined the watched subtree.
  EXPECT_EQ(agent_->NodeMask(added), kDerived);
}

// Four watched nodes: two below inner, one beside it and one outside outer. inner itself has no
// breakpoint, so the clean-up cannot depend on the removed node having a mask.
TEST_F(BreakpointAgentTest, RemovingANodeForgetsItsSubtreeOnly) {
  Load(kNested);
  ASSERT_TRUE(Set("leaf", "nodeChange").IsSuccess());
  ASSERT_TRUE(Set("deep", "nodeChange").IsSuccess());
  ASSERT_TRUE(Set("side", "nodeChange").IsSuccess());
  ASSERT_TRUE(Set("away", "nodeRemoval").IsSuccess());
  // Pointers are kept because neither element can be found through the document once inner is
  // gone.
  Element* leaf = ById("leaf");
  Element* deep = ById("deep");
  // With the node-tree agent disabled no breakpoint fires, but the subtree is still forgotten.
  ASSERT_TRUE(tree_->Disable().IsSuccess());
  RemoveFromTree("inner");
  EXPECT_TRUE(pauses_.empty());
  EXPECT_EQ(agent_->NodeMask(leaf), 0u);
  EXPECT_EQ(agent_->NodeMask(deep), 0u);
  EXPECT_EQ(Mask("side"), 0b10u);
  EXPECT_EQ(Mask("away"), 0b100u);
  // side and away are left of the four, each with the mask it had.
  EXPECT_EQ(agent_->NodeBreakpointCount(), 2u);
}

// A watched node that leaves the tree unreported stays alive until its breakpoint is forgotten, so
// no later node at its address takes over its mask.
TEST_F(BreakpointAgentTest, WatchedNodesStayAliveUntilForgotten) {
  Load(kNested);
  ASSERT_TRUE(Set("away", "nodeChange").IsSuccess());
  // A weak handle does not keep the node alive, so whether it survives the collection depends on
  // the other holders.
  GcWeakRootHandle<Node> away(ById("away"));
  // The parser's removal tells no probe.
  static_cast<ParentNode*>(away->parentNode())->ParserRemoveChild(away.Get());
  // Lets go of the node-tree agent's hold on the node. Otherwise its survival below would not show
  // that the breakpoint agent keeps it.
  tree_->DiscardBindings();
  ASSERT_TRUE(CollectGarbageNow());
  ASSERT_NE(away.Get(), nullptr);
  EXPECT_EQ(agent_->NodeMask(away.Get()), 0b10u);
  // Forgetting the breakpoint releases the node, and the second collection then takes it. Without
  // this half, a node held for good would pass the test as well.
  agent_->ClearNodeBreakpoints();
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(away.Get(), nullptr);
}

TEST_F(BreakpointAgentTest, ANewRootDocumentForgetsTheNodesButKeepsTheRegistration) {
  Load(kNested);
  ASSERT_TRUE(Set("outer", "subtreeChange").IsSuccess());
  ASSERT_GT(agent_->NodeBreakpointCount(), 0u);
  // Commits straight away and not through Load, which would build a new agent and hide what the
  // old one does when the document changes.
  Commit("<p>next</p>");
  EXPECT_EQ(agent_->NodeBreakpointCount(), 0u);
  // The agent stays registered with no node left to watch: a change of page is not the client
  // taking its breakpoints away.
  EXPECT_TRUE(Registered());
}

TEST_F(BreakpointAgentTest, AttributeChangesBreakForNodeChange) {
  Load(kNested);
  ASSERT_TRUE(Set("side", "nodeChange").IsSuccess());
  const int32_t side = IdOf("side");
  // leaf has no breakpoint, so only the second change may pause.
  ById("leaf")->SetAttribute(AttributeName("title"), ProtocolText("no"));
  ById("side")->SetAttribute(AttributeName("title"), ProtocolText("yes"));
  EXPECT_EQ(pauses_, std::vector<std::string>{"break nodeChange {\"nodeId\":" +
                                              std::to_string(side) + ",\"type\":\"nodeChange\"}"});
}

// Listener, probe and request breakpoints
// ----------------------------------------------------------

TEST_F(BreakpointAgentTest, ListenerTargetsMatchLowerCasedAndAreReportedAsGiven) {
  Load(kNested);
  ASSERT_TRUE(
      agent_->SetListenerBreakpoint(ProtocolText("click"), ProtocolText("DiV")).IsSuccess());
  // The target is stored in lower case and the event name gets an "on:" prefix. "namedBreakpoints"
  // comes before "enabled" because the entry is written before the agent turns itself on.
  EXPECT_EQ(StateText(), R"({"namedBreakpoints":{"on:click":{"div":true}},"enabled":true})");
  Element* div = ById("outer");
  Element* span = ById("side");
  {
    // Through the engine's callback scope, as an event listener runs.
    ScopedUserCallback listener(document(), ProtocolText("click"), div);
  }
  { ScopedUserCallback other_target(document(), ProtocolText("click"), span); }
  { ScopedUserCallback other_event(document(), ProtocolText("focus"), div); }
  { ScopedUserCallback no_target(document(), ProtocolText("click"), /*recurring=*/false); }
  // Only the first of the four scopes fits. The name reported is the element's own "DIV", neither
  // the stored "div" nor the "DiV" that was asked for. Callbacks are recorded as "schedule", where
  // node changes and requests are "break".
  EXPECT_EQ(pauses_, std::vector<std::string>{
                         R"(schedule engineEvent {"eventName":"on:click","targetName":"DIV"})"});
}

TEST_F(BreakpointAgentTest, AListenerWithoutTargetMatchesEveryTargetAndNoUntargetedCallback) {
  Load(kNested);
  // A missing target and an empty one mean the same, so both rounds must give the same pauses and
  // be removable in the form they were set.
  for (std::optional<RefString> target :
       {std::optional<RefString>(), std::optional(ProtocolText(""))}) {
    pauses_.clear();
    ASSERT_TRUE(agent_->SetListenerBreakpoint(ProtocolText("input"), target).IsSuccess());
    { ScopedUserCallback listener(document(), ProtocolText("input"), ById("side")); }
    { ScopedUserCallback window_listener(document(), ProtocolText("input"), document()); }
    { ScopedUserCallback untargeted(document(), ProtocolText("input"), /*recurring=*/false); }
    // The listener on the document reports "#document", its node name. The third callback has no
    // target, and a listener breakpoint for all targets does not take it in.
    EXPECT_EQ(pauses_,
              (std::vector<std::string>{
                  R"(schedule engineEvent {"eventName":"on:input","targetName":"SPAN"})",
                  R"(schedule engineEvent {"eventName":"on:input","targetName":"#document"})"}));
    ASSERT_TRUE(agent_->RemoveListenerBreakpoint(ProtocolText("input"), target).IsSuccess());
  }
}

TEST_F(BreakpointAgentTest, UntargetedCallbacksMatchOnlyTheSuffixedProbe) {
  Load(kNested);
  // Stored as "probe:setTimeout", while a callback without a target is looked up as
  // "probe:setTimeout:run"; the bare name therefore does not stop the timer below.
  ASSERT_TRUE(agent_->SetProbeBreakpoint(ProtocolText("setTimeout")).IsSuccess());
  // A probe named like an event stays apart from it: "probe:click" is not "on:click", so the click
  // listener does not pause.
  ASSERT_TRUE(agent_->SetProbeBreakpoint(ProtocolText("click")).IsSuccess());
  { ScopedUserCallback timer(document(), "setTimeout", /*recurring=*/false); }
  { ScopedUserCallback listener(document(), ProtocolText("click"), ById("side")); }
  EXPECT_TRUE(pauses_.empty());
  ASSERT_TRUE(agent_->SetProbeBreakpoint(ProtocolText("setTimeout:run")).IsSuccess());
  { ScopedUserCallback timer(document(), "setTimeout", /*recurring=*/false); }
  EXPECT_EQ(pauses_, std::vector<std::string>{
                         R"(schedule engineEvent {"eventName":"probe:setTimeout:run"})"});
  // An empty event name is kept under the bare prefix.
  ASSERT_TRUE(agent_->SetListenerBreakpoint(ProtocolText(""), std::nullopt).IsSuccess());
  EXPECT_NE(StateText().find(R"("on:":{"*":true})"), std::string::npos) << StateText();
}

// A name removed, or removed without ever being set, leaves nothing behind, so the agent becomes
// idle again once nothing is watched.
TEST_F(BreakpointAgentTest, RemovedNamedBreakpointsLeaveNoEntriesAndTheAgentIdles) {
  Load(kNested);
  ASSERT_TRUE(
      agent_->RemoveListenerBreakpoint(ProtocolText("never"), ProtocolText("div")).IsSuccess());
  ASSERT_TRUE(agent_->RemoveProbeBreakpoint(ProtocolText("never")).IsSuccess());
  // Even "enabled" is absent: a removal that finds nothing must not create the maps it searched.
  EXPECT_EQ(StateKeys(), std::vector<std::string>{});

  ASSERT_TRUE(
      agent_->SetListenerBreakpoint(ProtocolText("click"), ProtocolText("div")).IsSuccess());
  ASSERT_TRUE(agent_->SetListenerBreakpoint(ProtocolText("click"), std::nullopt).IsSuccess());
  ASSERT_TRUE(
      agent_->RemoveListenerBreakpoint(ProtocolText("click"), ProtocolText("DIV")).IsSuccess());
  // "DIV" took out the entry stored as "div", since removal lowers the case as setting does. The
  // name stays because "*" is still below it.
  EXPECT_EQ(StateText(), R"({"namedBreakpoints":{"on:click":{"*":true}},"enabled":true})");
  ASSERT_TRUE(agent_->RemoveListenerBreakpoint(ProtocolText("other"), std::nullopt).IsSuccess());
  EXPECT_TRUE(Registered());
  // The last target takes everything with it: the name, then the map of names, then the flag and
  // the registration.
  ASSERT_TRUE(agent_->RemoveListenerBreakpoint(ProtocolText("click"), std::nullopt).IsSuccess());
  EXPECT_FALSE(Registered());
  EXPECT_EQ(StateKeys(), std::vector<std::string>{});

  // Names and targets outside ASCII (and with NUL in them) are removed by their exact text.
  const RefString wide_event = ProtocolText(std::string("ping\xE2\x82\xAC\0x", 9));
  // The event's length, 9, is given outright: four letters, three bytes, the NUL and the x.
  // Without it the string would end at the NUL and equal the shorter name set next.
  ASSERT_TRUE(agent_->SetListenerBreakpoint(wide_event, ProtocolText("\xCE\xA9mega")).IsSuccess());
  ASSERT_TRUE(
      agent_->SetListenerBreakpoint(ProtocolText("ping\xE2\x82\xAC"), std::nullopt).IsSuccess());
  // Only the ASCII letters of the target differ in case; the two bytes before them are the same as
  // when it was set.
  ASSERT_TRUE(
      agent_->RemoveListenerBreakpoint(wide_event, ProtocolText("\xCE\xA9MEGA")).IsSuccess());
  ASSERT_TRUE(agent_->SetUrlBreakpoint(ProtocolText("/\xC3\xA9t\xC3\xA9")).IsSuccess());
  ASSERT_TRUE(agent_->RemoveUrlBreakpoint(ProtocolText("/\xC3\xA9t\xC3\xA9")).IsSuccess());
  // The shorter name is still there. A comparison that stopped at the NUL could have confused the
  // two.
  EXPECT_EQ(AgentState()->GetObject("namedBreakpoints")->size(), 1u);
  // The map of request texts goes with its last entry and is not left behind empty.
  EXPECT_EQ(AgentState()->GetObject("urlBreakpoints"), nullptr);
  ASSERT_TRUE(
      agent_->RemoveListenerBreakpoint(ProtocolText("ping\xE2\x82\xAC"), std::nullopt).IsSuccess());
  EXPECT_FALSE(Registered());

  // The same for request texts, and hooks that find nothing make nothing.
  ASSERT_TRUE(agent_->SetUrlBreakpoint(ProtocolText("x")).IsSuccess());
  ASSERT_TRUE(agent_->RemoveUrlBreakpoint(ProtocolText("x")).IsSuccess());
  // "y" was never set and "x" is already gone, so this runs on a state without the map and must
  // not create it.
  ASSERT_TRUE(agent_->RemoveUrlBreakpoint(ProtocolText("y")).IsSuccess());
  agent_->OnUrl(ProtocolText("https://x.example/"));
  agent_->OnProbeMessage(ProtocolText("error"));
  EXPECT_FALSE(Registered());
  EXPECT_EQ(StateKeys(), std::vector<std::string>{});
  EXPECT_TRUE(pauses_.empty());
}

TEST_F(BreakpointAgentTest, RequestTextsMatchInKeyOrderAndTheEmptyTextWatchesEveryUrl) {
  Load(kNested);
  // Both texts occur in the first URL below, yet it pauses once, for "api": the first key that
  // matches ends the search.
  ASSERT_TRUE(agent_->SetUrlBreakpoint(ProtocolText("api")).IsSuccess());
  ASSERT_TRUE(agent_->SetUrlBreakpoint(ProtocolText("api/v2")).IsSuccess());
  agent_->OnUrl(ProtocolText("https://a.example/api/v2/items"));
  // Texts match with case, so "api" is not found in "API". The null URL after it matches nothing
  // either.
  agent_->OnUrl(ProtocolText("https://a.example/API"));
  agent_->OnUrl(RefString());
  ASSERT_TRUE(agent_->SetUrlBreakpoint(ProtocolText("")).IsSuccess());
  agent_->OnUrl(ProtocolText("https://a.example/other"));
  ASSERT_TRUE(agent_->RemoveUrlBreakpoint(ProtocolText("")).IsSuccess());
  // Turning it off stores false and does not drop the key. The fallback of true makes this fail if
  // the key were missing.
  EXPECT_EQ(AgentState()->BooleanOr("pauseOnEveryUrl", true), false);
  agent_->OnUrl(ProtocolText("https://a.example/other"));
  // A pause from the flag reports an empty "breakpointUrl", which tells the client that no
  // particular text matched.
  EXPECT_EQ(
      pauses_,
      (std::vector<std::string>{
          R"(break requestUrl {"breakpointUrl":"api","url":"https://a.example/api/v2/items"})",
          R"(break requestUrl {"breakpointUrl":"","url":"https://a.example/other"})"}));
}

TEST_F(BreakpointAgentTest, ProbeEventsAndTheBlockingProbe) {
  Load(kNested);
  // Each row names a probe, a hook to call and the one pause expected. The blocking hook breaks at
  // once and keeps an empty directive in its details, while the hook with a detail leaves
  // "errorText" out when it is empty. For messages the text decides: "An ERROR: x" contains
  // "error" in some case and goes to the error probe; other text, and a null one, goes to the
  // warning probe.
  struct Case {
    const char* probe;
    // A plain function pointer, so the lambdas in the rows can capture nothing and get the agent
    // as their argument.
    void (*raise)(BreakpointAgent*);
    const char* pause;
  } cases[] = {
      {"scriptRefused", [](BreakpointAgent* a) { a->OnBlockingProbeEvent(ProtocolText("")); },
       R"(break engineEvent {"eventName":"probe:scriptRefused","refusingDirective":""})"},
      {"scriptRefused",
       [](BreakpointAgent* a) { a->OnBlockingProbeEvent(ProtocolText("script-src")); },
       R"(break engineEvent {"eventName":"probe:scriptRefused","refusingDirective":"script-src"})"},
      {"drawingContextError",
       [](BreakpointAgent* a) { a->OnProbeEventWithDetail(ProtocolText("")); },
       R"(schedule engineEvent {"eventName":"probe:drawingContextError"})"},
      {"drawingContextError",
       [](BreakpointAgent* a) { a->OnProbeEventWithDetail(ProtocolText("lost")); },
       R"(schedule engineEvent {"eventName":"probe:drawingContextError","errorText":"lost"})"},
      {"drawingContextError",
       [](BreakpointAgent* a) { a->OnProbeMessage(ProtocolText("An ERROR: x")); },
       R"(schedule engineEvent {"eventName":"probe:drawingContextError"})"},
      {"drawingContextWarning",
       [](BreakpointAgent* a) { a->OnProbeMessage(ProtocolText("slow path")); },
       R"(schedule engineEvent {"eventName":"probe:drawingContextWarning"})"},
      {"drawingContextWarning", [](BreakpointAgent* a) { a->OnProbeMessage(RefString()); },
       R"(schedule engineEvent {"eventName":"probe:drawingContextWarning"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pause);
    pauses_.clear();
    // Unwatched, nothing pauses.
    c.raise(agent_.get());
    EXPECT_TRUE(pauses_.empty());
    ASSERT_TRUE(agent_->SetProbeBreakpoint(ProtocolText(c.probe)).IsSuccess());
    c.raise(agent_.get());
    EXPECT_EQ(pauses_, std::vector<std::string>{c.pause});
    // Neighbouring rows use the same probe, and each starts by checking that nothing pauses while
    // it is unwatched, so the breakpoint must not be carried over.
    ASSERT_TRUE(agent_->RemoveProbeBreakpoint(ProtocolText(c.probe)).IsSuccess());
  }
}

// Commands through the domain's dispatcher: parameters are checked before the agent is reached.
TEST_F(BreakpointAgentTest, CommandsThroughTheDispatcher) {
  Load(kNested);
  // The id is known only at run time, so it is put in place of LEAF in the texts. The last two
  // messages have no LEAF and go out unchanged.
  const std::string leaf = std::to_string(IdOf("leaf"));
  const char* texts[] = {
      R"({"id":1,"method":"DomBreakpoint.setNodeBreakpoint","params":{"nodeId":LEAF}})",
      R"({"id":2,"method":"DomBreakpoint.setNodeBreakpoint","params":{"nodeId":LEAF,"type":"nodeRemoval"}})",
      R"({"id":3,"method":"DomBreakpoint.setRequestBreakpoint","params":{"url":7}})",
      R"({"id":4,"method":"DomBreakpoint.setRequestBreakpoint","params":{"url":"/x"}})",
  };
  for (const char* text : texts) {
    std::string message = text;
    if (size_t at = message.find("LEAF"); at != std::string::npos) message.replace(at, 4, leaf);
    (void)router_->Dispatch(ParseJsonValueFromText(ProtocolText(message)));
  }
  // Every message gets a reply, the refused ones too, so the replies line up with the texts by
  // index.
  ASSERT_EQ(channel_.replies.size(), 4u);
  // -32602 is JSON-RPC's code for invalid parameters: here "type" is missing, and in the third
  // message "url" is a number.
  EXPECT_NE(channel_.replies[0].find("-32602"), std::string::npos) << channel_.replies[0];
  EXPECT_EQ(channel_.replies[1], R"({"id":2,"result":{}})");
  EXPECT_NE(channel_.replies[2].find("-32602"), std::string::npos) << channel_.replies[2];
  EXPECT_EQ(channel_.replies[3], R"({"id":4,"result":{}})");
  // Only the second message reached leaf, giving it the nodeRemoval bit alone. A trace of the
  // refused first one would show as a further bit.
  EXPECT_EQ(Mask("leaf"), 0b100u);
  EXPECT_NE(StateText().find(R"("urlBreakpoints":{"/x":true})"), std::string::npos);
}

}  // namespace
}  // namespace engine
