/*
 * Checks how a SecurityState replaces its origin under sandboxing and passes it on to a platform
 * counterpart and a policy, and how a ContextStateWatcher learns the state of the context it is
 * moved to. Subclasses override the callbacks to count, remember or log, so the tests compare
 * numbers, pointers and log lines. Live counts taken before a scope and compared after it show
 * that origin records and watchers are released. The platform object and the lifecycle hooks are
 * installed by pointer and belong to the test, so they are set back to null before their owner
 * goes.
 */
#include "engine/dom/nodes/security_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/dom/nodes/document.h"

namespace engine {
namespace {

// Counts the announcements of a replaced origin.
class CountingState final : public SecurityState {
 public:
  int replaced = 0;

 protected:
  void DidReplaceOriginBySandbox() override { ++replaced; }
};

// Makes counterparts that remember the origin they were made for.
class RecordingPlatform final : public PlatformSecurityObject {
 public:
  struct Counterpart final : PlatformCounterpart {
    explicit Counterpart(const OriginRecord* origin) : origin(origin) {}
    // Borrowed and used only for comparing addresses; it does not keep the record alive.
    const OriginRecord* origin;
  };
  std::unique_ptr<PlatformCounterpart> CreateCounterpart(int32_t, int32_t, int32_t,
                                                         const OriginRecord* origin) override {
    ++made;
    return std::make_unique<Counterpart>(origin);
  }
  // The old counterpart is ignored, so the new one knows nothing but the new origin.
  std::unique_ptr<PlatformCounterpart> RecreateCounterpart(const PlatformCounterpart&,
                                                           const OriginRecord* origin) override {
    ++remade;
    return std::make_unique<Counterpart>(origin);
  }
  int made = 0;
  int remade = 0;
};

TEST(SecurityStateTest, SandboxingMakesTheOriginOpaqueOnce) {
  // Taken before the scope opens, so records held elsewhere do not upset the comparison at the
  // end.
  const int32_t live = OriginRecord::LiveCount();
  {
    CountingState state;
    state.SetOrigin(OriginRef::Adopt(OriginRecord::Create("https", "a.example", 443)));
    // A borrowed pointer, good for comparison while the state still holds this record; it is not
    // used once the origin has been replaced.
    OriginRecord* tuple = state.origin();
    // Flags without bit 2 leave the origin and announce nothing.
    state.AddSandboxFlags(0x1 | 0x2 | 0x8);
    EXPECT_EQ(state.origin(), tuple);
    EXPECT_EQ(state.replaced, 0);
    state.AddSandboxFlags(kSandboxOrigin);
    EXPECT_TRUE(state.origin()->opaque());
    EXPECT_EQ(state.replaced, 1);
    // An opaque origin is not replaced again.
    OriginRecord* opaque = state.origin();
    state.AddSandboxFlags(kSandboxOrigin);
    EXPECT_EQ(state.origin(), opaque);
    EXPECT_EQ(state.replaced, 1);
    // Flags accumulate over the calls: 0x1 | 0x2 | 0x8 is 0xB, and bit 2 (0x4) makes it 0xF.
    EXPECT_EQ(state.sandbox_flags(), 0xFu);
    // A state without an origin gets none.
    CountingState empty;
    empty.AddSandboxFlags(kSandboxOrigin);
    EXPECT_EQ(empty.origin(), nullptr);
    EXPECT_EQ(empty.replaced, 0);
  }
  // Every record made was released.
  EXPECT_EQ(OriginRecord::LiveCount(), live);
}

TEST(SecurityStateTest, CounterpartsFollowTheOriginOnlyOnceMade) {
  // Declared before `state`, so it is destroyed after it.
  RecordingPlatform platform;
  SetPlatformSecurityObject(&platform);
  SecurityState state;
  // Replacing the origin of a state without a counterpart does not make one.
  state.SetOrigin(OriginRef::Adopt(OriginRecord::Create("https", "a.example", 0)));
  EXPECT_EQ(state.counterpart(), nullptr);
  EXPECT_EQ(platform.remade, 0);
  // From this call on the state has a counterpart, so the next SetOrigin goes through
  // RecreateCounterpart and `remade` becomes 1.
  state.CreatePlatformCounterpart(1, 2, 3);
  EXPECT_EQ(platform.made, 1);
  state.SetOrigin(OriginRef::Adopt(OriginRecord::Create("https", "b.example", 0)));
  EXPECT_EQ(platform.remade, 1);
  // The cast holds because RecordingPlatform makes both kinds of counterpart as its own
  // Counterpart type.
  EXPECT_EQ(static_cast<RecordingPlatform::Counterpart*>(state.counterpart())->origin,
            state.origin());
  // The policy's 'self' follows the origin it is set up with.
  state.ResetPolicy();
  EXPECT_EQ(state.policy()->self_host(), "b.example");
  state.SetOriginAndPolicySelf(OriginRef::Adopt(OriginRecord::Create("http", "c.example", 81)));
  EXPECT_EQ(state.policy()->self_host(), "c.example");
  EXPECT_EQ(state.policy()->self_port(), 81);
  state.Destroy();
  EXPECT_EQ(state.origin(), nullptr);
  EXPECT_EQ(state.counterpart(), nullptr);
  // `platform` lives on this stack frame, so the installed pointer must not outlast the test.
  SetPlatformSecurityObject(nullptr);
}

#if KILN_DCHECK_IS_ON
// Copying an OriginRef counts a reference, so the copy on the second thread trips the check.
// EXPECT_DEATH runs the block in a child process, which leaves this one running.
TEST(SecurityStateDeathTest, OriginRecordsAreCountedOnTheMainThreadOnly) {
  OriginRef origin = OriginRef::Adopt(OriginRecord::Create("https", "a.example", 0));
  EXPECT_DEATH(
      {
        std::thread other([&] { OriginRef copy = origin; });
        other.join();
      },
      "main thread");
}
#endif

struct FakeContext {
  LifecycleNotifier notifier;
};

// The result is an ExecutionContext in type only; `notifier_of` in the fixture casts it back to
// reach the notifier.
ExecutionContext* AsContext(FakeContext* context) {
  return reinterpret_cast<ExecutionContext*>(context);
}

class LoggingWatcher final : public ContextStateWatcher {
 public:
  void ContextDestroyed(ExecutionContext* context) override {
    // A null context gets its own word, so a plain "destroyed" in the log proves that the context
    // was passed.
    log.push_back(context != nullptr ? "destroyed" : "destroyed-without-context");
  }
  void ContextPaused() override { log.push_back("paused"); }
  void ContextResumed() override { log.push_back("resumed"); }
  std::vector<std::string> log;
};

class ContextStateWatcherTest : public testing::Test {
 protected:
  void SetUp() override {
    hooks_.notifier_of = [](const ExecutionContext* context) {
      return &reinterpret_cast<FakeContext*>(const_cast<ExecutionContext*>(context))->notifier;
    };
    SetContextLifecycleHooks(&hooks_);
  }
  void TearDown() override { SetContextLifecycleHooks(nullptr); }
  ContextLifecycleHooks hooks_;
};

TEST_F(ContextStateWatcherTest, MovingReplaysTheNewContextsState) {
  const int32_t live = ContextStateWatcher::LiveCount();
  FakeContext running;
  FakeContext paused;
  // The contexts enter their states before the watcher joins them, so it can learn of those states
  // only by replay.
  paused.notifier.SetPaused(true);
  FakeContext destroyed;
  destroyed.notifier.NotifyContextDestroyed();
  {
    LoggingWatcher watcher;
    EXPECT_EQ(ContextStateWatcher::LiveCount(), live + 1);
    watcher.Construct(AsContext(&running));
    EXPECT_EQ(watcher.observer_kind(), 1);
    EXPECT_TRUE(watcher.log.empty());
    watcher.NotifyIfPaused();
    EXPECT_TRUE(watcher.log.empty());
    // The move logs "paused" by itself, and the NotifyIfPaused after it logs the second one.
    watcher.MoveToContext(AsContext(&paused));
    watcher.NotifyIfPaused();
    watcher.MoveToContext(AsContext(&running));
    // Moved away, it hears nothing of its old context.
    paused.notifier.SetPaused(false);
    watcher.MoveToContext(AsContext(&destroyed));
    EXPECT_EQ(watcher.log,
              (std::vector<std::string>{"paused", "paused", "resumed", "destroyed"}));
    // Destroyed once: told once, with the context.
    watcher.log.clear();
    watcher.MoveToContext(AsContext(&running));
    running.notifier.NotifyContextDestroyed();
    EXPECT_EQ(watcher.log, (std::vector<std::string>{"resumed", "destroyed"}));
  }
  EXPECT_EQ(ContextStateWatcher::LiveCount(), live);
}

}  // namespace
}  // namespace engine
