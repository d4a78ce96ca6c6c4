#include "app/host/embedded_contents_registry.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/host/test/test_windows.h"

namespace app {
namespace {

using test::TestPageContents;

class EmbeddedContentsRegistryTest : public ::testing::Test {
 protected:
  EmbeddedContentsRegistryTest() {
    embedder.embedder_key = 5;
    other_embedder.embedder_key = -3;
  }
  TestPageContents embedder, other_embedder, first, second, third;
  EmbeddedContentsRegistry registry;
};

TEST_F(EmbeddedContentsRegistryTest, FindsByIdAndByElement) {
  registry.Add(1, 17, &embedder, &first);
  registry.Add(2, 17, &other_embedder, &second);
  EXPECT_EQ(registry.GetEmbedder(1), &embedder);
  EXPECT_EQ(registry.GetEmbedder(2), &other_embedder);
  EXPECT_EQ(registry.GetEmbedder(3), nullptr);
  EXPECT_EQ(registry.FindByElement(5, 17), &first);
  EXPECT_EQ(registry.FindByElement(-3, 17), &second);
  EXPECT_EQ(registry.FindByElement(5, 18), nullptr);
  registry.Remove(3);  // unknown: nothing
  registry.Remove(1);
  EXPECT_EQ(registry.GetEmbedder(1), nullptr);
  EXPECT_EQ(registry.FindByElement(5, 17), nullptr);
  EXPECT_EQ(registry.FindByElement(-3, 17), &second);
}

TEST_F(EmbeddedContentsRegistryTest, ReAddingAnIdKeepsItsOlderElementEntry) {
  registry.Add(4, 10, &embedder, &first);
  registry.Add(4, 20, &embedder, &second);
  EXPECT_EQ(registry.FindByElement(5, 10), &second) << "the old element finds the new pair";
  EXPECT_EQ(registry.FindByElement(5, 20), &second);
  // Removal erases only the first element entry naming the id: (5, 10).
  registry.Remove(4);
  EXPECT_EQ(registry.FindByElement(5, 10), nullptr);
  EXPECT_EQ(registry.FindByElement(5, 20), nullptr) << "its id is gone by id";
  registry.Add(4, 30, &embedder, &third);
  EXPECT_EQ(registry.FindByElement(5, 20), &third) << "the stale element entry was left";
}

TEST_F(EmbeddedContentsRegistryTest, ForEachEmbeddedWalksInIdOrderUntilACallbackSaysStop) {
  registry.Add(9, 1, &embedder, &third);
  registry.Add(2, 2, &embedder, &first);
  registry.Add(5, 3, &other_embedder, &second);
  std::vector<runtime_base::PageContents*> seen;
  EXPECT_FALSE(registry.ForEachEmbedded(&embedder, [&](runtime_base::PageContents* contents) {
    seen.push_back(contents);
    return false;
  }));
  EXPECT_EQ(seen, (std::vector<runtime_base::PageContents*>{&first, &third}));
  seen.clear();
  EXPECT_TRUE(registry.ForEachEmbedded(&embedder, [&](runtime_base::PageContents* contents) {
    seen.push_back(contents);
    return true;
  }));
  EXPECT_EQ(seen.size(), 1u);
  bool called = false;
  EXPECT_FALSE(registry.ForEachEmbedded(&first, [&](runtime_base::PageContents*) {
    called = true;
    return true;
  }));
  EXPECT_FALSE(called);
}

TEST_F(EmbeddedContentsRegistryTest, RemovingAContentsRemovesEveryIdNamingIt) {
  registry.Add(1, 17, &embedder, &first);
  registry.Add(2, 18, &embedder, &second);
  registry.Add(3, 17, &other_embedder, &third);
  registry.Add(4, 19, &other_embedder, &embedder);  // the embedder is itself embedded elsewhere
  registry.RemoveContents(&embedder);
  for (int32_t id : {1, 2, 4}) EXPECT_EQ(registry.GetEmbedder(id), nullptr) << id;
  EXPECT_EQ(registry.FindByElement(5, 17), nullptr);
  EXPECT_EQ(registry.FindByElement(-3, 19), nullptr);
  EXPECT_EQ(registry.FindByElement(-3, 17), &third);
  registry.RemoveContents(&first);  // no longer named: nothing
  EXPECT_EQ(registry.GetEmbedder(3), &other_embedder);
}

}  // namespace
}  // namespace app
