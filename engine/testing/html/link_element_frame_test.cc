// Link elements in a frame's document, as the page's scripts see them: the parser's and
// createElement's links are HTMLLinkElements whose members reflect their attributes, a link in
// a shadow tree that is not a style sheet warns once on the console, and the document's load
// event waits for a link's load event, which comes on a later task.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/frame.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/console/console_message_client.h"
#include "engine/html/elements/link_element.h"
#include "engine/html/elements/link_resource.h"

namespace engine {
namespace {

// Runs small pages in frames of the fixture and checks what scripts, the console and the embedding
// client observe of their link elements. Tasks go to a manually driven runner, so an event posted
// during parsing is seen only once a test drains that runner. Console messages pass through a
// plain function into the running test's vector, which this pointer names between SetUp and
// TearDown. Two tests replace the resource a link gets, one through a global factory and one
// through the frame's client, to observe when a link is processed and who makes its resource.
std::vector<ConsoleMessage>* g_console = nullptr;

// Drops the message when no test has its vector set, so a late warning never reaches a fixture
// that is gone.
void RecordConsole(const ConsoleMessage& message) {
  if (g_console != nullptr) g_console->push_back(message);
}

class LinkElementFrameTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InstallFrameHtmlHooks();
    // The runner has to be the current one before a test loads a page, or tasks posted by the load
    // would not land where RunUntilIdle drains them.
    handle_.Install(runner_);
    g_console = &console_;
    SetConsoleMessageClient(&RecordConsole);
  }
  void TearDown() override {
    // The client goes before the pointer it writes through. The hooks and the task runner stay in
    // place until the base fixture has torn down, the reverse of SetUp.
    SetConsoleMessageClient(nullptr);
    g_console = nullptr;
    FrameTest::TearDown();
    UninstallFrameHtmlHooks();
    handle_.Remove();
  }

  // Returns after the posted tasks have run, so callers see a page whose queued events have
  // already fired.
  InProcessFrame* Load(const std::string& markup) {
    InProcessFrame* frame = NewFrame("https", "a.example");
    frame->LoadHtml("https://a.example/dir/page.html",
                    runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                    "<!doctype html>" + markup);
    runner_->RunUntilIdle();
    return frame;
  }

  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  std::vector<ConsoleMessage> console_;
};

TEST_F(LinkElementFrameTest, ScriptsSeeReflectingLinkElements) {
  InProcessFrame* frame = Load(
      "<head><link id=sheet rel='alternate stylesheet' href='../s.css' type=text/css"
      " media=print sizes='16x16 32x32' disabled></head>");
  struct Case {
    const char* expression;
    // The cases share one page and run in order, so the writes near the end must follow the reads
    // of the markup's values. URLs resolve against /dir/page.html: '../s.css' gives /s.css, and 'x
    // y' gives /dir/x%20y.
    const char* value;
  } cases[] = {
      {"sheet instanceof HTMLLinkElement && sheet.constructor.name", "HTMLLinkElement"},
      {"document.createElement('link') instanceof HTMLLinkElement", "true"},
      {"sheet.rel", "alternate stylesheet"},
      {"sheet.href", "https://a.example/s.css"},
      {"sheet.type + ' ' + sheet.media", "text/css print"},
      {"sheet.disabled", "true"},
      {"sheet.sizes.length + ' ' + sheet.sizes.item(1)", "2 32x32"},
      {"sheet.rel = 'icon'; sheet.getAttribute('rel')", "icon"},
      {"sheet.href = 'x y'; sheet.href", "https://a.example/dir/x%20y"},
      {"sheet.disabled = false; sheet.hasAttribute('disabled')", "false"},
      {"const l = document.createElement('link'); l.href", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(RunInFrame(frame, c.expression), c.value);
  }
}

TEST_F(LinkElementFrameTest, OnlyAStyleSheetLinkWorksInsideAShadowTree) {
  InProcessFrame* frame = Load("<div id=host></div>");
  // Forgets anything logged while the page loaded, so the count below covers only the script.
  console_.clear();
  RunInFrame(frame,
             "const root = host.attachShadow({mode: 'open'});"
             "const sheet = document.createElement('link'); sheet.rel = 'stylesheet';"
             "const icon = document.createElement('link'); icon.rel = 'icon';"
             "root.append(sheet, icon);");
  // Two links enter the shadow tree, but only the icon may warn; a second message would mean the
  // style sheet did too.
  ASSERT_EQ(console_.size(), 1u);
  EXPECT_EQ(console_[0].level, kConsoleLevelWarning);
  EXPECT_NE(console_[0].text.find("shadow tree"), std::string::npos);
}

// A style-sheet resource that finishes its load when processed with an href.
class LoadingSheet final : public LinkStyleSheetResource {
 public:
  using LinkStyleSheetResource::LinkStyleSheetResource;
  // Reports the result synchronously, inside the parser's own processing of the link. The argument
  // selects the event: 0 for a.css leads to load, 1 for missing.css to error.
  void Process() override {
    if (owner()->Href().is_empty() || !owner()->StartStylesheetLoad()) return;
    owner()->NotifyLoadFinished(owner()->Href().text().ends_with("missing.css") ? 1 : 0);
  }
};

class LoadingFactory final : public LinkResourceFactory {
 public:
  LinkStyleSheetResource* CreateStyleSheetResource(LinkElement& owner) override {
    return MakeGarbageCollected<LoadingSheet>(&owner);
  }
  LinkImportResource* CreateImportResource(LinkElement& owner) override { return nullptr; }
  LinkResource* CreateNotifyResource(LinkElement& owner) override { return nullptr; }
};

TEST_F(LinkElementFrameTest, LoadAndErrorComeOnALaterTaskBeforeTheDocumentsLoad) {
  LoadingFactory factory;
  // The global factory is a local of this test, so it is unset again before the test returns.
  SetLinkResourceFactory(&factory);
  InProcessFrame* frame = NewFrame("https", "a.example");
  frame->LoadHtml("https://a.example/",
                  runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                  "<!doctype html><script>var log = [];"
                  "window.onload = () => log.push('window load');</script>"
                  "<link rel=stylesheet href=a.css onload=\"log.push('a ' + event.isTrusted)\">"
                  "<link rel=stylesheet href=missing.css onerror=\"log.push('missing error')\">"
                  "<script>log.push('parsed')</script>");
  runner_->RunUntilIdle();
  // Both loads finish before the last script is parsed, yet 'parsed' comes first: the events wait
  // for a task. The window's load comes after both, the failed sheet included.
  EXPECT_EQ(RunInFrame(frame, "log.join()"), "parsed,a true,missing error,window load");
  SetLinkResourceFactory(nullptr);
}

// The frame's client makes the links of the type only it knows.
class ClientResource final : public LinkResource {
 public:
  ClientResource(LinkElement* owner, int* processed) : LinkResource(owner), processed_(processed) {}
  LinkResourceKind Kind() const override { return LinkResourceKind::kOther; }
  void Process() override { ++*processed_; }
  // Never reports itself loaded, whatever Process has counted.
  bool HasLoaded() const override { return false; }

 private:
  int* processed_;
};

class LinkMakingClient final : public FrameClient {
 public:
  LinkResource* CreateLinkResource(LinkElement& link) override {
    ++made;
    // The resource counts into this client's field by address, so the client must outlive any
    // processing of the link.
    return MakeGarbageCollected<ClientResource>(&link, &processed);
  }
  int made = 0;
  int processed = 0;
};

TEST_F(LinkElementFrameTest, TheFramesClientMakesTheClientKind) {
  LinkMakingClient client;
  // Built by hand because the frame needs this test's client; the root handle keeps it alive
  // across collections.
  GcRootHandle<InProcessFrame> frame(
      MakeGarbageCollected<InProcessFrame>(isolate(), &client, nullptr, nullptr));
  auto origin = runtime_base::SecurityOrigin::Create("https", "a.example", 0);
  frame->Navigate("https://a.example/", origin);
  frame->LoadHtml("https://a.example/", origin,
                  "<!doctype html><link id=own rel=client href=a><link id=sheet rel=stylesheet>");
  runner_->RunUntilIdle();
  LinkElement* own = ToLinkElement(frame->document()->GetElementById(InternedString("own")));
  LinkElement* sheet = ToLinkElement(frame->document()->GetElementById(InternedString("sheet")));
  ASSERT_NE(own, nullptr);
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(own->GetOrCreateLinkResource(), nullptr);
  EXPECT_EQ(own->GetOrCreateLinkResource()->Kind(), LinkResourceKind::kOther);
  EXPECT_EQ(sheet->GetOrCreateLinkResource()->Kind(), LinkResourceKind::kStyleSheet);
  // Still one after two reads of the resource, so the second read reused the first object, and the
  // style sheet link never asked the client.
  EXPECT_EQ(client.made, 1);
  EXPECT_EQ(client.processed, 1);
  // Detaches while the client, declared earlier on the stack, still exists.
  frame->Detach();
}

}  // namespace
}  // namespace engine
