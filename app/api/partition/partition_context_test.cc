/*
 * Checks how a partition name is split into a backend name and an in-memory flag, and the shape
 * and distinctness of generated guids.
 */
#include "app/api/partition/partition_context.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace app {
namespace {

TEST(PartitionContextTest, NamesChooseTheirSession) {
  struct Case {
    std::string name;
    std::string backend;
    bool in_memory;
  };
  // The exact prefix is taken off once, so "persist:persist:x" keeps "persist:x". The explicit
  // lengths 11 and 3 keep the zero byte inside the strings.
  const Case kCases[] = {
      {"", "", false},
      {"persist:", "", false},
      {"persist:main", "main", false},
      {"persist:persist:x", "persist:x", false},
      {"persist", "persist", true},
      {"Persist:main", "Persist:main", true},
      {"main", "main", true},
      {"p", "p", true},
      {std::string("persist:a\0b", 11), std::string("a\0b", 3), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string backend = "unchanged";
    // Starts as the opposite of the expected flag, so a call that leaves it unwritten fails.
    bool in_memory = !c.in_memory;
    PartitionContext::ChooseBackend(c.name, &backend, &in_memory);
    EXPECT_EQ(backend, c.backend);
    EXPECT_EQ(in_memory, c.in_memory);
  }
}

TEST(PartitionContextTest, ClientIdentifiersAreRandomVersionFourGuids) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    std::string guid = GenerateRandomGuid();
    ASSERT_EQ(guid.size(), 36u) << guid;
    for (size_t at : {8u, 13u, 18u, 23u}) EXPECT_EQ(guid[at], '-') << guid;
    EXPECT_EQ(guid[14], '4') << guid;
    EXPECT_NE(std::string("89ab").find(guid[19]), std::string::npos) << guid;
    for (char c : guid) EXPECT_TRUE(c == '-' || (std::isxdigit(c) && !std::isupper(c))) << guid;
    seen.insert(guid);
  }
  // Duplicates collapse in the set, so 64 entries mean 64 different guids.
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace app
