/*
 * Checks a node-tree agent, which hands a page's DOM to a client as numbered records and reports
 * later changes as JSON notifications. Most tests call the agent directly; one sends JSON commands
 * through a page session, and another fixture covers a page with an iframe. The usual path is: a
 * script builds nodes, a root request enables the agent and numbers the tree, the setup's
 * notifications are dropped, a change is made, and the recording channel is read. That order
 * matters, because changes under nodes the client has no id for are not described to it. Agent,
 * router, instrumentation and channel share state through raw pointers, so the fixtures tear them
 * down in a fixed order.
 */
#include "engine/inspector/node_tree_agent.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/dom/shadow/insertion_point.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/inspection_probes.h"
#include "engine/inspector/page_inspection_session.h"
#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/test/recording_channel.h"
#include "runtime_base/url/parsed_url.h"
#include "runtime_base/url/security_origin.h"

namespace engine {
namespace {

// A page with html, head and body, whose node-tree agent answers commands given as JSON texts and
// sees the page's changes made by its scripts.
class NodeTreeAgentTest : public FrameTest {
 protected:
  // The frame comes first because the frame list and the instrumentation are built from it.
  // Attaching links the agent to the router and the saved state but does not enable it, so
  // building html, head and body leaves no ids bound: the first root request still starts at 1.
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    frames_ = std::make_unique<InspectedFrames>(frame_);
    router_ = std::make_unique<ProtocolRouter>(&channel_, false);
    instrumentation_ = std::make_unique<ScopedPageInstrumentation>(frame_, &agents_);
    agent_ = std::make_unique<NodeTreeAgent>(frames_.get(), runner_);
    agent_->Attach(&agents_, router_.get(), &state_);
    Run("var html = document.appendChild(document.createElement('html'));"
        "var head = html.appendChild(document.createElement('head'));"
        "var body = html.appendChild(document.createElement('body'));");
  }
  // The agent goes first, since it was given pointers to the frame list, the router and the agent
  // registry. The instrumentation and the router follow, and the base fixture takes the frame down
  // last.
  void TearDown() override {
    agent_.reset();
    instrumentation_.reset();
    router_.reset();
    FrameTest::TearDown();
  }

  // The fatal assertion returns from this helper alone, so after a script that threw, the calling
  // test goes on and its later checks may fail too. The script text is printed to tell which one
  // it was.
  void Run(const std::string& script) {
    ASSERT_NE(RunInFrame(frame_, script), "<threw>") << script;
  }

  // Moving the list out leaves the channel empty, so the next call returns just what arrived since
  // this one. Tests also call it with the result ignored, to drop the messages of their own setup.
  std::vector<std::string> TakeNotifications() { return std::move(channel_.notifications); }
  // Asking for the root enables the agent if it was disabled and numbers the tree afresh, so ids
  // must be read after the last call. With no depth given, two levels below the document are sent;
  // -1 sends the whole tree. On an error the expectation fails and the record may be null, which
  // callers do not check.
  std::unique_ptr<NodeTreeNodeRecord> Root(std::optional<int32_t> depth = std::nullopt) {
    std::unique_ptr<NodeTreeNodeRecord> root;
    EXPECT_TRUE(agent_->GetRootNode(depth, std::nullopt, &root).IsSuccess());
    return root;
  }
  // Holds just for a document without a doctype, which would otherwise be the first child. The
  // body is taken as the last child of html, so scripts must not append anything after it.
  Node* Html() const { return frame_->document()->firstChild(); }
  Node* Body() const { return Html()->lastChild(); }

  InProcessFrame* frame_ = nullptr;
  // Posted tasks wait here until a test runs them, which lets a test look at the notifications
  // both before and after the agent's delayed work.
  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  std::unique_ptr<InspectedFrames> frames_;
  // The channel, state and registry are declared before the objects that receive their addresses.
  // Members are destroyed in reverse order, so they outlive those objects even if TearDown did not
  // run.
  RecordingChannel channel_;
  // Survives a reset of the agent, so a second agent attached to it can pick up what the first one
  // saved.
  ProtocolObject state_;
  InstrumentingAgents agents_;
  std::unique_ptr<ProtocolRouter> router_;
  std::unique_ptr<ScopedPageInstrumentation> instrumentation_;
  std::unique_ptr<NodeTreeAgent> agent_;
  int next_call_ = 0;
};

// Each tree here has four bound nodes: document, html, head and body. The first takes ids 1 to 4,
// the second 5 to 8, and the one after disable and enable starts at 9. An id the client saw once
// therefore does not come to mean another node.
TEST_F(NodeTreeAgentTest, IdsStartAtOneAndContinueAfterDisableAndANewTree) {
  std::unique_ptr<NodeTreeNodeRecord> root = Root();
  EXPECT_EQ(root->node_id, 1);
  ASSERT_NE(root->children, nullptr);
  ASSERT_EQ(root->children->size(), 1u);
  const NodeTreeNodeRecord& html = *root->children->at(0);
  EXPECT_EQ(html.node_id, 2);
  EXPECT_EQ(html.parent_id, 1);
  EXPECT_EQ(RefStringToUtf8(html.local_name), "html");
  ASSERT_NE(html.children, nullptr);
  ASSERT_EQ(html.children->size(), 2u);
  EXPECT_EQ(html.children->at(0)->node_id, 3);
  EXPECT_EQ(html.children->at(1)->node_id, 4);
  // Depth 2 stops below body: its children were not sent.
  EXPECT_EQ(html.children->at(1)->children, nullptr);

  // A second tree binds again with higher ids, and so does one after disable and enable.
  EXPECT_EQ(Root()->node_id, 5);
  EXPECT_TRUE(agent_->Disable().IsSuccess());
  // Disabling drops the bindings, and 0 is the answer for a node without an id.
  EXPECT_EQ(agent_->IdForNode(Html()), 0);
  // Disabling an agent that is not enabled is an error, not a silent success. That the first call
  // succeeded shows the root request had enabled the agent, as nothing called Enable before it.
  ResponseStatus twice = agent_->Disable();
  EXPECT_FALSE(twice.IsSuccess());
  EXPECT_EQ(twice.code, -32000);
  EXPECT_TRUE(agent_->Enable().IsSuccess());
  EXPECT_EQ(Root()->node_id, 9);
}

// A later agent on the same connection state comes back enabled and sees the page's changes.
TEST_F(NodeTreeAgentTest, RestoreFromTheSavedState) {
  agent_->Enable();
  // Destroying the agent must also take it out of the registry, or the probes would go on calling
  // a dead object.
  agent_.reset();
  EXPECT_FALSE(agents_.HasAgents(AgentKind::kNodeTree));
  agent_ = std::make_unique<NodeTreeAgent>(frames_.get(), runner_);
  agent_->Attach(&agents_, router_.get(), &state_);
  // Attaching to a state that says enabled is not enough: the agent joins the registry when
  // Restore reads that state.
  EXPECT_FALSE(agents_.HasAgents(AgentKind::kNodeTree));
  static_cast<ProtocolAgent*>(agent_.get())->Restore();
  EXPECT_TRUE(agent_->IsEnabled());
  EXPECT_TRUE(agents_.HasAgents(AgentKind::kNodeTree));
  // Restoring brings back the enabled flag but no numbered tree. The tree has to be requested
  // first, so that the change to head concerns a node the client knows.
  Root();
  TakeNotifications();
  Run("head.appendChild(document.createElement('meta'));");
  EXPECT_EQ(TakeNotifications().size(), 1u);
}

// The body gets four DOM children: a blank text, p, another blank text and span. Just p and span
// are counted and sent, so the count is 2. Space, newline, tab, carriage return and form feed all
// count as white space here.
TEST_F(NodeTreeAgentTest, WhitespaceOnlyTextIsNeverBoundOrCounted) {
  Run("body.appendChild(document.createTextNode(' \\n\\t '));"
      "body.appendChild(document.createElement('p'));"
      "body.appendChild(document.createTextNode('\\r\\f'));"
      "var lone = body.appendChild(document.createElement('span'));"
      "lone.appendChild(document.createTextNode(' '));");
  std::unique_ptr<NodeTreeNodeRecord> root = Root(-1);
  const NodeTreeNodeRecord& body = *root->children->at(0)->children->at(1);
  EXPECT_EQ(body.child_node_count, 2);
  ASSERT_EQ(body.children->size(), 2u);
  EXPECT_EQ(RefStringToUtf8(body.children->at(0)->node_name), "p");
  // A container whose only children are hidden texts has none to show.
  const NodeTreeNodeRecord& span = *body.children->at(1);
  EXPECT_EQ(span.child_node_count, 0);
  ASSERT_NE(span.children, nullptr);
  EXPECT_TRUE(span.children->empty());
  // The hidden texts exist in the DOM but stay without an id, even after the whole tree was sent.
  EXPECT_EQ(agent_->IdForNode(Body()->firstChild()), 0);
  EXPECT_EQ(agent_->IdForNode(Body()->lastChild()->firstChild()), 0);
}

// The em lies two levels below body, and the default root request stops at body. Pushing its path
// therefore has to send the missing child lists from the nearest known ancestor downwards before
// em can have an id.
TEST_F(NodeTreeAgentTest, LookupsAndPushingAPath) {
  Run("var deep = body.appendChild(document.createElement('div'))"
      "               .appendChild(document.createElement('em'));"
      "deep.appendChild(document.createTextNode('x'));");
  Node* em = Body()->firstChild()->firstChild();
  Node* node = nullptr;
  // Before the client asked for the tree nothing can be pushed.
  EXPECT_EQ(agent_->PushNodePathToTool(em), 0);
  // Clears the channel so that the count of two below covers the push alone.
  TakeNotifications();
  Root();
  EXPECT_EQ(agent_->IdForNode(em), 0);
  int32_t id = agent_->PushNodePathToTool(em);
  EXPECT_NE(id, 0);
  EXPECT_EQ(agent_->IdForNode(em), id);
  std::vector<std::string> sent = TakeNotifications();
  ASSERT_EQ(sent.size(), 2u);  // body's children, then the div's
  EXPECT_TRUE(Contains(sent[0], R"("method":"NodeTree.setChildren")"));
  ASSERT_TRUE(agent_->NodeForId(id, &node).IsSuccess());
  EXPECT_EQ(node, em);

  Element* element = nullptr;
  // The text gets a valid id of its own, so the failure that follows comes from the node's kind,
  // not from an unknown id. The output pointer stays null in that case.
  int32_t text_id = agent_->PushNodePathToTool(em->firstChild());
  EXPECT_NE(text_id, 0);
  ResponseStatus not_element = agent_->ElementForId(text_id, &element);
  EXPECT_FALSE(not_element.IsSuccess());
  EXPECT_EQ(element, nullptr);
  // Zero, a negative number and an id that was not handed out all fail the lookup in the same way.
  for (int32_t bad : {0, -1, 99999}) {
    EXPECT_FALSE(agent_->NodeForId(bad, &node).IsSuccess()) << bad;
  }
  // A node of a tree the document no longer holds is sent with parent 0 and gets an id.
  Node* div = Body()->firstChild();
  // The pointer to the div is read before this removal, because body no longer leads to it
  // afterwards.
  Run("var gone = body.removeChild(body.firstChild);");
  TakeNotifications();
  int32_t detached_id = agent_->PushNodePathToTool(em);
  EXPECT_NE(detached_id, 0);
  sent = TakeNotifications();
  ASSERT_GE(sent.size(), 1u);
  EXPECT_TRUE(Contains(sent[0], R"({"method":"NodeTree.setChildren","params":{"parentId":0,)"));
  // The push returned an id for em, yet this lookup still answers 0 for the div above it. For a
  // detached tree, use the id the push returns and do not count on finding its nodes through this
  // lookup.
  EXPECT_EQ(agent_->IdForNode(div), 0);
}

// The mend of the id counter: the last id is handed out once, then binding is refused with an
// error instead of wrapping into ids the client holds.
TEST_F(NodeTreeAgentTest, SpentIdCounterRefusesInsteadOfWrapping) {
  // Leaves two ids. Depth 0 binds the document alone and takes the first of them. The next tree
  // needs four ids but has one left, so it must fail partway through binding.
  agent_->SetNextIdForTesting(NodeTreeAgent::kLastNodeId - 1);
  std::unique_ptr<NodeTreeNodeRecord> root;
  EXPECT_TRUE(agent_->GetRootNode(0, std::nullopt, &root).IsSuccess());
  EXPECT_EQ(root->node_id, NodeTreeAgent::kLastNodeId - 1);
  ResponseStatus status = agent_->GetRootNode(std::nullopt, std::nullopt, &root);
  EXPECT_FALSE(status.IsSuccess());
  EXPECT_EQ(status.code, -32000);
  // A failed request leaves no half-bound tree behind: even the document, which comes first in the
  // numbering, has no id afterwards.
  EXPECT_EQ(agent_->IdForNode(frame_->document()), 0);
  std::unique_ptr<NodeRecordList> all;
  EXPECT_FALSE(agent_->ListAllNodes(std::nullopt, std::nullopt, &all).IsSuccess());
}

// Body's own record is known after the default root request, but its children were not sent, so
// the first valid call has something to send. Depth must be -1 or at least 1; 0 and -2 are refused
// and produce no notification.
TEST_F(NodeTreeAgentTest, SendChildrenDepths) {
  Run("var list = body.appendChild(document.createElement('ul'));"
      "list.appendChild(document.createElement('li')).appendChild(document.createTextNode('a'));"
      "list.appendChild(document.createElement('li'));");
  Root();
  int32_t body = agent_->IdForNode(Body());
  for (int32_t depth : {0, -2}) {
    ResponseStatus status = agent_->SendChildren(body, depth, std::nullopt);
    EXPECT_FALSE(status.IsSuccess()) << depth;
    EXPECT_EQ(status.code, -32000);
  }
  EXPECT_TRUE(TakeNotifications().empty());
  // -1 sends the whole subtree in one notification.
  EXPECT_TRUE(agent_->SendChildren(body, -1, std::nullopt).IsSuccess());
  std::vector<std::string> sent = TakeNotifications();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(Contains(sent[0], R"("nodeName":"li")"));
  EXPECT_TRUE(Contains(sent[0], R"("nodeValue":"a")"));
  // Follows ul, li and then the text, three levels below body: sending the subtree also bound the
  // nodes deep inside it.
  EXPECT_NE(agent_->IdForNode(Body()->firstChild()->firstChild()->firstChild()), 0);
  // Sent children are not sent again.
  EXPECT_TRUE(agent_->SendChildren(body, 1, std::nullopt).IsSuccess());
  EXPECT_TRUE(TakeNotifications().empty());
  // An id naming nothing succeeds and sends nothing.
  EXPECT_TRUE(agent_->SendChildren(4242, std::nullopt, std::nullopt).IsSuccess());
}

// Builds records for several kinds of node and checks the fields that are derived and not simply
// copied: flattened attributes, shortened text, counts without blank texts, the base address and
// distributed nodes.
TEST_F(NodeTreeAgentTest, RecordFields) {
  Run("var p = body.appendChild(document.createElement('p'));");
  Run("p.setAttribute('class', 'x'); p.setAttribute('title', 't');");
  Run("p.appendChild(document.createTextNode(' '));");
  Run("body.appendChild(document.createTextNode('y'.repeat(10001)));");
  std::unique_ptr<NodeTreeNodeRecord> root = Root(-1);
  // 9 is the DOM's node type for a document.
  EXPECT_EQ(root->node_type, 9);
  EXPECT_EQ(RefStringToUtf8(*root->document_url), "https://a.example/");
  const NodeTreeNodeRecord& html = *root->children->at(0);
  EXPECT_TRUE(html.frame_id.has_value());
  const NodeTreeNodeRecord& body = *html.children->at(1);
  // The two are p and the long text. The blank text inside p is p's own child and shows up in p's
  // count, which is 0.
  ASSERT_EQ(body.children->size(), 2u);
  const NodeTreeNodeRecord& p = *body.children->at(0);
  ASSERT_NE(p.attributes, nullptr);
  std::vector<std::string> attributes;
  // Attributes come as one flat list in which each name is followed by its value, so two
  // attributes give four entries.
  for (const RefString& text : *p.attributes) attributes.push_back(RefStringToUtf8(text));
  EXPECT_EQ(attributes, (std::vector<std::string>{"class", "x", "title", "t"}));
  EXPECT_EQ(p.child_node_count, 0);
  const RefString& cut = body.children->at(1)->node_value;
  // A value of 10001 characters is cut to 10000 and an ellipsis is added, which again makes 10001.
  // The length alone cannot tell a cut value from a whole one, so the last kept character and the
  // ellipsis are checked too.
  ASSERT_EQ(cut.Length(), 10001u);
  EXPECT_EQ(cut[9999], u'y');
  EXPECT_EQ(cut[10000], u'\u2026');

  // The document's base address follows a base element.
  EXPECT_EQ(RefStringToUtf8(*root->base_url), "https://a.example/");
  Document* document = frame_->document();
  // Sets the address on the document directly, with no base element in the tree. The update call
  // then works out the base address that the next root record reports.
  document->set_base_element_url(runtime_base::ParsedUrl("https://cdn.example/assets/"));
  document->UpdateBaseUrl();
  EXPECT_EQ(RefStringToUtf8(*Root(1)->base_url), "https://cdn.example/assets/");

  // An insertion point of a legacy tree names the host children it shows, without hidden text.
  BindingErrorState errors;
  Element* host = document->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("div")).get());
  Body()->AppendChild(host, &errors);
  Node* shown = host->AppendChild(Text::Create(document, MakeProtocolText("shown")), &errors);
  host->AppendChild(Text::Create(document, MakeProtocolText(" ")), &errors);
  // The host already has its two children when the legacy root is made, so the insertion point has
  // both to choose from at the distribution below. The record must list just the visible text.
  ShadowRoot* legacy = host->CreateLegacyShadowRoot(&errors);
  Element* point =
      ContentElement::Create(*document, QualifiedNameRef::Adopt(HtmlTagName("content")).get());
  legacy->AppendChild(point, &errors);
  ASSERT_TRUE(point->HasFlag(kNodeIsInsertionPoint));
  // Distribution has to be computed before the record is built, because the record reads the list
  // of nodes assigned to the insertion point.
  document->UpdateDistribution();
  // A map of the test's own receives the ids, which keeps this record's numbering apart from the
  // tree the agent has sent.
  NodeIdMap points;
  std::unique_ptr<NodeTreeNodeRecord> point_record =
      agent_->BuildNodeRecord(point, 1, false, &points, nullptr);
  ASSERT_NE(point_record->distributed_nodes, nullptr);
  ASSERT_EQ(point_record->distributed_nodes->size(), 1u);
  // A distributed node is named by its registry id, which exists whether or not the client has
  // been sent that node.
  EXPECT_EQ(point_record->distributed_nodes->at(0)->backend_node_id,
            static_cast<int32_t>(NodeIdRegistry::Get().IdForNode(shown)));
  EXPECT_EQ(RefStringToUtf8(point_record->distributed_nodes->at(0)->node_name), "#text");

  // At depth 0 a lone text child comes along, hidden or not.
  NodeIdMap map;
  // The first child of body is p with its single blank text. The count stays 0 because blank text
  // is not counted, while the child list has one entry, so count and list size may differ here.
  std::unique_ptr<NodeTreeNodeRecord> lone =
      agent_->BuildNodeRecord(Body()->firstChild(), 0, false, &map, nullptr);
  ASSERT_NE(lone->children, nullptr);
  EXPECT_EQ(lone->children->size(), 1u);
  EXPECT_EQ(lone->child_node_count, 0);
}

// Unlike the root request, this listing does not enable the agent and fails while it is disabled.
// Children come before their parent: head, body, html, then the document. Depth 0 leaves the
// document alone.
TEST_F(NodeTreeAgentTest, ListAllNodesIsPostOrderWithTheDocumentLast) {
  std::unique_ptr<NodeRecordList> all;
  EXPECT_FALSE(agent_->ListAllNodes(std::nullopt, std::nullopt, &all).IsSuccess());
  agent_->Enable();
  ASSERT_TRUE(agent_->ListAllNodes(std::nullopt, std::nullopt, &all).IsSuccess());
  std::vector<std::string> names;
  for (const auto& record : *all) names.push_back(RefStringToUtf8(record->node_name));
  EXPECT_EQ(names, (std::vector<std::string>{"head", "body", "html", "#document"}));
  ASSERT_TRUE(agent_->ListAllNodes(0, std::nullopt, &all).IsSuccess());
  EXPECT_EQ(all->size(), 1u);
}

TEST_F(NodeTreeAgentTest, ChangesOfTheTreeReachTheClient) {
  Run("var box = body.appendChild(document.createElement('div'));");
  // The whole tree is requested so that the empty box counts as sent with its children. Otherwise
  // the insertion below would be reported as a changed count and not as an inserted node.
  Root(-1);
  int32_t body = agent_->IdForNode(Body());
  int32_t box = agent_->IdForNode(Body()->firstChild());
  TakeNotifications();
  // White space is silent.
  Run("box.appendChild(document.createTextNode('  '));");
  EXPECT_TRUE(TakeNotifications().empty());
  // The first child of a sent empty container follows no sibling.
  Run("var first = box.appendChild(document.createElement('i'));");
  std::vector<std::string> sent = TakeNotifications();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(Contains(sent[0], R"("method":"NodeTree.childInserted","params":{"parentNodeId":)" +
                                    std::to_string(box) + R"(,"previousNodeId":0,)"));
  // Under a parent whose children the client never got, only the count changes.
  Run("first.appendChild(document.createElement('b')); "
      "first.appendChild(document.createElement('b'));"
      "first.removeChild(first.firstChild);");
  // The new i element was reported without a child list, so its children are unknown to the
  // client. Adding two b elements and removing one gives the counts 1, 2 and 1, with no insert or
  // remove notice.
  sent = TakeNotifications();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_TRUE(Contains(sent[0], R"("childNodeCount":1)"));
  EXPECT_TRUE(Contains(sent[1], R"("childNodeCount":2)"));
  EXPECT_TRUE(Contains(sent[2], R"("childNodeCount":1)"));
  // A moved node comes back with a new id.
  int32_t old_id = agent_->IdForNode(Body()->firstChild()->firstChild());
  Run("body.appendChild(first);");
  // Moving a node within the page is reported as a removal from box followed by an insertion under
  // body. The removal drops the old id, so the id has to be read again.
  sent = TakeNotifications();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(Contains(sent[0], R"("method":"NodeTree.childRemoved")"));
  EXPECT_TRUE(Contains(sent[1], R"("parentNodeId":)" + std::to_string(body)));
  int32_t new_id = agent_->IdForNode(Body()->lastChild());
  EXPECT_GT(new_id, old_id);
  // Attributes and text.
  Run("box.setAttribute('data-k', 'v'); box.removeAttribute('data-k');");
  sent = TakeNotifications();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(Contains(sent[0], R"("method":"NodeTree.attributeChanged","params":{"nodeId":)" +
                                    std::to_string(box) + R"(,"name":"data-k","value":"v"})"));
  EXPECT_TRUE(Contains(sent[1], R"("method":"NodeTree.attributeRemoved")"));
  // Swallows one attribute change and no more: setting a to 1 is silent, setting it to 2 is
  // reported.
  agent_->SuppressNextAttributeChange();
  Run("box.setAttribute('a', '1'); box.setAttribute('a', '2');");
  sent = TakeNotifications();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(Contains(sent[0], R"("value":"2")"));
}

TEST_F(NodeTreeAgentTest, InlineStyleChangesOfOneTaskMakeOneBatch) {
  Run("var styled = body.appendChild(document.createElement('div'));");
  Root(-1);
  int32_t styled = agent_->IdForNode(Body()->firstChild());
  TakeNotifications();
  // The page's elements here have no style engine behind them, so the probe is driven directly.
  Element* element = static_cast<Element*>(Body()->firstChild());
  // Three reports on one element before the runner has run. They must be gathered, and nothing
  // about inline styles may be sent until the posted task runs.
  for (int i = 0; i < 3; ++i) agent_->OnInlineStyleChanged(element);
  std::vector<std::string> sent = TakeNotifications();
  EXPECT_TRUE(sent.empty() || !Contains(sent.back(), "inlineStylesInvalidated"));
  runner_->RunUntilIdle();
  sent = TakeNotifications();
  int batches = 0;
  for (const std::string& text : sent) {
    if (!Contains(text, "inlineStylesInvalidated")) continue;
    ++batches;
    // The closing bracket right after the id shows that the element is listed once: with id 5 the
    // text must be [5], not [5,5,5].
    EXPECT_TRUE(Contains(text, R"("nodeIds":[)" + std::to_string(styled) + "]")) << text;
  }
  EXPECT_EQ(batches, 1);
  // A report stopped by a disable sends nothing; the element waits for the next change.
  agent_->OnInlineStyleChanged(element);
  agent_->Disable();
  runner_->RunUntilIdle();
  EXPECT_TRUE(TakeNotifications().empty());
}

// A reveal request that comes while the agent is disabled is not lost: it is kept and sent as soon
// as the agent is enabled.
TEST_F(NodeTreeAgentTest, RevealWhileDisabledArrivesAtEnable) {
  agent_->OnRevealRequested(Body());
  EXPECT_TRUE(TakeNotifications().empty());
  agent_->Enable();
  std::vector<std::string> sent = TakeNotifications();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(Contains(sent[0], "NodeTree.revealRequested"));
}

TEST_F(NodeTreeAgentTest, ShadowRootsAndTheirChanges) {
  Run("var host = body.appendChild(document.createElement('div'));");
  Root(-1);
  int32_t host = agent_->IdForNode(Body()->firstChild());
  TakeNotifications();
  Run("var shadow = host.attachShadow({mode: 'open'});"
      "shadow.appendChild(document.createElement('span'));");
  std::vector<std::string> sent = TakeNotifications();
  // The span added to the root may bring further notices, so just the first is fixed. It must be
  // the one announcing the shadow root, as later notices may refer to nodes inside it.
  ASSERT_GE(sent.size(), 1u);
  EXPECT_TRUE(Contains(sent[0], R"("method":"NodeTree.shadowRootAdded","params":{"hostId":)" +
                                    std::to_string(host)));
  EXPECT_TRUE(Contains(sent[0], R"("shadowRootType":"open")"));
}

// When the nodes a known insertion point shows change, the client hears the new list.
TEST_F(NodeTreeAgentTest, ADistributionChangeReachesTheClientForKnownInsertionPoints) {
  Run("var host = body.appendChild(document.createElement('div'));"
      "host.appendChild(document.createElement('em'));");
  Element* host = static_cast<Element*>(Body()->firstChild());
  BindingErrorState errors;
  ShadowRoot* root = host->CreateLegacyShadowRoot(&errors);
  QualifiedNameRef tag = QualifiedNameRef::Adopt(HtmlTagName("content"));
  Element* point = ContentElement::Create(*frame_->document(), tag.get());
  root->AppendChild(point, &errors);
  ASSERT_FALSE(errors.HadError());
  // Assigns em to the insertion point before the client gets the tree, so that the later change
  // adds b to a list that already exists.
  host->UpdateDistribution();
  Root(-1);
  // The insertion point sits inside the shadow tree. It needs an id here, because the change
  // notice names it by that id.
  int32_t point_id = agent_->PushNodePathToTool(point);
  ASSERT_NE(point_id, 0);
  TakeNotifications();
  // A second child joins what the point shows; nothing changes the second time.
  Run("host.appendChild(document.createElement('b'));");
  // Appending b does not by itself settle what the point shows; this call recomputes the list, and
  // the notice comes from the difference.
  host->UpdateDistribution();
  EXPECT_EQ(InsertionPoint::From(point)->distributed_nodes().size(), 2u);
  std::vector<std::string> sent = TakeNotifications();
  // The insertion of b into the host may send a notice of its own, so the distribution notices are
  // picked out before counting.
  std::vector<std::string> changes;
  for (const std::string& text : sent) {
    if (Contains(text, "NodeTree.distributionChanged")) changes.push_back(text);
  }
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(Contains(changes[0], R"("insertionPointId":)" + std::to_string(point_id)));
  EXPECT_TRUE(Contains(changes[0], R"("distributedNodes":[{"nodeType":1,"nodeName":"em",)"));
  EXPECT_TRUE(Contains(changes[0], R"({"nodeType":1,"nodeName":"b",)"));
  host->UpdateDistribution();
  EXPECT_TRUE(TakeNotifications().empty());
}

// A slot names the host children it shows without giving them ids.
TEST_F(NodeTreeAgentTest, ASlotNamesTheNodesItShows) {
  frame_->LoadHtml("https://a.example/slots",
                   runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                   "<div><em>e</em> </div>");
  // Starts from the document because the variables made by SetUp still name elements of the page
  // that was replaced.
  Run("var host = document.documentElement.lastChild.firstChild;"
      "host.attachShadow({mode: 'open'}).appendChild(document.createElement('slot'));");
  Node* host = Body()->firstChild();
  host->UpdateDistribution();
  NodeIdMap map;
  std::unique_ptr<NodeTreeNodeRecord> record =
      agent_->BuildNodeRecord(host, -1, true, &map, nullptr);
  ASSERT_NE(record->shadow_roots, nullptr);
  const NodeTreeNodeRecord& root = *record->shadow_roots->at(0);
  ASSERT_NE(root.children, nullptr);
  ASSERT_EQ(root.children->size(), 1u);
  const NodeTreeNodeRecord& slot = *root.children->at(0);
  ASSERT_NE(slot.distributed_nodes, nullptr);
  // The host has an em and a blank text; the blank one is left out of the slot's list as it is
  // from child lists.
  ASSERT_EQ(slot.distributed_nodes->size(), 1u);
  // A parsed HTML document reports element names in upper case, while the page built by SetUp
  // reports them in lower case, as in the other tests.
  EXPECT_EQ(RefStringToUtf8(slot.distributed_nodes->at(0)->node_name), "EM");
  EXPECT_EQ(slot.distributed_nodes->at(0)->node_type, 1);
}

TEST_F(NodeTreeAgentTest, ANewDocumentOfThePageReplacesTheTree) {
  Root();
  int32_t old_html = agent_->IdForNode(Html());
  ASSERT_NE(old_html, 0);
  TakeNotifications();
  frame_->LoadHtml("https://a.example/next",
                   runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                   "<!doctype html><title>t</title><p>x</p>");
  // The parser's insertions land under a document the client holds no id of: only the update.
  EXPECT_EQ(TakeNotifications(),
            (std::vector<std::string>{R"({"method":"NodeTree.documentUpdated","params":{}})"}));
  Node* node = nullptr;
  // An id from the old document must not resolve to anything, and the new tree's ids go on above
  // the old ones.
  EXPECT_FALSE(agent_->NodeForId(old_html, &node).IsSuccess());
  std::unique_ptr<NodeTreeNodeRecord> root = Root(-1);
  EXPECT_GT(root->node_id, old_html);
  EXPECT_EQ(RefStringToUtf8(*root->document_url), "https://a.example/next");
  // The doctype, type 10, and html. The parser adds html, head and body on its own, with title in
  // head and p in body, which is why html has two children and body has one.
  ASSERT_EQ(root->children->size(), 2u);
  EXPECT_EQ(root->children->at(0)->node_type, 10);
  const NodeTreeNodeRecord& html = *root->children->at(1);
  ASSERT_EQ(html.children->size(), 2u);
  EXPECT_EQ(RefStringToUtf8(html.children->at(1)->local_name), "body");
  EXPECT_EQ(html.children->at(1)->child_node_count, 1);
  // While disabled a commit changes the document silently.
  agent_->Disable();
  frame_->LoadHtml("https://a.example/third",
                   runtime_base::SecurityOrigin::Create("https", "a.example", 0), "<p>y</p>");
  EXPECT_TRUE(TakeNotifications().empty());
}

// Writes the three callbacks into one log, so a test can check their order as well as their
// number.
class RecordingListener final : public NodeTreeListener {
 public:
  void OnDocumentAdded(Document*) override { log.push_back("document added"); }
  void OnNodeRemoved(Node* node) override {
    log.push_back("removed " + RefStringToUtf8(node->nodeName()));
  }
  void OnAttributeModified(Element* element) override {
    log.push_back("changed " + RefStringToUtf8(element->nodeName()));
  }
  std::vector<std::string> log;
};

TEST_F(NodeTreeAgentTest, TheListenerHearsOfLostNodesAndChangedElements) {
  RecordingListener listener;
  // The agent holds a plain pointer to a listener on this test's stack. It is set back to null at
  // the end because the agent lives on until TearDown.
  agent_->SetListener(&listener);
  Run("var item = body.appendChild(document.createElement('li'));"
      "item.appendChild(document.createElement('b'));");
  Root(-1);
  Run("item.setAttribute('k', 'v'); body.removeChild(item);");
  // A removed subtree is reported node by node, the parent before its descendants.
  EXPECT_EQ(listener.log, (std::vector<std::string>{"changed li", "removed li", "removed b"}));
  listener.log.clear();
  frame_->LoadHtml("https://a.example/next",
                   runtime_base::SecurityOrigin::Create("https", "a.example", 0), "<p>x</p>");
  // Replacing the document gives one call for the new document and no removal call for the old
  // nodes.
  EXPECT_EQ(listener.log, (std::vector<std::string>{"document added"}));
  agent_->SetListener(nullptr);
}

TEST_F(NodeTreeAgentTest, CollectNodesAndErrorStates) {
  Run("var outer = body.appendChild(document.createElement('div'));"
      "outer.appendChild(document.createElement('div')).appendChild(document.createElement('div'));"
      "outer.attachShadow({mode: 'open'}).appendChild(document.createElement('div'));");
  auto is_div = [](Node* node) { return RefStringToUtf8(node->nodeName()) == "div"; };
  std::vector<Node*> found;
  // The depth counts the starting node here: with 2, body is the first level and the outer div the
  // second, so one div is found. Without a limit the three nested divs are found, and entering
  // shadow roots adds the one inside, making four.
  agent_->CollectNodes(Body(), 2, false, is_div, &found);
  EXPECT_EQ(found.size(), 1u);
  found.clear();
  agent_->CollectNodes(Body(), -1, false, is_div, &found);
  EXPECT_EQ(found.size(), 3u);
  found.clear();
  agent_->CollectNodes(Body(), -1, true, is_div, &found);
  EXPECT_EQ(found.size(), 4u);

  BindingErrorState none;
  EXPECT_TRUE(NodeTreeAgent::StatusFromErrorState(none).IsSuccess());
  // The default state is a plain record: its error is read back here, never thrown.
  BindingErrorState failed;
  failed.ThrowDomException(kHierarchyRequestErrorCode, "cannot go there");
  ResponseStatus status = NodeTreeAgent::StatusFromErrorState(failed);
  EXPECT_EQ(status.code, -32000);
  // The message is made of the DOM exception's name, a colon and the text given when it was
  // thrown.
  EXPECT_EQ(RefStringToUtf8(status.message), "HierarchyRequestError: cannot go there");
  failed.Clear();
}

// A client over the page's session: the tree arrives as JSON, a page script's insertion as a
// notification, and the commands served elsewhere answer "not available".
TEST_F(NodeTreeAgentTest, ThroughThePageSession) {
  // Removes the fixture's own agent and its probes, so that the messages collected below come from
  // the session alone.
  agent_.reset();
  instrumentation_.reset();
  frame_->LoadHtml(
      "https://a.example/page", runtime_base::SecurityOrigin::Create("https", "a.example", 0),
      "<!doctype html><html><head><title>t</title></head><body><p>hi</p></body></html>");
  // Declared before the sessions, whose callbacks hold a reference to it.
  std::vector<std::string> sent;
  auto session =
      PageInspectionSession::Open(frame_, [&sent](std::string text) { sent.push_back(text); });
  session->DispatchMessage(R"({"id":1,"method":"NodeTree.enable"})");
  session->DispatchMessage(R"({"id":2,"method":"NodeTree.getRootNode","params":{"depth":-1}})");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], R"({"id":1,"result":{}})");
  EXPECT_TRUE(Contains(sent[1], R"("localName":"html")"));
  EXPECT_TRUE(Contains(sent[1], R"("localName":"head")"));
  EXPECT_TRUE(Contains(sent[1], R"("localName":"body")"));
  Run("document.documentElement.lastChild.appendChild(document.createElement('article'));");
  session->DispatchMessage(R"({"id":3,"method":"NodeTree.deleteNode","params":{"nodeId":2}})");
  // Two replies came before. The insertion, the removal and the reply to the delete command make
  // five.
  ASSERT_EQ(sent.size(), 5u);
  // Ids in tree order: the document, doctype, html, head, title, its text, body (7), p (8), ...
  EXPECT_TRUE(Contains(
      sent[2],
      R"({"method":"NodeTree.childInserted","params":{"parentNodeId":7,"previousNodeId":8,)"))
      << sent[2];
  EXPECT_TRUE(Contains(sent[2], R"("localName":"article")"));
  // The doctype goes, as an edit the client is told of before the reply.
  EXPECT_EQ(sent[3],
            R"({"method":"NodeTree.childRemoved","params":{"parentNodeId":1,"nodeId":2}})");
  EXPECT_EQ(sent[4], R"({"id":3,"result":{}})");
  // The state has to be read while the session still exists. Once it is closed, the insertion of
  // aside must add nothing to the five messages.
  std::string state = session->StateText();
  session.reset();
  Run("document.documentElement.lastChild.appendChild(document.createElement('aside'));");
  EXPECT_EQ(sent.size(), 5u);

  // A session handed that state text finds the domain enabled: the page's changes reach it
  // without an enable, and disabling succeeds at once. One with no state starts disabled.
  auto restored = PageInspectionSession::Open(
      frame_, [&sent](std::string text) { sent.push_back(text); }, state);
  restored->DispatchMessage(R"({"id":1,"method":"NodeTree.getRootNode","params":{"depth":-1}})");
  Run("document.documentElement.lastChild.appendChild(document.createElement('nav'));");
  restored->DispatchMessage(R"({"id":2,"method":"NodeTree.disable"})");
  // Three more than before: the reply with the tree, the insertion of nav and the reply to the
  // disable command.
  ASSERT_EQ(sent.size(), 8u);
  EXPECT_TRUE(Contains(sent[6], R"("localName":"nav")")) << sent[6];
  EXPECT_EQ(sent[7], R"({"id":2,"result":{}})");
  restored.reset();
  auto fresh =
      PageInspectionSession::Open(frame_, [&sent](std::string text) { sent.push_back(text); });
  // With no state handed over, this session starts out disabled, so the same command that
  // succeeded above is now an error.
  fresh->DispatchMessage(R"({"id":1,"method":"NodeTree.disable"})");
  ASSERT_EQ(sent.size(), 9u);
  EXPECT_TRUE(Contains(sent[8], R"("code":-32000)")) << sent[8];
}

// A running page with an iframe: the client sees the frame's document inside the element showing
// it, and reads that element again when the frame takes a new document.
class NodeTreeAgentFramesTest : public EnginePageTest {
 protected:
  // Called by the test after it has committed a page, and not from a SetUp, so the agent starts on
  // a page whose frames are already there. It is enabled at once.
  void Attach() {
    frames_ = std::make_unique<InspectedFrames>(MainInProcessFrame());
    router_ = std::make_unique<ProtocolRouter>(&channel_, false);
    instrumentation_ = std::make_unique<ScopedPageInstrumentation>(MainInProcessFrame(), &agents_);
    agent_ = std::make_unique<NodeTreeAgent>(frames_.get(), runner_);
    agent_->Attach(&agents_, router_.get(), &state_);
    ASSERT_TRUE(agent_->Enable().IsSuccess());
  }
  void TearDown() override {
    agent_.reset();
    instrumentation_.reset();
    router_.reset();
    EnginePageTest::TearDown();
  }
  // The record of the element named `id` among the records below `record`, or null.
  static const NodeTreeNodeRecord* Find(const NodeTreeNodeRecord& record, const std::string& id) {
    // Names sit at even positions with their values next to them. The bound on i + 1 keeps the
    // loop inside an empty list and one of odd length.
    if (record.attributes != nullptr) {
      const std::vector<RefString>& texts = *record.attributes;
      for (size_t i = 0; i + 1 < texts.size(); i += 2) {
        if (RefStringToUtf8(texts[i]) == "id" && RefStringToUtf8(texts[i + 1]) == id) {
          return &record;
        }
      }
    }
    // Looks into a frame's document before the element's own children and returns the first match.
    // Shadow roots are not searched.
    if (record.content_document != nullptr) {
      if (const NodeTreeNodeRecord* found = Find(*record.content_document, id)) return found;
    }
    if (record.children != nullptr) {
      for (const auto& child : *record.children) {
        if (const NodeTreeNodeRecord* found = Find(*child, id)) return found;
      }
    }
    return nullptr;
  }

  std::unique_ptr<InspectedFrames> frames_;
  RecordingChannel channel_;
  ProtocolObject state_;
  InstrumentingAgents agents_;
  std::unique_ptr<ProtocolRouter> router_;
  std::unique_ptr<ScopedPageInstrumentation> instrumentation_;
  std::unique_ptr<NodeTreeAgent> agent_;
};

TEST_F(NodeTreeAgentFramesTest, AFramesDocumentIsShownInsideItsOwnerAndReadAgainWhenReplaced) {
  Commit("<p id=outer></p><iframe id=f srcdoc='<p id=inner>inside</p>'></iframe>");
  // The child frame and its document must exist before the agent attaches, since the first tree is
  // expected to show them already.
  InProcessFrame* child = MainInProcessFrame()->first_child();
  ASSERT_NE(child, nullptr);
  ASSERT_NE(child->document(), nullptr);
  Attach();

  std::unique_ptr<NodeTreeNodeRecord> root;
  ASSERT_TRUE(agent_->GetRootNode(-1, std::nullopt, &root).IsSuccess());
  // Points into the record tree owned by root, so it is valid just until root is replaced. The
  // second request below replaces it, which is why the owner is looked up again.
  const NodeTreeNodeRecord* owner = Find(*root, "f");
  ASSERT_NE(owner, nullptr);
  ASSERT_TRUE(owner->frame_id.has_value());
  EXPECT_EQ(RefStringToUtf8(*owner->frame_id), RefStringToUtf8(ProtocolIdOfFrame(child)));
  // Without piercing the content document comes alone; with it, whole.
  ASSERT_NE(owner->content_document, nullptr);
  EXPECT_EQ(owner->content_document->node_type, Node::kDocumentNode);
  EXPECT_EQ(owner->content_document->children, nullptr);
  EXPECT_EQ(Find(*root, "inner"), nullptr);
  ASSERT_TRUE(agent_->GetRootNode(-1, true, &root).IsSuccess());
  owner = Find(*root, "f");
  ASSERT_NE(owner, nullptr);
  ASSERT_NE(Find(*root, "inner"), nullptr);

  // A node of the child's document is reached through its owner: its path goes through the
  // owner element.
  Element* inner = child->document()->GetElementById(InternedString("inner"));
  ASSERT_NE(inner, nullptr);
  // A document has no DOM parent. For the client, the parent of a frame's document is the iframe
  // element that shows it, which joins both trees into one path.
  EXPECT_EQ(NodeTreeAgent::ToolParent(child->document()),
            MainInProcessFrame()->document()->GetElementById(InternedString("f")));
  const int32_t inner_id = agent_->PushNodePathToTool(inner);
  EXPECT_NE(inner_id, 0);
  // Pointing at the paragraph's text names the paragraph.
  channel_.notifications.clear();
  // The text node itself is indicated, but the notice must carry the id of the paragraph around
  // it.
  agent_->OnNodeIndicated(inner->firstChild());
  ASSERT_EQ(channel_.notifications.size(), 1u);
  EXPECT_TRUE(Contains(channel_.notifications[0], "\"nodeId\":" + std::to_string(inner_id)))
      << channel_.notifications[0];

  // The frame takes a new document: the owner is removed and inserted again with a new id.
  const int32_t old_owner_id = owner->node_id;
  channel_.notifications.clear();
  ASSERT_EQ(main_.children.size(), 1u);
  main_.children[0]->frame->CommitDocument(
      {"about:srcdoc", "text/html", "", "<p id=again>new</p>", {}, {}});
  // Runs posted tasks first, so the checks below hold whether the notices are sent at once or
  // later.
  runner_->RunUntilIdle();
  bool removed = false;
  bool inserted = false;
  for (const std::string& text : channel_.notifications) {
    if (Contains(text, "NodeTree.childRemoved") && Contains(text, std::to_string(old_owner_id))) {
      removed = true;
    }
    // The insertion counts just when the removal of the old id was seen before it. The other order
    // would leave the client with a removed owner.
    if (removed && Contains(text, "NodeTree.childInserted") && Contains(text, "\"f\""))
      inserted = true;
  }
  EXPECT_TRUE(removed);
  EXPECT_TRUE(inserted);
  // Nodes of the replaced frame document lose their ids along with the owner they were shown in.
  EXPECT_EQ(agent_->IdForNode(inner), 0);
}

}  // namespace
}  // namespace engine
