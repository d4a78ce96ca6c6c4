#include "engine/html/markup_imports_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/custom/legacy_custom_element_registration.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

class TestFetcher : public MarkupImportFetcher {
 public:
  MarkupImportResource* FetchImport(const MarkupImportFetchParameters& parameters) override {
    fetched.push_back(parameters.url.text());
    last_mode = parameters.cross_origin;
    last_origin = parameters.origin.get();
    if (fail) return nullptr;
    resources.push_back(std::make_unique<MarkupImportResource>());
    return resources.back().get();
  }
  bool fail = false;
  std::vector<std::string> fetched;
  ImportCrossOriginMode last_mode = ImportCrossOriginMode::kNone;
  const runtime_base::SecurityOrigin* last_origin = nullptr;
  std::vector<std::unique_ptr<MarkupImportResource>> resources;
};

class TestClient : public MarkupImportClient {
 public:
  explicit TestClient(bool sync) : sync_(sync) {}
  bool IsSync() const override { return sync_; }

 private:
  bool sync_;
};

MarkupImportFetchParameters Params(const char* url) {
  MarkupImportFetchParameters parameters;
  parameters.url = runtime_base::ParsedUrl(url);
  return parameters;
}

// Logs the name of each import whose client hears that it finished.
class LoggingClient : public MarkupImportClient {
 public:
  LoggingClient(const char* name, bool sync, std::vector<std::string>* log)
      : name_(name), sync_(sync), log_(log) {}
  bool IsSync() const override { return sync_; }
  void ImportFinished() override { log_->push_back(name_); }

 private:
  const char* name_;
  bool sync_;
  std::vector<std::string>* log_;
};

class ImportTreeRootTest : public DomTest {
 protected:
  TestFetcher fetcher_;
  TestClient sync_{true};
  TestClient async_{false};
};

TEST_F(ImportTreeRootTest, ImportsOfOneUrlShareALoaderAndAFetch) {
  ImportTreeRoot controller(document(), &fetcher_);
  ImportTreeRootNode* root = controller.root();
  ImportTreeChild* first =
      controller.Load(document(), root, &sync_, Params("https://app.test/a.html"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(fetcher_.last_mode, ImportCrossOriginMode::kAnonymous);
  EXPECT_EQ(fetcher_.last_origin, &document()->origin());
  EXPECT_TRUE(first->loading_started());
  EXPECT_EQ(first->loader()->resource()->clients().size(), 1u);

  ImportTreeChild* second =
      controller.Load(document(), root, &sync_, Params("https://app.test/a.html#part"));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->loader(), first->loader());
  EXPECT_EQ(fetcher_.fetched.size(), 1u);
  EXPECT_EQ(controller.loaders().size(), 1u);
  EXPECT_EQ(first->loader()->children().size(), 2u);
  EXPECT_GE(root->recompute_count(), 1u);

  // Both are the root's children, in order, and in the list of all imports.
  EXPECT_EQ(root->first_child(), first);
  EXPECT_EQ(first->next_sibling(), second);
  EXPECT_EQ(second->previous_sibling(), first);
  EXPECT_EQ(root->last_child(), second);
  EXPECT_EQ(root->all_children(), (std::vector<ImportTreeChild*>{first, second}));

  ImportTreeChild* other =
      controller.Load(document(), root, &sync_, Params("https://app.test/b.html"));
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other->loader(), first->loader());
  EXPECT_EQ(fetcher_.fetched.size(), 2u);
}

TEST_F(ImportTreeRootTest, CyclicImportsTurnAsynchronous) {
  ImportTreeRoot controller(document(), &fetcher_);
  ImportTreeRootNode* root = controller.root();
  ImportTreeChild* a = controller.Load(document(), root, &sync_, Params("https://app.test/a"));
  ImportTreeChild* b = controller.Load(document(), a, &sync_, Params("https://app.test/b"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(a->IsSync());
  EXPECT_TRUE(b->IsSync());
  // A synchronous child blocks its parent.
  EXPECT_EQ(a->state(), MarkupImportState::kBlocked);
  EXPECT_EQ(document()->FeatureUseCount(kFeatureAsyncMarkupImport), 0);

  // b imports a again: a cycle through an ancestor.
  ImportTreeChild* back = controller.Load(document(), b, &sync_, Params("https://app.test/a"));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->IsAsync());
  EXPECT_EQ(back->loader(), a->loader());
  EXPECT_EQ(document()->FeatureUseCount(kFeatureAsyncMarkupImport), 1);

  // An import that repeats a sibling's URL, not an ancestor's, stays synchronous.
  ImportTreeChild* sibling = controller.Load(document(), a, &sync_, Params("https://app.test/b"));
  EXPECT_TRUE(sibling->IsSync());
  EXPECT_EQ(document()->FeatureUseCount(kFeatureAsyncMarkupImport), 1);
}

TEST_F(ImportTreeRootTest, AsynchronousChildLeavesItsParentAlone) {
  ImportTreeRoot controller(document(), &fetcher_);
  ImportTreeChild* a =
      controller.Load(document(), controller.root(), &async_, Params("https://app.test/a"));
  ASSERT_NE(a, nullptr);
  a->set_state(MarkupImportState::kReady);
  ImportTreeChild* b = controller.Load(document(), a, &async_, Params("https://app.test/b"));
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->IsAsync());
  EXPECT_EQ(a->state(), MarkupImportState::kReady);
  EXPECT_EQ(document()->FeatureUseCount(kFeatureAsyncMarkupImport), 2);
}

TEST_F(ImportTreeRootTest, ChildOfAFinishedLoaderFinishesAtOnce) {
  ImportTreeRoot controller(document(), &fetcher_);
  ImportTreeRootNode* root = controller.root();
  ImportTreeChild* first =
      controller.Load(document(), root, &sync_, Params("https://app.test/a"));
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->finished_loading());
  first->loader()->SetDone(/*failed=*/false);
  EXPECT_TRUE(first->finished_loading());

  ImportTreeChild* late = controller.Load(document(), root, &sync_, Params("https://app.test/a"));
  EXPECT_TRUE(late->finished_loading());
}

TEST_F(ImportTreeRootTest, FailedFetchGivesNoImportAndDisposeLetsEverythingGo) {
  ImportTreeRoot controller(document(), &fetcher_);
  fetcher_.fail = true;
  EXPECT_EQ(controller.Load(document(), controller.root(), &sync_, Params("https://app.test/x")),
            nullptr);
  EXPECT_TRUE(controller.root()->all_children().empty());
  EXPECT_TRUE(controller.loaders().empty());

  fetcher_.fail = false;
  ImportTreeChild* child =
      controller.Load(document(), controller.root(), &sync_, Params("https://app.test/y"));
  ASSERT_NE(child, nullptr);
  MarkupImportResource* resource = fetcher_.resources.back().get();
  controller.Dispose();
  EXPECT_EQ(controller.root(), nullptr);
  EXPECT_TRUE(controller.loaders().empty());
  EXPECT_TRUE(resource->clients().empty());
  // After disposal nothing more is loaded.
  EXPECT_EQ(controller.Load(document(), nullptr, &sync_, Params("https://app.test/z")), nullptr);
}

using LoaderState = ImportFetcher::State;

// A refused response ends the import: 404, a failed fetch or a response that refuses being
// imported all give state 4, make no document and finish every child.
TEST_F(ImportTreeRootTest, AFailedResponseEndsInTheErrorStateWithoutADocument) {
  struct Case {
    const char* label;
    bool ok;
    int32_t status;
    bool refused;
  };
  const Case cases[] = {
      {"404", true, 404, false}, {"fetch failed", false, 0, false}, {"refused", true, 200, true}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    ImportTreeRoot controller(document(), &fetcher_);
    ImportTreeChild* a =
        controller.Load(document(), controller.root(), &sync_, Params("https://app.test/a"));
    ImportTreeChild* again =
        controller.Load(document(), controller.root(), &sync_, Params("https://app.test/a"));
    ASSERT_NE(a, nullptr);
    ImportFetcher* loader = a->loader();
    loader->ResponseReceived(test.ok, test.status, test.refused, a->url());
    EXPECT_EQ(loader->state(), LoaderState::kError);
    EXPECT_EQ(loader->document(), nullptr);
    EXPECT_TRUE(a->finished_loading());
    EXPECT_TRUE(again->finished_loading());
    EXPECT_TRUE(a->IsDone());
    // A later end of the body changes nothing.
    loader->NotifyFinished(true);
    EXPECT_EQ(loader->state(), LoaderState::kError);
    controller.Dispose();
  }
}

// The imported document is written into as the bytes come; the import has loaded (state 3) only
// once its parser stopped and no sheet that blocks its scripts is pending.
TEST_F(ImportTreeRootTest, AnImportLoadsAfterItsParserStoppedAndItsSheetsArrived) {
  // The imported document keeps style bookkeeping.
  ScopedDomServices services(DomServices{.style = GetStyleDomHooks()});
  ImportTreeRoot controller(document(), &fetcher_);
  ImportTreeChild* a =
      controller.Load(document(), controller.root(), &sync_, Params("https://app.test/a"));
  ASSERT_NE(a, nullptr);
  ImportFetcher* loader = a->loader();
  loader->ResponseReceived(true, 200, false, a->url());
  Document* imported = loader->document();
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(imported->imports_master(), document());
  const char kMarkup[] = "<p id=x>imported</p>";
  loader->DataReceived(kMarkup, sizeof(kMarkup) - 1);
  EXPECT_EQ(loader->state(), LoaderState::kLoading);
  EXPECT_FALSE(a->finished_loading());

  StyleEngineState* style = imported->style_engine();
  ASSERT_NE(style, nullptr);
  uint8_t flag = 0;
  style->AddPendingSheet(&flag);
  loader->NotifyFinished(true);
  // Parsed, but a sheet still holds its scripts back.
  EXPECT_EQ(loader->state(), LoaderState::kParsing);
  EXPECT_NE(imported->GetElementById(InternedString("x")), nullptr);
  EXPECT_FALSE(a->finished_loading());
  style->RemovePendingSheet(nullptr, flag);
  loader->DidRemoveAllPendingSheets();
  EXPECT_EQ(loader->state(), LoaderState::kLoaded);
  EXPECT_TRUE(imported->IsReadyStateComplete());
  EXPECT_TRUE(a->finished_loading());
  controller.Dispose();
}

// An import standing before its loader's first import in tree order becomes the first and takes
// over the old first's children.
TEST_F(ImportTreeRootTest, AnEarlierImportBecomesTheFirstAndTakesItsChildren) {
  ImportTreeRoot controller(document(), &fetcher_);
  ImportTreeRootNode* root = controller.root();
  ImportTreeChild* a = controller.Load(document(), root, &sync_, Params("https://app.test/x"));
  ImportTreeChild* b = controller.Load(document(), root, &sync_, Params("https://app.test/y"));
  ImportTreeChild* q = controller.Load(document(), b, &sync_, Params("https://app.test/x"));
  ImportTreeChild* below_q = controller.Load(document(), q, &sync_, Params("https://app.test/z"));
  ASSERT_NE(below_q, nullptr);
  ASSERT_EQ(q->loader(), a->loader());
  // Say q had become the first import (its document imports z, under q).
  a->loader()->MoveToFirst(q);
  EXPECT_EQ(a->loader()->children()[0], q);
  a->Normalize();
  EXPECT_EQ(a->loader()->children()[0], a);
  EXPECT_EQ(a->first_child(), below_q);
  EXPECT_EQ(below_q->parent(), a);
  EXPECT_EQ(q->first_child(), nullptr);
  // An import later in tree order than the first stays where it is.
  q->Normalize();
  EXPECT_EQ(a->loader()->children()[0], a);
}

// An import that includes an ancestor's document closes a cycle: it gets no task step, while the
// imports it sits under wait for their loaders.
TEST_F(ImportTreeRootTest, AnImportClosingACycleGetsNoTaskStep) {
  ImportTreeRoot controller(document(), &fetcher_);
  ImportTreeChild* a =
      controller.Load(document(), controller.root(), &sync_, Params("https://app.test/a"));
  ImportTreeChild* b = controller.Load(document(), a, &sync_, Params("https://app.test/b"));
  ImportTreeChild* back = controller.Load(document(), b, &sync_, Params("https://app.test/a"));
  ASSERT_NE(back, nullptr);
  EXPECT_NE(a->task_step(), nullptr);
  EXPECT_NE(b->task_step(), nullptr);
  EXPECT_TRUE(back->IsCycle());
  EXPECT_EQ(back->task_step(), nullptr);
  EXPECT_FALSE(b->IsCycle());

  // The steps run in order: b's waits behind a's until both loaders are done.
  b->loader()->ResponseReceived(true, 500, false, b->url());
  ASSERT_NE(document()->legacy_microtask_run_queue(), nullptr);
  document()->legacy_microtask_run_queue()->Dispatch();
  EXPECT_NE(b->task_step(), nullptr);
  a->loader()->ResponseReceived(true, 500, false, a->url());
  document()->legacy_microtask_run_queue()->Dispatch();
  EXPECT_EQ(a->task_step(), nullptr);
  EXPECT_EQ(b->task_step(), nullptr);
  EXPECT_TRUE(b->IsDone());
  controller.Dispose();
}

// An import is ready, and its client told, once its own loader finished and no synchronous import
// of its own still loads; an asynchronous one never holds it back, and a ready import is told once.
TEST_F(ImportTreeRootTest, AnImportFinishesForItsClientAfterItsSynchronousImports) {
  std::vector<std::string> log;
  LoggingClient a_client("a", true, &log), b_client("b", true, &log), c_client("c", true, &log),
      lazy_client("lazy", false, &log);
  ImportTreeRoot controller(document(), &fetcher_);
  ImportTreeChild* a =
      controller.Load(document(), controller.root(), &a_client, Params("https://app.test/a"));
  ImportTreeChild* b = controller.Load(document(), a, &b_client, Params("https://app.test/b"));
  ImportTreeChild* lazy =
      controller.Load(document(), a, &lazy_client, Params("https://app.test/lazy"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(lazy, nullptr);

  a->loader()->ResponseReceived(false, 0, false, a->url());
  EXPECT_TRUE(a->finished_loading());
  EXPECT_EQ(a->state(), MarkupImportState::kBlocked);
  EXPECT_TRUE(log.empty());

  b->loader()->ResponseReceived(false, 404, false, b->url());
  EXPECT_EQ(b->loader()->state(), LoaderState::kError);
  // Both become ready in one recompute, told in tree order.
  EXPECT_EQ(a->state(), MarkupImportState::kReady);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));

  // A later synchronous import blocks a again, but a's client heard of it already.
  ImportTreeChild* c = controller.Load(document(), a, &c_client, Params("https://app.test/c"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(a->state(), MarkupImportState::kBlocked);
  c->loader()->ResponseReceived(false, 500, false, c->url());
  lazy->loader()->ResponseReceived(false, 500, false, lazy->url());
  EXPECT_EQ(a->state(), MarkupImportState::kReady);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "lazy"}));
  controller.Dispose();
}

// The imported document is made when a good response arrives, and written into from state 0.
TEST_F(ImportTreeRootTest, BeginningTheWriteMakesTheImportedDocument) {
  ImportTreeRoot controller(document(), &fetcher_);
  ImportTreeChild* a =
      controller.Load(document(), controller.root(), &sync_, Params("https://app.test/a"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Document(), nullptr);
  a->loader()->ResponseReceived(true, 200, false, a->url());
  EXPECT_EQ(a->loader()->state(), LoaderState::kLoading);
  ASSERT_NE(a->Document(), nullptr);
  EXPECT_EQ(a->Document(), a->loader()->document());
  EXPECT_EQ(a->Document()->imports_master(), document());
  EXPECT_STREQ(ImportFetcher::ClientName(), "ImportFetcher");
  controller.Dispose();
}

}  // namespace
}  // namespace engine
