/*
 * Builds small trees of in-process and out-of-process frames on the FrameTest fixture and checks
 * how links, local roots, activation, security state, owners and script contexts behave as frames
 * join and detach. Ordinary frames come from NewFrame; a test that needs a remote parent, a
 * special owner or no client makes the frame itself and passes it to Keep, which roots it until
 * TearDown detaches it. The allowlist test needs no frame and works on origins alone. Several
 * tests read a frame again after Detach, because what it answers then is part of what is checked.
 */
#include "engine/frame/frame.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/dom/documents/document_full_screen.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/empty_page_client.h"
#include "engine/frame/frame_tree_client.h"
#include "engine/frame/out_of_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/frame/window_proxy.h"
#include "engine/heap/gc_collection.h"

namespace engine {
namespace {

// An owner that is not an element: it only remembers its content frame.
class RecordingOwner : public FrameOwner {
 public:
  bool IsElement() const override { return false; }
  Frame* ContentFrame() const override { return frame_; }
  // Overwrites without a check, so a second frame made with the same owner replaces the first; the
  // test of detaching with an owner relies on this.
  bool SetContentFrame(Frame* frame) override {
    frame_ = frame;
    return true;
  }
  void ClearContentFrame() override {
    frame_ = nullptr;
    ++clears;
  }
  // Counts the calls, so a test can tell an owner that was left alone from one that was cleared.
  int32_t clears = 0;

 private:
  Frame* frame_ = nullptr;
};

class FrameTreeTest : public FrameTest {
 protected:
  // The frames are detached while the handles still root them, and before the fixture takes its
  // own part down. A test may have detached some already, so Detach runs a second time on those
  // and has to accept it.
  void TearDown() override {
    for (auto& frame : extra_) frame->Detach(FrameDetachType::kRemoval);
    extra_.clear();
    FrameTest::TearDown();
  }
  template <typename T>
  T* Keep(T* frame) {
    // The handle keeps the frame from being collected; the bare pointer handed back is good until
    // TearDown clears the list.
    extra_.emplace_back(frame);
    return frame;
  }

  std::vector<GcRootHandle<Frame>> extra_;
};

TEST_F(FrameTreeTest, AFrameWithoutClientIsItsOwnTopAndAMainFrame) {
  // The cast gives the null a type, so that the argument is taken as a client and not as the
  // parent frame that other tests pass in this place.
  auto* frame = Keep(MakeGarbageCollected<InProcessFrame>(
      isolate(), static_cast<FrameClient*>(nullptr), nullptr, nullptr));
  EXPECT_EQ(frame->Parent(), nullptr);
  EXPECT_EQ(frame->Top(), frame);
  EXPECT_TRUE(frame->IsMainFrame());
  EXPECT_TRUE(frame->IsLocalRoot());
  EXPECT_EQ(frame->TopmostSameOriginAncestor(), nullptr);
  // Without a page the empty client answers, always the same one.
  EXPECT_EQ(&frame->GetPageClient(), &EmptyPageClient::Instance());
  EXPECT_EQ(&frame->GetPageClient(), &frame->GetPageClient());
}

TEST_F(FrameTreeTest, TheTreeComesFromTheClientAndChildrenLeaveItWhenTheyDetach) {
  InProcessFrame* main = NewFrame("https", "a.example");
  InProcessFrame* first = NewFrame("https", "a.example", main);
  InProcessFrame* second = NewFrame("https", "a.example", main);
  InProcessFrame* third = NewFrame("https", "a.example", main);
  EXPECT_EQ(main->page()->main_frame(), main);
  EXPECT_EQ(first->page(), main->page());
  EXPECT_EQ(third->Top(), main);
  EXPECT_EQ(main->ForEachChildFrame(), 3);

  // The middle child goes first, so its two neighbours have to be joined to each other: the next
  // sibling of first becomes third.
  second->Detach();
  EXPECT_EQ(main->first_child(), first);
  EXPECT_EQ(first->next_sibling(), third);
  EXPECT_EQ(second->Parent(), nullptr);
  EXPECT_EQ(second->Top(), second);
  EXPECT_EQ(second->page(), nullptr);
  EXPECT_EQ(&second->GetPageClient(), &EmptyPageClient::Instance());
  // Now the head of the list goes, and then the one child left, after which the list has to be
  // empty.
  first->Detach();
  third->Detach();
  EXPECT_EQ(main->FirstChild(), nullptr);
  EXPECT_EQ(main->ForEachChildFrame(), 0);
}

TEST_F(FrameTreeTest, LocalRootStopsBelowAFrameHostedElsewhere) {
  InProcessFrame* main = NewFrame("https", "a.example");
  // The chain is main, remote, child, grandchild, and remote is the one frame in it that is hosted
  // elsewhere.
  auto* remote = Keep(MakeGarbageCollected<OutOfProcessFrame>(main, main->page(), nullptr));
  auto* child = Keep(MakeGarbageCollected<InProcessFrame>(isolate(), remote));
  auto* grandchild = Keep(MakeGarbageCollected<InProcessFrame>(isolate(), child));

  EXPECT_EQ(Frame::LocalRoot(nullptr), nullptr);
  // The parent of child is remote, so the climb ends at child; from grandchild it passes one
  // in-process parent and ends at child too.
  EXPECT_EQ(Frame::LocalRoot(child), child);
  EXPECT_EQ(Frame::LocalRoot(grandchild), child);
  EXPECT_EQ(Frame::LocalRoot(main), main);
  EXPECT_TRUE(child->IsLocalRoot());
  EXPECT_FALSE(grandchild->IsLocalRoot());
  EXPECT_FALSE(remote->IsLocalRoot());
  // The in-process view of the tree skips the remote frame.
  EXPECT_EQ(child->parent(), nullptr);
  EXPECT_EQ(main->first_child(), nullptr);
  // Top does not stop at the remote frame as LocalRoot does.
  EXPECT_EQ(grandchild->Top(), main);

  // Activation climbs through every ancestor, the remote one too, and stays.
  EXPECT_FALSE(main->has_received_user_activation());
  grandchild->NotifyUserActivation();
  for (Frame* frame : std::vector<Frame*>{grandchild, child, remote, main}) {
    EXPECT_TRUE(frame->has_received_user_activation());
  }
}

TEST_F(FrameTreeTest, ARemoteFrameKeepsTheSecurityStateItsProcessReports) {
  InProcessFrame* main = NewFrame("https", "a.example");
  auto* remote = Keep(MakeGarbageCollected<OutOfProcessFrame>(main, main->page(), nullptr));
  auto* child = Keep(MakeGarbageCollected<InProcessFrame>(isolate(), remote));
  EXPECT_EQ(remote->origin(), nullptr);
  EXPECT_EQ(remote->sandbox_flags(), 0u);

  remote->ReplicateSecurityContext(runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                                   kSandboxScripts);
  // A collection runs between the report and the checks, so state that the remote frame failed to
  // keep alive would show up here.
  CollectGarbageNow();
  ASSERT_NE(remote->origin(), nullptr);
  EXPECT_TRUE(remote->origin()->IsSameSchemeHostPort(*main->origin()));
  EXPECT_EQ(remote->GetSecurityContext()->policy()->self_host(), "a.example");
  // The frames below a remote one are held to its sandbox.
  EXPECT_EQ(child->CreationSandboxFlags(), kSandboxScripts);

  // Flags that sandbox the origin make it opaque; they add to those reported before.
  remote->ReplicateSecurityContext(runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                                   kSandboxOrigin);
  EXPECT_TRUE(remote->origin()->IsUnique());
  EXPECT_EQ(remote->sandbox_flags(), kSandboxScripts | kSandboxOrigin);
  EXPECT_EQ(child->CreationSandboxFlags(), kSandboxScripts | kSandboxOrigin);
}

TEST_F(FrameTreeTest, DetachingClearsTheOwnerOnlyWhenItStillShowsTheFrame) {
  InProcessFrame* main = NewFrame("https", "a.example");
  RecordingOwner owner;
  // Making a frame with an owner sets the owner's content frame, with no further call from the
  // test.
  auto* first = Keep(MakeGarbageCollected<InProcessFrame>(isolate(), main, nullptr, &owner));
  EXPECT_EQ(owner.ContentFrame(), first);
  EXPECT_EQ(main->page()->main_frame(), main);

  // The owner moved on to another frame: detaching the first leaves it alone.
  auto* second = Keep(MakeGarbageCollected<InProcessFrame>(isolate(), main, nullptr, &owner));
  ASSERT_EQ(owner.ContentFrame(), second);
  first->Detach();
  EXPECT_EQ(owner.ContentFrame(), second);
  EXPECT_EQ(owner.clears, 0);
  EXPECT_EQ(first->owner(), nullptr);

  // The owner still shows second, so this detach does clear it, and just once.
  second->Detach();
  EXPECT_EQ(owner.ContentFrame(), nullptr);
  EXPECT_EQ(owner.clears, 1);
}

// The answer is null when the main frame shares the asked frame's origin, else the highest frame
// in the chain that does, which can be the asked frame itself. For hosts b, a, a the main frame
// differs and index 1 is the topmost a; for a, b the last frame alone is of b, so the answer is
// index 1 again.
TEST_F(FrameTreeTest, TopmostSameOriginAncestor) {
  struct Case {
    const char* name;
    std::vector<const char*> chain;  // hosts from the main frame down; the last one is asked
    int32_t expected;                // index in the chain, or -1 for none
  } cases[] = {
      {"main frame", {"a.example"}, -1},
      {"every ancestor same-origin", {"a.example", "a.example", "a.example"}, -1},
      {"same-origin child under a cross-origin grandparent",
       {"b.example", "a.example", "a.example"},
       1},
      {"cross-origin parent", {"a.example", "b.example"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<InProcessFrame*> chain;
    for (const char* host : c.chain) {
      // Each new frame becomes the child of the one before; the first gets no parent and is the
      // main frame.
      chain.push_back(NewFrame("https", host, chain.empty() ? nullptr : chain.back()));
    }
    Frame* expected = c.expected < 0 ? nullptr : chain[c.expected];
    EXPECT_EQ(chain.back()->TopmostSameOriginAncestor(), expected);
  }
}

TEST_F(FrameTreeTest, LiveFramesAreCountedFromConstruction) {
  // Only the difference is checked, since frames of earlier tests may still be waiting for
  // collection.
  int32_t before = Frame::LiveFrameCount();
  NewFrame("https", "a.example");
  EXPECT_EQ(Frame::LiveFrameCount(), before + 1);
}

TEST(FramePolicyTest, AllowlistsMatchTheNestedDocumentsOrigin) {
  auto a = runtime_base::SecurityOrigin::Create("https", "a.example", 0);
  // A second object of the same origin, so that matching has to compare origins and not addresses.
  auto a_again = runtime_base::SecurityOrigin::Create("https", "a.example", 0);
  auto b = runtime_base::SecurityOrigin::Create("https", "b.example", 0);
  // A unique origin equals no other, so it matches 'src' below only because frame and source are
  // the same object.
  auto unique = runtime_base::SecurityOrigin::CreateUnique();
  struct Case {
    const char* allowlist;
    const runtime_base::SecurityOrigin* frame;
    const runtime_base::SecurityOrigin* src;
    bool matches;
  };
  // The owner's document is always of a.example.
  const Case cases[] = {
      {"", a_again.get(), a.get(), true},  // empty: the declared source, same origin
      {"", b.get(), a.get(), false},       // the frame went elsewhere than its source
      {"", b.get(), nullptr, false},       // no valid source address
      {"*", b.get(), nullptr, true},       // anyone
      {"'self'", a_again.get(), b.get(), true},
      {"'SELF'", b.get(), b.get(), false},  // 'self' is the owner's origin, case-blind keyword
      {"'src'", b.get(), b.get(), true},
      {"  https://b.example  ", b.get(), a.get(), true},
      {"https://b.example:8443", b.get(), b.get(), false},  // another port is another origin
      {"https://c.example https://b.example/path", b.get(), a.get(), true},
      {"* 'none'", b.get(), b.get(), false},  // 'none' wins wherever it stands
      {"not a url", b.get(), a.get(), false},
      {"'self'", unique.get(), a.get(), false},  // a unique origin is only itself
      {"'src'", unique.get(), unique.get(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allowlist);
    // In the row with c.example and b.example/path the second entry gives the match: entries are
    // split at spaces, one match is enough, and a path does not count, while a port does.
    EXPECT_EQ(AllowlistMatches(c.allowlist, *c.frame, *a, c.src), c.matches);
  }
  EXPECT_STREQ(PolicyFeatureName(kFullScreenPolicyFeature), "fullscreen");
  // The number after the full-screen feature has no name, which null reports.
  EXPECT_EQ(PolicyFeatureName(kFullScreenPolicyFeature + 1), nullptr);
}

TEST_F(FrameTreeTest, AFrameWithoutElementOwnerHasNoOwnerLayoutNodeNorPolicy) {
  InProcessFrame* main = NewFrame("https", "a.example");
  EXPECT_TRUE(main->IsPolicyFeatureEnabled(kFullScreenPolicyFeature));
  EXPECT_FALSE(main->IsPolicyFeatureEnabled(kFullScreenPolicyFeature + 1));
  RecordingOwner owner;
  auto* child = Keep(MakeGarbageCollected<InProcessFrame>(isolate(), main, main->page(), &owner));
  // The child's document is of the same origin as main's, so a different origin cannot be the
  // reason for the refusal below.
  child->Navigate("https://a.example/",
                  runtime_base::SecurityOrigin::Create("https", "a.example", 0));
  EXPECT_EQ(child->OwnerLayoutNode(), nullptr);
  // Any non-null value will do: the call has to overwrite it with null, and the test never reads
  // through it.
  LayoutNode* into = reinterpret_cast<LayoutNode*>(&owner);
  child->OwnerLayoutNodeInto(&into);
  EXPECT_EQ(into, nullptr);
  // An owner that is no element has no allow attribute to give a feature with.
  EXPECT_FALSE(child->IsPolicyFeatureEnabled(kFullScreenPolicyFeature));
  child->Detach(FrameDetachType::kRemoval);
  EXPECT_FALSE(child->IsPolicyFeatureEnabled(kFullScreenPolicyFeature));
}

TEST_F(FrameTreeTest, WindowProxyForWorldMakesTheContextOnce) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  WindowProxy* proxy = frame->WindowProxyForWorld(MainScriptWorld());
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->lifecycle(), kContextInitialized);
  // Local handles need an open scope; this one lasts to the end of the test, so global is still
  // valid when it is compared.
  v8::HandleScope scope(isolate());
  v8::Local<v8::Object> global = proxy->GlobalProxy();
  EXPECT_EQ(frame->WindowProxyForWorld(MainScriptWorld()), proxy);
  // Locals compare by the object they refer to, so a context made anew with another global would
  // fail here.
  EXPECT_TRUE(proxy->GlobalProxy() == global);
  // A detached frame's proxy is handed back as it stands, without a new context.
  frame->Detach(FrameDetachType::kRemoval);
  EXPECT_EQ(frame->WindowProxyForWorld(MainScriptWorld())->lifecycle(), kFrameIsDetached);
}

}  // namespace
}  // namespace engine
