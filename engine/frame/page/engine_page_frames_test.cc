// Frame elements in a running page: the iframes the parser makes own their frames, so the frames'
// counts follow them through the page's tree, their frames answer frameElement with them, their
// owner attributes reach the nested documents, and the page's subframe limit refuses frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_observer_cache.h"
#include "engine/frame/frame_owner_element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/page/inline_frame_element.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

class EnginePageFramesTest : public EnginePageTest {
 protected:
  // The element of `id` in the main frame's document ("document": the document itself).
  Node* NodeOf(const char* id) {
    Document* document = MainInProcessFrame()->document();
    if (std::string(id) == "document") return document;
    Element* element = document->GetElementById(InternedString(id));
    EXPECT_NE(element, nullptr) << id;
    return element;
  }
  static RefString Text(const char* text) {
    RefString string;
    MakeRefString(&string, text);
    return string;
  }
  // The connected frames each node counts.
  static std::vector<int32_t> Counts(const std::vector<Node*>& nodes) {
    std::vector<int32_t> counts;
    for (Node* node : nodes) counts.push_back(FrameOwnerElement::ConnectedSubframeCount(node));
    return counts;
  }
};

TEST_F(EnginePageFramesTest, AnIframeMovedByScriptGivesUpItsFrameAndIsShownAFreshOne) {
  Commit("<div id=box><p id=para></p></div><iframe id=f srcdoc='<p>inside'></iframe>");
  ASSERT_EQ(main_.children.size(), 1u);
  // The nodes stay alive: the document holds them.
  const std::vector<Node*> nodes = {NodeOf("f"), NodeOf("para"), NodeOf("box"), NodeOf("document")};
  ASSERT_EQ(std::count(nodes.begin(), nodes.end(), nullptr), 0);
  EXPECT_EQ(Counts(nodes), (std::vector<int32_t>{1, 0, 0, 1}));
  EXPECT_EQ(MainInProcessFrame()->page()->subframe_count(), 1);
  EXPECT_TRUE(nodes[0]->IsFrameOwnerElement());

  // Into a subtree: the move removes the iframe first, which lets its frame go; inserted again it
  // asks for a new one, which every node above it counts.
  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "const f = document.getElementById('f'); const first = frames[0];"
                       "document.getElementById('para').appendChild(f);"
                       "[frames.length, frames[0].frameElement === f, frames[0] !== first,"
                       " first.frameElement].join(' ')"),
            "1 true true ");
  EXPECT_EQ(main_.children.size(), 2u);
  EXPECT_EQ(Counts(nodes), (std::vector<int32_t>{1, 1, 1, 1}));
  EXPECT_EQ(MainInProcessFrame()->page()->subframe_count(), 1);

  // Out of the document: no frame is left to count.
  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "f.remove(); [f.isConnected, f.contentWindow, frames.length].join(' ')"),
            "false  0");
  EXPECT_EQ(Counts(nodes), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(MainInProcessFrame()->page()->subframe_count(), 0);

  // And back under the body, with a frame of its own again.
  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "document.body.appendChild(f); frames[0].frameElement === f"),
            "true");
  ASSERT_EQ(main_.children.size(), 3u);
  EXPECT_EQ(Counts(nodes), (std::vector<int32_t>{1, 0, 0, 1}));

  // Dropping the frame lowers the counts of the nodes the iframe is under now.
  main_.frame->RemoveChild(main_.children[2]->frame);
  EXPECT_EQ(Counts(nodes), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(MainInProcessFrame()->page()->subframe_count(), 0);
}

// Removing a subtree lets go of the frames below it before it goes: each nested document unloads
// (innermost first) while its owner still shows it, and afterwards the owners show none.
TEST_F(EnginePageFramesTest, RemovingASubtreeUnloadsAndDetachesTheFramesBelowIt) {
  Commit(
      "<script>var log = [];</script>"
      "<div id=box><iframe id=outer srcdoc=\"<iframe srcdoc='<p>deep'></iframe>\"></iframe>"
      "<div id=host></div></div>");
  ASSERT_EQ(main_.children.size(), 1u);
  ASSERT_EQ(main_.children[0]->children.size(), 1u);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "const outer = document.getElementById('outer');"
                       "const root = document.getElementById('host').attachShadow({mode: 'open'});"
                       "root.innerHTML = '<iframe srcdoc=shadowed></iframe>';"
                       "const shadowed = root.firstChild;"
                       "const windows = [frames[0], frames[0].frames[0], shadowed.contentWindow];"
                       "windows[0].addEventListener('unload', () => log.push('outer ' +"
                       "    (outer.contentWindow === windows[0])));"
                       "windows[1].addEventListener('unload', () => log.push('deep'));"
                       "windows[2].addEventListener('unload', () => log.push('shadowed'));"
                       "[frames.length, windows.every((w) => w !== null)].join(' ')"),
            "1 true");
  EXPECT_EQ(MainInProcessFrame()->page()->subframe_count(), 3);
  EXPECT_EQ(FrameOwnerElement::ConnectedSubframeCount(NodeOf("box")), 2);

  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "document.getElementById('box').remove();"
                       "[log.join(), outer.contentWindow, shadowed.contentWindow,"
                       " frames.length].join(' | ')"),
            "deep,outer true,shadowed |  |  | 0");
  EXPECT_EQ(MainInProcessFrame()->page()->subframe_count(), 0);
  EXPECT_EQ(FrameOwnerElement::ConnectedSubframeCount(NodeOf("document")), 0);
}

// A removed frame's document hides its page, becomes hidden and unloads, in that order, each
// event naming the document as its target; removing it again fires nothing more.
TEST_F(EnginePageFramesTest, ARemovedFramesDocumentHidesThenUnloads) {
  Commit("<script>var log = [];</script><iframe id=f srcdoc='<p>x'></iframe>");
  ASSERT_EQ(main_.children.size(), 1u);
  EXPECT_EQ(
      RunInFrame(MainInProcessFrame(),
                 "const w = frames[0]; const d = w.document;"
                 "const note = (e) => log.push(e.type + ':' + (e.target === d) + ':' +"
                 "    d.visibilityState + (e.persisted === undefined ? '' : ':' + e.persisted));"
                 "w.addEventListener('pagehide', note);"
                 "d.addEventListener('visibilitychange', note);"
                 "w.addEventListener('unload', note);"
                 "const f = document.getElementById('f'); f.remove(); log.join()"),
      "pagehide:true:visible:false,visibilitychange:true:hidden,unload:true:hidden");
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "document.body.append(f); f.remove(); log.length"),
            "3");
}

// The client of a frame whose element goes hears once that its frame left the tree, and so do
// the clients of the frames below it; a frame the client itself removes, and the main frame,
// tell nothing.
TEST_F(EnginePageFramesTest, ClientsHearOnceThatAnElementTookTheirFrameAway) {
  Commit(
      "<iframe id=a srcdoc=\"<iframe srcdoc='<p>deep'></iframe>\"></iframe>"
      "<iframe id=b srcdoc=b></iframe>");
  ASSERT_EQ(main_.children.size(), 2u);
  ASSERT_EQ(main_.children[0]->children.size(), 1u);
  RecordingFrameClient* a = main_.children[0].get();
  RecordingFrameClient* deep = a->children[0].get();
  RecordingFrameClient* b = main_.children[1].get();
  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "const a = document.getElementById('a'); a.remove();"
                       "document.body.appendChild(a); frames.length"),
            "2");
  EXPECT_EQ(a->detaches, 1);
  EXPECT_EQ(deep->detaches, 1);
  EXPECT_EQ(b->detaches, 0);
  // The moved element asked for a fresh frame, whose client heard nothing.
  ASSERT_EQ(main_.children.size(), 3u);
  EXPECT_EQ(main_.children[2]->detaches, 0);

  // The clients release what they own: the detached frame (its child with it) and a live one.
  main_.frame->RemoveChild(a->frame);
  main_.frame->RemoveChild(b->frame);
  EXPECT_EQ(b->detaches, 0);
  EXPECT_EQ(main_.children[2]->detaches, 0);
  EXPECT_EQ(main_.detaches, 0);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "frames.length"), "1");
}

// Emptying a node (textContent) lets go of the frames of its children, more than the
// collection's inline room holds, while the node's own frame stays.
TEST_F(EnginePageFramesTest, EmptyingANodeDetachesEveryFrameOfItsChildren) {
  std::string markup = "<div id=box>";
  for (int i = 0; i < 12; ++i) markup += "<iframe srcdoc=x" + std::to_string(i) + "></iframe>";
  markup += "</div><iframe id=kept srcdoc=kept></iframe>";
  Commit(markup);
  ASSERT_EQ(main_.children.size(), 13u);
  EXPECT_EQ(MainInProcessFrame()->page()->subframe_count(), 13);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "document.getElementById('box').textContent = '';"
                       "frames.length + ' ' + (frames[0].frameElement.id)"),
            "1 kept");
  EXPECT_EQ(MainInProcessFrame()->page()->subframe_count(), 1);
  EXPECT_EQ(FrameOwnerElement::ConnectedSubframeCount(NodeOf("box")), 0);
}

// An unload handler that moves a later owner of the removed subtree elsewhere: the owner's own
// removal let go of its frame and its insertion gave it a fresh one, which the removal that
// started it all must leave alone.
TEST_F(EnginePageFramesTest, AnOwnerMovedOutByAnEarlierUnloadIsLeftAlone) {
  Commit(
      "<script>var log = [];</script>"
      "<div id=box><iframe id=first srcdoc=one></iframe><iframe id=second srcdoc=two></iframe>"
      "</div>");
  ASSERT_EQ(main_.children.size(), 2u);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "const second = document.getElementById('second');"
                       "frames[0].addEventListener('unload', () => {"
                       "  document.body.appendChild(second); log.push('moved');"
                       "});"
                       "document.getElementById('box').remove();"
                       "[log.join(), second.isConnected, second.contentWindow !== null,"
                       " frames.length, frames[0].frameElement === second].join(' ')"),
            "moved true true 1 true");
  EXPECT_EQ(main_.children.size(), 3u);
  EXPECT_EQ(MainInProcessFrame()->page()->subframe_count(), 1);
}

TEST_F(EnginePageFramesTest, MarginAttributesSetByScriptReachTheNestedDocument) {
  Commit("<iframe id=f marginwidth=4 srcdoc='<body>inside'></iframe>");
  ASSERT_EQ(main_.children.size(), 1u);
  auto* owner = static_cast<FrameElementBase*>(
      MainInProcessFrame()->document()->GetElementById(InternedString("f")));
  EXPECT_EQ(owner->MarginWidth(), 4);
  EXPECT_EQ(owner->MarginHeight(), -1);
  EXPECT_EQ(
      RunInFrame(MainInProcessFrame(),
                 "const f = document.getElementById('f');"
                 "const body = () => frames[0].document.body;"
                 "f.setAttribute('marginwidth', ' 12px');"
                 "f.setAttribute('marginheight', '7');"
                 "body().getAttribute('marginwidth') + ' ' + body().getAttribute('marginheight')"),
      "12 7");
  EXPECT_EQ(owner->MarginWidth(), 12);
  EXPECT_EQ(owner->MarginHeight(), 7);
  // A value that parses to the same margin tells nobody again.
  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "body().setAttribute('marginwidth', 'kept');"
                       "f.setAttribute('marginwidth', '12 apples');"
                       "body().getAttribute('marginwidth')"),
            "kept");
  RunInFrame(MainInProcessFrame(), "f.setAttribute('scrolling', 'No')");
  EXPECT_EQ(owner->ScrollingMode(), 1);
}

TEST_F(EnginePageFramesTest, AScrollingAttributeSetByScriptReachesTheChildView) {
  Commit("<iframe id=f srcdoc='<body>inside'></iframe>");
  InProcessFrame* child = MainInProcessFrame()->first_child();
  ASSERT_NE(child, nullptr);
  FrameView* view = child->view();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->can_have_scrollbars());
  struct Case {
    const char* value;
    bool can_have_scrollbars;
    int32_t mode;  // both axes
  };
  // Each step starts from the one before: turning scrolling on again gives automatic modes, and
  // a value that is no scrolling keyword keeps the mode there is.
  const Case kCases[] = {
      {"no", false, 1}, {"auto", true, 0},   {"NO", false, 1},  {" Off ", false, 1},
      {"yes", true, 0}, {"scroll", true, 0}, {" no ", true, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    RunInFrame(MainInProcessFrame(), std::string("document.getElementById('f').setAttribute(") +
                                         "'scrolling', '" + c.value + "')");
    EXPECT_EQ(view->can_have_scrollbars(), c.can_have_scrollbars);
    EXPECT_EQ(view->horizontal_scrollbar_mode(), c.mode);
    EXPECT_EQ(view->vertical_scrollbar_mode(), c.mode);
  }
}

TEST_F(EnginePageFramesTest, APageAtItsSubframeLimitRefusesFurtherFramesAndSaysSo) {
  // The page stands as if it showed all but one of the frames it may.
  Page* page = MainInProcessFrame()->page();
  for (int32_t i = 1; i < kMaxConnectedSubframes; ++i) page->IncrementSubframeCount();
  Commit("<iframe srcdoc='one'></iframe><iframe id=late srcdoc='two'></iframe>");
  EXPECT_EQ(main_.children.size(), 1u);
  EXPECT_EQ(page->subframe_count(), kMaxConnectedSubframes);
  std::vector<std::string> asked;
  bool warned = false;
  for (const std::string& line : log_) {
    if (line.rfind("main: frame element", 0) == 0) asked.push_back(line);
    if (line.rfind("main: console 2 A frame was not made: the page shows 1000 frames", 0) == 0) {
      warned = true;
    }
  }
  EXPECT_EQ(asked, std::vector<std::string>({"main: frame element one"}));
  EXPECT_TRUE(warned);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "frames.length"), "1");
  EXPECT_EQ(FrameOwnerElement::ConnectedSubframeCount(NodeOf("late")), 0);
  EXPECT_EQ(FrameOwnerElement::ConnectedSubframeCount(NodeOf("document")), 1);
  for (int32_t i = 1; i < kMaxConnectedSubframes; ++i) page->DecrementSubframeCount();
}

TEST_F(EnginePageFramesTest, APageFromTheNetworkMayNotShowALocalFileInAFrame) {
  struct Case {
    const char* src;
    const char* refusal;  // the address the console names, null: the frame is asked for
  };
  const Case cases[] = {
      {"file:///etc/hostname", "file:///etc/hostname"},
      {"FILE:///etc/hostname", "file:///etc/hostname"},
      {"https://b.example/inner", nullptr},
      {"data:text/html,inner", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    log_.clear();
    Commit(std::string("<iframe id=f src='") + c.src + "'></iframe>");
    bool asked = false;
    bool refused = false;
    for (const std::string& line : log_) {
      if (line.rfind("main: frame element", 0) == 0) asked = true;
      if (c.refusal != nullptr && line.find("A page from the network may not show the local file " +
                                            std::string(c.refusal)) != std::string::npos) {
        refused = true;
      }
    }
    EXPECT_EQ(asked, c.refusal == nullptr);
    EXPECT_EQ(refused, c.refusal != nullptr);
  }
}

TEST_F(EnginePageFramesTest, FramesOwnedInsideShadowTreesAreNotAmongTheWindowsChildren) {
  Commit(
      "<iframe id=first srcdoc='one'></iframe><div id=host></div>"
      "<iframe id=last srcdoc='two'></iframe>");
  ASSERT_EQ(main_.children.size(), 2u);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "const root = document.getElementById('host').attachShadow({mode: 'open'});"
                       "root.innerHTML = '<iframe srcdoc=hidden></iframe>';"
                       "const hidden = root.firstChild;"
                       "[frames.length, frames[0].frameElement.id, frames[1].frameElement.id,"
                       " frames[2] === undefined].join(' ')"),
            "2 first last true");
  // It has its frame all the same.
  EXPECT_EQ(main_.children.size(), 3u);
  // Moved out of the shadow tree into the document, its frame counts again, after the two frames
  // that were made before it.
  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "document.body.insertBefore(hidden, document.getElementById('last'));"
                       "frames.length + ' ' + (frames[2].frameElement === hidden)"),
            "3 true");
}

TEST_F(EnginePageFramesTest, ChildFramesAreNamedPropertiesOfTheWindowByTheirOwnersName) {
  Commit(
      "<div id=x></div><iframe id=f name=x srcdoc='one'></iframe>"
      "<iframe id=g srcdoc='two'></iframe><div id=host></div>");
  ASSERT_EQ(main_.children.size(), 2u);
  Frame* named = static_cast<EnginePageFrame*>(main_.children[0]->frame)->in_process_frame();
  EXPECT_TRUE(named->tree().name == Text("x"));
  EXPECT_EQ(MainInProcessFrame()->FindNavigationTarget(Text("x"), MainInProcessFrame()), named);

  struct Case {
    const char* script;  // run after the ones before it
    const char* result;
  };
  const Case cases[] = {
      // The frame comes ahead of the element whose id is the name.
      {"window.x === frames[0]", "true"},
      {"self.x.frameElement === document.getElementById('f')", "true"},
      // A frame without a name is no named property; the element with the id still is.
      {"typeof window.g + ' ' + window.host.id", "object host"},
      // A frame keeps the name its element had when the frame was made: naming or renaming the
      // element later names no frame.
      {"document.getElementById('g').setAttribute('name', 'y');"
       "typeof window.y + ' ' + (window.x === frames[0])",
       "undefined true"},
      {"document.getElementById('f').setAttribute('name', 'z');"
       "(window.x === frames[0]) + ' ' + typeof window.z",
       "true undefined"},
      // Frames owned inside a shadow tree are not among the window's named properties.
      {"const root = document.getElementById('host').attachShadow({mode: 'open'});"
       "root.innerHTML = \"<iframe name=hidden srcdoc=three></iframe>\";"
       "typeof window.hidden + ' ' + frames.length",
       "undefined 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(MainInProcessFrame(), c.script), c.result);
  }
  // The hidden frame was made, and is named, though the window does not show it by name.
  ASSERT_EQ(main_.children.size(), 3u);
  EXPECT_TRUE(
      static_cast<EnginePageFrame*>(main_.children[2]->frame)->in_process_frame()->tree().name ==
      Text("hidden"));
  EXPECT_EQ(MainInProcessFrame()->FindNavigationTarget(Text("x"), MainInProcessFrame()), named);
  EXPECT_EQ(MainInProcessFrame()->FindNavigationTarget(Text("y"), MainInProcessFrame()), nullptr);
}

TEST_F(EnginePageFramesTest, AFrameElementHearsALoadEventWhenItsDocumentLoaded) {
  Commit(
      "<script>window.heard = [];</script>"
      "<iframe id=f srcdoc='<p>inside'"
      " onload=\"heard.push([event.isTrusted, event.bubbles, frames[0].document.readyState,"
      " frames[0].document.body.textContent].join(' '))\"></iframe>"
      "<script>window.addEventListener('load', (e) => {"
      " if (e.target !== document) heard.push('window heard ' + e.target);"
      "}, true);</script>");
  ASSERT_EQ(main_.children.size(), 1u);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "heard.join(', ')"), "true false complete inside");

  // A new document in the frame loads again.
  main_.children[0]->frame->CommitDocument({"about:srcdoc", "text/html", "", "again", {}, {}});
  runner_->RunUntilIdle();
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "heard.join(', ')"),
            "true false complete inside, true false complete again");
}

TEST_F(EnginePageFramesTest, OnlyFrameElementsShowingAFrameAreKeyboardFocusable) {
  Commit(
      "<iframe id=shown tabindex=0 srcdoc='one'></iframe>"
      "<iframe id=frameless tabindex=0></iframe>"
      "<iframe id=negative tabindex=-1 srcdoc='two'></iframe>"
      "<iframe id=plain srcdoc='three'></iframe>"
      "<div id=control tabindex=0>x</div>");
  ASSERT_EQ(main_.children.size(), 3u);
  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(PaintIntoBitmap(&bitmap));
  struct Case {
    const char* id;
    bool focusable;
  };
  const Case cases[] = {
      {"shown", true},  {"frameless", false}, {"negative", false},
      {"plain", false}, {"control", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto* element = static_cast<Element*>(NodeOf(c.id));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->IsKeyboardFocusable(), c.focusable);
  }
  // Dropping the frame makes the element unfocusable by keyboard.
  auto* shown = static_cast<FrameOwnerElement*>(NodeOf("shown"));
  main_.frame->RemoveChild(main_.children[0]->frame);
  EXPECT_EQ(shown->ContentFrame(), nullptr);
  EXPECT_FALSE(shown->IsKeyboardFocusable());
}

// A node-observer cache that counts the layout nodes it hears of.
class CountingNodeObserverCache final : public NodeObserverCache {
 public:
  static std::vector<LayoutNode*>& Heard() {
    static std::vector<LayoutNode*> heard;
    return heard;
  }
  static std::unique_ptr<NodeObserverCache> Make(Document&) {
    return std::make_unique<CountingNodeObserverCache>();
  }
  void Remove(Node*) override {}
  void RemoveNodesOf(Document*) override {}
  void DidCompleteLoad(Document*, bool) override {}
  void LayoutChildrenChanged(LayoutNode* node) override { Heard().push_back(node); }
};

TEST_F(EnginePageFramesTest, AnEmbeddedViewGoesUnderTheViewOfTheOwnersDocument) {
  struct FactoryScope {
    ~FactoryScope() { (void)SetNodeObserverCacheFactory(previous); }
    NodeObserverCacheFactory previous;
  } factory{SetNodeObserverCacheFactory(&CountingNodeObserverCache::Make)};
  CountingNodeObserverCache::Heard().clear();
  MainInProcessFrame()->GetSettings()->SetNodeObserverCacheEnabled(true);
  Commit("<iframe id=f srcdoc='one'></iframe>");
  ASSERT_EQ(main_.children.size(), 1u);
  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(PaintIntoBitmap(&bitmap));
  ASSERT_NE(MainInProcessFrame()->document()->GetNodeObserverCache(), nullptr);
  auto* owner = static_cast<FrameOwnerElement*>(NodeOf("f"));
  LayoutNode* node = owner->GetLayoutNode();
  ASSERT_NE(node, nullptr);
  FrameView* parent_view = static_cast<EnginePageFrame*>(main_.frame)->frame_view();
  FrameView* child_view = static_cast<EnginePageFrame*>(main_.children[0]->frame)->frame_view();
  ASSERT_NE(child_view, nullptr);
  // The page's layout placed the frame's view in the owner's box, and the owner embeds it.
  EXPECT_EQ(owner->EmbeddedContentView(), child_view);
  EXPECT_EQ(child_view->ParentView(), parent_view);
  EXPECT_FALSE(owner->IsDisplayNone());
  // Let go of (out of its parent first, so that it is not disposed) to embed it again by hand.
  parent_view->RemoveChildView(child_view);
  owner->SetEmbeddedContentView(nullptr);
  CountingNodeObserverCache::Heard().clear();
  node->SetFullPaintInvalidationReason(0);

  owner->SetEmbeddedContentView(child_view);
  EXPECT_EQ(owner->EmbeddedContentView(), child_view);
  EXPECT_EQ(child_view->ParentView(), parent_view);
  EXPECT_EQ(node->full_paint_invalidation_reason(), kPaintInvalidationForEmbeddedContent);
  EXPECT_EQ(CountingNodeObserverCache::Heard(), std::vector<LayoutNode*>({node}));
  // The same view again changes nothing.
  owner->SetEmbeddedContentView(child_view);
  EXPECT_EQ(CountingNodeObserverCache::Heard().size(), 1u);

  // Dropped (the view taken out of its parent first, so it is not disposed): the cache hears of
  // the node again.
  parent_view->RemoveChildView(child_view);
  owner->SetEmbeddedContentView(nullptr);
  EXPECT_EQ(owner->EmbeddedContentView(), nullptr);
  EXPECT_FALSE(child_view->disposed());
  EXPECT_EQ(CountingNodeObserverCache::Heard(), std::vector<LayoutNode*>({node, node}));
}

TEST_F(EnginePageFramesTest, AnOwnerEmbedsEachViewItsFrameShowsAndNoneOnceTheFrameLeaves) {
  Commit("<iframe id=f srcdoc='one'></iframe>");
  ASSERT_EQ(main_.children.size(), 1u);
  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(PaintIntoBitmap(&bitmap));
  auto* owner = static_cast<FrameOwnerElement*>(NodeOf("f"));
  auto* child = static_cast<EnginePageFrame*>(main_.children[0]->frame);
  EXPECT_EQ(owner->EmbeddedContentView(), child->frame_view());
  // A new document comes with a new view, which the owner embeds in place of the old one.
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "f.srcdoc = 'two'; 'set'"), "set");
  runner_->RunUntilIdle();
  ASSERT_TRUE(PaintIntoBitmap(&bitmap));
  ASSERT_NE(child->frame_view(), nullptr);
  EXPECT_EQ(owner->EmbeddedContentView(), child->frame_view());
  EXPECT_EQ(child->frame_view()->ParentView(),
            static_cast<EnginePageFrame*>(main_.frame)->frame_view());
  // Removed, the element no longer has a frame, nor a view of it to show.
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "f.remove(); 'gone'"), "gone");
  EXPECT_EQ(owner->ContentFrame(), nullptr);
  EXPECT_EQ(owner->EmbeddedContentView(), nullptr);
  EXPECT_TRUE(owner->IsDisplayNone());
}

// Each frame makes the view of its document: the main frame's is shown at once and its layout
// size is the page's (not its frame rectangle's); a child's is shown once its owner's box places
// it, so a frame whose owner has no box keeps a hidden view; an owner that turns scrolling off
// gives its view no scrollbars.
TEST_F(EnginePageFramesTest, EachFrameMakesTheViewOfItsDocument) {
  Commit(
      "<iframe id=plain srcdoc='a'></iframe><iframe id=none style='display: none' srcdoc='b'>"
      "</iframe><iframe id=fixed scrolling=no srcdoc='c'></iframe>");
  ASSERT_EQ(main_.children.size(), 3u);
  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(PaintIntoBitmap(&bitmap));
  FrameView* main_view = static_cast<EnginePageFrame*>(main_.frame)->frame_view();
  ASSERT_NE(main_view, nullptr);
  EXPECT_TRUE(main_view->visible());
  const ViewSize page_size = main_view->layout_size();
  main_view->Resize({page_size.width / 2, page_size.height / 2});
  EXPECT_EQ(main_view->layout_size(), page_size) << "the page sizes its main view's layout";
  main_view->Resize(page_size);
  const struct {
    const char* id;
    bool visible;
    int32_t modes;  // both scrollbar modes (0 automatic, 1 off)
  } cases[] = {{"plain", true, 0}, {"none", false, 0}, {"fixed", true, 1}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].id);
    auto* owner = static_cast<FrameOwnerElement*>(NodeOf(cases[i].id));
    auto* child = static_cast<EnginePageFrame*>(main_.children[i]->frame);
    ASSERT_EQ(owner->ContentFrame(), child->in_process_frame());
    FrameView* view = child->frame_view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view, child->in_process_frame()->view());
    EXPECT_EQ(view->visible(), cases[i].visible);
    EXPECT_EQ(owner->IsDisplayNone(), !cases[i].visible);
    EXPECT_EQ(view->horizontal_scrollbar_mode(), cases[i].modes);
    EXPECT_EQ(view->vertical_scrollbar_mode(), cases[i].modes);
    EXPECT_EQ(view->can_have_scrollbars(), cases[i].modes == 0);
  }
}

TEST_F(EnginePageFramesTest, AFramesDocumentGoingTakesItsViewOutOfTheOwnerAndTheParentsView) {
  Commit("<iframe id=f srcdoc='one'></iframe>");
  ASSERT_EQ(main_.children.size(), 1u);
  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(PaintIntoBitmap(&bitmap));
  auto* owner = static_cast<FrameOwnerElement*>(NodeOf("f"));
  auto* child = static_cast<EnginePageFrame*>(main_.children[0]->frame);
  FrameView* view = child->frame_view();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(owner->EmbeddedContentView(), view);
  child->in_process_frame()->document()->TearDown();
  EXPECT_EQ(owner->EmbeddedContentView(), nullptr);
  EXPECT_EQ(view->ParentView(), nullptr);
  EXPECT_TRUE(view->disposed());
}

TEST_F(EnginePageFramesTest, AChildViewsRectangleRepaintsItsOwnersBoxAtItsContentBox) {
  Commit(
      "<body style='margin:0'><iframe id=f srcdoc='one' "
      "style='border:3px solid;padding:4px 6px;display:block'></iframe>");
  ASSERT_EQ(main_.children.size(), 1u);
  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(PaintIntoBitmap(&bitmap));
  auto* owner = static_cast<FrameOwnerElement*>(NodeOf("f"));
  LayoutNode* node = owner->GetLayoutNode();
  ASSERT_NE(node, nullptr);
  InProcessFrame* child =
      static_cast<EnginePageFrame*>(main_.children[0]->frame)->in_process_frame();
  EXPECT_EQ(child->OwnerLayoutNode(), node);
  EXPECT_EQ(MainInProcessFrame()->OwnerLayoutNode(), nullptr);
  FrameView* child_view = static_cast<EnginePageFrame*>(main_.children[0]->frame)->frame_view();
  ASSERT_NE(child_view, nullptr);

  // An empty rectangle asks for nothing.
  node->SetFullPaintInvalidationReason(0);
  EXPECT_EQ(child_view->InvalidateRectInOwner({5, 5, 0, 10}).size.first.ToInt(), 0);
  EXPECT_EQ(node->full_paint_invalidation_reason(), 0u);
  // The rectangle lands inside the border and padding of the owner's box.
  runtime_base::SubpixelRect dirty = child_view->InvalidateRectInOwner({10, 20, 30, 40});
  EXPECT_EQ(dirty.x().ToInt(), 10 + 3 + 6);
  EXPECT_EQ(dirty.y().ToInt(), 20 + 3 + 4);
  EXPECT_EQ(dirty.width().ToInt(), 30);
  EXPECT_EQ(dirty.height().ToInt(), 40);
  EXPECT_EQ(node->full_paint_invalidation_reason(), kPaintInvalidationForEmbeddedContent);
  // Far coordinates saturate instead of wrapping.
  dirty = child_view->InvalidateRectInOwner({INT32_MAX - 1, 0, 1, 1});
  EXPECT_GT(dirty.x().ToInt(), 0);
}

TEST_F(EnginePageFramesTest, AChildFramesWindowAndMediaQueriesReadItsOwnersContentBox) {
  struct Case {
    const char* owner;  // the iframe's attributes
    const char* sizes;  // the child's innerWidth innerHeight, (width: Wpx), 100vw x 100vh
  };
  const Case cases[] = {
      {"style='border:0;width:300px;height:200px'", "300 200 true 300 200"},
      // Without a size of its own: the default object size.
      {"style='border:0'", "300 150 true 300 150"},
      // Borders and padding stay outside the child's view.
      {"style='border:5px solid;padding:10px 4px;width:300px;height:200px'",
       "300 200 true 300 200"},
      {"width=120 height=80 style='border:0'", "120 80 true 120 80"},
      // A block half as wide as the page's 800px view.
      {"style='display:block;border:0;width:50%'", "400 150 true 400 150"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner);
    Commit(std::string("<body style='margin:0'>text <iframe id=f ") + c.owner +
           " srcdoc=\"<body style='margin:0'><div id=d style='width:100vw;height:100vh'>\">"
           "</iframe>");
    // Each commit's frame is the newest child the client heard of.
    ASSERT_FALSE(main_.children.empty());
    gfx2d::Bitmap bitmap;
    ASSERT_TRUE(PaintIntoBitmap(&bitmap));
    InProcessFrame* child =
        static_cast<EnginePageFrame*>(main_.children.back()->frame)->in_process_frame();
    EXPECT_EQ(RunInFrame(child,
                         "const r = document.getElementById('d').getBoundingClientRect();"
                         "[innerWidth, innerHeight, matchMedia(`(width: ${innerWidth}px)`).matches,"
                         " r.width, r.height].join(' ')"),
              c.sizes);
    // The page's own window keeps the page view's size.
    EXPECT_EQ(RunInFrame(MainInProcessFrame(), "[innerWidth, innerHeight].join(' ')"), "800 600");
  }
}

TEST_F(EnginePageFramesTest, AResizedFrameElementResizesItsChildsViewport) {
  Commit(
      "<body style='margin:0'><iframe id=f style='border:0;width:300px;height:200px' "
      "srcdoc=\"<script>matchMedia('(max-width: 260px)').onchange = (e) => "
      "parent.document.title = [e.matches, innerWidth, innerHeight].join(' ');</script>\">"
      "</iframe>");
  ASSERT_EQ(main_.children.size(), 1u);
  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(PaintIntoBitmap(&bitmap));
  InProcessFrame* child =
      static_cast<EnginePageFrame*>(main_.children[0]->frame)->in_process_frame();
  EXPECT_EQ(RunInFrame(child, "[innerWidth, innerHeight].join(' ')"), "300 200");
  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "f.style.width = '250px'; f.style.height = '90px';"
                       "document.body.offsetWidth; 0"),
            "0");
  ASSERT_TRUE(PaintIntoBitmap(&bitmap));
  runner_->RunUntilIdle();
  EXPECT_EQ(RunInFrame(child, "[innerWidth, innerHeight].join(' ')"), "250 90");
  EXPECT_EQ(main_.title, u"true 250 90");
}

TEST_F(EnginePageFramesTest, ADocumentShownInAPlacedFrameSeesTheFramesSizeWhileItParses) {
  Commit("<body style='margin:0'><iframe id=f style='border:0;width:300px;height:200px'></iframe>");
  // The page is laid out (the frame element placed) before the frame shows its document.
  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "f.srcdoc = '<script>parent.document.title = [innerWidth, innerHeight,"
                       " matchMedia(\"(width: 300px)\").matches].join(\" \")</' + 'script>';"
                       "document.body.offsetWidth"),
            "800");
  runner_->RunUntilIdle();
  EXPECT_EQ(main_.title, u"300 200 true");
}

TEST(FrameElementBaseTest, OwnerAttributesParse) {
  struct Case {
    const char* text;  // null: no attribute
    int32_t margin;
    int32_t scrolling;  // -1: the element keeps the mode it has
  };
  const Case cases[] = {
      {nullptr, -1, -1},
      {"", -1, -1},
      {"8", 8, -1},
      {" 8px", 8, -1},
      {"px8", -1, -1},
      {"-3", -1, -1},
      {"99999999999", 0x7fffffff, -1},
      // Scrolling keywords compare whole, ignoring ASCII case: "no" turns scrollbars off,
      // "auto" and "yes" make them automatic, and anything else changes nothing.
      {"no", -1, 1},
      {"NO", -1, 1},
      {" no ", -1, -1},
      {"noscroll", -1, -1},
      {"off", -1, -1},
      {"YES", -1, 0},
      {"scroll", -1, -1},
      {"on", -1, -1},
      {"auto", -1, 0},
      {"AuTo", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text != nullptr ? c.text : "(none)");
    RefString text;
    if (c.text != nullptr) MakeRefString(&text, c.text);
    EXPECT_EQ(FrameElementBase::ParseMargin(text), c.margin);
    EXPECT_EQ(FrameElementBase::ParseScrollingMode(text), c.scrolling);
  }
}

// Hiding and showing the view reaches every document of the page, the nested frame's too: each
// reads the page's state and hears one visibilitychange per change; telling the state the page
// already has fires nothing.
TEST_F(EnginePageFramesTest, HidingAndShowingTheViewReachesTheDocumentOfEveryFrame) {
  Commit(
      "<script>var log = [];</script><iframe srcdoc=\"<iframe srcdoc='<p>deep'></iframe>\">"
      "</iframe>");
  ASSERT_EQ(main_.children.size(), 1u);
  ASSERT_EQ(RunInFrame(MainInProcessFrame(),
                       "const docs = {top: document, child: frames[0].document,"
                       "              deep: frames[0].frames[0].document};"
                       "for (const [name, d] of Object.entries(docs)) {"
                       "  d.addEventListener('visibilitychange', (e) => log.push(name + ':' +"
                       "      d.visibilityState + ':' + d.hidden + ':' + e.bubbles));"
                       "}"
                       "Object.values(docs).map((d) => d.visibilityState).join()"),
            "visible,visible,visible");
  auto* view = static_cast<EnginePageView*>(view_);
  struct Step {
    bool hidden;
    const char* log;
  };
  const Step steps[] = {
      {true, "top:hidden:true:true,child:hidden:true:true,deep:hidden:true:true"},
      {true, ""},
      {false, "top:visible:false:true,child:visible:false:true,deep:visible:false:true"},
      {false, ""},
      {true, "top:hidden:true:true,child:hidden:true:true,deep:hidden:true:true"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.log);
    view->SetPageHidden(step.hidden);
    EXPECT_EQ(view->page_hidden(), step.hidden);
    EXPECT_EQ(MainInProcessFrame()->page()->visibility_state(),
              step.hidden ? kPageVisibilityHidden : kPageVisibilityVisible);
    EXPECT_EQ(RunInFrame(MainInProcessFrame(), "log.splice(0).join()"), step.log);
  }
  // A state that is neither is refused and changes nothing.
  EXPECT_FALSE(MainInProcessFrame()->page()->SetVisibilityState(7));
  EXPECT_EQ(MainInProcessFrame()->page()->visibility_state(), kPageVisibilityHidden);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "log.length"), "0");
}

// The load of a frame element's src sends the referrer its referrerpolicy attribute gives, or,
// without one, its document's policy: the page's address is https://a.example/. With no policy
// given, a secure page tells a plain one nothing.
TEST_F(EnginePageFramesTest, AFramesLoadSendsTheReferrerItsOwnersPolicyGives) {
  struct Row {
    const char* meta;       // the document's policy (null: none)
    const char* attribute;  // the iframe's referrerpolicy (null: none)
    const char* src;
    const char* referrer;
  };
  const Row rows[] = {
      {nullptr, nullptr, "https://a.example/same", "https://a.example/"},
      {nullptr, nullptr, "http://b.example/plain", ""},
      {nullptr, "no-referrer", "https://a.example/same", ""},
      {nullptr, "origin", "http://b.example/plain", "https://a.example/"},
      {nullptr, "unsafe-url", "http://b.example/plain", "https://a.example/"},
      {nullptr, "same-origin", "https://b.example/other", ""},
      {nullptr, "strict-origin", "http://b.example/plain", ""},
      {nullptr, "strict-origin-when-cross-origin", "https://b.example/other", "https://a.example/"},
      {nullptr, "nonsense", "http://b.example/plain", ""},
      {"no-referrer", nullptr, "https://a.example/same", ""},
      {"no-referrer", "unsafe-url", "http://b.example/plain", "https://a.example/"},
      {"unsafe-url", nullptr, "http://b.example/plain", "https://a.example/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.meta ? row.meta : "-") + " " +
                 (row.attribute ? row.attribute : "-") + " " + row.src);
    std::string markup;
    if (row.meta != nullptr) markup += std::string("<meta name=referrer content=") + row.meta + ">";
    markup += "<iframe";
    if (row.attribute != nullptr) markup += std::string(" referrerpolicy=") + row.attribute;
    markup += std::string(" src='") + row.src + "'></iframe>";
    main_.frame_referrers.clear();
    Commit(markup);
    ASSERT_EQ(main_.frame_referrers.size(), 1u);
    EXPECT_EQ(main_.frame_referrers[0].first, row.src);
    EXPECT_EQ(main_.frame_referrers[0].second, row.referrer);
  }
}

}  // namespace
}  // namespace engine
