/*
 * Drives a frame tree agent through direct calls, JSON commands and page navigation, and compares
 * its replies, notifications and recorded side effects with literal text. The fixture joins one
 * agent to a root frame, a router, a recording channel and hand-written doubles for the debugger,
 * the client and the resource store. The doubles append calls to vectors, so a test can compare a
 * whole history and notice a repeated or missing call. A command travels as JSON text through the
 * router to the agent, and its answer is read back from the channel. Agent state lives in an
 * object outside the agent, so a test can build a second agent over what the first one kept. The
 * session test runs against a live page instead, and the last test calls the line search without
 * any agent.
 */
#include "engine/inspector/frame_tree_agent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/inspector/auxiliary_control_bindings.h"
#include "engine/inspector/domain_dispatcher.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/inspection_probes.h"
#include "engine/inspector/loader_id_registry.h"
#include "engine/inspector/page_inspection_session.h"
#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/script_debugger.h"
#include "engine/inspector/test/recording_channel.h"

namespace engine {
namespace {

RefString ProtocolText(const char* text) { return MakeProtocolText(text); }

// Claims no method and holds no objects, so the agent under test gets nothing from it. Pause
// suppression is the one thing it records.
class RecordingDebugger final : public ScriptDebugger {
 public:
  bool HandlesMethod(const RefString&) const override { return false; }
  void DispatchMessage(const RefString&) override {}
  RefString StateText() const override { return ProtocolText("{}"); }
  void SetPausesSuppressed(bool suppressed) override { suppressions.push_back(suppressed); }
  // Fails with an error text and leaves both v8 out-parameters untouched, so a caller may not read
  // them after a false return.
  bool UnwrapObject(const RefString&, RefString* error, v8::Local<v8::Value>*,
                    v8::Local<v8::Context>*) override {
    *error = ProtocolText("no objects");
    return false;
  }
  RefString WrapObject(v8::Local<v8::Context>, v8::Local<v8::Value>, const RefString&) override {
    return {};
  }
  void SetInspectedObject(std::unique_ptr<InspectableObject>) override {}
  // One entry per call, repeats included. A suppression lifted twice would show as a second false.
  std::vector<bool> suppressions;
};

class RecordingClient final : public FrameTreeAgentClient {
 public:
  void ViewChanged(bool changed) override { views.push_back(changed); }
  // Folds flag and text into one string, so hiding with an empty text is recorded as "hidden:" and
  // showing "watched" as "shown:watched".
  void ShowNotice(bool shown, const RefString& text) override {
    notices.push_back((shown ? "shown:" : "hidden:") + RefStringToUtf8(text));
  }
  void FrameOpened(InProcessFrame* frame) override { opened.push_back(frame); }
  std::vector<bool> views;
  std::vector<std::string> notices;
  std::vector<InProcessFrame*> opened;
};

// A fetcher map per document and a memory cache, as tests fill them.
class TableResourceSource final : public FrameResourceSource {
 public:
  // The pointers go straight into the vector held by fetched, so they last until a test adds to
  // that document's list. Indexing the map creates an empty list for an unknown document, which
  // therefore yields no resources and no error.
  std::vector<const InspectedResource*> DocumentResources(Document* document) override {
    std::vector<const InspectedResource*> list;
    for (const InspectedResource& resource : fetched[document]) list.push_back(&resource);
    return list;
  }
  // Compares whole URLs, fragment included, and returns the first match when a URL was added
  // twice.
  const InspectedResource* FetcherResource(Document* document, const std::string& url) override {
    for (const InspectedResource& resource : fetched[document]) {
      if (resource.url == url) return &resource;
    }
    return nullptr;
  }
  std::vector<Document*> ImportedDocuments(Document* document) override {
    return imports[document];
  }
  // Ignores the document: one cache serves all of them, which lets a test offer a resource that no
  // document has fetched.
  const InspectedResource* MemoryCacheEntry(Document*, const std::string& url) override {
    auto found = cache.find(url);
    return found == cache.end() ? nullptr : &found->second;
  }
  RefString LoaderMimeType(Document*) override { return ProtocolText("text/html"); }

  std::map<Document*, std::vector<InspectedResource>> fetched;
  std::map<Document*, std::vector<Document*>> imports;
  std::map<std::string, InspectedResource> cache;
};

// Builds a finished, cached resource. With bytes "p{}" both sizes become 3; with a null pointer
// there is no buffer and the sizes keep their defaults, which tests then override to describe a
// body that was loaded but is gone.
InspectedResource Resource(int32_t kind, const std::string& url, const std::string* bytes,
                           const char* mime = "text/plain") {
  InspectedResource resource;
  resource.kind = kind;
  resource.load_status = kResourceCached;
  resource.url = url;
  resource.mime_type = ProtocolText(mime);
  if (bytes != nullptr) {
    // Takes a copy, so the resource does not depend on how long the caller's string lives.
    resource.bytes = std::make_shared<const std::string>(*bytes);
    resource.encoded_size = static_cast<int64_t>(bytes->size());
    resource.content_length = resource.encoded_size;
  }
  return resource;
}

// The auxiliary-control domain's outside backend, recording what reached it.
class AuxiliaryControlRecorder final : public AuxiliaryControlBackend {
 public:
  // Keeps a missing text apart from an empty one: no text is written as "(none)", an empty text as
  // nothing after the equals sign.
  ResponseStatus SetFlagWithOptionalText(bool flag, std::optional<RefString> text) override {
    calls.push_back(std::string("flag=") + (flag ? "1" : "0") +
                    " text=" + (text ? RefStringToUtf8(*text) : std::string("(none)")));
    return ResponseStatus::Success();
  }
  std::vector<std::string> calls;
};

class FrameTreeAgentTest : public FrameTest {
 protected:
  // The agent comes last because MakeAgent hands it the frames, the router and the agent list,
  // which must exist by then. The instrumentation ties the agent list to the root frame, which is
  // how probes fired by a navigation reach the agent.
  void SetUp() override {
    FrameTest::SetUp();
    root_ = NewFrame("https", "a.example");
    frames_ = std::make_unique<InspectedFrames>(root_);
    router_ = std::make_unique<ProtocolRouter>(&channel_, false);
    instrumentation_ = std::make_unique<ScopedPageInstrumentation>(root_, &agents_);
    agent_ = MakeAgent();
  }
  // Goes backwards through SetUp: the agent holds raw pointers to the router and the agent list,
  // so it is released while both still exist, and the base fixture comes down last.
  void TearDown() override {
    agent_.reset();
    instrumentation_.reset();
    router_.reset();
    FrameTest::TearDown();
  }

  // Replaces the reloader and the script runner before attaching, so reloads and scripts are
  // written down and not carried out. Agents made here share state_, which is how a second one
  // finds what the first stored. In an assignment to agent_ the new agent is attached before the
  // old one is destroyed.
  std::unique_ptr<FrameTreeAgent> MakeAgent() {
    auto agent = std::make_unique<FrameTreeAgent>(frames_.get(), &client_, &loader_, &debugger_);
    agent->set_resource_source(&source_);
    agent->set_root_frame_reloader(
        [this](InProcessFrame*, int32_t kind) { reload_kinds_.push_back(kind); });
    agent->set_script_runner([this](InProcessFrame*, const RefString& source) {
      ran_.push_back(RefStringToUtf8(source));
    });
    agent->Attach(&agents_, router_.get(), &state_);
    return agent;
  }

  // Clears earlier replies first, so the result belongs to this command. It sees replies sent
  // during the dispatch itself; an empty string means that none came.
  std::string Reply(const std::string& command) {
    channel_.replies.clear();
    router_->Dispatch(ParseJsonValueFromText(command));
    return channel_.replies.empty() ? std::string() : channel_.replies.back();
  }

  InProcessFrame* root_ = nullptr;
  std::unique_ptr<InspectedFrames> frames_;
  RecordingChannel channel_;
  // Outlives any single agent. Replacing agent_ while keeping this object is how the tests imitate
  // a restored agent.
  ProtocolObject state_;
  InstrumentingAgents agents_;
  RecordingDebugger debugger_;
  RecordingClient client_;
  ResourceContentLoader loader_;
  TableResourceSource source_;
  // The kind passed with each requested reload, in order. A reload leaves the page as it is, so
  // the tests announce the commit themselves.
  std::vector<int32_t> reload_kinds_;
  std::vector<std::string> ran_;
  std::unique_ptr<ProtocolRouter> router_;
  std::unique_ptr<ScopedPageInstrumentation> instrumentation_;
  std::unique_ptr<FrameTreeAgent> agent_;
};

TEST_F(FrameTreeAgentTest, FrameRecordsNameTheirFrameLoaderAndParent) {
  // A root frame without an owner writes five keys, in order.
  std::string root = RefStringToUtf8(agent_->BuildFrameRecord(root_)->ToJsonText());
  // Position 0 means that the text starts this way, which pins the frame id and the loader id as
  // the first two keys.
  EXPECT_EQ(
      root.find("{\"id\":\"" + RefStringToUtf8(ProtocolIdOfFrame(root_)) + "\",\"loaderId\":"), 0u)
      << root;
  // The closing brace is part of the expected text, so it also proves that the MIME type is the
  // last key.
  EXPECT_TRUE(Contains(root,
                       "\"url\":\"https://a.example/\",\"securityOrigin\":\"https://a.example\","
                       "\"mimeType\":\"text/html\"}"))
      << root;
  EXPECT_FALSE(Contains(root, "parentId"));
  EXPECT_FALSE(Contains(root, "\"name\""));

  // A child names its parent; the same loader gives the same id, a new document a new one.
  InProcessFrame* child = NewFrame("https", "b.example", root_);
  std::unique_ptr<FrameTreeFrameRecord> first = agent_->BuildFrameRecord(child);
  EXPECT_EQ(RefStringToUtf8(*first->parent_id), RefStringToUtf8(ProtocolIdOfFrame(root_)));
  EXPECT_EQ(RefStringToUtf8(agent_->BuildFrameRecord(child)->loader_id),
            RefStringToUtf8(first->loader_id));
  // The frame stays the same and its document is replaced. The loader id must therefore follow the
  // document and not the frame.
  child->Navigate("https://b.example/next",
                  runtime_base::SecurityOrigin::Create("https", "b.example", 0));
  EXPECT_NE(RefStringToUtf8(agent_->BuildFrameRecord(child)->loader_id),
            RefStringToUtf8(first->loader_id));
}

TEST_F(FrameTreeAgentTest, LoaderIdsCountUpOnceAndAZeroEntryIsMissing) {
  LoaderIdRegistry& registry = LoaderIdRegistry::Instance();
  // The registry is one shared instance and other tests may have used numbers already, so the
  // expectations are relative to this value. It is read before the frames are made, and the first
  // id is still before + 1: creating a frame takes no number.
  const int32_t before = LoaderIdRegistry::CounterForTesting();
  InProcessFrame* other = NewFrame("https", "b.example");
  InProcessFrame* third = NewFrame("https", "c.example");
  Document* a = other->document();
  Document* b = third->document();
  EXPECT_EQ(registry.IdForLoader(a), before + 1);
  EXPECT_EQ(registry.IdForLoader(b), before + 2);
  // Asking again for a known loader returns its first number and leaves the counter alone, which
  // the next line confirms with before + 2.
  EXPECT_EQ(registry.IdForLoader(a), before + 1);
  EXPECT_EQ(LoaderIdRegistry::CounterForTesting(), before + 2);
  EXPECT_EQ(registry.LoaderForId(before + 1), a);

  // A stored 0 counts as missing: the next number replaces it.
  registry.Bind(b, 0);
  // The counter stood at before + 2, so the replacement is before + 3; the loader's earlier
  // number, before + 2, is not given out again.
  EXPECT_EQ(registry.IdForLoader(b), before + 3);
  // A loader bound to another number keeps its old number's entry pointing at it.
  registry.Bind(a, before + 9);
  EXPECT_EQ(registry.IdForLoader(a), before + 9);
  EXPECT_EQ(registry.LoaderForId(before + 1), a);
}

TEST_F(FrameTreeAgentTest, OldOverlayMessageNameReachesTheAuxiliaryControlDomain) {
  // The router is given the address of this local object, so commands of that domain may be
  // dispatched only while the test body runs.
  AuxiliaryControlRecorder recorder;
  WireAuxiliaryControlDispatcher(router_.get(), &recorder);
  // The method carries the FrameTree name, yet the call must arrive at the recorder of the other
  // domain, with both parameters intact, and the reply must still bear the caller's id.
  std::string reply = Reply(
      R"({"id":4,"method":"FrameTree.setOverlayMessage","params":{"flag":true,"text":"hi"}})");
  EXPECT_EQ(reply, R"({"id":4,"result":{}})");
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"flag=1 text=hi"});
}

TEST_F(FrameTreeAgentTest, StoredScriptsTakeFreshIdentifiersAndRunInOrder) {
  // Removing before anything was stored fails.
  std::string missing =
      Reply(R"({"id":1,"method":"FrameTree.removeStoredScript","params":{"identifier":"1"}})");
  EXPECT_TRUE(Contains(missing, "-32000")) << missing;
  EXPECT_TRUE(Contains(missing, kScriptNotStoredMessage)) << missing;

  RefString id;
  // Storing a script does not need an enabled agent: Enable comes further down in this test.
  ASSERT_TRUE(agent_->AddStoredScript(ProtocolText("first()"), &id).IsSuccess());
  EXPECT_EQ(RefStringToUtf8(id), "1");
  ASSERT_TRUE(agent_->AddStoredScript(ProtocolText("second()"), &id).IsSuccess());
  EXPECT_EQ(RefStringToUtf8(id), "2");
  EXPECT_TRUE(agent_->RemoveStoredScript(ProtocolText("1")).IsSuccess());
  EXPECT_FALSE(agent_->RemoveStoredScript(ProtocolText("1")).IsSuccess());
  // Identifier 1 is free again after the removal but is not reused, so a client's old identifier
  // cannot come to mean a different script within one agent's life.
  ASSERT_TRUE(agent_->AddStoredScript(ProtocolText("third()"), &id).IsSuccess());
  EXPECT_EQ(RefStringToUtf8(id), "3");

  // The stored scripts run in their order, then the once-script of the reload.
  ASSERT_TRUE(agent_->Enable().IsSuccess());
  // The script given here is only pending. It needs the root's commit, announced next, before
  // RunStoredScripts will pick it up.
  ASSERT_TRUE(agent_->ReloadRootFrame(std::nullopt, ProtocolText("once()")).IsSuccess());
  agent_->OnLoaderCommitted(root_, root_->document());
  agent_->RunStoredScripts(root_);
  // first() is absent because it was removed, and once() comes last although it was never stored
  // under an identifier.
  EXPECT_EQ(ran_, (std::vector<std::string>{"second()", "third()", "once()"}));

  // A restored agent starts its counter again but skips what is stored.
  agent_ = MakeAgent();
  ASSERT_TRUE(agent_->AddStoredScript(ProtocolText("fourth()"), &id).IsSuccess());
  // The state still holds 2 and 3. The new counter starts at 1, which is free, so it is used at
  // once.
  EXPECT_EQ(RefStringToUtf8(id), "1");
  ASSERT_TRUE(agent_->AddStoredScript(ProtocolText("fifth()"), &id).IsSuccess());
  // Counting on from 1, the numbers 2 and 3 are found taken and passed over, which gives 4.
  EXPECT_EQ(RefStringToUtf8(id), "4");
  // Disable drops them all.
  ASSERT_TRUE(agent_->Disable().IsSuccess());
  // Script 2 was stored by the previous agent, so this failure shows that Disable clears the
  // shared state and not just what this agent added.
  EXPECT_FALSE(agent_->RemoveStoredScript(ProtocolText("2")).IsSuccess());
}

// Follows one reload flag through its possible ends: a child's commit, the root's commit, a commit
// with no reload, and Disable.
TEST_F(FrameTreeAgentTest, ReloadsLiftPauseSuppressionOnceAndHandOverTheOnceScript) {
  ASSERT_TRUE(agent_->Enable().IsSuccess());
  // No parameters at all: kind 2 and an empty pending once-script.
  std::string reply = Reply(R"({"id":1,"method":"FrameTree.reloadRootFrame"})");
  EXPECT_EQ(reply, R"({"id":1,"result":{}})");
  EXPECT_EQ(reload_kinds_, std::vector<int32_t>{2});
  EXPECT_TRUE(agent_->reloading());
  EXPECT_EQ(RefStringToUtf8(agent_->pending_once_script()), "");

  // A child's commit leaves the reload and the once-scripts alone, but is reported.
  InProcessFrame* child = NewFrame("https", "b.example", root_);
  // Drops anything that creating the child may have sent, so the count of one below belongs to its
  // commit.
  channel_.notifications.clear();
  // Starts a second reload while the first is still open. It replaces the pending empty script and
  // asks for suppression again, which is the second true in the list below.
  ASSERT_TRUE(agent_->ReloadRootFrame(true, ProtocolText("once()")).IsSuccess());
  // A first argument of true turns kind 2 into kind 6.
  EXPECT_EQ(reload_kinds_, (std::vector<int32_t>{2, 6}));
  agent_->OnLoaderCommitted(child, child->document());
  EXPECT_TRUE(agent_->reloading());
  EXPECT_EQ(RefStringToUtf8(agent_->pending_once_script()), "once()");
  ASSERT_EQ(channel_.notifications.size(), 1u);
  EXPECT_TRUE(Contains(channel_.notifications[0], "\"method\":\"FrameTree.frameCommitted\""));
  EXPECT_TRUE(Contains(channel_.notifications[0], "https://b.example/"));

  // The root's commit ends the reload (pauses allowed again, once) and promotes the script.
  agent_->OnLoaderCommitted(root_, root_->document());
  EXPECT_FALSE(agent_->reloading());
  // Promotion moves the script: it is now the current once-script, and the pending slot is empty
  // for the next reload.
  EXPECT_EQ(RefStringToUtf8(agent_->once_script()), "once()");
  EXPECT_EQ(RefStringToUtf8(agent_->pending_once_script()), "");
  // A root commit without a reload empties the once-script and suppresses nothing.
  agent_->OnLoaderCommitted(root_, root_->document());
  // Each root commit takes over whatever is pending. Nothing was, so the once-script of the
  // previous load does not run a second time.
  EXPECT_EQ(RefStringToUtf8(agent_->once_script()), "");
  // Two reloads gave two true entries, the first root commit gave a single false for both, and the
  // second root commit added nothing.
  EXPECT_EQ(debugger_.suppressions, (std::vector<bool>{true, true, false}));

  // Disable during a reload lifts the suppression; a later root commit does not again.
  ASSERT_TRUE(agent_->ReloadRootFrame(std::nullopt, std::nullopt).IsSuccess());
  ASSERT_TRUE(agent_->Disable().IsSuccess());
  EXPECT_FALSE(agent_->reloading());
  agent_->OnLoaderCommitted(root_, root_->document());
  // The last reload adds true and Disable adds false. The commit that follows finds no reload open
  // and adds no third false.
  EXPECT_EQ(debugger_.suppressions, (std::vector<bool>{true, true, false, true, false}));
}

TEST_F(FrameTreeAgentTest, ProbesReportCommitsAndRunStoredScriptsInTheNewDocument) {
  // Takes out the recording runner, so the stored script is really executed in the frame and its
  // effect can be read from the page.
  agent_->set_script_runner(nullptr);
  ASSERT_TRUE(agent_->Enable().IsSuccess());
  RefString id;
  ASSERT_TRUE(
      agent_->AddStoredScript(ProtocolText("window.stored = document.URL;"), &id).IsSuccess());
  channel_.notifications.clear();
  // No hook is called by hand here: the navigation itself has to reach the agent through the
  // instrumentation set up in the fixture.
  root_->Navigate("https://a.example/next",
                  runtime_base::SecurityOrigin::Create("https", "a.example", 0));
  ASSERT_EQ(channel_.notifications.size(), 1u);
  EXPECT_TRUE(Contains(channel_.notifications[0], "\"url\":\"https://a.example/next\""));
  // The script saved the URL of the document it ran in. The new address proves that it ran after
  // the new document was in place, not in the one being left.
  EXPECT_EQ(RunInFrame(root_, "window.stored"), "https://a.example/next");
  // Disabled, the agent hears nothing.
  ASSERT_TRUE(agent_->Disable().IsSuccess());
  // The list was not cleared, so a count that stays at one means that this commit went unreported.
  root_->Navigate("https://a.example/last",
                  runtime_base::SecurityOrigin::Create("https", "a.example", 0));
  EXPECT_EQ(channel_.notifications.size(), 1u);
}

TEST_F(FrameTreeAgentTest, FlagsNoticeAndMetrics) {
  // The forward flag needs a boolean; the state keeps what was there.
  for (const char* params : {"{}", R"({"forward":1})"}) {
    std::string reply =
        Reply(std::string(R"({"id":1,"method":"FrameTree.setForwardNewFrames","params":)") +
              params + "}");
    EXPECT_TRUE(Contains(reply, "-32602")) << reply;
    EXPECT_TRUE(Contains(reply, "forward")) << reply;
  }
  ASSERT_TRUE(agent_->Enable().IsSuccess());
  agent_->OnFrameOpened(root_);
  // The flag is still off, since both earlier commands failed, so an opened frame is not passed on
  // to the client.
  EXPECT_TRUE(client_.opened.empty());
  ASSERT_TRUE(agent_->SetForwardNewFrames(true).IsSuccess());
  agent_->OnFrameOpened(root_);
  EXPECT_EQ(client_.opened.size(), 1u);

  // One string given where an integer belongs fails the whole capture command.
  EXPECT_TRUE(Contains(
      Reply(R"({"id":2,"method":"FrameTree.startCapture","params":{"quality":"9"}})"), "-32602"));
  // The refused command must not have switched capture on before it noticed the bad parameter.
  EXPECT_FALSE(agent_->IsCaptureOn());
  ASSERT_TRUE(
      agent_->StartCapture(std::nullopt, 80, std::nullopt, std::nullopt, std::nullopt).IsSuccess());
  EXPECT_TRUE(agent_->IsCaptureOn());

  // Without parameters the command hides the notice with an empty text. The client is told even
  // though nothing was being shown.
  EXPECT_EQ(Reply(R"({"id":3,"method":"FrameTree.setClientNotice"})"), R"({"id":3,"result":{}})");
  ASSERT_TRUE(agent_->SetClientNotice(true, ProtocolText("watched")).IsSuccess());
  // Disable clears capture and the notice; a restored agent tells the client what is kept.
  ASSERT_TRUE(agent_->Disable().IsSuccess());
  EXPECT_FALSE(agent_->IsCaptureOn());
  agent_ = MakeAgent();
  static_cast<ProtocolAgent*>(agent_.get())->Restore();
  // In order: the command without parameters, the shown notice, Disable hiding it, and Restore
  // passing on the cleared state that Disable left.
  EXPECT_EQ(client_.notices,
            (std::vector<std::string>{"hidden:", "shown:watched", "hidden:", "hidden:"}));
  // Restore brings back what the state holds, and Disable was the last thing written there, so the
  // new agent stays off.
  EXPECT_FALSE(agent_->enabled());

  // A frame without a view still reports its content rectangle at 0, 0.
  std::string metrics = Reply(R"({"id":4,"method":"FrameTree.getViewportMetrics"})");
  EXPECT_TRUE(Contains(metrics, R"("contentSize":{"x":0,"y":0,)")) << metrics;
  EXPECT_TRUE(Contains(metrics, R"("layoutArea":{"x":0,"y":0,"width":0,"height":0})")) << metrics;
  // The navigation command navigates nothing and names the root frame.
  EXPECT_EQ(
      Reply(R"({"id":5,"method":"FrameTree.requestNavigation","params":{"url":"x:"}})"),
      "{\"id\":5,\"result\":{\"frameId\":\"" + RefStringToUtf8(ProtocolIdOfFrame(root_)) + "\"}}");
}

TEST_F(FrameTreeAgentTest, ResourceKindsMapToProtocolKinds) {
  // Pairs an engine kind with the text a client sees. Several kinds share one text, such as 0 and
  // 10 for "document", and an unknown number like 40 falls to "other".
  const struct {
    int32_t engine_kind;
    const char* text;
  } cases[] = {{0, "document"},   {10, "document"}, {2, "style"},  {7, "style"},
               {1, "image"},      {4, "font"},      {11, "media"}, {3, "script"},
               {9, "text-track"}, {12, "manifest"}, {5, "other"},  {6, "other"},
               {8, "other"},      {40, "other"}};
  for (const auto& c : cases) {
    InspectedResource resource;
    resource.kind = c.engine_kind;
    EXPECT_EQ(RefStringToUtf8(ResourceKindText(ResourceKindIndex(resource))), c.text)
        << c.engine_kind;
  }
  // ResourceKindText takes the protocol's own index, not an engine kind. Index 8 is "fetch", while
  // engine kind 8 in the table above ends as "other", so passing an engine kind here directly
  // would give a wrong text.
  EXPECT_EQ(RefStringToUtf8(ResourceKindText(13)), "other");
  EXPECT_EQ(RefStringToUtf8(ResourceKindText(8)), "fetch");
}

TEST_F(FrameTreeAgentTest, ResourceTreeListsStartedResourcesImportsAndLocalChildren) {
  Document* document = root_->document();
  const std::string css = "p{}";
  // The map keeps its entries in place, so this reference remains good while further resources are
  // added to the same list.
  std::vector<InspectedResource>& list = source_.fetched[document];
  InspectedResource canceled = Resource(kResourceKindScript, "https://a.example/a.js#x", &css);
  // This resource is both canceled and failed, and its URL has a fragment, so one entry exercises
  // two rules at once.
  canceled.canceled = true;
  canceled.load_status = kResourceLoadError;
  list.push_back(canceled);
  InspectedResource failed = Resource(kResourceKindImage, "https://a.example/a.png", nullptr);
  failed.load_status = kResourceLoadError;
  failed.last_modified = 1500.5;
  list.push_back(failed);
  // A finished resource that is left out because of its kind, whereas the font below is left out
  // because its load never started.
  list.push_back(Resource(kResourceKindRaw, "https://a.example/raw", &css));
  InspectedResource waiting = Resource(kResourceKindFont, "https://a.example/f.woff", nullptr);
  waiting.load_status = kResourceNotStarted;
  list.push_back(waiting);
  // A root frame of its own, not a child. It lends its document as an import, which the tree lists
  // as a resource of the importing frame and not as a child frame.
  InProcessFrame* imported = NewFrame("https", "i.example");
  source_.imports[document].push_back(imported->document());

  std::string tree = RefStringToUtf8(agent_->BuildResourceNode(root_)->ToJsonText());
  // Canceled wins over failed; the fragment is dropped; NaN last-modified is left out, the size
  // never; the raw and the unstarted resources are not listed.
  EXPECT_TRUE(Contains(
      tree,
      R"({"url":"https://a.example/a.js","type":"script","mimeType":"text/plain","contentSize":3,"canceled":true})"))
      << tree;
  EXPECT_TRUE(Contains(
      tree,
      R"({"url":"https://a.example/a.png","type":"image","mimeType":"text/plain","lastModified":1500.5,"contentSize":0,"failed":true})"))
      << tree;
  EXPECT_FALSE(Contains(tree, "raw"));
  EXPECT_FALSE(Contains(tree, "woff"));
  EXPECT_TRUE(Contains(tree, R"({"url":"https://i.example/","type":"document","mimeType":)"))
      << tree;
  // With no children the key is absent altogether; there is no empty array.
  EXPECT_FALSE(Contains(tree, "childFrames"));

  InProcessFrame* child = NewFrame("https", "b.example", root_);
  (void)child;
  tree = RefStringToUtf8(agent_->BuildResourceNode(root_)->ToJsonText());
  EXPECT_TRUE(Contains(tree, R"("childFrames":[{"frame":{"id":)")) << tree;
  // The resource source knows nothing about the child's document, and its list is written as an
  // empty array and not dropped. The brackets that follow close the child's node and then the
  // array of children.
  EXPECT_TRUE(Contains(tree, R"("resources":[]}])")) << tree;
}

TEST_F(FrameTreeAgentTest, ResourceContentIsTextOrBase64) {
  // The same word twice: here the last letter is the single byte E9, in the next string it is the
  // UTF-8 pair C3 A9. Decoding either correctly must give the same text.
  const std::string latin = "caf\xE9";
  const std::string utf8 = "caf\xC3\xA9";
  // The hex escape ends before the P, which is no hex digit, so this is four bytes. Base64 turns
  // the first three into "iVBO" and the last into "Rw==".
  const std::string png = "\x89PNG";
  const std::string empty;
  // D800 is half of a surrogate pair with no partner, so the string has no strict UTF-8 form. The
  // array has no terminator, hence the explicit length 3.
  char16_t lone[] = {u'a', 0xD800, u'b'};
  RefString unpaired = MakeRefString16(lone, 3);
  const struct Case {
    const char* name;
    InspectedResource resource;
    bool ok;
    std::string text;
    bool base64;
  } cases[] = {
      {"sheet with its own text",
       [&] {
         InspectedResource r = Resource(kResourceKindStyleSheet, "s", &utf8);
         r.decoded_text = ProtocolText("p{}");
         return r;
       }(),
       true, "p{}", false},
      {"unpaired surrogate falls back to the bytes",
       [&] {
         InspectedResource r = Resource(kResourceKindStyleSheet, "s", &utf8);
         // The sheet's own text is preferred, but this one cannot be converted. The five raw bytes
         // go out instead: 63 61 66 becomes "Y2Fm" and C3 A9 becomes "w6k=".
         r.decoded_text = unpaired;
         return r;
       }(),
       true, "Y2Fmw6k=", true},
      {"script without bytes gives its source",
       [&] {
         InspectedResource r = Resource(kResourceKindScript, "s", nullptr);
         // The size says that a body of 4 existed while the buffer is missing. For a script this
         // still succeeds, because its source can stand in.
         r.encoded_size = 4;
         r.script_source = ProtocolText("go()");
         return r;
       }(),
       true, "go()", false},
      {"document in its response's encoding",
       [&] {
         InspectedResource r = Resource(kResourceKindMainDocument, "d", &latin, "text/html");
         // The named encoding decides how the bytes are read: E9 becomes the letter that UTF-8
         // writes as C3 A9. The next case names no encoding and has its bytes read as UTF-8.
         r.text_encoding_name = ProtocolText("ISO-8859-1");
         return r;
       }(),
       true, "caf\xC3\xA9", false},
      {"document in the default encoding",
       Resource(kResourceKindMainDocument, "d", &utf8, "text/html"), true, "caf\xC3\xA9", false},
      {"image bytes", Resource(kResourceKindImage, "i", &png, "image/png"), true, "iVBORw==", true},
      {"empty image", Resource(kResourceKindImage, "i", nullptr, "image/png"), true, "", true},
      {"empty text", Resource(kResourceKindMainDocument, "d", &empty), true, "", false},
      {"image without a buffer",
       [&] {
         InspectedResource r = Resource(kResourceKindImage, "i", nullptr);
         // A size without a buffer means that the content is lost, so the call fails. The "empty
         // image" case has no buffer and no size set, and succeeds with an empty Base64 text.
         r.encoded_size = 10;
         return r;
       }(),
       false, "", false},
      {"bytes not kept",
       [&] {
         InspectedResource r = Resource(kResourceKindMainDocument, "d", &utf8);
         // The bytes are present here, but the policy alone is enough to make the call fail.
         r.data_buffering_policy = kResourceDoNotBufferData;
         return r;
       }(),
       false, "", false},
  };
  for (const Case& c : cases) {
    RefString text;
    bool base64 = false;
    ASSERT_EQ(GetCachedResourceContent(&c.resource, &text, &base64), c.ok) << c.name;
    // After a failure the out-parameters are not compared, so the text and flag in the refused
    // cases are mere fillers.
    if (!c.ok) continue;
    EXPECT_EQ(RefStringToUtf8(text), c.text) << c.name;
    EXPECT_EQ(base64, c.base64) << c.name;
  }
  RefString text;
  bool base64 = true;
  // A null resource is accepted and answered with false, so a caller may pass on the result of a
  // failed lookup.
  EXPECT_FALSE(GetCachedResourceContent(nullptr, &text, &base64));
  // A decoder-less type leaves the text null: the bytes go in Base64.
  ASSERT_TRUE(DecodeResourceBytes(&png, ProtocolText("image/png"), RefString(), &text, &base64));
  EXPECT_TRUE(base64);
  EXPECT_FALSE(DecodeResourceBytes(nullptr, ProtocolText("text/plain"), ProtocolText("UTF-8"),
                                   &text, &base64));
  // Without bytes, text that does not convert is sent as its lenient UTF-8 form.
  EncodeTextContent(unpaired, nullptr, &text, &base64);
  // The unpaired half is replaced by U+FFFD, which is EF BF BD in UTF-8. The five bytes 61 EF BF
  // BD 62 encode as "Ye+/" and "vWI=".
  EXPECT_EQ(RefStringToUtf8(text), "Ye+/vWI=");
  EXPECT_TRUE(base64);
}

TEST_F(FrameTreeAgentTest, ReadingAndSearchingGoThroughTheFrameAndItsCaches) {
  // Mixes two kinds of line break. The reading check expects both unchanged, and the search checks
  // expect three lines numbered 0 to 2.
  const std::string html = "p one\r\nP two\nthree";
  source_.fetched[root_->document()].push_back(
      Resource(kResourceKindMainDocument, "https://a.example/", &html, "text/html"));
  const std::string js = "go()";
  // Present in the memory cache alone, and with a raw kind, so reading it shows that the lookup
  // goes on after the document's own resources fail to match.
  source_.cache["https://cdn.example/x.js"] =
      Resource(kResourceKindRaw, "https://cdn.example/x.js", &js, "text/javascript");
  const std::string frame = RefStringToUtf8(ProtocolIdOfFrame(root_));
  auto read = [&](const std::string& url) {
    return Reply(R"({"id":7,"method":"FrameTree.readResourceText","params":{"frameId":")" + frame +
                 R"(","url":")" + url + "\"}}");
  };

  // Disabled: the error comes at once, without the content loader.
  std::string disabled = read("https://a.example/");
  EXPECT_TRUE(Contains(disabled, "-32000")) << disabled;
  EXPECT_TRUE(Contains(disabled, kDomainNotEnabledMessage)) << disabled;

  ASSERT_TRUE(agent_->Enable().IsSuccess());
  EXPECT_EQ(read("https://a.example/"),
            R"({"id":7,"result":{"text":"p one\r\nP two\nthree","base64Encoded":false}})");
  // The expected text contains a closing parenthesis followed by a quote, which would end a plain
  // raw string early. The js delimiter prevents that.
  EXPECT_EQ(read("https://cdn.example/x.js"),
            R"js({"id":7,"result":{"text":"go()","base64Encoded":false}})js");
  EXPECT_TRUE(Contains(read("https://a.example/none"), kNoResourceWithUrlMessage));
  std::string no_frame = Reply(
      R"({"id":8,"method":"FrameTree.readResourceText","params":{"frameId":"1.99999","url":"u"}})");
  EXPECT_TRUE(Contains(no_frame, kNoFrameWithIdMessage)) << no_frame;

  auto search = [&](const std::string& extra) {
    return Reply(R"({"id":9,"method":"FrameTree.searchResourceText","params":{"frameId":")" +
                 frame + R"(","url":"https://a.example/",)" + extra + "}}");
  };
  // Case is ignored unless the command asks otherwise, so both "p one" and "P two" match. The line
  // content comes back without its line break.
  EXPECT_EQ(search(R"("query":"p ")"),
            R"({"id":9,"result":{"outcome":[{"lineNumber":0,"lineContent":"p one"},)"
            R"({"lineNumber":1,"lineContent":"P two"}]}})");
  EXPECT_EQ(search(R"("query":"p ","caseSensitive":true)"),
            R"({"id":9,"result":{"outcome":[{"lineNumber":0,"lineContent":"p one"}]}})");
  // The caret matches at the start of the third line, so a pattern is tried against each line and
  // not against the text as a whole.
  EXPECT_EQ(search(R"("query":"^th","isPattern":true)"),
            R"({"id":9,"result":{"outcome":[{"lineNumber":2,"lineContent":"three"}]}})");
  // A pattern that does not compile gives an empty outcome, not an error, and a client cannot tell
  // it from a search without matches.
  EXPECT_EQ(search(R"("query":"(","isPattern":true)"), R"({"id":9,"result":{"outcome":[]}})");
}

TEST_F(FrameTreeAgentTest, ReplacingMarkupAnswersThePatchersError) {
  const std::string frame = RefStringToUtf8(ProtocolIdOfFrame(root_));
  std::string command =
      R"({"id":3,"method":"FrameTree.replaceDocumentMarkup","params":{"frameId":")" + frame +
      R"(","markup":"<p>x</p>"}})";
  // The test frame's document is not an HTML document, which the patcher refuses.
  std::string refused = Reply(command);
  EXPECT_TRUE(Contains(refused, "-32000")) << refused;
  EXPECT_TRUE(Contains(refused, "NotSupportedError")) << refused;
  agent_->set_document_patcher(
      [](Document*, const RefString&) { return ResponseStatus::Success(); });
  // The same command now succeeds, so the refusal above was the patcher's answer handed through
  // and not a check made by the command.
  EXPECT_EQ(Reply(command), R"({"id":3,"result":{}})");
  // The patcher in place would accept anything, so this error must come from looking up the frame.
  EXPECT_TRUE(Contains(
      Reply(
          R"({"id":3,"method":"FrameTree.replaceDocumentMarkup","params":{"frameId":"0.0","markup":""}})"),
      kNoFrameWithIdMessage));
}

TEST_F(FrameTreeAgentTest, HooksSendTheirNotifications) {
  ASSERT_TRUE(agent_->Enable().IsSuccess());
  InProcessFrame* child = NewFrame("https", "b.example", root_);
  channel_.notifications.clear();
  // No script runs: no stack.
  agent_->OnFrameAdded(child);
  ASSERT_EQ(channel_.notifications.size(), 1u);
  // Compares the whole message, so a stack key added without a running script would fail here.
  EXPECT_EQ(channel_.notifications[0],
            "{\"method\":\"FrameTree.frameAdded\",\"params\":{\"frameId\":\"" +
                RefStringToUtf8(ProtocolIdOfFrame(child)) + "\",\"parentFrameId\":\"" +
                RefStringToUtf8(ProtocolIdOfFrame(root_)) + "\"}}");

  // Kinds outside 1-3 are the alert kind, and the message is flushed out at once.
  const int flushes = channel_.flushes;
  agent_->OnModalMessage(ProtocolText("sure?"), 7);
  EXPECT_TRUE(Contains(channel_.notifications.back(),
                       R"("params":{"messageText":"sure?","type":"alert"})"));
  EXPECT_EQ(channel_.flushes, flushes + 1);
  // Kind 2 is inside the known range and keeps its own type, unlike 7 above.
  agent_->OnModalMessage(ProtocolText("name?"), 2);
  EXPECT_TRUE(Contains(channel_.notifications.back(), R"("type":"prompt")"));

  agent_->OnFrameSignal3(child);
  EXPECT_TRUE(Contains(channel_.notifications.back(), "FrameTree.frameSignal3"));
  agent_->OnFrameNumberSignal(child, 2.5);
  EXPECT_TRUE(Contains(channel_.notifications.back(), R"("number":2.5)"));

  agent_->OnMainFrameViewChanged();
  EXPECT_EQ(channel_.notifications.back(),
            R"({"method":"FrameTree.mainFrameViewChanged","params":{}})");
  // The view change has two receivers: the protocol client gets a notification and the embedding
  // client gets one call with true.
  EXPECT_EQ(client_.views, std::vector<bool>{true});

  // An agent over a child frame's tree: its root is not a main frame, so nothing at all.
  InspectedFrames child_frames(child);
  // Shares the client double with the fixture's agent but has its own router and channel. Silence
  // is then checked twice: an empty channel here, and a view count still at one.
  FrameTreeAgent child_agent(&child_frames, &client_, &loader_, &debugger_);
  RecordingChannel child_channel;
  ProtocolRouter child_router(&child_channel, false);
  ProtocolObject child_state;
  InstrumentingAgents child_agents;
  child_agent.Attach(&child_agents, &child_router, &child_state);
  ASSERT_TRUE(child_agent.Enable().IsSuccess());
  child_agent.OnMainFrameViewChanged();
  EXPECT_TRUE(child_channel.notifications.empty());
  EXPECT_EQ(client_.views.size(), 1u);
  // The router, state and agent list were declared after this agent and so are destroyed before
  // it. Disposing here lets it finish while they still exist.
  child_agent.Dispose();
}

// A running page's session: the document's source is the one its commit brought, and a reload
// loads the page again with the stored script and the reload's own running in the new document
// before its scripts, reported as a commit under a new loader.
class FrameTreeSessionTest : public EnginePageTest {};

TEST_F(FrameTreeSessionTest, ReloadRunsTheStoredScriptsInTheNewDocument) {
  Commit("<title>first</title><script>var seen = window.stored;</script>");
  // What the address will serve on the next load. The different title and the array in its script
  // tell the reloaded page from the committed one.
  resources_["https://a.example/"] =
      "<title>again</title><script>var seen = [window.stored, window.once];</script>";
  std::vector<std::string> sent;
  // The callback writes into sent by reference, so the vector is declared first and outlives the
  // session.
  auto session = PageInspectionSession::Open(MainInProcessFrame(),
                                             [&sent](std::string text) { sent.push_back(text); });
  const std::string frame = RefStringToUtf8(ProtocolIdOfFrame(MainInProcessFrame()));
  session->DispatchMessage(R"({"id":1,"method":"FrameTree.enable"})");
  session->DispatchMessage(
      R"({"id":2,"method":"FrameTree.readResourceText","params":{"frameId":")" + frame +
      R"(","url":"https://a.example/"}})");
  session->DispatchMessage(
      R"({"id":3,"method":"FrameTree.addStoredScript","params":{"source":"window.stored = 's';"}})");
  session->DispatchMessage(
      R"({"id":4,"method":"FrameTree.reloadRootFrame","params":{"script":"window.once = 'o';"}})");
  // Four commands and four messages: enabling announced nothing on its own, so sent[n] is the
  // answer to command n + 1.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(
      sent[1],
      R"({"id":2,"result":{"text":"\u003Ctitle\u003Efirst\u003C/title\u003E\u003Cscript\u003Evar )"
      R"(seen = window.stored;\u003C/script\u003E","base64Encoded":false}})");
  EXPECT_EQ(sent[2], R"({"id":3,"result":{"identifier":"1"}})");
  EXPECT_EQ(sent[3], R"({"id":4,"result":{}})");
  // Nothing is reloaded inside the command: the reply leaves from the old document.
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "document.title"), "first");

  // The reload was only queued by the command; the new page loads and commits in here.
  runner_->RunUntilIdle();
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "document.title"), "again");
  // The page's own script built this array while it was being parsed. Both values are there, so
  // both scripts had run by then, one stored and one handed over with the reload.
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "seen.join()"), "s,o");
  size_t commits = 0;
  // Goes through the earlier replies as well and counts commits, since the order of other messages
  // is not part of this check.
  for (const std::string& text : sent) {
    if (Contains(text, "FrameTree.frameCommitted")) {
      ++commits;
      EXPECT_TRUE(Contains(text, "\"url\":\"https://a.example/\"")) << text;
    }
  }
  EXPECT_EQ(commits, 1u);

  // A page's own dialog reaches the client before the dialog blocks the page.
  sent.clear();
  // The dialog returns false here, and exactly one message must have been sent by the time the
  // call is back.
  ASSERT_EQ(RunInFrame(MainInProcessFrame(), "confirm('go on?')"), "false");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(
      sent[0],
      R"({"method":"FrameTree.modalMessage","params":{"messageText":"go on?","type":"confirm"}})");
  session.reset();
}

TEST(ScriptDebuggerLineSearchTest, LinesAreNumberedAcrossLineBreakKinds) {
  const struct {
    const char* text;
    const char* query;
    bool case_sensitive;
    bool pattern;
    std::vector<int32_t> lines;
  } cases[] = {
      {"a\r\nB\rb\nab", "b", false, false, {1, 2, 3}},
      {"a\r\nB\rb\nab", "b", true, false, {2, 3}},
      {"x1\ny22\nz", "\\d{2}", false, true, {1}},
      {"abc", "", false, false, {}},
      {"abc", "[", false, true, {}},
      // Back references are refused; nested repetition is walked, not backtracked.
      {"aa", "(a)\\1", false, true, {}},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac", "(a*)*b", false, true, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::unique_ptr<ProtocolValue>> found = ScriptDebugger::SearchTextLinesOf(
        ProtocolText(c.text), ProtocolText(c.query), c.case_sensitive, c.pattern);
    std::vector<int32_t> lines;
    for (const auto& match : found) {
      // Starts at -1, which is no valid line, so a match whose number cannot be read also spoils
      // the comparison of the lists.
      int32_t line = -1;
      EXPECT_TRUE(match->AsObject()->Get("lineNumber")->AsInteger(&line));
      lines.push_back(line);
    }
    EXPECT_EQ(lines, c.lines) << c.text << " / " << c.query;
  }
}

}  // namespace
}  // namespace engine
