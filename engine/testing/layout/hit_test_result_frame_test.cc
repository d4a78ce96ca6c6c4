// What a hit-test result keeps besides its inner node: the nodes a list-based test touched (a
// copy's list is its own), the early stop of a plain list test, the area of an image's map under
// the point, and the retargeting of a hit in a built-in shadow tree to its host, in a page's
// document.

#include <math.h>

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/html/media/media_element.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/layout/hit_test_result.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class HitTestResultFrameTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    ShowPage("<!doctype html><div id=a></div><div id=b></div><div id=c></div>");
  }
  Element* ById(const char* id) { return frame_->document()->GetElementById(InternedString(id)); }
  Element* NewElement(const char* name) {
    RefString text;
    MakeRefString(&text, name);
    BindingErrorState errors;
    return frame_->document()->CreateElement(text, &errors);
  }
  // A result for the pixel (10, 10) with the given request.
  static HitTestResult At(uint32_t flags) {
    return HitTestResult(HitTestPoint::FromLayoutPoint(SubpixelPair::FromInt(10, 10)), flags);
  }
};

TEST_F(HitTestResultFrameTest, AListTestKeepsEachNodeOnceAndACopyKeepsItsOwnList) {
  HitTestResult result = At(kHitTestListBased | kHitTestPenetratingList);
  Node* a = ById("a");
  Node* b = ById("b");
  EXPECT_FALSE(result.AddListNode(a, {0, 0, 100, 100}));  // a penetrating list never stops
  EXPECT_FALSE(result.AddListNode(b, {0, 0, 100, 100}));
  EXPECT_FALSE(result.AddListNode(a, {0, 0, 100, 100}));  // already there
  EXPECT_FALSE(result.AddListNode(nullptr, {0, 0, 100, 100}));
  ASSERT_NE(result.listed_nodes(), nullptr);
  EXPECT_EQ(result.listed_nodes()->nodes(), (std::vector<Node*>{a, b}));

  HitTestResult copy(result);
  (void)copy.AddListNode(ById("c"), {0, 0, 1, 1});
  EXPECT_EQ(copy.listed_nodes()->nodes().size(), 3u);
  EXPECT_EQ(result.listed_nodes()->nodes().size(), 2u);
  HitTestResult assigned = At(0);
  assigned = copy;
  (void)assigned.AddListNode(ById("a"), {0, 0, 1, 1});
  EXPECT_EQ(assigned.listed_nodes()->nodes(), copy.listed_nodes()->nodes());
  EXPECT_NE(assigned.listed_nodes(), copy.listed_nodes());

  // Appending adds the other's nodes in order, and never replaces an inner node already set.
  HitTestResult merged = At(kHitTestListBased);
  merged.SetInnerNode(b);
  HitTestResult other = At(kHitTestListBased | kHitTestPenetratingList);
  other.SetInnerNode(a);
  (void)other.AddListNode(ById("c"), {0, 0, 1, 1});
  (void)other.AddListNode(b, {0, 0, 1, 1});
  merged.Append(other);
  EXPECT_EQ(merged.inner_node(), b);
  EXPECT_EQ(merged.listed_nodes()->nodes(), (std::vector<Node*>{ById("c"), b}));
}

TEST_F(HitTestResultFrameTest, APlainListTestStopsAtACandidateCoveringTheTestBox) {
  struct Case {
    const char* name;
    uint32_t flags;
    PixelBox rect;
    bool stops;
  };
  const Case cases[] = {
      {"not a list test", 0, {50, 50, 1, 1}, true},
      {"covers the box", kHitTestListBased, {0, 0, 11, 11}, true},
      {"ends at the box", kHitTestListBased, {10, 10, 1, 1}, true},
      {"misses by a pixel", kHitTestListBased, {11, 10, 5, 5}, false},
      {"penetrating", kHitTestListBased | kHitTestPenetratingList, {0, 0, 100, 100}, false},
      {"huge", kHitTestListBased, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HitTestResult result = At(c.flags);
    EXPECT_EQ(result.AddListNode(ById("a"), c.rect), c.stops);
    EXPECT_EQ(result.listed_nodes() != nullptr, (c.flags & kHitTestListBased) != 0);
  }
}

TEST_F(HitTestResultFrameTest, BuiltInShadowTreesRetargetToTheirHostAndAuthorTreesDoNot) {
  BindingErrorState errors;
  // A control's built-in tree inside another control's built-in tree: the outermost host wins.
  Element* outer = ById("a");
  ShadowRoot* outer_root = ShadowRoot::Create(outer, kShadowRootBuiltIn);
  Element* inner_host = NewElement("span");
  outer_root->AppendChild(inner_host, &errors);
  ShadowRoot* inner_root = ShadowRoot::Create(inner_host, kShadowRootBuiltIn);
  Element* part = NewElement("span");
  inner_root->AppendChild(part, &errors);
  HitTestResult result = At(0);
  result.SetInnerNode(part);
  result.RetargetOutOfUserAgentShadow();
  EXPECT_EQ(result.inner_node(), outer);
  EXPECT_EQ(result.inner_possibly_pseudo_node(), outer);

  // An open author tree keeps the node hit.
  Element* host = ById("b");
  ShadowRoot* open_root = ShadowRoot::Create(host, kShadowRootOpen);
  Element* authored = NewElement("span");
  open_root->AppendChild(authored, &errors);
  HitTestResult open = At(0);
  open.SetInnerNode(authored);
  open.RetargetOutOfUserAgentShadow();
  EXPECT_EQ(open.inner_node(), authored);
  // Outside any shadow tree nothing changes.
  HitTestResult plain = At(0);
  plain.SetInnerNode(ById("c"));
  plain.RetargetOutOfUserAgentShadow();
  EXPECT_EQ(plain.inner_node(), ById("c"));
}

// An image with a map, laid out as a 100 x 50 block at the top of a page of its own.
class ImageMapHitTest : public RenderedFrameTest {
 protected:
  void Load(const std::string& usemap) {
    ShowPage(
        "<!doctype html><style>body { margin: 0 } img { display: block; width: 100px;"
        " height: 50px }</style><img id=i usemap='" +
        usemap +
        "'><map name=m><area id=left shape=rect coords='0,0,50,50' href='#l'>"
        "<area id=rest shape=default href='#r'></map>");
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  std::string IdAt(float x, float y) {
    HitTestResult result = HitTestFrameAtContentPoint(
        *frame_, ContentPointOfRootFramePosition(*frame_, x, y), kHitTestReadOnly);
    Node* node = result.inner_node();
    if (node == nullptr || !node->IsElementNode()) return "none";
    EXPECT_EQ(result.inner_possibly_pseudo_node(), node);
    RefString name;
    MakeRefString(&name, "id");
    return RefStringToUtf8(static_cast<Element*>(node)->GetAttributeByName(name));
  }
};

TEST_F(ImageMapHitTest, TheAreaUnderThePointBecomesTheInnerNode) {
  Load("#m");
  EXPECT_EQ(IdAt(10, 10), "left");
  EXPECT_EQ(IdAt(75, 10), "rest");  // the default area takes what the others leave
}

TEST_F(ImageMapHitTest, AnImageWithoutAMatchingMapStaysTheInnerNode) {
  for (const char* usemap : {"#other", "#", ""}) {
    SCOPED_TRACE(usemap);
    Load(usemap);
    EXPECT_EQ(IdAt(10, 10), "i");
    view_.reset();
    frame_->document()->TearDown();
    frame_ = nullptr;
  }
}

TEST_F(ImageMapHitTest, AnAreaStandsForTheImageThatUsesItsMap) {
  Load("#m");
  HitTestResult result = HitTestFrameAtContentPoint(
      *frame_, ContentPointOfRootFramePosition(*frame_, 10, 10), kHitTestReadOnly);
  Element* image = frame_->document()->GetElementById(InternedString("i"));
  ASSERT_NE(result.inner_node(), image);
  EXPECT_EQ(result.InnerNodeOrMappedImage(), image);
  HitTestResult on_map = result;
  on_map.SetInnerNode(image->nextSibling());  // the map element itself
  EXPECT_EQ(on_map.InnerNodeOrMappedImage(), image);
}

// What a result tells about the elements under a point: the image's alt text and source, the
// link around the node hit, and whether the user may edit there.
class HitTestResultAccessorTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    ShowPage(
        "<!doctype html><style>body { margin: 0 } body > * { display: block; height: 20px;"
        " width: 100px }</style>"
        "<img id=img alt=picture src=' https://x.test/a.png\n\t'>"
        "<input id=button type=image alt=go src='https://x.test/b.png'>"
        "<img id=blank alt='' src='  '>"
        "<a id=link href='https://x.test/page'><span id=in_link>text</span></a>"
        "<a id=anchor><span>text</span></a>"
        "<textarea id=area></textarea><textarea id=area_ro readonly></textarea>"
        "<input id=field><input id=field_off disabled><input id=check type=checkbox>"
        "<div id=editable contenteditable></div><div id=plain></div>");
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  Element* ById(const char* id) { return frame_->document()->GetElementById(InternedString(id)); }
  // The hit at (5, y), out of the built-in parts (an image's alt text, a control's editor).
  HitTestResult At(float y) {
    HitTestResult result = HitTestFrameAtContentPoint(
        *frame_, ContentPointOfRootFramePosition(*frame_, 5, y), kHitTestReadOnly);
    result.RetargetOutOfUserAgentShadow();
    return result;
  }
};

TEST_F(HitTestResultAccessorTest, ImagesGiveTheirAltTextAndResolvedSource) {
  struct Case {
    float y;
    const char* alt;  // null: the null text
    const char* url;  // empty: an empty URL
  };
  const Case cases[] = {
      {10, "picture", "https://x.test/a.png"},  // the source stripped of HTML whitespace
      {30, "go", "https://x.test/b.png"},       // an image button
      {50, "", ""},                             // a blank source is no URL
      {70, nullptr, ""},                        // not an image
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    HitTestResult result = At(c.y);
    const RefString alt = result.AltText();
    EXPECT_EQ(alt.IsNull(), c.alt == nullptr);
    if (c.alt != nullptr) {
      EXPECT_EQ(RefStringToUtf8(alt), c.alt);
    }
    EXPECT_EQ(result.ImageUrl().text(), c.url);
  }
}

// A hit on a media element that shows a box names the element and the address it plays from;
// any other node names none.
TEST_F(HitTestResultAccessorTest, AMediaElementGivesTheAddressItPlays) {
  ShowPage("<!doctype html><body style='margin:0'><video id=v src='https://x.test/v.webm' "
           "style='display:block; width:100px; height:20px'></video><div id=d "
           "style='height:20px'></div>");
  runner_->RunUntilIdle();
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  HitTestResult video = At(10);
  EXPECT_EQ(static_cast<Element*>(video.GetMediaElement()), ById("v"));
  EXPECT_EQ(video.MediaUrl().text(), "https://x.test/v.webm");
  HitTestResult other = At(30);
  EXPECT_EQ(other.GetMediaElement(), nullptr);
  EXPECT_EQ(other.MediaUrl().text(), "");
}

TEST_F(HitTestResultAccessorTest, AHitInsideALinkNamesTheLink) {
  HitTestResult in_link = At(70);
  EXPECT_EQ(in_link.url_element(), ById("link"));
  EXPECT_EQ(in_link.LinkUrl().text(), "https://x.test/page");
  EXPECT_TRUE(in_link.IsLiveLink());
  EXPECT_EQ(in_link.FrameOfInnerNode(), frame_);

  // An anchor without href is no link; outside any link there is none.
  for (float y : {90.f, 10.f}) {
    HitTestResult result = At(y);
    EXPECT_EQ(result.url_element(), nullptr);
    EXPECT_TRUE(result.LinkUrl().is_empty());
    EXPECT_FALSE(result.IsLiveLink());
  }
  EXPECT_EQ(HitTestResult().FrameOfInnerNode(), nullptr);
}

TEST_F(HitTestResultAccessorTest, EditabilityFollowsTheControlOrTheStyle) {
  const std::pair<const char*, bool> cases[] = {
      {"area", true},      {"area_ro", false}, {"field", true}, {"field_off", false},
      {"check", false},    {"editable", true}, {"plain", false},
  };
  for (const auto& [id, editable] : cases) {
    SCOPED_TRACE(id);
    HitTestResult result;
    result.SetInnerNode(ById(id));
    EXPECT_EQ(result.IsContentEditable(), editable);
  }
}

TEST_F(HitTestResultFrameTest, AListTestOverAFloatRegionStopsOnlyWhenItCoversTheBox) {
  struct Case {
    uint32_t flags;
    float x, y, width, height;
    bool stops;
  };
  const Case cases[] = {
      {0, 50, 50, 1, 1, true},
      {kHitTestListBased, 9.5f, 9.5f, 1.5f, 1.5f, true},
      {kHitTestListBased, 10.25f, 10, 5, 5, false},
      {kHitTestListBased | kHitTestPenetratingList, 0, 0, 100, 100, false},
      {kHitTestListBased, NAN, 0, 100, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    HitTestResult result = At(c.flags);
    EXPECT_EQ(result.AddListNodeForQuad(ById("a"), c.x, c.y, c.width, c.height), c.stops);
  }
}

}  // namespace
}  // namespace engine
