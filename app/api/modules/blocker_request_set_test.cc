#include "app/api/modules/blocker_request_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/test/script_engine_fixture.h"
#include "win/power_requests.h"

namespace app {
namespace {

// The kinds the desktop holds for the process's open requests, e.g. "system" or
// "display+system"; one text per request.
std::vector<std::string> HeldOnDesktop() {
  std::vector<std::string> held;
  for (const win::PowerRequestRecord& record : win::GetPowerRequests()) {
    std::string kinds;
    for (win::PowerRequestType type : record.types) {
      if (!kinds.empty()) kinds += '+';
      kinds += win::PowerRequestTypeName(type);
    }
    held.push_back(kinds);
  }
  return held;
}

class BlockerRequestSetTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    auto [wrapper, set] = BlockerRequestSet::Create(isolate());
    ASSERT_NE(set, nullptr);
    set_ = set;
    SetGlobal("blockers", wrapper);
  }
  void TearDown() override {
    Run("blockers = null;");
    isolate()->LowMemoryNotification();
    ScriptEngineTest::TearDown();
  }
  int32_t RunInteger(const std::string& source) {
    v8::Local<v8::Value> value = Run(source);
    EXPECT_FALSE(value.IsEmpty()) << source << ": " << LastErrorMessage();
    return value.IsEmpty() ? -1 : value->Int32Value(context()).FromJust();
  }
  bool RunBoolean(const std::string& source) {
    v8::Local<v8::Value> value = Run(source);
    EXPECT_FALSE(value.IsEmpty()) << source << ": " << LastErrorMessage();
    return !value.IsEmpty() && value->IsTrue();
  }

  BlockerRequestSet* set_ = nullptr;
};

// Each start and stop re-evaluates the kind: a kind-1 request keeps the screen on whatever kind-0
// requests are held beside it, the way down replaces the blocker (the new one first) and the last
// stop deletes it.
TEST_F(BlockerRequestSetTest, TheStrongestRequestedKindIsHeld) {
  EXPECT_TRUE(HeldOnDesktop().empty());
  Run("var screen = blockers.start('keep-screen-turned-on');");
  const runtime_base::Blocker* first = set_->blocker();
  ASSERT_NE(first, nullptr);
  const uint64_t first_request = first->request();
  EXPECT_EQ(HeldOnDesktop(), std::vector<std::string>({"display+system"}));

  Run("var system = blockers.start('keep-system-awake-only');");
  EXPECT_EQ(set_->blocker(), first) << "a weaker request changes nothing";
  EXPECT_EQ(set_->blocker_kind(), 1);

  EXPECT_TRUE(RunBoolean("blockers.stop(screen)"));
  ASSERT_NE(set_->blocker(), nullptr);
  EXPECT_NE(set_->blocker()->request(), first_request);
  EXPECT_EQ(set_->blocker_kind(), 0);
  EXPECT_EQ(HeldOnDesktop(), std::vector<std::string>({"system"}));

  Run("var second = blockers.start('keep-system-awake-only');");
  const uint64_t kept = set_->blocker()->request();
  EXPECT_TRUE(RunBoolean("blockers.stop(system)"));
  EXPECT_EQ(set_->blocker()->request(), kept) << "same kind: the blocker stays";
  EXPECT_TRUE(RunBoolean("blockers.stop(second)"));
  EXPECT_EQ(set_->blocker(), nullptr);
  EXPECT_TRUE(HeldOnDesktop().empty());
}

// Ids come from one counter shared by every set; a stop answers true once and the state query
// follows it; an id that was never given changes nothing.
TEST_F(BlockerRequestSetTest, IdsAreSharedAndStopAnswersOnce) {
  auto [other_wrapper, other] = BlockerRequestSet::Create(isolate());
  ASSERT_NE(other, nullptr);
  SetGlobal("others", other_wrapper);
  const int32_t first = RunInteger("var a = blockers.start('keep-system-awake-only'); a");
  EXPECT_EQ(RunInteger("var b = others.start('keep-system-awake-only'); b"), first + 1);
  EXPECT_EQ(RunInteger("blockers.start('keep-screen-turned-on')"), first + 2);
  EXPECT_TRUE(RunBoolean("blockers.isRunning(a)"));
  EXPECT_FALSE(RunBoolean("blockers.isRunning(b)")) << "b belongs to the other set";
  EXPECT_TRUE(RunBoolean("blockers.stop(a)"));
  EXPECT_FALSE(RunBoolean("blockers.stop(a)"));
  EXPECT_FALSE(RunBoolean("blockers.isRunning(a)"));
  EXPECT_FALSE(RunBoolean("blockers.stop(123456)"));
  EXPECT_EQ(set_->blocker_kind(), 1);
  EXPECT_EQ(HeldOnDesktop().size(), 2u);
  Run("others = null;");
  delete other;
  EXPECT_EQ(HeldOnDesktop(), std::vector<std::string>({"display+system"}));
}

// Kind names are exact texts; everything else, and a bad id, is the argument error, and a refused
// start does not use up an id.
TEST_F(BlockerRequestSetTest, RefusesWhatIsNoKindOrId) {
  const int32_t before = RunInteger("blockers.start('keep-system-awake-only')");
  const char* const refused[] = {
      "blockers.start('Keep-system-awake-only')",
      "blockers.start('keep-system-awake-only ')",
      "blockers.start('keep-screen-turned-onn')",
      "blockers.start('keep-screen-turned-o')",
      "blockers.start(1)",
      "blockers.start()",
      "blockers.stop('0')",
      "blockers.stop(1.5)",
      "blockers.isRunning()",
  };
  for (const char* source : refused) {
    SCOPED_TRACE(source);
    EXPECT_TRUE(Run(source).IsEmpty());
    EXPECT_EQ(LastErrorKind(), "TypeError");
  }
  EXPECT_EQ(RunInteger("blockers.start('keep-system-awake-only')"), before + 1);
}

// A set made by the class itself has no native object behind it.
TEST_F(BlockerRequestSetTest, AShellWithoutNativeObjectIsRefused) {
  Run("var Shell = blockers.constructor; var shell = Object.create(Shell.prototype);");
  EXPECT_TRUE(Run("shell.start('keep-system-awake-only')").IsEmpty());
  EXPECT_EQ(LastErrorKind(), "Error");
}

// Collecting the script object deletes the set and with it the blocker.
TEST_F(BlockerRequestSetTest, CollectingTheObjectReleasesTheBlocker) {
  {
    v8::HandleScope scope(isolate());
    auto [wrapper, set] = BlockerRequestSet::Create(isolate());
    ASSERT_NE(set, nullptr);
    set->Start(runtime_base::kBlockDisplaySleep);
  }
  EXPECT_EQ(HeldOnDesktop().size(), 1u);
  isolate()->LowMemoryNotification();
  isolate()->LowMemoryNotification();
  EXPECT_TRUE(HeldOnDesktop().empty());
}

}  // namespace
}  // namespace app
