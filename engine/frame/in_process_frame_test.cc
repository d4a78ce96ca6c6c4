/*
 * Checks how in-process frames leave the tree, announce their creation, drop user activation, and
 * share zoom and printing state with their children. The detach tests build small trees through
 * Logged, which pairs each frame with a client writing to one log in the fixture, and the order of
 * that log is what they compare. The zoom and printing tests call a setter on the parent and read
 * the getters of both parent and child. Frames held in kept_ are detached and released in
 * TearDown, ahead of the base fixture's teardown.
 */
#include "engine/frame/in_process_frame.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/subframe_disconnection.h"
#include "engine/frame/frame_tree_client.h"
#include "engine/frame/out_of_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/test/frame_test_fixture.h"

namespace engine {
namespace {

// A tree client that logs what its frame is told, whether script may run then, and runs a hook
// once the frame has left the tree.
class LoggingTreeClient : public FrameTreeClient {
 public:
  // The log is borrowed, so it has to outlive the client.
  LoggingTreeClient(std::string name, Frame* parent, std::vector<std::string>* log)
      : FrameTreeClient(parent), name_(std::move(name)), log_(log) {}
  void WillDetach() override { log_->push_back(name_ + " will detach" + Forbidden()); }
  void Detached(FrameDetachType type) override {
    // The base class handles the detach first, so the hook below runs with that part done.
    FrameTreeClient::Detached(type);
    log_->push_back(name_ + " detached" + Forbidden());
    // Runs inside the frame's own detach, so a hook that detaches another frame nests that detach
    // in this one.
    if (after_detached) after_detached();
  }
  std::function<void()> after_detached;

 private:
  // Read at the moment of the call, so an entry records the state its callback ran in.
  static std::string Forbidden() {
    return ScriptForbiddenCounter::IsScriptForbidden() ? " (script forbidden)" : "";
  }
  std::string name_;
  std::vector<std::string>* log_;
};

class InProcessFrameTest : public FrameTest {
 protected:
  InProcessFrame* Logged(const std::string& name, Frame* parent) {
    // Held by pointer, so a client keeps its address when the vector grows.
    clients_.push_back(std::make_unique<LoggingTreeClient>(name, parent, &log_));
    LoggingTreeClient* client = clients_.back().get();
    auto* frame =
        MakeGarbageCollected<InProcessFrame>(isolate(), static_cast<FrameClient*>(client),
                                             parent != nullptr ? parent->page() : &page_, nullptr);
    // The frame's constructor takes the client, so the client can learn of its frame only
    // afterwards.
    client->Bind(frame);
    // The root keeps the frame alive across collections while the tests hold plain pointers to it.
    kept_.emplace_back(frame);
    frame->Navigate("https://a.example/" + name,
                    runtime_base::SecurityOrigin::Create("https", "a.example", 0));
    return frame;
  }
  LoggingTreeClient* ClientOf(InProcessFrame* frame) {
    // The cast is unchecked: pass only frames made by Logged.
    return static_cast<LoggingTreeClient*>(frame->frame_client());
  }
  void TearDown() override {
    // Goes in creation order, parents before children, and also meets frames that a test has
    // detached already, so Detach has to accept a repeated call.
    for (auto& frame : kept_) frame->Detach(FrameDetachType::kRemoval);
    kept_.clear();
    FrameTest::TearDown();
  }

  // Members are destroyed in reverse order: the roots go before the clients, and the clients
  // before the log they write to.
  Page page_;
  std::vector<std::string> log_;
  std::vector<std::unique_ptr<LoggingTreeClient>> clients_;
  std::vector<GcRootHandle<Frame>> kept_;
};

TEST_F(InProcessFrameTest, ChildrenDetachFirstAndScriptIsForbiddenWhileTheScriptSideGoes) {
  InProcessFrame* main = Logged("main", nullptr);
  InProcessFrame* first = Logged("first", main);
  Logged("grandchild", first);
  Logged("second", main);
  main->Detach();
  // The walk is depth first, and a frame hears "will detach" only once its own children are gone:
  // grandchild finishes before first begins, and first before second. Script is still allowed at
  // "will detach" and forbidden by "detached".
  EXPECT_EQ(log_, std::vector<std::string>({
                      "grandchild will detach",
                      "grandchild detached (script forbidden)",
                      "first will detach",
                      "first detached (script forbidden)",
                      "second will detach",
                      "second detached (script forbidden)",
                      "main will detach",
                      "main detached (script forbidden)",
                  }));
  EXPECT_FALSE(ScriptForbiddenCounter::IsScriptForbidden());
  EXPECT_EQ(main->detach_state(), FrameDetachState::kDetached);
  EXPECT_EQ(main->FirstChild(), nullptr);
}

// A child's leaving detaches its parent: the parent's first detach finds its client gone after
// the children and stops, and both detaches close their marks on the document.
TEST_F(InProcessFrameTest, AFrameDetachedByItsChildrenStopsAfterThem) {
  InProcessFrame* main = Logged("main", nullptr);
  InProcessFrame* child = Logged("child", main);
  Document* document = main->document();
  // The hook captures the test's locals by reference, so it has to run before the body ends;
  // main->Detach() below sees to that.
  ClientOf(child)->after_detached = [&] {
    // The one mark belongs to main's outer detach, which is still busy with its children.
    EXPECT_EQ(SubframeDisconnectCount(document), 1);
    main->Detach();
  };
  main->Detach();
  // main is asked to detach twice but logs one pair of lines, both from the nested call; the outer
  // call adds nothing when it resumes.
  EXPECT_EQ(log_, std::vector<std::string>({
                      "child will detach",
                      "child detached (script forbidden)",
                      // Inside the child's detaching, where script is forbidden already.
                      "main will detach (script forbidden)",
                      "main detached (script forbidden)",
                  }));
  EXPECT_EQ(child->detach_state(), FrameDetachState::kDetached);
  EXPECT_EQ(main->detach_state(), FrameDetachState::kDetached);
  // A mark left open by the early stop would show here as a count above 0.
  EXPECT_EQ(SubframeDisconnectCount(document), 0);
  EXPECT_TRUE(IsSubframeLoadAllowedUnder(document));
  EXPECT_FALSE(ScriptForbiddenCounter::IsScriptForbidden());
}

// The frames the creation hooks were given while a test listened, tagged by hook.
std::vector<std::pair<char, InProcessFrame*>>* g_hooked = nullptr;

TEST_F(InProcessFrameTest, CreationHooksAreGivenEachFrameInTheOrderAdded) {
  std::vector<std::pair<char, InProcessFrame*>> hooked;
  // The hooks reach this local vector through the global, which is set back to null before the
  // vector goes away.
  g_hooked = &hooked;
  // Guards against a repeated run in the same process, where hooks added twice would tag each
  // frame twice.
  static bool added = false;
  if (!added) {
    // Hooks stay for the process's life: later tests find these silent.
    InProcessFrame::AddCreationHook([](InProcessFrame* frame) {
      if (g_hooked != nullptr) g_hooked->push_back({'a', frame});
    });
    InProcessFrame::AddCreationHook([](InProcessFrame* frame) {
      if (g_hooked != nullptr) g_hooked->push_back({'b', frame});
    });
    added = true;
  }
  InProcessFrame* main = Logged("main", nullptr);
  InProcessFrame* child = Logged("child", main);
  EXPECT_TRUE(hooked.empty());  // nothing before the maker's Init
  main->Init();
  child->Init();
  g_hooked = nullptr;
  using Seen = std::vector<std::pair<char, InProcessFrame*>>;
  // Both hooks run for main before either runs for child, matching the order of the Init calls.
  EXPECT_EQ(hooked, (Seen{{'a', main}, {'b', main}, {'a', child}, {'b', child}}));
}

TEST_F(InProcessFrameTest, ANewDocumentInTheMainFrameStartsWithoutUserActivation) {
  InProcessFrame* main = Logged("main", nullptr);
  main->NotifyUserActivation();
  // Without this the check after Navigate could pass on a flag that was never set.
  ASSERT_TRUE(main->has_received_user_activation());
  main->Navigate("https://b.example/",
                 runtime_base::SecurityOrigin::Create("https", "b.example", 0));
  EXPECT_FALSE(main->has_received_user_activation());
  // Sets the flag again so that LoadHtml, the second way to a new document, has something to
  // clear.
  main->NotifyUserActivation();
  main->LoadHtml("https://c.example/",
                 runtime_base::SecurityOrigin::Create("https", "c.example", 0), "<p>c</p>",
                 nullptr);
  EXPECT_FALSE(main->has_received_user_activation());
}

TEST_F(InProcessFrameTest, ZoomStartsFromAnInProcessParentOnly) {
  InProcessFrame* main = NewFrame("https", "a.example");
  // Set before the child exists, so the child can get 2 and 1.5 only by starting from its parent.
  ASSERT_TRUE(main->SetZoomFactors(2, 1.5f));
  InProcessFrame* child = NewFrame("https", "a.example", main);
  EXPECT_EQ(child->page_zoom_factor(), 2);
  EXPECT_EQ(child->text_zoom_factor(), 1.5f);
  // Stands between main and the next frame, whose direct parent is then not in-process, so that
  // frame starts at 1 and not at main's 2.
  auto* remote = MakeGarbageCollected<OutOfProcessFrame>(main, main->page(), nullptr);
  kept_.emplace_back(remote);
  auto* under_remote = MakeGarbageCollected<InProcessFrame>(isolate(), remote);
  kept_.emplace_back(under_remote);
  EXPECT_EQ(under_remote->page_zoom_factor(), 1);
  EXPECT_EQ(under_remote->text_zoom_factor(), 1);

  // A change reaches the in-process children.
  ASSERT_TRUE(main->SetZoomFactors(3, 1));
  EXPECT_EQ(child->page_zoom_factor(), 3);
  // The push from main does not pass through the out-of-process frame, so 1 stays.
  EXPECT_EQ(under_remote->page_zoom_factor(), 1);
}

TEST_F(InProcessFrameTest, EqualZoomFactorsDoNothingAndUnusableOnesAreRefused) {
  InProcessFrame* main = NewFrame("https", "a.example");
  InProcessFrame* child = NewFrame("https", "a.example", main);
  // Set apart so that a push down the tree would show.
  child->set_page_zoom_factor(3);
  // Both factors are 1 already, so the call succeeds without touching the child's 3.
  EXPECT_TRUE(main->SetZoomFactors(1, 1));
  EXPECT_EQ(child->page_zoom_factor(), 3);

  // Factors a later division would trip over change nothing.
  for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(bad);
    // Each bad value is tried in both positions, since either factor alone must cause the refusal.
    // NaN needs its own case: it compares false with everything, so a check such as factor <= 0
    // would let it through.
    EXPECT_FALSE(main->SetZoomFactors(bad, 1));
    EXPECT_FALSE(main->SetZoomFactors(1, bad));
    EXPECT_EQ(main->page_zoom_factor(), 1);
    EXPECT_EQ(main->text_zoom_factor(), 1);
    EXPECT_EQ(child->page_zoom_factor(), 3);
  }
  // A real change does overwrite the child's 3, which shows that the checks above would have
  // caught a push.
  ASSERT_TRUE(main->SetZoomFactors(2, 1));
  EXPECT_EQ(child->page_zoom_factor(), 2);
}

TEST_F(InProcessFrameTest, AChildOfAPrintingParentLeavesThePagesToIt) {
  InProcessFrame* main = NewFrame("https", "a.example");
  InProcessFrame* child = NewFrame("https", "a.example", main);
  EXPECT_FALSE(main->UsesPrintLayout());
  // The printing state travels down to the child, but only the frame where printing was started
  // lays out in pages.
  main->SetPrinting(true, {600, 800}, {600, 800}, 2);
  EXPECT_EQ(main->printing_state(), 1);
  EXPECT_EQ(child->printing_state(), 1);
  EXPECT_TRUE(main->UsesPrintLayout());
  EXPECT_FALSE(child->UsesPrintLayout());
  main->SetPrinting(false, {}, {}, 0);
  EXPECT_EQ(main->printing_state(), 0);
  EXPECT_EQ(child->printing_state(), 0);
  EXPECT_FALSE(main->UsesPrintLayout());
}

}  // namespace
}  // namespace engine
