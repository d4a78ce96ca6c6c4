// The activity logger registries: isolated worlds' loggers by world id whatever the name, the
// main world's by the URL they watch, and nothing for the main world without a name.

#include "engine/bindings/support/world_activity_logger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace engine {
namespace {

class ActivityLoggerRegistryTest : public testing::Test {
 protected:
  ~ActivityLoggerRegistryTest() override { ResetWorldActivityLoggers(); }
};

TEST_F(ActivityLoggerRegistryTest, LoggersAreFoundByWorldIdOrByName) {
  auto isolated = std::make_unique<WorldActivityLogger>();
  auto main = std::make_unique<WorldActivityLogger>();
  WorldActivityLogger* isolated_logger = isolated.get();
  WorldActivityLogger* main_logger = main.get();
  SetWorldActivityLogger(7, "ignored", std::move(isolated));
  SetWorldActivityLogger(0, "https://a.example/", std::move(main));
  // Refused: a main-world logger without a URL watches nothing.
  SetWorldActivityLogger(0, "", std::make_unique<WorldActivityLogger>());
  EXPECT_EQ(ActivityLoggerRegistry::ById().size(), 1u);
  EXPECT_EQ(ActivityLoggerRegistry::ByName().size(), 1u);
  struct Case {
    int32_t world;
    const char* name;
    WorldActivityLogger* expected;
  } cases[] = {
      {7, "", isolated_logger},
      {7, "https://a.example/", isolated_logger},
      {8, "https://a.example/", nullptr},
      {0, "https://a.example/", main_logger},
      {0, "https://b.example/", nullptr},
      {0, "", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ActivityLoggerRegistry::Find(c.world, c.name), c.expected) << c.world << c.name;
    EXPECT_EQ(ActivityLoggerRegistry::FindForContext(c.world, c.name), c.expected)
        << c.world << c.name;
  }
  SetWorldActivityLogger(7, "", nullptr);
  EXPECT_EQ(ActivityLoggerRegistry::Find(7, ""), nullptr);
}

}  // namespace
}  // namespace engine
