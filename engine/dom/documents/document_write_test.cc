/*
 * Drives a Document through script-style open, write and close calls and through its unload
 * events, then checks the resulting tree, ready state, counters, console messages and event log.
 * Written markup goes into the document's parser, and a hook on that parser lets a test write
 * again from inside a running write. The event tests need a window, so they install an element in
 * that role through scoped services before they dispatch. Parser, load progress and nesting depth
 * live on the document, so the order of calls within a test matters.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bindings/support/console_source_codes.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/page_transition_event.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_tree_dump.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "runtime_base/markup/parser_script_runner.h"

namespace engine {
namespace {

// Runs `on_prepare` for each script element the parser meets (as a script would run there).
class WritingScriptHook final : public runtime_base::ParserScriptHook {
 public:
  // Installing returns the hook that was active before, and the destructor puts it back. Nested
  // hooks therefore have to be destroyed in reverse order of construction.
  WritingScriptHook() : previous_(runtime_base::SetParserScriptHook(this)) {}
  ~WritingScriptHook() override { runtime_base::SetParserScriptHook(previous_); }
  void PrepareScript(runtime_base::ParserScriptRunner*, runtime_base::MarkupNode, uint32_t,
                     uint32_t) override {
    // Counted before the callback runs, because the callback may write another script and re-enter
    // this method. An empty callback still leaves the script counted.
    ++prepared;
    if (on_prepare) on_prepare();
  }
  void ExecuteScript(runtime_base::ParserScriptRunner*, void*) override {}

  std::function<void()> on_prepare;
  int prepared = 0;

 private:
  runtime_base::ParserScriptHook* previous_;
};

// An HTML layer whose window is a stand-in event target.
class WindowStandInHooks final : public DomHtmlHooks {
 public:
  Element* CreateHtmlElement(QualifiedName*, Document&, int32_t) override { return nullptr; }
  Element* CreateSvgElement(QualifiedName*, Document&, int32_t) override { return nullptr; }
  // Gives the same target for any document, and null until a test sets the field.
  EventTarget* WindowOf(Document&) override { return window; }
  void AddConsoleMessage(Document&, const ConsoleMessage& message) override {
    messages.push_back(message);
  }
  // A plain pointer that keeps nothing alive; the tests hold the element in a GcRootHandle as
  // well.
  EventTarget* window = nullptr;
  std::vector<ConsoleMessage> messages;
};

class DocumentWriteTest : public DomTest {
 protected:
  std::string Tree() { return DumpNodeTree(*document()); }
  // Walks the tree in order from the document node itself. The cast to Element is valid only after
  // the IsElementNode check, since text and doctype nodes are visited too.
  int CountOf(const char* tag) {
    int count = 0;
    RefString name = Str(tag);
    for (Node* node = document(); node != nullptr; node = TreeTraversal::Next(node)) {
      if (node->IsElementNode() && static_cast<Element*>(node)->localName().string() == name) {
        ++count;
      }
    }
    return count;
  }
};

// Runs each entry point on an XML document and expects the invalid-state error.
TEST_F(DocumentWriteTest, OpenWriteAndCloseAreRefusedOutsideHtmlDocuments) {
  GcRootHandle<Document> xml(XmlDocument::Create(DocumentInit::Create("https://a.test/", nullptr)));
  const std::function<void(BindingErrorState*)> calls[] = {
      [&](BindingErrorState* e) { xml->Write(Str("<p>"), nullptr, e); },
      [&](BindingErrorState* e) { xml->WriteLine(Str("<p>"), nullptr, e); },
      [&](BindingErrorState* e) { xml->Open(nullptr, e); },
      [&](BindingErrorState* e) { xml->CloseForBinding(e); },
  };
  for (const auto& call : calls) {
    // A fresh error state for each call, so an error left by one call cannot make the next one
    // pass.
    NonThrowingErrorState errors;
    call(&errors);
    EXPECT_EQ(errors.code(), kInvalidStateErrorCode);
  }
  // The refused calls must not have created a parser on the way.
  EXPECT_EQ(xml->parser(), nullptr);
  // While markup insertion is refused, an HTML document refuses as well.
  document()->IncrementThrowOnDynamicMarkupInsertionCount();
  // The counter is raised only around this write and lowered again below, so the refusal is tied
  // to it and not to the document's class.
  document()->Write(Str("<p>"), nullptr, &errors_);
  EXPECT_EQ(errors_.code(), kInvalidStateErrorCode);
  document()->DecrementThrowOnDynamicMarkupInsertionCount();
}

TEST_F(DocumentWriteTest, AWriteWithoutAParserOpensTheDocumentAndCloseCompletesIt) {
  // Old content that the write has to remove: the dump below shows a single html element, built by
  // the parser.
  document()->AppendChild(NewElement("html"), &errors_);
  DomLog log;
  RecordEvents(document(), &log, {"readystatechange"});
  document()->Write(Str("<title>t</title><p>one"), nullptr, &errors_);
  // Opening dropped every listener of the old content.
  EXPECT_TRUE(log.empty());
  // Registered a second time because the write removed the first listener. The log therefore
  // starts after the switch to loading and holds only the two later changes.
  RecordEvents(document(), &log, {"readystatechange"});
  EXPECT_FALSE(errors_.HadError());
  // The old children went; the new content waits at the insertion point.
  ASSERT_NE(document()->parser(), nullptr);
  EXPECT_TRUE(document()->parser()->created_by_script());
  EXPECT_EQ(document()->ready_state(), kReadyStateLoading);
  // WriteLine adds a newline, and the text joins what the first write left open: "one" and "two"
  // end up as the single text node "onetwo\n".
  document()->WriteLine(Str("two"), nullptr, &errors_);
  document()->Close();
  EXPECT_EQ(document()->parser(), nullptr);
  EXPECT_EQ(document()->ready_state(), kReadyStateComplete);
  EXPECT_EQ(document()->load_event_progress(), kLoadEventCompleted);
  EXPECT_EQ(Tree(),
            "#document\n  <html>\n    <head>\n      <title>\n        \"t\"\n    <body>\n"
            "      <p>\n        \"onetwo\\n\"\n");
  EXPECT_EQ(document()->FeatureUseCount(kDocumentWriteFeature), 3);
  // Interactive, then complete.
  EXPECT_EQ(log.size(), 2u);
}

// The page's choice of parsing (policy 0) is synchronous for a document whose page asks for it;
// a policy given outright stays.
TEST_F(DocumentWriteTest, ThePagesChoiceOfParsingIsSynchronousWhereThePageAsksForIt) {
  // Only the second row changes its value: the page asks and 0 is given, so 1 is kept. In the
  // others the given policy is kept as it is.
  const struct {
    bool page_asks;
    int32_t given;
    int32_t kept;
  } kCases[] = {{false, 0, 0}, {true, 0, 1}, {true, 1, 1}, {false, 1, 1}};
  for (const auto& c : kCases) {
    // Set before ImplicitOpen, since the policy is checked right after that call.
    document()->SetPageSupplementFlag(c.page_asks);
    ASSERT_NE(document()->ImplicitOpen(c.given), nullptr);
    EXPECT_EQ(document()->parser_sync_policy(), c.kept) << c.page_asks << " " << c.given;
    EXPECT_EQ(document()->parsing_state(), kParsingStateParsing);
    // Ends this round's parser, so the next row opens the document afresh.
    document()->DetachParserAndComplete();
  }
}

// Each script element writes another one from its own preparation, so the writes nest. Scripts are
// prepared at depths 1 to 21, which gives 21 calls; the write attempted from depth 21 is dropped
// and ends the recursion. From then on the later writes of the enclosing levels are dropped too,
// so no i element appears.
TEST_F(DocumentWriteTest, NestedWritesPastTheLimitStaySilentUntilTheOutermostWrite) {
  WritingScriptHook hook;
  document()->Open(nullptr, &errors_);
  int deepest = 0;
  hook.on_prepare = [&] {
    deepest = std::max(deepest, document()->write_nesting_depth());
    // Kept apart from the fixture's error state, so nested writes report nothing into it.
    NonThrowingErrorState errors;
    document()->Write(Str("<script></script>"), nullptr, &errors);
    // Every level's later write comes after the limit was met below it.
    document()->Write(Str("<i></i>"), nullptr, &errors);
  };
  document()->Write(Str("<script></script>"), nullptr, &errors_);
  hook.on_prepare = nullptr;
  EXPECT_EQ(hook.prepared, 21);
  EXPECT_EQ(deepest, 21);
  EXPECT_EQ(CountOf("i"), 0);
  EXPECT_EQ(document()->write_nesting_depth(), 0);
  // The outermost level writes again.
  document()->Write(Str("<b></b>"), nullptr, &errors_);
  // Depth is back at 0 here, so a new outermost write is accepted and the exceeded mark is
  // cleared.
  EXPECT_EQ(CountOf("b"), 1);
  EXPECT_FALSE(document()->write_recursion_exceeded());
}

// ImplicitOpen makes a parser that does not count as created by script, so Close must leave it
// attached and still parsing.
TEST_F(DocumentWriteTest, CloseLeavesAParserThatScriptDidNotMake) {
  MarkupDocumentParser* parser = document()->ImplicitOpen();
  parser->Append(Str("<p>a"));
  document()->Close();
  EXPECT_EQ(document()->parser(), parser);
  EXPECT_EQ(parser->state(), kParserParsing);
  EXPECT_EQ(document()->ready_state(), kReadyStateLoading);
  // Writes go in only where script may write: a loading parser outside a script has no
  // insertion point, and while destructive writes are ignored the document stays.
  document()->IncrementIgnoreDestructiveWriteCount();
  // This write is dropped: the parser stays the same object and the warning counter goes from 0 to
  // 1.
  document()->Write(Str("<p>b"), nullptr, &errors_);
  EXPECT_EQ(document()->parser(), parser);
  EXPECT_EQ(document()->ignored_write_warnings(), 1u);
  document()->DecrementIgnoreDestructiveWriteCount();
  // Close did not end this parser, so the test finishes it itself.
  parser->Finish();
}

// Listens for three events on the window but expects only pagehide, because the document has no
// frame.
TEST_F(DocumentWriteTest, TheUnloadEventsEndInProgressEightAndAHiddenPage) {
  GcRootHandle<Element> window(NewElement("div"));
  WindowStandInHooks html;
  html.window = window.Get();
  // Declared after the hooks it points to, so it is destroyed first and the services never outlive
  // them.
  ScopedDomServices services({.html = &html});
  DomLog log;
  RecordingEventListener* window_events =
      RecordEvents(window.Get(), &log, {"pagehide", "unload", "beforeunload"});
  // The page hides with a page-transition event that bubbles, can be canceled and is not kept.
  window_events->on_event = [&log](Node*, Event* event) {
    // The interface name is compared before the cast, since the static_cast below is valid only
    // for a page-transition event. Another event is logged by name and fails the comparison of the
    // log.
    if (std::string(event->InterfaceName()) != "PageTransitionEvent") {
      log.push_back(std::string("not a page transition: ") + event->InterfaceName());
      return;
    }
    auto* hide = static_cast<PageTransitionEvent*>(event);
    log.push_back(std::string(hide->InterfaceName()) + " bubbles " +
                  std::to_string(hide->bubbles()) + " cancelable " +
                  std::to_string(hide->cancelable()) + " persisted " +
                  std::to_string(hide->persisted()));
  };
  RecordEvents(document(), &log, {"click"});
  document()->DispatchUnloadEvents();
  EXPECT_EQ(document()->load_event_progress(), 8);
  EXPECT_EQ(document()->PageVisibilityState(), kPageVisibilityHidden);
  EXPECT_EQ(document()->PageDismissalType(), 0);
  // A frameless document's page hides; no unload follows without a frame.
  EXPECT_EQ(log, (DomLog{"event pagehide at div (script forbidden: 0)",
                         "PageTransitionEvent bubbles 1 cancelable 1 persisted 0"}));
  // The document's own listeners are gone.
  log.clear();
  // Sends the event the removed listener was waiting for; an empty log proves the removal.
  document()->DispatchTrustedEvent(Event::CreateWithCurrentTime(Str("click"), false, false));
  EXPECT_TRUE(log.empty());
}

// The window's handler dispatches beforeunload again while the first dispatch is still running.
// The inner call must return false without sending a second event, so the log has one entry, while
// the outer call still proceeds.
TEST_F(DocumentWriteTest, BeforeUnloadInsideARunningOneIsRefused) {
  GcRootHandle<Element> window(NewElement("div"));
  WindowStandInHooks html;
  html.window = window.Get();
  ScopedDomServices services({.html = &html});
  bool did_ask = false;
  // Without a body the navigation proceeds at once.
  EXPECT_TRUE(document()->DispatchBeforeUnloadEvent(nullptr, false, &did_ask));
  Element* root = NewElement("html");
  document()->AppendChild(root, &errors_);
  root->AppendChild(NewElement("body"), &errors_);
  // Starts as true, so the false expected below can come only from the nested call.
  bool inner = true;
  DomLog log;
  RecordEvents(window.Get(), &log, {"beforeunload"})->on_event = [&](Node*, Event*) {
    EXPECT_EQ(document()->PageDismissalType(), 1);
    inner = document()->DispatchBeforeUnloadEvent(nullptr, false, &did_ask);
  };
  EXPECT_TRUE(document()->DispatchBeforeUnloadEvent(nullptr, false, &did_ask));
  EXPECT_FALSE(inner);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(document()->load_event_progress(), 4);
  EXPECT_FALSE(did_ask);
}

// Both documents share one origin, as the HTML standard requires for opening one document on
// behalf of another.
TEST_F(DocumentWriteTest, OpeningFromAnotherDocumentTakesItsUrlBaseAndCookies) {
  DocumentInit init = DocumentInit::Create("https://a.test/dir/page.html#part", nullptr);
  init.origin = document()->origin_ref();
  GcRootHandle<Document> entry(HtmlDocument::Create(init));
  // Differs from the entry document's own URL, so the check below can tell which of the two was
  // taken over.
  entry->set_cookie_url(runtime_base::ParsedUrl("https://a.test/jar/"));
  document()->Open(entry.Get(), &errors_);
  EXPECT_FALSE(errors_.HadError());
  // The fragment "#part" is dropped, while path and file name stay.
  EXPECT_EQ(document()->url(), "https://a.test/dir/page.html");
  // Relative URLs of the new content resolve against the entry document's folder.
  EXPECT_EQ(document()->base_url().text(), "https://a.test/dir/page.html");
  EXPECT_EQ(document()->cookie_url().text(), "https://a.test/jar/");
  document()->Close();
}

// The refusals that the page cannot see in their result are told on the frame's console.
TEST_F(DocumentWriteTest, IgnoredWritesAndABlockedSecondConfirmationAreReported) {
  // Uses a document with a frame, because the messages are expected on that frame's console.
  DomLog frame_log;
  TestFrameHooks frames(&frame_log);
  GcRootHandle<Element> window(NewElement("div"));
  WindowStandInHooks html;
  html.window = window.Get();
  ScopedDomServices services({.frame = &frames, .html = &html});
  Document* framed = frames.NewFrame("a")->document;

  MarkupDocumentParser* parser = framed->ImplicitOpen();
  // The body matters for the second half: without one, beforeunload proceeds at once and nobody is
  // asked.
  parser->Append(Str("<html><body>"));
  framed->IncrementIgnoreDestructiveWriteCount();
  framed->Write(Str("<p>lost"), nullptr, &errors_);
  framed->DecrementIgnoreDestructiveWriteCount();
  ASSERT_EQ(html.messages.size(), 1u);
  EXPECT_EQ(html.messages[0].source, kConsoleSourceScript);
  EXPECT_EQ(html.messages[0].level, kConsoleLevelWarning);
  parser->Finish();

  // A handler that asks to confirm leaving, after the user was asked once already.
  RecordEvents(window.Get(), &frame_log, {"beforeunload"})->on_event = [](Node*, Event* event) {
    event->PreventDefault();
  };
  int asked = 0;
  // Counts the questions and agrees each time, since the incremented count is above 0.
  auto confirm = [&](bool) { return ++asked > 0; };
  // The rows depend on their order, because messages add up. In the first the user is asked and
  // agrees, so the count stays at the 1 left by the dropped write. In the second the user was
  // already asked, so confirm is not called, leaving is blocked and a second message appears.
  struct {
    bool did_ask;
    bool proceeds;
    size_t messages;
  } cases[] = {{false, true, 1}, {true, false, 2}};
  for (const auto& c : cases) {
    // A copy, because the dispatch writes to it: in the first row it turns from false to true.
    bool did_ask = c.did_ask;
    EXPECT_EQ(framed->DispatchBeforeUnloadEvent(confirm, false, &did_ask), c.proceeds);
    EXPECT_TRUE(did_ask);
    EXPECT_EQ(html.messages.size(), c.messages);
  }
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(html.messages.back().level, kConsoleLevelError);
  frames.Clear();
}

}  // namespace
}  // namespace engine
