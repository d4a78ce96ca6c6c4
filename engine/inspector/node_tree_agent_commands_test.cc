// The node-tree agent's edits, searches, lookups and highlights on a running, laid-out page.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/inspector/edit_history.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/inspection_probes.h"
#include "engine/inspector/main_thread_script_debugger_host.h"
#include "engine/inspector/node_highlight_client.h"
#include "engine/inspector/node_tree_agent.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/script_debugger.h"
#include "engine/inspector/test/recording_channel.h"

namespace engine {
namespace {

RefString ProtocolText(const std::string& text) { return MakeProtocolTextFromUtf8(text); }

// Keeps what the agent asks it to draw, as short texts.
class RecordingHighlightClient : public NodeHighlightClient {
 public:
  void ClearHighlight() override { calls.push_back("clear"); }
  // A node highlight adds to nodes and to styles, while a quad adds to quads and to the same
  // styles list. An index into styles therefore counts both kinds of call together.
  void HighlightNode(Node* node, const NodeHighlightStyle& style, int32_t flags) override {
    calls.push_back("node");
    nodes.push_back(node);
    styles.push_back(style);
    EXPECT_EQ(flags, 0);
  }
  void HighlightQuadrilateral(std::unique_ptr<HighlightQuad> quad,
                              const NodeHighlightStyle& style) override {
    // The quad is owned by this call and is gone when it returns, so its points are copied for the
    // test to read later.
    calls.push_back("quad");
    quads.push_back(*quad);
    styles.push_back(style);
  }
  // The text holds the mode number, with " styled" added only when a style came with it: mode 2
  // with a style is kept as "pick 2 styled".
  void SetPickMode(int32_t mode, std::unique_ptr<NodeHighlightStyle> style) override {
    calls.push_back("pick " + std::to_string(mode) + (style != nullptr ? " styled" : ""));
  }
  // One list for every kind of call, so a test can check the order across kinds, or that nothing
  // at all reached the client.
  std::vector<std::string> calls;
  // Plain pointers that root nothing. The tests only compare them with nodes that are still in the
  // page.
  std::vector<Node*> nodes;
  std::vector<HighlightQuad> quads;
  std::vector<NodeHighlightStyle> styles;
};

// The debugger needs a channel to connect. No test here reads what it sends, so everything is
// dropped.
class QuietDebuggerChannel : public ScriptDebuggerChannel {
 public:
  void SendScriptReply(int32_t, RefString) override {}
  void SendScriptNotification(RefString) override {}
  void FlushNotifications() override {}
};

// Each test that needs a page starts with Load, which commits the page, connects a new agent with
// its router, instrumentation and script debugger, and asks for the whole tree. Tests then call
// the agent's commands directly and check the page, the recorded notifications or the recorded
// highlights.
class NodeTreeCommandsTest : public EnginePageTest {
 protected:
  // Replaces the page and everything attached to it, so it may be called several times in one
  // test. It returns void because the ASSERT macros leave the function with a plain return.
  void Load(const std::string& html, const std::string& mime_type = "text/html") {
    // The agent goes first because it holds plain pointers to the debugger and to frames_. Both
    // must outlive it or be replaced first.
    agent_.reset();
    debugger_.reset();
    instrumentation_.reset();
    router_.reset();
    Commit(html, mime_type);
    // Each page starts a connection of its own.
    state_ = std::make_unique<ProtocolObject>();
    // Assigning here destroys the previous frames object, which is possible only because the agent
    // that pointed to it was reset above.
    frames_ = std::make_unique<InspectedFrames>(MainInProcessFrame());
    router_ = std::make_unique<ProtocolRouter>(&channel_, false);
    instrumentation_ = std::make_unique<ScopedPageInstrumentation>(MainInProcessFrame(), &agents_);
    agent_ = std::make_unique<NodeTreeAgent>(frames_.get(), runner_);
    agent_->Attach(&agents_, router_.get(), state_.get());
    agent_->SetHighlightClient(&highlights_);
    ScriptInspector* inspector = MainThreadScriptDebuggerHost::EnsureForEngine(
        MainInProcessFrame()->isolate(), MainInProcessFrame());
    ASSERT_NE(inspector, nullptr);
    debugger_ = inspector->Connect(
        MainThreadScriptDebuggerHost::ContextGroupIdOfFrame(MainInProcessFrame()),
        &debugger_channel_, RefString());
    // The agent keeps this as a plain pointer, so debugger_ must not be reset or replaced while
    // the agent still uses it.
    agent_->SetScriptDebugger(debugger_.get());
    std::unique_ptr<NodeTreeNodeRecord> root;
    // Depth -1 asks for all levels, so the nodes of the page have ids before the test begins. No
    // separate Enable is needed either: the edits, which refuse while the domain is off, work
    // after this.
    ASSERT_TRUE(agent_->GetRootNode(-1, std::nullopt, &root).IsSuccess());
    // Drops what loading and the tree request sent, so that a test sees only the notifications its
    // own commands cause.
    channel_.notifications.clear();
  }
  // Takes the connection apart in the same order as Load, agent before debugger, and does so
  // before the base fixture ends the page they refer to.
  void TearDown() override {
    agent_.reset();
    debugger_.reset();
    instrumentation_.reset();
    router_.reset();
    EnginePageTest::TearDown();
  }
  // Read from the frame at every call, since each Load commits another document and a stored
  // pointer would name the old one.
  Document* document() { return MainInProcessFrame()->document(); }
  // Gives null when no element has the id. Tests use that to check that an element is gone.
  Element* ById(const char* id) { return document()->GetElementById(InternedString(id)); }
  // Pushes the path to the node when the client does not hold it yet, so it is for making
  // arguments. Expectations use IdForNode instead, which only looks up: a nonzero answer there
  // shows that the command itself gave the client the node.
  int32_t IdOf(Node* node) { return agent_->PushNodePathToTool(node); }
  int32_t IdOf(const char* id) { return IdOf(ById(id)); }
  // The element's attributes as "name=value" texts, in order.
  static std::vector<std::string> Attributes(Element* element) {
    // The entries keep the element's own order, so a comparison with this list also checks where
    // an added attribute lands.
    std::vector<std::string> out;
    for (const AttributeEntry& entry : element->AttributeEntries()) {
      out.push_back(RefStringToUtf8(entry.name->ToString()) + "=" + RefStringToUtf8(entry.value));
    }
    return out;
  }

  // Members are destroyed in reverse order, so the agent, the debugger, the instrumentation and
  // the router go in the order TearDown uses, each before the channels and agent list whose
  // addresses it was given. Keep that order when adding a member.
  RecordingChannel channel_;
  std::unique_ptr<ProtocolObject> state_;
  InstrumentingAgents agents_;
  RecordingHighlightClient highlights_;
  std::unique_ptr<InspectedFrames> frames_;
  std::unique_ptr<ProtocolRouter> router_;
  std::unique_ptr<ScopedPageInstrumentation> instrumentation_;
  QuietDebuggerChannel debugger_channel_;
  std::unique_ptr<ScriptDebugger> debugger_;
  std::unique_ptr<NodeTreeAgent> agent_;
};

// Editing -----------------------------------------------------------------------------------------

TEST_F(NodeTreeCommandsTest, RenamingMovesTheChildrenAndResendsThem) {
  Load("<div id=old class=c><b>one</b><i>two</i></div><p id=after></p>");
  const int32_t old_id = IdOf("old");
  ASSERT_NE(old_id, 0);
  int32_t new_id = 0;
  ASSERT_TRUE(agent_->RenameElement(old_id, ProtocolText("section"), &new_id).IsSuccess());
  // Found by its place before "after" rather than by its id, which shows that the new element
  // stands exactly where the old one stood.
  Element* renamed = static_cast<Element*>(ById("after")->previousSibling());
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(RefStringToUtf8(renamed->localName().string()), "section");
  EXPECT_EQ(Attributes(renamed), (std::vector<std::string>{"id=old", "class=c"}));
  EXPECT_EQ(RefStringToUtf8(renamed->TextContent()), "onetwo");
  EXPECT_NE(new_id, 0);
  // A rename puts a new element in place of the old one. Ids are not reused while the agent lives,
  // so the new element's id must differ.
  EXPECT_NE(new_id, old_id);
  EXPECT_EQ(agent_->IdForNode(renamed), new_id);
  // The old element's children had been sent: the new one's follow at once.
  ASSERT_FALSE(channel_.notifications.empty());
  // This reference is good only until another notification is added to the list, so it is read
  // before the next command runs.
  const std::string& last = channel_.notifications.back();
  EXPECT_TRUE(Contains(last, "NodeTree.setChildren") &&
              Contains(last, "\"parentId\":" + std::to_string(new_id)) &&
              Contains(last, "\"localName\":\"b\"") && Contains(last, "\"localName\":\"i\""))
      << last;

  // An invalid name fails with the exception's text and changes nothing.
  ResponseStatus bad = agent_->RenameElement(new_id, ProtocolText("no good"), &new_id);
  EXPECT_EQ(bad.code, -32000);
  EXPECT_TRUE(Contains(RefStringToUtf8(bad.message), "InvalidCharacterError"))
      << RefStringToUtf8(bad.message);
  // The same element pointer is expected, not just an equal name: a refused rename must not have
  // swapped the element.
  EXPECT_EQ(ById("after")->previousSibling(), renamed);
  EXPECT_EQ(RefStringToUtf8(renamed->TextContent()), "onetwo");

  // The rename is steps of the history: undo brings the old element back with its children.
  ASSERT_TRUE(agent_->UndoEdit().IsSuccess());
  // Looked up again because the undo changes which element stands here. No checkpoint was marked,
  // so the single undo takes back all the steps of the rename.
  Element* back = static_cast<Element*>(ById("after")->previousSibling());
  EXPECT_EQ(RefStringToUtf8(back->localName().string()), "div");
  EXPECT_EQ(RefStringToUtf8(back->TextContent()), "onetwo");
}

TEST_F(NodeTreeCommandsTest, AttributesFromText) {
  // An absent name and an empty text are different inputs. The last field is the whole attribute
  // list expected afterwards, in order.
  struct Case {
    const char* text;
    std::optional<std::string> name;
    std::vector<std::string> after;
  };
  // Every row starts from id=e c=3. In the first, "B" is parsed as b, which matches the given
  // name, so c stays and a and b are added. In the second, "c" is not among the parsed names, so c
  // is removed. Empty text parses to nothing: with the name "c" it removes c, and without a name
  // it changes nothing. In the last row the given "C" matches the element's c despite its case.
  const Case cases[] = {
      // Names are lower-cased; the given name matches a parsed one, so nothing is removed.
      {"a=1 B=2", "b", {"id=e", "c=3", "a=1", "b=2"}},
      {"a=1", "c", {"id=e", "a=1"}},
      {"", "c", {"id=e"}},
      {"", std::nullopt, {"id=e", "c=3"}},
      // A blank given name that matches nothing removes nothing.
      {"a=1", "  ", {"id=e", "c=3", "a=1"}},
      {"A=\"x y\"", "C", {"id=e", "a=x y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The page is loaded anew for each row, because the edit changes the element and the next row
    // must start from id=e c=3 again.
    Load("<span id=e c=3></span>");
    std::optional<RefString> name;
    if (c.name.has_value()) name = ProtocolText(*c.name);
    ASSERT_TRUE(
        agent_->ReplaceAttributesFromText(IdOf("e"), ProtocolText(c.text), name).IsSuccess());
    EXPECT_EQ(Attributes(ById("e")), c.after);
  }
}

TEST_F(NodeTreeCommandsTest, TextValuesDeletionMarkupAndSingleAttributes) {
  Load("<p id=p title=t>words</p><div id=d></div>");
  // The pointer stays usable through the text and attribute edits below, which change the element
  // in place. Only the replacement by markup at the end takes it out of the page.
  Element* p = ById("p");
  const int32_t text_id = IdOf(p->firstChild());
  // An element is not a text node, so its id is refused here. The text is set through the id of
  // its child instead.
  EXPECT_EQ(agent_->SetTextValue(IdOf("p"), ProtocolText("x")).code, -32000);
  ASSERT_TRUE(agent_->SetTextValue(text_id, ProtocolText("other")).IsSuccess());
  EXPECT_EQ(RefStringToUtf8(p->TextContent()), "other");
  ASSERT_TRUE(
      agent_->SetAttribute(IdOf("p"), ProtocolText("lang"), ProtocolText("en")).IsSuccess());
  ASSERT_TRUE(agent_->DeleteAttribute(IdOf("p"), ProtocolText("title")).IsSuccess());
  // The new attribute is added at the end and title is gone, which leaves id first and lang
  // second.
  EXPECT_EQ(Attributes(p), (std::vector<std::string>{"id=p", "lang=en"}));
  RefString markup;
  ASSERT_TRUE(agent_->GetMarkup(IdOf("p"), &markup).IsSuccess());
  // Markup is written out from the tree, so the values come back in quotes although the loaded
  // page had none.
  EXPECT_EQ(RefStringToUtf8(markup), "<p id=\"p\" lang=\"en\">other</p>");
  // The document has no parent to be taken from.
  EXPECT_EQ(agent_->DeleteNode(IdOf(document())).code, -32000);
  ASSERT_TRUE(agent_->DeleteNode(IdOf("d")).IsSuccess());
  EXPECT_EQ(ById("d"), nullptr);
  // Replacing by markup answers with the replacement sent to the client.
  ASSERT_TRUE(agent_->ReplaceWithMarkup(IdOf("p"), ProtocolText("<p id=q>new</p>")).IsSuccess());
  ASSERT_NE(ById("q"), nullptr);
  // IdForNode pushes nothing, so a nonzero id shows that the command sent the replacement to the
  // client.
  EXPECT_NE(agent_->IdForNode(ById("q")), 0);
}

TEST_F(NodeTreeCommandsTest, CopiesAndMoves) {
  Load("<div id=outer><div id=inner><b id=b>b</b></div></div><div id=other><i id=i></i></div>");
  int32_t result = 0;
  // Into itself or a descendant.
  EXPECT_EQ(agent_->MoveNodeInto(IdOf("outer"), IdOf("inner"), std::nullopt, &result).code, -32000);
  EXPECT_EQ(agent_->MoveNodeInto(IdOf("outer"), IdOf("outer"), std::nullopt, &result).code, -32000);
  // The anchor must be a child of the target.
  ResponseStatus anchored = agent_->MoveNodeInto(IdOf("b"), IdOf("other"), IdOf("inner"), &result);
  // The message is compared because the refusals above carry the same code, -32000. The code alone
  // would not show which check answered.
  EXPECT_EQ(RefStringToUtf8(anchored.message), kNotAChildOfTargetMessage);
  // A refused move must leave the node under its old parent.
  EXPECT_EQ(ById("b")->parentNode(), ById("inner"));

  // With i as the anchor, b is put before it and becomes the first child of "other".
  ASSERT_TRUE(agent_->MoveNodeInto(IdOf("b"), IdOf("other"), IdOf("i"), &result).IsSuccess());
  EXPECT_EQ(ById("other")->firstChild(), ById("b"));
  EXPECT_EQ(result, agent_->IdForNode(ById("b")));
  // An anchor id of 0 counts as no anchor, so the copy is added after the last child.
  ASSERT_TRUE(agent_->CopyNodeInto(IdOf("inner"), IdOf("other"), 0, &result).IsSuccess());
  // The copy carries the same id attribute as its source, so ById would find the original, which
  // comes first in the tree. The copy is reached by its place instead.
  Node* copy = ById("other")->lastChild();
  EXPECT_NE(copy, ById("inner"));
  EXPECT_EQ(result, agent_->IdForNode(copy));
  EXPECT_EQ(ById("inner")->parentNode(), ById("outer"));
}

TEST_F(NodeTreeCommandsTest, UndoStopsAtTheCheckpointAndRedoReplays) {
  Load("<p id=p></p>");
  // Attribute edits keep the element, so this one id serves all the commands, the undo and the
  // redo.
  const int32_t p = IdOf("p");
  ASSERT_TRUE(agent_->SetAttribute(p, ProtocolText("a"), ProtocolText("1")).IsSuccess());
  ASSERT_TRUE(agent_->MarkEditCheckpoint().IsSuccess());
  ASSERT_TRUE(agent_->SetAttribute(p, ProtocolText("b"), ProtocolText("2")).IsSuccess());
  ASSERT_TRUE(agent_->SetAttribute(p, ProtocolText("c"), ProtocolText("3")).IsSuccess());
  ASSERT_TRUE(agent_->UndoEdit().IsSuccess());
  // The undo takes back c and then b and stops at the checkpoint, so a, set before it, stays. The
  // redo below replays both edits of that group in their first order.
  EXPECT_EQ(Attributes(ById("p")), (std::vector<std::string>{"id=p", "a=1"}));
  ASSERT_TRUE(agent_->RedoEdit().IsSuccess());
  EXPECT_EQ(Attributes(ById("p")), (std::vector<std::string>{"id=p", "a=1", "b=2", "c=3"}));
}

// Without the domain on there is no editor, history or document to edit: each answers the
// not-enabled error instead of reaching for them.
TEST_F(NodeTreeCommandsTest, EditsWhileDisabledAnswerNotEnabled) {
  Load("<p id=p></p>");
  ASSERT_TRUE(agent_->Disable().IsSuccess());
  int32_t out = 0;
  // The ids 1 and 2 need not name any node: the state is checked before the ids are looked up.
  // That is why the loop expects the not-enabled message rather than an error about an unknown id.
  const ResponseStatus answers[] = {
      agent_->UndoEdit(),
      agent_->RedoEdit(),
      agent_->MarkEditCheckpoint(),
      agent_->ReplaceWithMarkup(0, ProtocolText("<p>x</p>")),
      agent_->SetAttribute(1, ProtocolText("a"), ProtocolText("b")),
      agent_->RenameElement(1, ProtocolText("a"), &out),
      agent_->MoveNodeInto(1, 2, std::nullopt, &out),
  };
  for (const ResponseStatus& status : answers) {
    EXPECT_EQ(status.code, -32000);
    EXPECT_EQ(RefStringToUtf8(status.message), kDomainNotEnabledMessage);
  }
  // This accessor does not make a history, unlike EnsureEditHistory, so null shows that none of
  // the refused commands made one.
  EXPECT_EQ(agent_->edit_history(), nullptr);
}

TEST_F(NodeTreeCommandsTest, WholeDocumentMarkupIsOneUndoableEdit) {
  Load("<p id=p>old</p>");
  ASSERT_TRUE(
      agent_->ReplaceWithMarkup(0, ProtocolText("<p id=p>new</p><i id=i></i>")).IsSuccess());
  EXPECT_EQ(RefStringToUtf8(ById("p")->TextContent()), "new");
  ASSERT_NE(ById("i"), nullptr);
  ASSERT_TRUE(agent_->UndoEdit().IsSuccess());
  // Both halves are checked after a single undo, the old text and the absence of the added
  // element, so no part of the patch is left behind.
  EXPECT_EQ(RefStringToUtf8(ById("p")->TextContent()), "old");
  EXPECT_EQ(ById("i"), nullptr);
}

// The patcher refuses documents other than HTML ones: the refusal is the answer, not a success.
TEST_F(NodeTreeCommandsTest, WholeDocumentMarkupOfAnXmlDocumentIsRefused) {
  Load("<root><leaf/></root>", "text/xml");
  // Makes sure the page really was parsed as XML. On an HTML document the refusal below would not
  // be put to the test.
  ASSERT_FALSE(document()->IsHtmlDocument());
  Node* root = document()->documentElement();
  ResponseStatus status = agent_->ReplaceWithMarkup(0, ProtocolText("<p>x</p>"));
  EXPECT_EQ(status.code, -32000);
  EXPECT_TRUE(Contains(RefStringToUtf8(status.message), "NotSupportedError"))
      << RefStringToUtf8(status.message);
  // Comparing the pointer shows that the root element was neither replaced nor rebuilt by the
  // refused command.
  EXPECT_EQ(document()->documentElement(), root);
}

TEST_F(NodeTreeCommandsTest, FocusAndFileInputs) {
  Load("<input id=t><span id=s>x</span><input id=f type=file>");
  ASSERT_TRUE(agent_->FocusElement(IdOf("t")).IsSuccess());
  EXPECT_EQ(document()->focused_element(), ById("t"));
  // A span without a tabindex cannot take focus, and the command answers with an error instead of
  // a silent success.
  EXPECT_EQ(agent_->FocusElement(IdOf("s")).code, -32000);
  // Makes a new list for each call, since the command takes ownership of the one it is given. The
  // test never creates a file at that path.
  auto paths = [] {
    return std::make_unique<std::vector<RefString>>(
        std::vector<RefString>{ProtocolText("/tmp/a.txt")});
  };
  // A text input and then a span are both refused: the element must be an input, and its type must
  // be file.
  EXPECT_EQ(agent_->SetFileInputPaths(IdOf("t"), paths()).code, -32000);
  EXPECT_EQ(agent_->SetFileInputPaths(IdOf("s"), paths()).code, -32000);
  EXPECT_TRUE(agent_->SetFileInputPaths(IdOf("f"), paths()).IsSuccess());
}

// Searches and lookups ----------------------------------------------------------------------------

TEST_F(NodeTreeCommandsTest, SearchMatches) {
  struct Case {
    const char* query;
    std::vector<std::string> ids;  // of the matched elements, in order; "#text" for a text node
  };
  // The tree order of the elements is d1, v1, divx, v2, d2. "<div" matches the start of a name and
  // so takes divx too, while "div>" matches the end and does not. Without quotes "ab" is also
  // found inside "abc". The last expression names spans first, yet divx is listed before v2,
  // because path results come in tree order.
  const Case cases[] = {
      {"<div>", {"d1", "d2"}},
      {"<div", {"d1", "divx", "d2"}},
      {"div>", {"d1", "d2"}},
      // Exact attribute values inside quotes; the text without quotes also matches part of one.
      {"\"ab\"", {"v1"}},
      {"ab", {"v1", "v2"}},
      {"needle", {"#text"}},
      // A selector that is also found by name: each element once, at its first place.
      {"span", {"v1", "v2"}},
      {"#d2", {"d2"}},
      // Found by name and as a selector: once, at the name's place.
      {"div", {"d1", "divx", "d2"}},
      // Path expressions; an attribute stands for its element.
      {"//div", {"d1", "d2"}},
      {"//@title", {"v1", "v2"}},
      {"//span[@title='abc'] | //divx", {"divx", "v2"}},
  };
  Load(
      "<div id=d1></div><span id=v1 title=ab></span><divx id=divx></divx>"
      "<span id=v2 title=abc></span><div id=d2>a needle</div>");
  // Searching leaves the tree as it is, so one loaded page serves every row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    RefString search_id;
    int32_t count = -1;
    ASSERT_TRUE(
        agent_->StartSearch(ProtocolText(c.query), std::nullopt, &search_id, &count).IsSuccess());
    // Fatal on purpose: the loop below reads one id for each expected match and relies on the two
    // counts being equal.
    ASSERT_EQ(count, static_cast<int32_t>(c.ids.size()));
    std::unique_ptr<std::vector<int32_t>> ids;
    // The end index is not included, so 0 to count covers every match.
    ASSERT_TRUE(agent_->GetSearchMatches(search_id, 0, count, &ids).IsSuccess());
    for (size_t i = 0; i < c.ids.size(); ++i) {
      Node* expected = c.ids[i] == "#text" ? ById("d2")->firstChild() : ById(c.ids[i].c_str());
      EXPECT_EQ(ids->at(i), agent_->IdForNode(expected)) << i;
    }
  }
}

TEST_F(NodeTreeCommandsTest, SearchIdsAndRanges) {
  Load("<p>a</p><p>b</p>");
  RefString first;
  RefString second;
  int32_t count = 0;
  ASSERT_TRUE(agent_->StartSearch(ProtocolText("<p>"), std::nullopt, &first, &count).IsSuccess());
  ASSERT_EQ(count, 2);
  ASSERT_TRUE(agent_->StartSearch(ProtocolText("<p>"), std::nullopt, &second, &count).IsSuccess());
  // The same query asked twice gives two searches, each with an id of its own, so dropping one
  // leaves the other.
  EXPECT_NE(RefStringToUtf8(first), RefStringToUtf8(second));
  std::unique_ptr<std::vector<int32_t>> ids;
  struct Range {
    int32_t from, to;
    bool ok;
  };
  // With two matches a range must start at 0 or later, end at 2 or earlier and hold at least one
  // match. So 1..2 gives the last match, while the empty 1..1, the reversed 2..1 and 0..3, which
  // runs past the end, all fail.
  for (const Range& r : {Range{0, 2, true}, Range{1, 2, true}, Range{1, 1, false},
                         Range{-1, 1, false}, Range{0, 3, false}, Range{2, 1, false}}) {
    SCOPED_TRACE(std::to_string(r.from) + ".." + std::to_string(r.to));
    EXPECT_EQ(agent_->GetSearchMatches(first, r.from, r.to, &ids).IsSuccess(), r.ok);
  }
  EXPECT_TRUE(agent_->DropSearch(first).IsSuccess());
  EXPECT_TRUE(agent_->DropSearch(ProtocolText("no such search")).IsSuccess());
  // 0..1 was a good range for this search, so the error comes from the dropped id.
  EXPECT_EQ(agent_->GetSearchMatches(first, 0, 1, &ids).code, -32000);
  // A new tree drops every search.
  std::unique_ptr<NodeTreeNodeRecord> root;
  ASSERT_TRUE(agent_->GetRootNode(1, std::nullopt, &root).IsSuccess());
  // This search was never dropped by name. It fails because asking for the root again dropped the
  // bindings, and the searches went with them.
  EXPECT_EQ(agent_->GetSearchMatches(second, 0, 1, &ids).code, -32000);
}

TEST_F(NodeTreeCommandsTest, SelectorQueriesAndClassNames) {
  Load("<div id=d class='a b'><p class='b c'>x</p><p id=p2></p></div>");
  int32_t first = -1;
  ASSERT_TRUE(agent_->FindFirstBySelector(IdOf("d"), ProtocolText("p"), &first).IsSuccess());
  EXPECT_EQ(first, agent_->IdForNode(ById("d")->firstChild()));
  ASSERT_TRUE(agent_->FindFirstBySelector(IdOf("d"), ProtocolText("table"), &first).IsSuccess());
  // Finding nothing is a success with id 0, unlike a bad selector or a bad start node, which are
  // errors.
  EXPECT_EQ(first, 0);
  std::unique_ptr<std::vector<int32_t>> all;
  ASSERT_TRUE(agent_->FindAllBySelector(IdOf("d"), ProtocolText("p"), &all).IsSuccess());
  EXPECT_EQ(*all, (std::vector<int32_t>{agent_->IdForNode(ById("d")->firstChild()),
                                        agent_->IdForNode(ById("p2"))}));
  EXPECT_EQ(agent_->FindAllBySelector(IdOf("d"), ProtocolText("p["), &all).code, -32000);
  // The start node here is the text inside the first paragraph. It can have no descendants to
  // query, so its id is refused.
  EXPECT_EQ(agent_
                ->FindFirstBySelector(IdOf(ById("d")->firstChild()->firstChild()),
                                      ProtocolText("p"), &first)
                .code,
            -32000);
  std::unique_ptr<std::vector<RefString>> names;
  ASSERT_TRUE(agent_->ListSubtreeClassNames(IdOf("d"), &names).IsSuccess());
  std::vector<std::string> texts;
  for (const RefString& name : *names) texts.push_back(RefStringToUtf8(name));
  // The start element's own classes count too, and b, found on both the div and a paragraph, is
  // listed once.
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c"}));
  // Id 0 does not stand for the document here, as it does in ReplaceWithMarkup.
  EXPECT_EQ(agent_->ListSubtreeClassNames(0, &names).code, -32000);
}

TEST_F(NodeTreeCommandsTest, PathsAndStableIds) {
  Load("<p id=a></p><p id=b></p>");
  // html is child 0 of the document (the doctype-less page), body child 1 of html.
  int32_t id = 0;
  // Each pair is a child number and the name expected there: child 0 of the document is html,
  // child 1 of html is body (head is 0), and child 1 of body is the second paragraph, b. Body has
  // two visible children, so the number 2 tried below is already one too many.
  ASSERT_TRUE(agent_->NodeForPath(ProtocolText("0,HTML,1,BODY,1,P"), &id).IsSuccess());
  EXPECT_EQ(id, agent_->IdForNode(ById("b")));
  // A step equal to the visible child count, a wrong name, an unknown token.
  for (const char* path :
       {"0,HTML,1,BODY,2,P", "0,HTML,1,HEAD", "0,HTML,shadow,#document-fragment"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(agent_->NodeForPath(ProtocolText(path), &id).code, -32000);
  }

  // A node of a document with no frame (as of another page) gives 0, as does an unknown id.
  DocumentInit init;
  // Held through a root handle because no frame keeps this document alive.
  GcRootHandle<Document> other(HtmlDocument::Create(init));
  Element* stray = other->CreateElement(HtmlTagName("div"));
  auto stable = std::make_unique<std::vector<int32_t>>(
      std::vector<int32_t>{static_cast<int32_t>(NodeIdRegistry::Get().IdForNode(ById("a"))),
                           static_cast<int32_t>(NodeIdRegistry::Get().IdForNode(stray)), 0, -5});
  std::unique_ptr<std::vector<int32_t>> ids;
  ASSERT_TRUE(agent_->NodesForStableIds(std::move(stable), &ids).IsSuccess());
  // The answer has one entry for each id asked for, in the same order, with 0 where no node could
  // be given. The caller can match the two lists by position.
  EXPECT_EQ(*ids, (std::vector<int32_t>{agent_->IdForNode(ById("a")), 0, 0, 0}));
}

TEST_F(NodeTreeCommandsTest, PointsAndLayoutBoundaries) {
  Load(
      "<body style='margin:0; font:20px/20px monospace'>"
      "<p id=t style='margin:0'>hello</p>"
      "<div id=fixed style='overflow:hidden; width:100px; height:100px'>"
      "<div><span id=deep>x</span></div></div><div><span id=loose>y</span></div></body>");
  int32_t id = 0;
  // Over the text run: the element around it.
  ASSERT_TRUE(agent_->NodeAtPoint(5, 5, std::nullopt, &id).IsSuccess());
  EXPECT_EQ(id, agent_->IdForNode(ById("t")));

  struct Case {
    const char* id;
    Node* expected;
  };
  // The box "fixed" has a set width and height and clips its overflow, so layout inside it stays
  // inside and it is the boundary for "deep". No ancestor of "loose" is such a box, so the search
  // ends at the root element.
  const Case cases[] = {
      {"loose", document()->documentElement()},
      {"deep", ById("fixed")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(agent_->FindLayoutBoundary(IdOf(c.id), &id).IsSuccess());
    EXPECT_EQ(id, agent_->IdForNode(c.expected));
  }
  EXPECT_EQ(agent_->FindLayoutBoundary(IdOf(document()->documentElement()->firstChild()), &id).code,
            -32000);  // head has no layout object
}

// A node given to script comes back to its node id, and highlights by its object id.
TEST_F(NodeTreeCommandsTest, ScriptObjectsOfNodes) {
  Load("<p id=p></p><p id=q></p>");
  RefString record;
  ASSERT_TRUE(agent_->ScriptObjectForNode(IdOf("p"), ProtocolText("group"), &record).IsSuccess());
  const std::string text = RefStringToUtf8(record);
  const std::string key = "\"objectId\":\"";
  const size_t start = text.find(key);
  ASSERT_NE(start, std::string::npos) << text;
  // Cuts out the text between the key and the next quote. The key is 12 characters long, so for a
  // match at 10 the id starts at 22, and its length is the position of the closing quote minus 22.
  // This relies on the id holding no quote itself.
  const std::string object_id =
      text.substr(start + key.size(), text.find('"', start + key.size()) - start - key.size());
  int32_t id = 0;
  ASSERT_TRUE(agent_->NodeForScriptObject(ProtocolText(object_id), &id).IsSuccess());
  EXPECT_EQ(id, agent_->IdForNode(ById("p")));
  ASSERT_TRUE(agent_
                  ->HighlightNodeArea(std::make_unique<NodeTreeHighlightRecord>(), std::nullopt,
                                      std::nullopt, ProtocolText(object_id))
                  .IsSuccess());
  // Neither a node id nor a stable id was given, so the object id alone led to this node.
  ASSERT_EQ(highlights_.nodes.size(), 1u);
  EXPECT_EQ(highlights_.nodes[0], ById("p"));

  ResponseStatus unknown = agent_->NodeForScriptObject(ProtocolText("object.0"), &id);
  EXPECT_EQ(unknown.code, -32000);
  EXPECT_EQ(RefStringToUtf8(unknown.message), "no script object has that id");
  EXPECT_EQ(agent_->ScriptObjectForNode(0, std::nullopt, &record).code, -32000);
  EXPECT_TRUE(agent_->MarkInspectedNode(IdOf("q")).IsSuccess());
  // Without a debugger nothing reaches script objects.
  agent_->SetScriptDebugger(nullptr);
  EXPECT_EQ(agent_->NodeForScriptObject(ProtocolText(object_id), &id).code, -32000);
  // The same command on the same node succeeded a moment ago, so the missing debugger is what
  // makes it fail.
  EXPECT_EQ(agent_->MarkInspectedNode(IdOf("q")).code, -32000);
}

// Highlights --------------------------------------------------------------------------------------

TEST_F(NodeTreeCommandsTest, ColoursFromComponents) {
  struct Case {
    std::optional<double> alpha;
    uint32_t colour;
  };
  // The colour is packed as alpha, red, green, blue. A missing alpha means opaque, and values
  // outside 0 to 1 are clamped: -0.5 gives 00 and 7.0 gives FF. A half is 127.5 of 255 and is cut
  // down to 127, which is 7F.
  for (const Case& c : {Case{std::nullopt, 0xFF102030u}, Case{-0.5, 0x00102030u},
                        Case{0.5, 0x7F102030u}, Case{1.0, 0xFF102030u}, Case{7.0, 0xFF102030u}}) {
    // No page is loaded, since the conversion is a plain function that needs no agent. TearDown
    // then just resets pointers that are already empty.
    NodeTreeComponentRecord record;
    record.r = 0x10;
    record.g = 0x20;
    record.b = 0x30;
    record.a = c.alpha;
    EXPECT_EQ(ColourFromComponents(&record), c.colour) << c.alpha.value_or(-99);
  }
  EXPECT_EQ(ColourFromComponents(nullptr), 0u);
}

TEST_F(NodeTreeCommandsTest, QuadsAndRectangles) {
  Load("<p></p>");
  // Four corners need exactly eight numbers, so one too few, one too many and none at all are
  // refused.
  for (size_t count : {7u, 9u, 0u}) {
    EXPECT_EQ(agent_
                  ->HighlightQuadrilateral(std::make_unique<std::vector<double>>(count, 1.0),
                                           nullptr, nullptr)
                  .code,
              -32000)
        << count;
  }
  // A refused quad must not reach the client at all, not even as a clear.
  EXPECT_TRUE(highlights_.calls.empty());
  ASSERT_TRUE(agent_
                  ->HighlightQuadrilateral(std::make_unique<std::vector<double>>(
                                               std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8.5}),
                                           nullptr, nullptr)
                  .IsSuccess());
  // Only red is set. The missing alpha makes the colour opaque, which is why 0xFFFF0000 is
  // expected below.
  auto fill = std::make_unique<NodeTreeComponentRecord>();
  fill->r = 255;
  ASSERT_TRUE(agent_->HighlightRectangle(10, 20, 30, 40, std::move(fill), nullptr).IsSuccess());
  ASSERT_EQ(highlights_.quads.size(), 2u);
  EXPECT_EQ(highlights_.quads[0].points[7], 8.5f);
  // The corners run from the top left to the top right, bottom right and bottom left. The right
  // edge is 10 + 30 = 40 and the bottom edge is 20 + 40 = 60.
  const float rectangle[8] = {10, 20, 40, 20, 40, 60, 10, 60};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(highlights_.quads[1].points[i], rectangle[i]) << i;
  // The first quad was given no fill, and a missing colour becomes 0, which is fully transparent.
  EXPECT_EQ(highlights_.styles[0].content_color, 0u);
  EXPECT_EQ(highlights_.styles[1].content_color, 0xFFFF0000u);
  ASSERT_TRUE(agent_->ClearHighlight().IsSuccess());
  EXPECT_EQ(highlights_.calls.back(), "clear");
}

TEST_F(NodeTreeCommandsTest, NodeAreasAndFrameOwners) {
  Load("<p id=a></p><p id=b></p>");
  // Builds a new record for every call, because the command takes ownership of it.
  auto config = [] {
    auto record = std::make_unique<NodeTreeHighlightRecord>();
    record->show_info = true;
    record->content_color = std::make_unique<NodeTreeComponentRecord>();
    record->content_color->b = 9;
    record->margin_color = std::make_unique<NodeTreeComponentRecord>();
    record->margin_color->a = 0.0;
    record->selector_list = ProtocolText("p");
    return record;
  };
  // The node id wins over the stable id.
  const int32_t stable_b = static_cast<int32_t>(NodeIdRegistry::Get().IdForNode(ById("b")));
  ASSERT_TRUE(agent_->HighlightNodeArea(config(), IdOf("a"), stable_b, std::nullopt).IsSuccess());
  ASSERT_TRUE(
      agent_->HighlightNodeArea(config(), std::nullopt, stable_b, std::nullopt).IsSuccess());
  ASSERT_EQ(highlights_.nodes.size(), 2u);
  EXPECT_EQ(highlights_.nodes[0], ById("a"));
  EXPECT_EQ(highlights_.nodes[1], ById("b"));
  const NodeHighlightStyle& style = highlights_.styles[0];
  EXPECT_EQ(style.flag_0, 1);
  EXPECT_EQ(style.flag_a, 0);
  // Only blue was set, to 9, and the missing alpha makes the colour opaque. The margin colour
  // below was given an alpha of 0 and so comes out as 0, the same as the outline colour that was
  // never set.
  EXPECT_EQ(style.content_color, 0xFF000009u);
  EXPECT_EQ(style.content_outline_color, 0u);
  EXPECT_EQ(style.margin_color, 0u);
  EXPECT_EQ(RefStringToUtf8(style.text), "p");
  // Without a description, a node or a known stable id.
  EXPECT_EQ(agent_->HighlightNodeArea(nullptr, IdOf("a"), std::nullopt, std::nullopt).code, -32000);
  EXPECT_EQ(agent_->HighlightNodeArea(config(), std::nullopt, std::nullopt, std::nullopt).code,
            -32000);
  EXPECT_EQ(agent_->HighlightNodeArea(config(), std::nullopt, 0x7FFFFFF0, std::nullopt).code,
            -32000);
  // A node of a document outside the page counts as unknown.
  DocumentInit init;
  GcRootHandle<Document> other(HtmlDocument::Create(init));
  // The registry does give this element an id, so the refusal below comes from its document not
  // belonging to the page and not from an id nobody holds.
  const int32_t stray = static_cast<int32_t>(
      NodeIdRegistry::Get().IdForNode(other->CreateElement(HtmlTagName("div"))));
  EXPECT_EQ(agent_->HighlightNodeArea(config(), std::nullopt, stray, std::nullopt).code, -32000);
  // Still the two highlights from the start: none of the refused calls drew anything.
  EXPECT_EQ(highlights_.nodes.size(), 2u);

  // A frame id of no frame of this page succeeds and draws nothing.
  EXPECT_TRUE(agent_->HighlightFrameOwner(ProtocolText("1.999999"), nullptr, nullptr).IsSuccess());
  EXPECT_TRUE(agent_->HighlightFrameOwner(ProtocolText("junk"), nullptr, nullptr).IsSuccess());
  EXPECT_EQ(highlights_.nodes.size(), 2u);
}

TEST_F(NodeTreeCommandsTest, FrameOwnerHighlight) {
  Load("<iframe id=f srcdoc='<p>in</p>'></iframe>");
  InProcessFrame* child = MainInProcessFrame()->first_child();
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(agent_->HighlightFrameOwner(ProtocolIdOfFrame(child), nullptr, nullptr).IsSuccess());
  ASSERT_EQ(highlights_.nodes.size(), 1u);
  // The highlighted node is the iframe element in the parent document, not a node of the child
  // frame's own document.
  EXPECT_EQ(highlights_.nodes[0], ById("f"));
  // Set here although the call passes no record and no colours.
  EXPECT_EQ(highlights_.styles[0].flag_0, 1);
}

TEST_F(NodeTreeCommandsTest, PickModes) {
  Load("<p></p>");
  // Off needs no description; picking does, and binds the tree first.
  EXPECT_TRUE(agent_->SetPickMode(ProtocolText("off"), nullptr).IsSuccess());
  std::unique_ptr<NodeTreeNodeRecord> root;
  // Turning the domain off and on again drops the ids Load had given out, so the next check starts
  // with an unbound document.
  ASSERT_TRUE(agent_->Disable().IsSuccess());
  ASSERT_TRUE(agent_->Enable().IsSuccess());
  EXPECT_EQ(agent_->IdForNode(document()), 0);
  EXPECT_EQ(agent_->SetPickMode(ProtocolText("pick"), nullptr).code, -32000);
  // The tree was bound although the command before this failed for lack of a description, so the
  // binding comes before that check.
  EXPECT_NE(agent_->IdForNode(document()), 0);
  EXPECT_TRUE(
      agent_
          ->SetPickMode(ProtocolText("pick-built-in"), std::make_unique<NodeTreeHighlightRecord>())
          .IsSuccess());
  ResponseStatus unknown = agent_->SetPickMode(ProtocolText("sideways"), nullptr);
  EXPECT_EQ(unknown.code, -32000);
  // The message repeats the mode it was given, so the client can tell which word was not
  // understood.
  EXPECT_TRUE(Contains(RefStringToUtf8(unknown.message), "sideways"));
  ASSERT_TRUE(agent_->Disable().IsSuccess());
  // In order: "off", the first Disable, the pick with a description, and the last Disable, since
  // turning the domain off also ends picking. The pick without a description and the unknown mode
  // left no entry.
  EXPECT_EQ(highlights_.calls,
            (std::vector<std::string>{"pick 0", "pick 0", "pick 2 styled", "pick 0"}));
}

}  // namespace
}  // namespace engine
