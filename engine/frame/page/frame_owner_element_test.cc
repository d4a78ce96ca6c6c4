#include "engine/frame/frame_owner_element.h"

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/frame_owner_collection.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/subframe_disconnection.h"
#include "engine/frame/frame_tree_client.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/out_of_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/page/frame_dom_hooks.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/html_names.h"

namespace engine {
namespace {

// The owner side of a frame element, without the element's own behaviour.
class TestOwnerElement final : public FrameOwnerElement {
 public:
  explicit TestOwnerElement(Document* document)
      : FrameOwnerElement(GetHtmlNames().div_tag, document) {}
};

// A tree client that makes the child frames its frame's owner elements ask for.
class ChildMakingClient : public FrameTreeClient {
 public:
  ChildMakingClient(Frame* parent, std::vector<std::string>* asked)
      : FrameTreeClient(parent), asked_(asked) {}
  Frame* CreateChildFrame(const std::string& url, const RefString&, FrameOwner* owner) override {
    asked_->push_back(url);
    return MakeGarbageCollected<OutOfProcessFrame>(self(), self()->page(), owner);
  }
  void DidChangeOwnerProperties(Element*) override { ++owner_changes; }
  int owner_changes = 0;
  Frame* self() const { return self_frame; }
  Frame* self_frame = nullptr;

 private:
  std::vector<std::string>* asked_;
};

// The frame layer's node-tree hooks for one test: removals disconnect frames through them.
class FrameDomHooksScope {
 public:
  FrameDomHooksScope() : saved_(DomServices::Current()) { InstallFrameDomHooks(); }
  ~FrameDomHooksScope() { DomServices::Current() = saved_; }

 private:
  DomServices saved_;
};

class FrameOwnerElementTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    client_ = std::make_unique<ChildMakingClient>(nullptr, &asked_);
    main_ = MakeGarbageCollected<InProcessFrame>(
        isolate(), static_cast<FrameClient*>(client_.get()), &page_, nullptr);
    client_->Bind(main_);
    client_->self_frame = main_;
    main_root_ = GcRootHandle<InProcessFrame>(main_);
    main_->LoadHtml("https://a.example/",
                    runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                    "<body><div id=outer><div id=inner></div></div></body>");
    outer_ = main_->document()->GetElementById(InternedString("outer"));
    inner_ = main_->document()->GetElementById(InternedString("inner"));
  }
  void TearDown() override {
    for (Frame* child = main_->FirstChild(); child != nullptr; child = main_->FirstChild()) {
      child->Detach(FrameDetachType::kRemoval);
    }
    main_->Detach();
    main_root_ = GcRootHandle<InProcessFrame>();
    FrameTest::TearDown();
  }
  TestOwnerElement* AddOwner(Node* parent) {
    auto* owner = MakeNode<TestOwnerElement>(main_->document());
    parent->AppendChild(owner, &errors_);
    return owner;
  }

  Page page_;
  std::vector<std::string> asked_;
  std::unique_ptr<ChildMakingClient> client_;
  InProcessFrame* main_ = nullptr;
  GcRootHandle<InProcessFrame> main_root_;
  Element* outer_ = nullptr;
  Element* inner_ = nullptr;
  BindingErrorState errors_;
};

TEST_F(FrameOwnerElementTest, SubframeCountsRiseAndFallAlongTheAncestorChain) {
  TestOwnerElement* first = AddOwner(inner_);
  TestOwnerElement* second = AddOwner(outer_);
  ASSERT_TRUE(first->LoadOrRedirectSubframe("https://b.example/", RefString(), false));
  ASSERT_TRUE(second->LoadOrRedirectSubframe("https://c.example/", RefString(), false));
  EXPECT_EQ(asked_, std::vector<std::string>({"https://b.example/", "https://c.example/"}));
  EXPECT_EQ(FrameOwnerElement::ConnectedSubframeCount(first), 1);
  EXPECT_EQ(FrameOwnerElement::ConnectedSubframeCount(inner_), 1);
  EXPECT_EQ(FrameOwnerElement::ConnectedSubframeCount(outer_), 2);
  EXPECT_EQ(FrameOwnerElement::ConnectedSubframeCount(main_->document()), 2);
  EXPECT_EQ(page_.subframe_count(), 2);

  // A second load navigates the frame that is there.
  auto* remote = static_cast<OutOfProcessFrame*>(first->ContentFrame());
  EXPECT_TRUE(first->LoadOrRedirectSubframe("https://d.example/", RefString(), false));
  EXPECT_EQ(remote->requested_navigations(), std::vector<std::string>({"https://d.example/"}));
  EXPECT_EQ(asked_.size(), 2u);

  first->DisconnectContentFrame();
  EXPECT_EQ(first->ContentFrame(), nullptr);
  EXPECT_EQ(FrameOwnerElement::ConnectedSubframeCount(inner_), 0);
  EXPECT_EQ(FrameOwnerElement::ConnectedSubframeCount(outer_), 1);
  EXPECT_EQ(page_.subframe_count(), 1);
}

TEST_F(FrameOwnerElementTest, NoChildFrameIsMadeUnderADisconnectingSubtree) {
  TestOwnerElement* owner = AddOwner(inner_);
  {
    SubframeDisconnectScope disconnecting(outer_);
    EXPECT_FALSE(owner->LoadOrRedirectSubframe("https://b.example/", RefString(), false));
  }
  EXPECT_TRUE(asked_.empty());
  EXPECT_TRUE(owner->LoadOrRedirectSubframe("https://b.example/", RefString(), false));
}

// Past the limit a frame is refused, never a trap: by the page's count, and by one subtree's
// count where no page counts.
TEST_F(FrameOwnerElementTest, FramesPastTheLimitAreRefused) {
  for (int32_t i = 0; i < kMaxConnectedSubframes; ++i) {
    ASSERT_TRUE(AddOwner(inner_)->LoadOrRedirectSubframe("https://b.example/", RefString(), false));
  }
  EXPECT_EQ(page_.subframe_count(), kMaxConnectedSubframes);
  EXPECT_EQ(FrameOwnerElement::ConnectedSubframeCount(inner_), kMaxConnectedSubframes);
  TestOwnerElement* late = AddOwner(outer_);
  EXPECT_FALSE(late->LoadOrRedirectSubframe("https://b.example/", RefString(), false));
  // A frame made for the owner directly (a move between documents) is refused as well.
  auto* refused = MakeGarbageCollected<OutOfProcessFrame>(main_, &page_, late);
  EXPECT_EQ(refused->owner(), nullptr);
  EXPECT_EQ(late->ContentFrame(), nullptr);
  refused->Detach(FrameDetachType::kRemoval);

  TestOwnerElement* inside = AddOwner(inner_);
  auto* pageless = MakeGarbageCollected<OutOfProcessFrame>(nullptr, nullptr, inside);
  EXPECT_EQ(pageless->owner(), nullptr);
  EXPECT_EQ(FrameOwnerElement::ConnectedSubframeCount(inner_), kMaxConnectedSubframes);
  pageless->Detach(FrameDetachType::kRemoval);
}

// Removal lets go of the frames below the removed node; a subtree that holds a frame out of the
// document carries its count to the nodes above it when it is inserted, so that dropping the
// frame later lowers the nodes it is under then.
TEST_F(FrameOwnerElementTest, RemovalDropsTheFramesBelowAndInsertedSubtreesCarryTheirCounts) {
  FrameDomHooksScope hooks;
  TestOwnerElement* owner = AddOwner(inner_);
  ASSERT_TRUE(owner->LoadOrRedirectSubframe("https://b.example/", RefString(), false));
  Document* document = main_->document();
  Node* body = outer_->parentNode();
  auto counts = [&](std::vector<Node*> nodes) {
    std::vector<int32_t> out;
    for (Node* node : nodes) out.push_back(FrameOwnerElement::ConnectedSubframeCount(node));
    return out;
  };

  outer_->RemoveChild(inner_, &errors_);
  EXPECT_EQ(owner->ContentFrame(), nullptr);
  EXPECT_EQ(counts({owner, inner_, outer_, document}), std::vector<int32_t>({0, 0, 0, 0}));
  EXPECT_EQ(page_.subframe_count(), 0);

  ASSERT_TRUE(owner->LoadOrRedirectSubframe("https://c.example/", RefString(), false));
  EXPECT_EQ(counts({owner, inner_, document}), std::vector<int32_t>({1, 1, 0}));
  body->AppendChild(inner_, &errors_);
  EXPECT_EQ(counts({inner_, body, outer_, document}), std::vector<int32_t>({1, 1, 0, 1}));

  owner->DisconnectContentFrame();
  EXPECT_EQ(counts({owner, inner_, body, document}), std::vector<int32_t>({0, 0, 0, 0}));
  EXPECT_EQ(page_.subframe_count(), 0);
  EXPECT_FALSE(errors_.HadError());
}

// The collection walks only what counts frames, light children before the host's shadow trees,
// and disconnects what it found while its root is marked.
TEST_F(FrameOwnerElementTest, CollectionFindsTheOwnersWithFramesAndDisconnectsThem) {
  FrameDomHooksScope hooks;
  ShadowRoot* shadow =
      outer_->AttachShadow(InternedString("open").string(), false, false, &errors_);
  ASSERT_NE(shadow, nullptr);
  TestOwnerElement* shadowed = AddOwner(shadow);
  TestOwnerElement* light = AddOwner(inner_);
  TestOwnerElement* frameless = AddOwner(outer_);
  TestOwnerElement* last = AddOwner(outer_);
  for (TestOwnerElement* owner : {shadowed, light, last}) {
    ASSERT_TRUE(owner->LoadOrRedirectSubframe("https://b.example/", RefString(), false));
  }
  {
    FrameOwnerCollection owners(outer_);
    owners.Collect(frameless);
    EXPECT_EQ(owners.size(), 0u);
    owners.Collect(outer_);
    ASSERT_EQ(owners.size(), 3u);
    EXPECT_EQ(owners.at(0), light);
    EXPECT_EQ(owners.at(1), last);
    EXPECT_EQ(owners.at(2), shadowed);
    owners.DisconnectAll();
  }
  for (TestOwnerElement* owner : {shadowed, light, last}) EXPECT_EQ(owner->ContentFrame(), nullptr);
  EXPECT_EQ(FrameOwnerElement::ConnectedSubframeCount(main_->document()), 0);
  EXPECT_EQ(SubframeDisconnectCount(outer_), 0);

  // More owners than the collection keeps inline.
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(AddOwner(inner_)->LoadOrRedirectSubframe("https://b.example/", RefString(), false));
  }
  FrameOwnerCollection many(inner_);
  many.Collect(inner_);
  EXPECT_EQ(many.size(), 12u);
  many.DisconnectAll();
  EXPECT_EQ(FrameOwnerElement::ConnectedSubframeCount(inner_), 0);
  EXPECT_EQ(page_.subframe_count(), 0);
}

// An owner in a shadow tree counts in its host and the host's ancestors, and a subtree being
// disconnected refuses frames in the shadow trees below it.
TEST_F(FrameOwnerElementTest, ShadowTreeOwnersCountAndAreRefusedThroughTheirHost) {
  ShadowRoot* shadow =
      outer_->AttachShadow(InternedString("open").string(), false, false, &errors_);
  ASSERT_NE(shadow, nullptr);
  TestOwnerElement* owner = AddOwner(shadow);
  {
    SubframeDisconnectScope disconnecting(outer_);
    EXPECT_FALSE(owner->SubframeLoadAllowed());
    EXPECT_FALSE(owner->LoadOrRedirectSubframe("https://b.example/", RefString(), false));
  }
  ASSERT_TRUE(owner->LoadOrRedirectSubframe("https://b.example/", RefString(), false));
  EXPECT_EQ(FrameOwnerElement::ConnectedSubframeCount(shadow), 1);
  EXPECT_EQ(FrameOwnerElement::ConnectedSubframeCount(outer_), 1);
  EXPECT_EQ(FrameOwnerElement::ConnectedSubframeCount(main_->document()), 1);
  owner->DisconnectContentFrame();
  EXPECT_EQ(FrameOwnerElement::ConnectedSubframeCount(main_->document()), 0);
}

// A frame takes its owner's name when the owner takes it; a later change of the owner's name,
// or of its other properties, leaves the frame's name as it was.
TEST_F(FrameOwnerElementTest, FramesTakeTheirOwnersName) {
  TestOwnerElement* owner = AddOwner(inner_);
  owner->SetAttribute(GetDomNames().name_attr, Str("x"));
  EXPECT_TRUE(owner->FrameName() == Str("x"));
  ASSERT_TRUE(owner->LoadOrRedirectSubframe("https://b.example/", owner->FrameName(), false));
  Frame* child = owner->ContentFrame();
  EXPECT_TRUE(child->tree().name == Str("x"));
  EXPECT_EQ(main_->FindNavigationTarget(Str("x"), main_), child);

  owner->SetAttribute(GetDomNames().name_attr, Str("y"));
  owner->DidChangeOwnerProperties();
  EXPECT_TRUE(child->tree().name == Str("x"));
  EXPECT_EQ(main_->FindNavigationTarget(Str("x"), main_), child);
  EXPECT_EQ(main_->FindNavigationTarget(Str("y"), main_), nullptr);

  // An owner without the attribute gives no name to the frames it takes later.
  owner->RemoveAttribute(GetDomNames().name_attr);
  EXPECT_TRUE(owner->FrameName().IsNull());
}

// The owner's embedded view and what its in-process content document hears of it.
class EmbeddedContentViewTest : public FrameOwnerElementTest {
 protected:
  void SetUp() override {
    FrameOwnerElementTest::SetUp();
    saved_ = DomServices::Current();
    InstallFrameDomHooks();
    owner_ = AddOwner(inner_);
    content_ = MakeGarbageCollected<InProcessFrame>(isolate(), main_, &page_, owner_);
    content_root_ = GcRootHandle<InProcessFrame>(content_);
    content_->LoadHtml("https://a.example/inner",
                       runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                       "<body>inside</body>");
    ASSERT_EQ(owner_->ContentDocument(), content_->document());
    // Shown in a view of its own, the content document is active.
    content_view_ = FrameView::Create(content_);
    content_->document()->Initialize();
  }
  void TearDown() override {
    content_->document()->TearDown();
    content_view_.reset();
    content_root_ = GcRootHandle<InProcessFrame>();
    DomServices::Current() = saved_;
    FrameOwnerElementTest::TearDown();
  }
  // Whether the content document's root was marked for reattaching (it heard that the owner's
  // display changed) since the last call; the mark is cleared.
  bool ContentRootReattached() {
    Element* root = content_->document()->documentElement();
    const bool marked = root->StyleChangeType() == kNodeReattachStyleChange;
    root->ClearFlag(kNodeStyleChangeMask);
    return marked;
  }
  std::unique_ptr<FrameView> View() { return FrameView::Create(NewFrame("https", "a.example")); }

  DomServices saved_;
  TestOwnerElement* owner_ = nullptr;
  InProcessFrame* content_ = nullptr;
  GcRootHandle<InProcessFrame> content_root_;
  std::unique_ptr<FrameView> content_view_;
};

TEST_F(EmbeddedContentViewTest, TheContentDocumentHearsWhenTheOwnerStartsOrStopsShowingAView) {
  std::unique_ptr<FrameView> first = View(), second = View();
  (void)ContentRootReattached();
  struct Case {
    FrameView* view;
    bool document_told;  // the display state changed
    int client_told;     // owner-property changes the element's frame's client heard
  };
  const Case cases[] = {
      {first.get(), true, 1}, {first.get(), false, 0}, {second.get(), false, 1},
      {nullptr, true, 1},     {nullptr, false, 0},     {second.get(), true, 1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const int before = client_->owner_changes;
    owner_->SetEmbeddedContentView(cases[i].view);
    EXPECT_EQ(owner_->EmbeddedContentView(), cases[i].view);
    EXPECT_EQ(owner_->IsDisplayNone(), cases[i].view == nullptr);
    EXPECT_EQ(ContentRootReattached(), cases[i].document_told);
    EXPECT_EQ(client_->owner_changes - before, cases[i].client_told);
  }
  owner_->SetEmbeddedContentView(nullptr);
}

// A view the owner drops leaves its parent view and is disposed; the owner, no longer showing it
// by then, hears nothing from its disposal, so the document and the client hear of it once.
TEST_F(EmbeddedContentViewTest, ADroppedViewLeavesItsParentAndIsDisposedOnce) {
  std::unique_ptr<FrameView> parent = View(), shown = View();
  owner_->SetEmbeddedContentView(shown.get());
  SetParentView(shown.get(), parent.get());
  (void)ContentRootReattached();
  const int before = client_->owner_changes;
  owner_->SetEmbeddedContentView(nullptr);
  EXPECT_EQ(shown->ParentView(), nullptr);
  EXPECT_TRUE(parent->child_views().empty());
  EXPECT_TRUE(shown->disposed());
  EXPECT_TRUE(ContentRootReattached());
  EXPECT_EQ(client_->owner_changes - before, 1);
}

class ViewReparentingTest : public FrameTest {
 protected:
  // The frame layer's hooks: the end of the outermost suspension flushes the moves.
  void SetUp() override {
    FrameTest::SetUp();
    saved_ = DomServices::Current();
    InstallFrameDomHooks();
  }
  void TearDown() override {
    DomServices::Current() = saved_;
    FrameTest::TearDown();
  }
  DomServices saved_;
  std::unique_ptr<FrameView> View() {
    InProcessFrame* frame = NewFrame("https", "a.example");
    return FrameView::Create(frame);
  }
};

TEST_F(ViewReparentingTest, SuspendedMovesKeepOnlyTheLastParent) {
  std::unique_ptr<FrameView> first = View(), second = View(), child = View();
  {
    ViewUpdateSuspendScope suspend;
    SetParentView(child.get(), first.get());
    SetParentView(child.get(), second.get());
    EXPECT_EQ(child->ParentView(), nullptr);
  }
  EXPECT_EQ(child->ParentView(), second.get());
  EXPECT_TRUE(first->child_views().empty());
  EXPECT_EQ(second->child_views().size(), 1u);

  // A final parent that is the current one moves nothing.
  std::unique_ptr<FrameView> sibling = View();
  SetParentView(sibling.get(), second.get());
  {
    ViewUpdateSuspendScope suspend;
    SetParentView(child.get(), first.get());
    SetParentView(child.get(), second.get());
  }
  EXPECT_EQ(second->child_views(), std::vector<FrameView*>({child.get(), sibling.get()}));
  EXPECT_FALSE(child->disposed());

  // A null final parent detaches the view and disposes it.
  {
    ViewUpdateSuspendScope suspend;
    SetParentView(child.get(), nullptr);
    EXPECT_EQ(child->ParentView(), second.get());
  }
  EXPECT_EQ(child->ParentView(), nullptr);
  EXPECT_TRUE(child->disposed());
  EXPECT_EQ(second->child_views(), std::vector<FrameView*>({sibling.get()}));
}

// A view destroyed while its move, a move to it or its disposal is recorded leaves nothing for
// the flush to reach: the recorded child stays where it was.
TEST_F(ViewReparentingTest, AViewDestroyedWhileSuspendedIsForgotten) {
  std::unique_ptr<FrameView> parent = View(), child = View(), other = View();
  {
    ViewUpdateSuspendScope suspend;
    SetParentView(child.get(), parent.get());
    SetParentView(other.get(), parent.get());
    DisposeViewWhenResumed(other.get());
    child.reset();
    other.reset();
    std::unique_ptr<FrameView> gone_parent = View();
    SetParentView(parent.get(), gone_parent.get());
  }
  EXPECT_TRUE(parent->child_views().empty());
  EXPECT_EQ(parent->ParentView(), nullptr);
  EXPECT_FALSE(parent->disposed());
}

}  // namespace
}  // namespace engine
