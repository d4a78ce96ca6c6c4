#include "engine/html/markup_imports_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

class MarkupImportsControllerTest : public DomTest {
 protected:
  TestFetcher fetcher_;
  TestClient sync_{true};
  TestClient async_{false};
};

TEST_F(MarkupImportsControllerTest, ImportsOfOneUrlShareALoaderAndAFetch) {
  MarkupImportsController controller(document(), &fetcher_);
  MarkupImportTreeRoot* root = controller.root();
  MarkupImportChild* first =
      controller.Load(document(), root, &sync_, Params("https://app.test/a.html"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(fetcher_.last_mode, ImportCrossOriginMode::kAnonymous);
  EXPECT_EQ(fetcher_.last_origin, &document()->origin());
  EXPECT_TRUE(first->loading_started());
  EXPECT_EQ(first->loader()->resource()->clients().size(), 1u);

  MarkupImportChild* second =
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
  EXPECT_EQ(root->all_children(), (std::vector<MarkupImportChild*>{first, second}));

  MarkupImportChild* other =
      controller.Load(document(), root, &sync_, Params("https://app.test/b.html"));
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other->loader(), first->loader());
  EXPECT_EQ(fetcher_.fetched.size(), 2u);
}

TEST_F(MarkupImportsControllerTest, CyclicImportsTurnAsynchronous) {
  MarkupImportsController controller(document(), &fetcher_);
  MarkupImportTreeRoot* root = controller.root();
  MarkupImportChild* a = controller.Load(document(), root, &sync_, Params("https://app.test/a"));
  MarkupImportChild* b = controller.Load(document(), a, &sync_, Params("https://app.test/b"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(a->IsSync());
  EXPECT_TRUE(b->IsSync());
  // A synchronous child blocks its parent.
  EXPECT_EQ(a->state(), MarkupImportState::kBlocked);
  EXPECT_EQ(document()->FeatureUseCount(kFeatureAsyncMarkupImport), 0);

  // b imports a again: a cycle through an ancestor.
  MarkupImportChild* back = controller.Load(document(), b, &sync_, Params("https://app.test/a"));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->IsAsync());
  EXPECT_EQ(back->loader(), a->loader());
  EXPECT_EQ(document()->FeatureUseCount(kFeatureAsyncMarkupImport), 1);

  // An import that repeats a sibling's URL, not an ancestor's, stays synchronous.
  MarkupImportChild* sibling = controller.Load(document(), a, &sync_, Params("https://app.test/b"));
  EXPECT_TRUE(sibling->IsSync());
  EXPECT_EQ(document()->FeatureUseCount(kFeatureAsyncMarkupImport), 1);
}

TEST_F(MarkupImportsControllerTest, AsynchronousChildLeavesItsParentAlone) {
  MarkupImportsController controller(document(), &fetcher_);
  MarkupImportChild* a =
      controller.Load(document(), controller.root(), &async_, Params("https://app.test/a"));
  ASSERT_NE(a, nullptr);
  a->set_state(MarkupImportState::kReady);
  MarkupImportChild* b = controller.Load(document(), a, &async_, Params("https://app.test/b"));
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->IsAsync());
  EXPECT_EQ(a->state(), MarkupImportState::kReady);
  EXPECT_EQ(document()->FeatureUseCount(kFeatureAsyncMarkupImport), 2);
}

TEST_F(MarkupImportsControllerTest, ChildOfAFinishedLoaderFinishesAtOnce) {
  MarkupImportsController controller(document(), &fetcher_);
  MarkupImportTreeRoot* root = controller.root();
  MarkupImportChild* first =
      controller.Load(document(), root, &sync_, Params("https://app.test/a"));
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->finished_loading());
  first->loader()->SetDone(/*failed=*/false);
  EXPECT_TRUE(first->finished_loading());

  MarkupImportChild* late = controller.Load(document(), root, &sync_, Params("https://app.test/a"));
  EXPECT_TRUE(late->finished_loading());
}

TEST_F(MarkupImportsControllerTest, FailedFetchGivesNoImportAndDisposeLetsEverythingGo) {
  MarkupImportsController controller(document(), &fetcher_);
  fetcher_.fail = true;
  EXPECT_EQ(controller.Load(document(), controller.root(), &sync_, Params("https://app.test/x")),
            nullptr);
  EXPECT_TRUE(controller.root()->all_children().empty());
  EXPECT_TRUE(controller.loaders().empty());

  fetcher_.fail = false;
  MarkupImportChild* child =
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

}  // namespace
}  // namespace engine
