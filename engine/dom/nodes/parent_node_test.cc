/*
 * Checks what the DOM tree does to child lists on insertion, removal, replacement and parser
 * appends, and which notifications it sends out on the way. Recording elements, event listeners,
 * probes and a record sink write text lines into one shared log, so the order between these
 * different channels can be compared as a single list. Building a test's starting tree can write
 * to that log too, so many tests clear it just before the step they measure. Refused changes are
 * checked by their error code and, in several tests, by comparing dumps of the tree before and
 * after.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/child_list_change_collector.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/node_tree_dump.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/tree_change_notifier.h"

namespace engine {
namespace {

// Points at the running fixture's log between SetUp and TearDown and is null otherwise. It is a
// global because the elements and the record sink have no link to the fixture.
DomLog* g_log = nullptr;

// Reads the counter at the moment a line is logged, so the suffix shows how many forbidding scopes
// were open just then; 0 means script was allowed.
std::string Forbidden() {
  return " (script forbidden: " + std::to_string(ScriptForbiddenCounter::Count()) + ")";
}

// An element that logs the tree's calls into it.
class RecordingElement final : public HtmlElement {
 public:
  RecordingElement(QualifiedName* tag, Document* document) : HtmlElement(tag, document) {}

  // Drops the base class's result and returns 1, which asks for the later
  // DidNotifySubtreeInsertions call. That call follows only for nodes that end up in the document:
  // the parser test expects no post-insertion line for a parent outside it.
  int32_t InsertedInto(ParentNode* insertion_point) override {
    HtmlElement::InsertedInto(insertion_point);
    Log("inserted into " + NodeLabel(insertion_point) + ": " + NodeLabel(this));
    return 1;
  }
  void DidNotifySubtreeInsertions() override { Log("post-insertion: " + NodeLabel(this)); }
  void ChildrenChanged(const ChildrenChangeRecord& change) override {
    HtmlElement::ChildrenChanged(change);
    records.push_back(change);
    Log("children changed: " + NodeLabel(this) + " got " + NodeLabel(change.changed_node) +
        " after " + NodeLabel(change.sibling_before) + " before " +
        NodeLabel(change.sibling_after));
  }
  void WillMoveToNewDocument(Document*, Document*) override { Log("adopted: " + NodeLabel(this)); }

  // Copies of each change since the element was made, those from test setup included, so tests
  // clear it before they count or index.
  std::vector<ChildrenChangeRecord> records;

 private:
  // The null check lets an element be notified while no fixture log is installed; the line is then
  // dropped.
  void Log(const std::string& line) {
    if (g_log != nullptr) g_log->push_back(line + Forbidden());
  }
};

// A sink of child-list records that logs them.
class LoggingRecordSink final : public ChildListRecordSink {
 public:
  // Formats a record as one line, such as "record on ul: added a b c, removed, after old, before
  // null". An empty list leaves just its word, and a missing sibling prints as null. There is no
  // script suffix here, so expected record lines must not carry one.
  void EnqueueChildListRecord(Node* target, const GcHeapVector<Node*>& added,
                              const GcHeapVector<Node*>& removed, Node* previous,
                              Node* next) override {
    std::string line = "record on " + NodeLabel(target) + ": added";
    for (Node* node : added) line += " " + NodeLabel(node);
    line += ", removed";
    for (Node* node : removed) line += " " + NodeLabel(node);
    line += ", after " + NodeLabel(previous) + ", before " + NodeLabel(next);
    g_log->push_back(line);
  }
};

// Holds no state, so one instance can serve all targets and tests, and the pointer handed out by
// the finder stays valid throughout.
LoggingRecordSink g_record_sink;
// Ignores the node and offers the sink for any target. Tests that want record lines must also call
// AddMutationObserverTypes(kChildListObservers) on the document; the logs expected elsewhere
// contain none.
ChildListRecordSink* FindLoggingSink(Node*) { return &g_record_sink; }

class ChildListTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    // Set before the finder is installed, because the sink writes through g_log without a null
    // check.
    g_log = &log_;
    previous_finder_ = SetChildListObserverFinder(&FindLoggingSink);
  }
  // Undoes SetUp in reverse: the finder goes first so that no record can reach a null log, and
  // g_log is cleared before the base class tears down, so recording elements log nothing during
  // that.
  void TearDown() override {
    SetChildListObserverFinder(previous_finder_);
    g_log = nullptr;
    DomTest::TearDown();
  }

  RecordingElement* NewRecording(const char* tag, Document* document = nullptr) {
    // The temporary name reference lives until the end of the full expression, which keeps the
    // name alive while the element is constructed.
    return MakeNode<RecordingElement>(QualifiedNameRef::Adopt(HtmlTagName(tag)).get(),
                                      document != nullptr ? document : this->document());
  }
  // Appends and returns the child, not AppendChild's result, so calls can be nested. It reports
  // into the shared errors_, which is kept for calls that must succeed; tests expecting a refusal
  // pass their own BindingErrorState.
  Node* Append(Node* parent, Node* child) {
    parent->AppendChild(child, &errors_);
    EXPECT_FALSE(errors_.HadError()) << "appending " << NodeLabel(child);
    return child;
  }
  // Creates the root element on first use and returns the same one afterwards. That first call
  // changes the document, so it can add log lines if listeners are already registered.
  Element* Html() {
    if (document()->documentElement() == nullptr) Append(document(), NewElement("html"));
    return document()->documentElement();
  }

  DomLog log_;
  // The finder that was installed before this test, put back by TearDown.
  ChildListObserverFinder previous_finder_ = nullptr;
};

TEST_F(ChildListTest, AppendingAnAncestorIsAHierarchyErrorAndChangesNothing) {
  Element* div = static_cast<Element*>(Append(Html(), NewElement("div")));
  Element* p = static_cast<Element*>(Append(div, NewElement("p")));
  Append(p, NewText("deep"));
  std::string before = DumpNodeTree(*document());
  // Covers both ways to make a cycle: p into itself, and p's parent div into p.
  for (Node* ancestor : {static_cast<Node*>(div), static_cast<Node*>(p)}) {
    BindingErrorState errors;
    // A refused append to a parent that can hold children still returns the node passed in, unlike
    // the text node further down, which returns null.
    EXPECT_EQ(p->AppendChild(ancestor, &errors), ancestor);
    EXPECT_EQ(errors.code(), kHierarchyRequestErrorCode);
  }
  EXPECT_EQ(DumpNodeTree(*document()), before);
  // Only element and text children skip the type check; a document type is refused by it.
  BindingErrorState errors;
  div->AppendChild(document()->CreateDocumentType(Str("html"), Str(""), Str("")), &errors);
  EXPECT_EQ(errors.code(), kHierarchyRequestErrorCode);
  std::string message;
  // Copied one character at a time into a std::string for comparison. The message spells the
  // element's name in upper case, while log labels use lower case.
  for (uint32_t i = 0; i < errors.message().Length(); ++i) message.push_back(errors.message()[i]);
  EXPECT_EQ(message, "A node named 'DIV' cannot hold a node named 'html'.");
  // A leaf holds no children.
  BindingErrorState leaf;
  EXPECT_EQ(NewText("t")->AppendChild(NewText("u"), &leaf), nullptr);
  EXPECT_EQ(leaf.code(), kHierarchyRequestErrorCode);
}

TEST_F(ChildListTest, InsertBeforeItselfInsertsBeforeItsNextSibling) {
  RecordingElement* parent = NewRecording("ul");
  Node* a = Append(parent, NewElement("a"));
  Node* b = Append(parent, NewElement("b"));
  parent->records.clear();
  // With children a and b, the reference has to move from a to b before a is taken out, since a
  // removed node no longer marks a place in the list. Hence a removal record, then an insertion
  // whose sibling_after is b, and the order ends as it began.
  parent->InsertBefore(a, a, &errors_);
  ASSERT_FALSE(errors_.HadError());
  ASSERT_EQ(parent->records.size(), 2u);  // removed, then inserted before its old next sibling
  EXPECT_EQ(parent->records[0].type, ChildrenChangeRecord::kElementRemoved);
  EXPECT_EQ(parent->records[1].type, ChildrenChangeRecord::kElementInserted);
  EXPECT_EQ(parent->records[1].sibling_after, b);
  EXPECT_EQ(parent->first_child(), a);
  // The last child as its own reference is appended again.
  parent->InsertBefore(b, b, &errors_);
  EXPECT_EQ(parent->last_child(), b);
  EXPECT_EQ(parent->records.back().sibling_after, nullptr);
}

TEST_F(ChildListTest, ReappendingTheLastChildFiresRemovalAndInsertion) {
  RecordEvents(document(), &log_, {"DOMNodeInserted", "DOMNodeRemoved"});
  Node* list = Append(Html(), NewElement("ol"));
  Append(list, NewElement("li"));
  Node* last = Append(list, NewElement("em"));
  // The listener was registered before the tree was built, so the setup's own insertion events are
  // dropped here.
  log_.clear();
  // The node already sits in its final place, yet the append is not skipped: it is removed and
  // inserted again, with one event for each.
  Append(list, last);
  EXPECT_EQ(log_, (DomLog{"event DOMNodeRemoved at em (script forbidden: 0)",
                          "event DOMNodeInserted at em (script forbidden: 0)"}));
  EXPECT_EQ(list->lastChild(), last);
}

// Nodes in a shadow tree get no legacy mutation events: neither the shadow tree nor the
// document hears insertions, removals or subtree changes there, while the host's own children
// still fire them.
TEST_F(ChildListTest, ChangesInsideAShadowTreeFireNoLegacyEvents) {
  auto listen = [&](EventTarget* target) {
    RecordEvents(target, &log_,
                 {"DOMNodeInserted", "DOMNodeRemoved", "DOMNodeInsertedIntoDocument",
                  "DOMNodeRemovedFromDocument", "DOMSubtreeModified"});
  };
  Element* host = static_cast<Element*>(Append(Html(), NewElement("div")));
  ShadowRoot* root = host->AttachShadow(Str("open"), false, false, &errors_);
  ASSERT_NE(root, nullptr);
  listen(document());
  listen(root);
  Node* child = Append(root, NewElement("p"));
  Node* grandchild = Append(child, NewElement("b"));
  child->SetTextContent(Str(""));  // removes the grandchild with a subtree-modified event
  EXPECT_EQ(grandchild->parentNode(), nullptr);
  root->RemoveChild(child, &errors_);
  EXPECT_FALSE(errors_.HadError());
  EXPECT_EQ(log_, DomLog{});

  // A control step: the same listeners do hear a change to the host's own children, so the empty
  // log above is not caused by listeners that never fire.
  Append(host, NewElement("i"));
  EXPECT_FALSE(log_.empty());
}

TEST_F(ChildListTest, AFragmentsChildrenGoInOrderAndShareOneSiblingBefore) {
  RecordEvents(document(), &log_, {"DOMSubtreeModified"});
  RecordingElement* parent = NewRecording("div");
  Append(Html(), parent);
  Node* first = Append(parent, NewText("first"));
  DocumentFragment* fragment = document()->CreateDocumentFragment();
  // The fragment is the root of its own tree and its events do not reach the document, so it needs
  // its own listener.
  RecordEvents(fragment, &log_, {"DOMSubtreeModified"});
  for (const char* tag : {"a", "b", "c"}) Append(fragment, NewElement(tag));
  parent->records.clear();
  log_.clear();
  Append(parent, fragment);
  EXPECT_EQ(fragment->first_child(), nullptr);
  ASSERT_EQ(parent->records.size(), 3u);
  // Each record names the edges of the gap that the whole fragment went into. For c the sibling
  // before is therefore still the text 'first', not b, and for a the sibling after is null, not b.
  for (const ChildrenChangeRecord& record : parent->records) {
    EXPECT_EQ(record.sibling_before, first);
    EXPECT_EQ(record.sibling_after, nullptr);
  }
  EXPECT_EQ(DumpNodeTree(*parent), "<div>\n  \"first\"\n  <a>\n  <b>\n  <c>\n");
  // The emptied fragment's subtree-modified event, one children-changed per node, then the
  // parent's subtree-modified event.
  EXPECT_EQ(log_, (DomLog{"event DOMSubtreeModified at #document-fragment (script forbidden: 0)",
                          "children changed: div got a after 'first' before null (script "
                          "forbidden: 0)",
                          "children changed: div got b after 'first' before null (script "
                          "forbidden: 0)",
                          "children changed: div got c after 'first' before null (script "
                          "forbidden: 0)",
                          "event DOMSubtreeModified at div (script forbidden: 0)"}));
}

// The notifications of one insertion in their order; script is forbidden while links and
// inserted-into calls are half done, and allowed again whenever an event goes out.
TEST_F(ChildListTest, AnInsertionNotifiesInItsFixedOrder) {
  RecordEvents(document(), &log_, {"DOMNodeInserted", "DOMSubtreeModified"});
  RecordingProbes probes(&log_);
  ScopedDomServices services({.probes = &probes});
  document()->AddMutationObserverTypes(kChildListObservers);
  RecordingElement* parent = NewRecording("parent");
  Append(Html(), parent);
  Node* before = Append(parent, NewText("x"));
  (void)before;
  // The child comes from another document with a child of its own.
  GcRootHandle<Document> other(HtmlDocument::Create(DocumentInit::Create("", nullptr)));
  RecordingElement* child = NewRecording("child", other.Get());
  // Makes the child a small subtree, so the log shows that adoption, inserted-into and
  // post-insertion calls visit both nodes, while DOMNodeInserted goes out for the child alone.
  child->AppendChild(NewRecording("grandchild", other.Get()), &errors_);
  log_.clear();
  Append(parent, child);
  EXPECT_EQ(child->document(), document());
  // The count traces nested scopes: 2 during adoption, 1 at the probe once the child is linked, 2
  // again for the inserted-into calls, then 0 from children-changed onwards. The child had no
  // parent in the other document, so no removal shows up, and the mutation record comes last.
  EXPECT_EQ(log_, (DomLog{
                      "probe: will insert 1 into parent (script forbidden: 0)",
                      "adopted: child (script forbidden: 2)",
                      "adopted: grandchild (script forbidden: 2)",
                      "probe: inserted child (script forbidden: 1)",
                      "inserted into parent: child (script forbidden: 2)",
                      "inserted into parent: grandchild (script forbidden: 2)",
                      "children changed: parent got child after 'x' before null (script "
                      "forbidden: 0)",
                      "post-insertion: child (script forbidden: 0)",
                      "post-insertion: grandchild (script forbidden: 0)",
                      "event DOMNodeInserted at child (script forbidden: 0)",
                      "event DOMSubtreeModified at parent (script forbidden: 0)",
                      "record on parent: added child, removed, after 'x', before null",
                  }));
}

TEST_F(ChildListTest, RecordsMergeWhileTheOrderOfChangesAllows) {
  document()->AddMutationObserverTypes(kChildListObservers);
  Node* parent = Append(Html(), NewElement("ul"));
  Node* old_last = Append(parent, NewElement("old"));
  log_.clear();
  {
    // Each append lands directly after the previous one, so the three changes join into one record
    // whose neighbours are those of the whole run: old before it, nothing after it.
    ChildListScope scope(parent);
    for (const char* tag : {"a", "b", "c"}) Append(parent, NewElement(tag));
    EXPECT_TRUE(log_.empty());  // the outermost scope emits
  }
  EXPECT_EQ(log_, DomLog{"record on ul: added a b c, removed, after old, before null"});
  log_.clear();
  {
    // The list is now old, a, b, c. Removing old touches the gap before a, while adding d touches
    // the gap after c. One record can describe only one place, so two come out, in the order of
    // the changes.
    ChildListScope scope(parent);
    parent->RemoveChild(old_last, &errors_);
    Append(parent, NewElement("d"));
  }
  EXPECT_EQ(log_, (DomLog{"record on ul: added, removed old, after null, before a",
                          "record on ul: added d, removed, after c, before null"}));
}

TEST_F(ChildListTest, TheDocumentsRulesKeepOneElementAfterTheDocumentType) {
  struct Case {
    const char* what;
    std::function<Node*()> make;  // the new child
    int reference;                // -1 append, else the child index to go before
    int32_t code;
  };
  // Nodes are made by the fixture's document but inserted into another one, so the accepted cases
  // also cross documents.
  auto doctype = [this] { return document()->CreateDocumentType(Str("html"), Str(""), Str("")); };
  auto fragment_of = [this](std::vector<Node*> nodes) {
    DocumentFragment* fragment = document()->CreateDocumentFragment();
    for (Node* node : nodes) Append(fragment, node);
    return fragment;
  };
  Case cases[] = {
      {"a second element", [this] { return NewElement("body"); }, -1, kHierarchyRequestErrorCode},
      {"a document type after the element", doctype, -1, kHierarchyRequestErrorCode},
      {"a document type before the element", doctype, 0, kNoError},
      {"a comment anywhere", [this] { return NewComment("c"); }, 0, kNoError},
      {"text", [this] { return NewText("t"); }, -1, kHierarchyRequestErrorCode},
      {"a fragment holding text", [&] { return fragment_of({NewText("t")}); }, -1,
       kHierarchyRequestErrorCode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new document for each case, holding just an html element, keeps an accepted insertion from
    // affecting the next case.
    GcRootHandle<Document> fresh(Document::Create(DocumentInit::Create("", nullptr)));
    Element* root = fresh->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("html")).get());
    Append(fresh.Get(), root);
    std::string before = DumpNodeTree(*fresh.Get());
    BindingErrorState errors;
    // Only the sign of the index matters: -1 appends after html, and 0 goes before html, the sole
    // child.
    Node* reference = c.reference < 0 ? nullptr : fresh->first_child();
    fresh->InsertBefore(c.make(), reference, &errors);
    EXPECT_EQ(errors.code(), c.code);
    if (c.code != kNoError) {
      EXPECT_EQ(DumpNodeTree(*fresh.Get()), before);
    }
  }
  // Replacing the element by another element is accepted; two elements into an empty document
  // are not.
  Element* html = Html();
  // The outgoing element must not count against the limit of one; otherwise this replacement would
  // be refused as a second element.
  document()->ReplaceChild(NewElement("html"), html, &errors_);
  EXPECT_FALSE(errors_.HadError());
  EXPECT_NE(document()->documentElement(), html);
  GcRootHandle<Document> empty(Document::Create(DocumentInit::Create("", nullptr)));
  BindingErrorState errors;
  // Either element alone would fit into an empty document, so the fragment has to be judged as a
  // whole before its first child moves. The document staying empty shows that nothing was inserted
  // halfway.
  empty->AppendChild(fragment_of({NewElement("a"), NewElement("b")}), &errors);
  EXPECT_EQ(errors.code(), kHierarchyRequestErrorCode);
  EXPECT_EQ(empty->first_child(), nullptr);
}

TEST_F(ChildListTest, RemovingAFocusContainerClearsTheFocusBeforeAnyEvent) {
  RecordingEventListener* events = RecordEvents(document(), &log_, {"DOMNodeRemoved"});
  Node* box = Append(Html(), NewElement("form"));
  Element* field = static_cast<Element*>(Append(box, NewElement("input")));
  document()->set_focused_element(field);
  // Starts as the field, not null, so the check below fails if the event never arrives.
  Element* focused_at_event = field;
  // Reads the focus from inside the removal event. The focused input is a descendant of the
  // removed form, so clearing must look at the whole subtree and not just the removed node.
  events->on_event = [&](Node*, Event*) { focused_at_event = document()->focused_element(); };
  Html()->RemoveChild(box, &errors_);
  EXPECT_EQ(focused_at_event, nullptr);
  EXPECT_EQ(log_, DomLog{"event DOMNodeRemoved at form (script forbidden: 0)"});
}

TEST_F(ChildListTest, RemovingAllChildrenAndTheParserVariants) {
  RecordEvents(document(), &log_, {"DOMSubtreeModified"});
  Node* list = Append(Html(), NewElement("ul"));
  for (int flag : {0, 1}) {
    SCOPED_TRACE(flag);
    for (const char* tag : {"a", "b"}) Append(list, NewElement(tag));
    log_.clear();
    // With flag 0 the two removals share one subtree-modified event; with flag 1 the children go
    // without it. Each round leaves the list empty for the next.
    static_cast<ParentNode*>(list)->RemoveChildren(flag);
    EXPECT_EQ(list->firstChild(), nullptr);
    EXPECT_EQ(log_.size(), flag == 0 ? 1u : 0u);
  }
  // A parser append moves a parented node without an event or error.
  Element* moved = static_cast<Element*>(Append(list, NewElement("li")));
  Element* other = static_cast<Element*>(Append(Html(), NewElement("ol")));
  log_.clear();
  other->ParserAppendChild(moved);
  EXPECT_EQ(moved->parentNode(), other);
  EXPECT_EQ(list->firstChild(), nullptr);
  EXPECT_TRUE(log_.empty());
}

// A parser insertion tells the inserted node, and each node below it, of the insertion with
// script forbidden, then the parent of its new child, then the nodes that asked to hear again
// once the whole subtree is in; a fresh leaf and a node bringing a subtree alike, in or out of
// the document.
TEST_F(ChildListTest, ParserInsertionsTellTheNodesInOrder) {
  struct Case {
    const char* label;
    bool connected;
    bool with_child;
    bool before_sibling;
    DomLog expected;
  };
  // In these logs the count is 1 during inserted-into calls, where the ordinary insertion above
  // shows 2. The last case differs from the first only in being outside the document, and loses
  // just the post-insertion line.
  const Case kCases[] = {
      {"a leaf into the document",
       true,
       false,
       false,
       {"inserted into ol: li (script forbidden: 1)",
        "children changed: ol got li after null before null (script forbidden: 0)",
        "post-insertion: li (script forbidden: 0)"}},
      {"a leaf before a sibling",
       true,
       false,
       true,
       {"inserted into ol: li (script forbidden: 1)",
        "children changed: ol got li after null before b (script forbidden: 0)",
        "post-insertion: li (script forbidden: 0)"}},
      {"a subtree into the document",
       true,
       true,
       false,
       {"inserted into ol: li (script forbidden: 1)", "inserted into ol: em (script forbidden: 1)",
        "children changed: ol got li after null before null (script forbidden: 0)",
        "post-insertion: li (script forbidden: 0)", "post-insertion: em (script forbidden: 0)"}},
      {"a leaf outside the document",
       false,
       false,
       false,
       {"inserted into ol: li (script forbidden: 1)",
        "children changed: ol got li after null before null (script forbidden: 0)"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    RecordingElement* parent = NewRecording("ol");
    if (c.connected) Append(Html(), parent);
    // The sibling is a plain element, so it writes no lines of its own.
    Node* sibling = c.before_sibling ? Append(parent, NewElement("b")) : nullptr;
    RecordingElement* node = NewRecording("li");
    if (c.with_child) Append(node, NewRecording("em"));
    // Drops what building the parent, the sibling and the em child logged, along with the removal
    // at the end of the previous round.
    log_.clear();
    if (sibling != nullptr) {
      parent->ParserInsertBefore(node, sibling);
    } else {
      parent->ParserAppendChild(node);
    }
    EXPECT_EQ(log_, c.expected);
    EXPECT_EQ(node->parentNode(), parent);
    EXPECT_EQ(node->IsConnected(), c.connected);
    // Takes the parent out again so that each round starts without an earlier ol. An unconnected
    // parent was never inserted anywhere and needs no removal.
    if (c.connected) Html()->RemoveChild(parent, &errors_);
  }
}

class ReentrantObserver final : public TreeChangeObserver {
 public:
  explicit ReentrantObserver(TreeChangeNotifier* notifier) : notifier_(notifier) {}
  // Runs while the notifier is walking its observers, which is the moment when a registration must
  // trap.
  void ChildrenChanged(ParentNode*) override { notifier_->AddObserver(this); }

 private:
  // Not owned; it belongs to the document whose tree is observed.
  TreeChangeNotifier* notifier_;
};

using ChildListDeathTest = ChildListTest;

// An observer that registers while the tree notifies would change the set being walked.
TEST_F(ChildListDeathTest, RegisteringWhileTheTreeNotifiesTraps) {
  ReentrantObserver observer(&document()->tree_change_notifier());
  document()->tree_change_notifier().AddObserver(&observer);
  // The statement runs in a child process that is expected to die, and the text is matched against
  // its error output. The append therefore never happens in this process, and Html() creates no
  // element here either.
  EXPECT_DEATH(Append(Html(), NewElement("p")), "registers while the tree notifies");
  // The observer lives on this stack frame and is still registered in this process, so it must be
  // removed before the function returns, or the notifier would keep a dangling pointer.
  document()->tree_change_notifier().RemoveObserver(&observer);
}

}  // namespace
}  // namespace engine
