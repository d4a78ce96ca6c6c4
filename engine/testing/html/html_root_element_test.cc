// The root element's parser insertion: the application cache it selects, the loader client's
// notices and their order, and nothing at all for fragment parsing.

#include "engine/html/elements/html_root_element.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/application_cache_host.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/html_frame_hooks.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// Records what the root asks of the loader, in order.
class RecordingLoader final : public HtmlFrameHooks, public ApplicationCacheHost::Implementation {
 public:
  WindowObject* WindowOf(const Document&) override { return nullptr; }
  v8::Local<v8::Context> MainWorldContextOf(Document&) override { return {}; }
  bool RunClassicScript(Document&, const RefString&, const std::string&, int32_t, int32_t,
                        StreamedScript*) override {
    return false;
  }
  void FetchScript(Document&, const std::string&, ScriptFetchCallback) override {}
  // Null stands for a document without a loader, which is how the cases with has_loader false
  // reach the parser.
  ApplicationCacheHost* ApplicationCacheHostOf(Document&) override {
    return has_loader ? &host : nullptr;
  }
  // The state of the script-forbidden counter goes into the entry at the moment of the call, so
  // one string shows both the order of the notices and whether script could have run inside each.
  void DocumentElementAvailable(Document&) override {
    calls.push_back(ScriptForbiddenCounter::IsScriptForbidden() ? "available(forbidden)"
                                                                : "available");
  }
  void RunScriptsAtDocumentElementAvailable(Document&) override {
    calls.push_back(ScriptForbiddenCounter::IsScriptForbidden() ? "run(forbidden)" : "run");
  }
  void SelectCacheWithoutManifest() override { calls.push_back("cache"); }
  void SelectCacheWithManifest(const std::string& url) override { calls.push_back("cache " + url); }

  bool has_loader = true;
  ApplicationCacheHost host;
  // Grows across parses; a test that parses more than once empties it before each.
  std::vector<std::string> calls;
};

// An empty list gives empty text and one entry stands without a separator; "cache" and "run" give
// "cache; run".
std::string Joined(const std::vector<std::string>& calls) {
  std::string out;
  for (const std::string& call : calls) out += (out.empty() ? "" : "; ") + call;
  return out;
}

class HtmlRootElementTest : public testing::Test {
 protected:
  // Members are built in the order of their declaration, so the comma expression in heap_ sets up
  // the engine heap before any member that may allocate on it. The hooks found on entry are read
  // into previous_hooks_ before the body installs loader_.
  HtmlRootElementTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        style_(&log_),
        layout_(&log_),
        services_({.style = &style_,
                   .layout = &layout_,
                   .frame = &frames_,
                   .html = GetHtmlElementFactoryHooks()}),
        previous_hooks_(GetHtmlFrameHooks()) {
    SetHtmlFrameHooks(&loader_);
  }
  // The body runs before the members are destroyed, so the global hook pointer leaves loader_
  // while it still exists.
  ~HtmlRootElementTest() override { SetHtmlFrameHooks(previous_hooks_); }
  // Frames are dropped first so that the collection can take their documents, and both happen
  // while the services and hooks are still in place.
  void TearDown() override {
    frames_.Clear();
    CollectGarbageNow();
  }
  static RefString Str(const char* text) {
    RefString result;
    MakeRefString(&result, text);
    return result;
  }
  // Parses `markup` as the whole document of a new frame.
  std::string Parse(const char* markup, bool opened_by_script = false) {
    Document* document = frames_.NewFrame("a")->document;
    GcRootHandle<MarkupDocumentParser> parser(document->ImplicitOpen());
    // Must come before Append: the root is inserted while the markup is parsed, and the cache
    // choice at that point depends on who opened the document.
    if (opened_by_script) parser->set_created_by_script();
    parser->Append(Str(markup));
    parser->Finish();
    return Joined(loader_.calls);
  }

  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  FakeStyleEngine style_;
  FakeLayoutEngine layout_;
  ScopedDomServices services_;
  HtmlFrameHooks* previous_hooks_;
  RecordingLoader loader_;
};

TEST_F(HtmlRootElementTest, ParserInsertionSelectsTheCacheThenTellsTheClient) {
  struct Case {
    const char* markup;
    bool has_loader;
    bool has_implementation;
    bool opened_by_script;
    const char* calls;
  };
  // Rows two and three share their markup and differ only in the host's implementation, so the
  // missing "cache" entry of the third comes from that alone.
  const Case kCases[] = {
      // The manifest is resolved without its spaces; the client hears with script forbidden,
      // then runs the waiting scripts with script allowed again.
      {"<html manifest=' https://m.example/app.manifest '><p>x", true, true, false,
       "cache https://m.example/app.manifest; available(forbidden); run"},
      // An empty manifest selects without one, only when the host has an implementation.
      {"<html manifest=''>", true, true, false, "cache; available(forbidden); run"},
      {"<html manifest=''>", true, false, false, "available(forbidden); run"},
      {"<p>implied root", true, true, false, "cache; available(forbidden); run"},
      // No loader, or a document that script opened: no cache selection.
      {"<html manifest=m>", false, true, false, "available(forbidden); run"},
      {"<html manifest=m>", true, true, true, "available(forbidden); run"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.markup);
    loader_.calls.clear();
    loader_.has_loader = c.has_loader;
    // With no implementation the host itself is still returned, a different case from having no
    // loader.
    loader_.host.set_implementation(c.has_implementation ? &loader_ : nullptr);
    EXPECT_EQ(Parse(c.markup, c.opened_by_script), c.calls);
  }
}

TEST_F(HtmlRootElementTest, FragmentParsingTellsNobody) {
  // Host and implementation are both present here, so the empty list can only come from the parser
  // working on a fragment.
  loader_.host.set_implementation(&loader_);
  Document* document = frames_.NewFrame("a")->document;
  auto* fragment = DocumentFragment::Create(document);
  GcRootHandle<MarkupDocumentParser> parser(
      MarkupDocumentParser::CreateForFragment(fragment, nullptr, 1));
  parser->Append(Str("<html manifest=m><p>x"));
  parser->Finish();
  EXPECT_EQ(Joined(loader_.calls), "");
}

}  // namespace
}  // namespace engine
