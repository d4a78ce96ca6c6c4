// Hyperlinks in a shown frame: which clicks and keys follow a link, what the navigation carries
// (relations, referrer policy), downloads and their suggested names, pings, server-side image
// maps, and the focus a link loses with its href.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/events/mouse_event.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/elements/anchor_element.h"
#include "engine/html/window_object.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

// Events are dispatched at a chosen target instead of being hit-tested, so coordinates matter only
// to code that reads them, such as server-side image maps.
class AnchorElementFrameTest : public RenderedFrameTest {
 protected:
  // Shows `html` and records every navigation the frame's links ask for.
  void ShowLinks(const std::string& html) {
    // With no margins and block links of a fixed height, a test can work out client coordinates by
    // hand.
    ShowPage(
        "<!doctype html><style>html, body { margin: 0 } a { display: block; height: 40px }"
        "</style>" +
        html);
    // Layout must exist before a click asks for the content box of an image.
    view_->RunFullLifecycle();
    // Each call sets the handler again but leaves navigations_ as it is, so a test that shows
    // pages or clicks in a loop clears the list itself.
    frame_->client().navigate = [this](const HyperlinkLoadRequest& request) {
      navigations_.push_back(request);
      return true;
    };
  }

  AnchorElement* Anchor(const char* id) {
    return ToAnchorElement(frame_->document()->GetElementById(InternedString(id)));
  }
  Element* ElementById(const char* id) {
    return frame_->document()->GetElementById(InternedString(id));
  }

  // A trusted mouse event of `type` at client (x, y) with `button`, dispatched at `target`.
  void Mouse(Element* target, const char* type, int16_t button, double x = 5, double y = 5) {
    auto* event = MakeGarbageCollected<MouseEvent>();
    MouseEventInit init;
    // Bubbling lets a click at a child, such as the span or the map image, reach the link around
    // it.
    init.bubbles = true;
    init.cancelable = true;
    init.view = frame_->window();
    init.button = button;
    init.client_x = x;
    init.client_y = y;
    event->ConstructFromInit(InternedString(type).string(), init);
    // The event is built here and so has to be marked as trusted by hand. Dispatch is synchronous:
    // the recorded navigations, downloads and pings can be read as soon as this method returns.
    event->SetTrusted();
    (void)target->DispatchTrustedEvent(event);
  }

  // Holds copies, which stay readable after the handler's request is gone.
  std::vector<HyperlinkLoadRequest> navigations_;
};

TEST_F(AnchorElementFrameTest, RelationsSetTheNavigationsFlags) {
  struct Case {
    const char* rel;
    bool no_referrer;
    bool no_opener;
  };
  // A relation matches as a whole word without regard to case: "NoReferrer nofollow" sets both
  // flags and "noreferrerx" sets none. noreferrer brings noopener with it, but not the other way
  // round.
  for (const Case& c :
       {Case{"", false, false}, Case{"noreferrer", true, true}, Case{"noopener", false, true},
        Case{"NoReferrer nofollow", true, true}, Case{"noreferrerx", false, false}}) {
    SCOPED_TRACE(c.rel);
    navigations_.clear();
    ShowLinks(std::string("<a id=a href=b.html rel='") + c.rel + "'>b</a>");
    Mouse(Anchor("a"), "click", 0);
    ASSERT_EQ(navigations_.size(), 1u);
    EXPECT_EQ(navigations_[0].request.url, "https://a.example/b.html");
    EXPECT_EQ(navigations_[0].request.request_context, kRequestContextHyperlink);
    EXPECT_EQ(navigations_[0].no_referrer, c.no_referrer);
    EXPECT_EQ(navigations_[0].no_opener, c.no_opener);
  }
}

TEST_F(AnchorElementFrameTest, OnlyPrimaryClicksAndFreshEnterKeysFollowTheLink) {
  ShowLinks("<a id=a href=b.html><span id=inside>b</span></a>");
  struct Case {
    const char* what;
    const char* script;
    size_t navigations;
  };
  // A click inside the link bubbles to it; the secondary button never follows; Enter follows the
  // focused link unless the key repeats.
  const Case cases[] = {
      {"secondary click", nullptr, 0},
      {"primary click inside", nullptr, 1},
      {"repeated Enter",
       "a.focus(); a.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', repeat: true,"
       " bubbles: true, cancelable: true}))",
       0},
      {"Enter",
       "a.focus(); a.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true,"
       " cancelable: true}))",
       1},
  };
  // The page is shown once for the whole table, so this global `a` stays valid for the key cases
  // that use it.
  Run("var a = document.getElementById('a')");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    navigations_.clear();
    // A null script marks a mouse case, and its label then chooses the button. Renaming "secondary
    // click" in the table would turn that case into a primary click.
    if (c.script == nullptr) {
      Mouse(ElementById("inside"), "click",
            std::string(c.what) == "secondary click" ? int16_t{2} : int16_t{0});
    } else {
      // Key events dispatched by a script are untrusted, and the link follows a fresh Enter all
      // the same.
      Run(c.script);
    }
    EXPECT_EQ(navigations_.size(), c.navigations);
  }
}

TEST_F(AnchorElementFrameTest, ServerSideMapsAppendThePositionInTheContentBox) {
  struct Case {
    double x;
    double y;
    // Client positions are in CSS pixels, so the same point gives the same answer at zoom 2 as at
    // zoom 1.
    float zoom;
    // The position follows the resolved address as "?x,y". A click at (20, 30) gives 20 - 8 = 12
    // and 30 - 8 = 22, while (2, 3) would give -6 and -5 and so becomes 0,0.
    const char* url;
  };
  // The image's content box starts at 5 + 3 = 8 pixels; positions before it clamp at 0.
  for (const Case& c : {Case{20, 30, 1, "https://a.example/m.html?12,22"},
                        Case{2, 3, 1, "https://a.example/m.html?0,0"},
                        Case{20, 30, 2, "https://a.example/m.html?12,22"}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " zoom " << c.zoom);
    navigations_.clear();
    // The spaces around m.html in the first link must be stripped before the position is added, or
    // they would end up in the middle of the address.
    ShowLinks(
        "<a id=a href=' m.html ' style='height: auto'><img id=map ismap style='display: block;"
        " width: 100px; height: 50px; border: 5px solid; padding: 3px'></a>"
        "<a id=plain href=m.html style='height: auto'><img id=nomap ismap usemap=#m"
        " style='display: block; width: 10px; height: 10px'></a>");
    // The factor changes after the page was laid out, so layout runs again before the click.
    // Nothing here sets it back to 1, which is why the zoomed case stands last.
    if (c.zoom != 1) {
      ASSERT_TRUE(frame_->SetPageZoomFactor(c.zoom));
      view_->RunFullLifecycle();
    }
    Mouse(ElementById("map"), "click", 0, c.x, c.y);
    ASSERT_EQ(navigations_.size(), 1u);
    EXPECT_EQ(navigations_[0].request.url, c.url);
  }
  // An image with a client-side map reports nothing.
  navigations_.clear();
  // The page has no map element called m; the usemap attribute alone is enough to keep the
  // position out of the address.
  Mouse(ElementById("nomap"), "click", 0, 2, 60);
  ASSERT_EQ(navigations_.size(), 1u);
  EXPECT_EQ(navigations_[0].request.url, "https://a.example/m.html");
}

TEST_F(AnchorElementFrameTest, DownloadsNameOnlyTheirOwnOriginsResources) {
  struct Case {
    const char* href;
    bool named;
  };
  for (const Case& c : {Case{"f.zip", true}, Case{"https://b.example/f.zip", false},
                        Case{"data:text/plain,hi", true}, Case{"http://a.example/f.zip", false}}) {
    SCOPED_TRACE(c.href);
    ShowLinks(std::string("<a id=a download=saved.zip href='") + c.href + "'>f</a>");
    // The client's list grows with each download, so it is emptied for the check of exactly one
    // below.
    frame_->client().downloads.clear();
    Mouse(Anchor("a"), "click", 0);
    // A link with a download attribute goes to the client's downloads and does not pass through
    // the navigate handler.
    EXPECT_TRUE(navigations_.empty());
    ASSERT_EQ(frame_->client().downloads.size(), 1u);
    const auto& download = frame_->client().downloads[0];
    EXPECT_EQ(download.request.request_context, kRequestContextDownload);
    EXPECT_EQ(download.request.requestor_origin, "https://a.example");
    if (c.named) {
      EXPECT_TRUE(download.suggested_name.EqualsCString("saved.zip"));
    } else {
      // The download itself still goes ahead for another origin. Its name is null, which tells the
      // client that none was suggested.
      EXPECT_TRUE(download.suggested_name.IsNull());
    }
  }
}

TEST_F(AnchorElementFrameTest, AReferrerPolicyYieldsToNoReferrer) {
  struct Case {
    const char* attributes;
    // True when the link's own policy settled the referrer, even if it settled on an empty one, as
    // no-referrer does. An unknown policy or rel=noreferrer leaves it false.
    bool has_referrer;
    const char* referrer;
  };
  // The last two cases go to another origin: same-origin then yields an empty referrer, while
  // unsafe-url sends the page's address even from https to http.
  for (const Case& c :
       {Case{"referrerpolicy=origin", true, "https://a.example/"},
        Case{"referrerpolicy=no-referrer", true, ""}, Case{"referrerpolicy=unknown", false, ""},
        Case{"referrerpolicy=origin rel=noreferrer", false, ""},
        Case{"referrerpolicy=same-origin href=https://b.example/", true, ""},
        Case{"referrerpolicy=unsafe-url href=http://b.example/", true, "https://a.example/"}}) {
    SCOPED_TRACE(c.attributes);
    navigations_.clear();
    // The case's attributes come before href=b.html because the HTML parser keeps the first of two
    // attributes with the same name. An href in the table therefore wins over b.html.
    ShowLinks(std::string("<a id=a ") + c.attributes + " href=b.html>b</a>");
    Mouse(Anchor("a"), "click", 0);
    ASSERT_EQ(navigations_.size(), 1u);
    EXPECT_EQ(navigations_[0].request.has_referrer, c.has_referrer);
    EXPECT_EQ(navigations_[0].request.referrer, c.referrer);
    // The third case expects no count after two cases that counted, so the test relies on each
    // shown page starting with nothing counted.
    EXPECT_EQ(frame_->page()->feature_use_recorder().IsCounted(kAnchorReferrerPolicyFeature),
              c.has_referrer);
  }
}

TEST_F(AnchorElementFrameTest, PingsGoOutOnlyWhenThePageSendsThem) {
  // The list is split on runs of spaces, and the relative p1 is resolved against the page's
  // address.
  ShowLinks("<a id=a href=b.html ping='p1  https://c.example/p2'>b</a>");
  // This click has to come before the setting is turned on, so that the empty list and the missing
  // count show what happens without it.
  Mouse(Anchor("a"), "click", 0);
  EXPECT_TRUE(frame_->client().pings.empty());
  EXPECT_FALSE(frame_->page()->feature_use_recorder().IsCounted(kHyperlinkAuditingFeature));

  frame_->GetSettings()->SetHyperlinkAuditingEnabled(true);
  Mouse(Anchor("a"), "click", 0);
  using Ping = std::pair<std::string, std::string>;
  // Each pair holds the address that is pinged and then the link's destination. The pings keep the
  // order of the attribute.
  EXPECT_EQ(frame_->client().pings,
            (std::vector<Ping>{{"https://a.example/p1", "https://a.example/b.html"},
                               {"https://c.example/p2", "https://a.example/b.html"}}));
  EXPECT_TRUE(frame_->page()->feature_use_recorder().IsCounted(kHyperlinkAuditingFeature));
}

TEST_F(AnchorElementFrameTest, TakingTheHrefAwayBlursOnlyWhenAScriptDoesIt) {
  ShowLinks("<a id=a href=b.html>b</a>");
  AnchorElement* a = Anchor("a");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->IsLink());
  EXPECT_EQ(Run("document.getElementById('a') instanceof HTMLAnchorElement"), "true");

  // The parser's removal leaves the focus where it is.
  a->Focus();
  ASSERT_EQ(frame_->document()->focused_element(), a);
  // Kept for the change record below and for putting the link back before the script's removal.
  RefString old_value = a->GetHrefAttribute();
  // The change is reported by hand, with a null new value and the parser as its reason. The same
  // loss of the href through a script takes the focus away.
  a->OnAttributeChanged({AttributeName("href"), old_value, RefString(), kAttributeSetByParser});
  EXPECT_FALSE(a->IsLink());
  EXPECT_EQ(frame_->document()->focused_element(), a);

  // A script's removal blurs the link.
  a->SetHrefAttribute(old_value);
  EXPECT_TRUE(a->IsLink());
  // The link was left focused above, so false here comes from the blur. The check is in the same
  // script as the removal, so the blur must have happened by the time removeAttribute returns.
  EXPECT_EQ(Run("var a = document.getElementById('a'); a.removeAttribute('href');"
                "document.activeElement === a"),
            "false");
  EXPECT_FALSE(a->IsLink());
}

TEST_F(AnchorElementFrameTest, TargetsChooseTheFrameThatNavigates) {
  // The tree is one top frame with two children, so child's links can aim at themselves, their
  // parent, the top or a named sibling.
  InProcessFrame* top = NewFrame("https", "a.example");
  InProcessFrame* child = NewFrame("https", "a.example", top);
  InProcessFrame* side = NewFrame("https", "a.example", top);
  // target=side finds its frame by this name.
  MakeRefString(&side->tree().name, "side");
  std::vector<std::string> heard;
  for (InProcessFrame* frame : {top, child, side}) {
    // Each client notes its own frame's label, so an entry names the frame asked to navigate and
    // not the one that holds the link.
    frame->client().navigate = [&heard, frame, top, child](const HyperlinkLoadRequest& request) {
      heard.push_back(std::string(frame == top     ? "top"
                                  : frame == child ? "child"
                                                   : "side") +
                      " " + request.request.url);
      return true;
    };
  }
  // Relative addresses resolve against child's /in/ directory whichever frame navigates, so "up"
  // sends the top frame to /in/p. The keyword _PARENT matches without regard to case.
  child->LoadHtml("https://a.example/in/child.html",
                  runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                  "<a id=self href=s>s</a><a id=up target=_PARENT href=p>p</a>"
                  "<a id=top target=_top href=t>t</a><a id=named target=side href=n>n</a>"
                  "<a id=blank target=_blank href=b>b</a><a id=nowhere target=none href=x>x</a>");
  runner_->RunUntilIdle();
  for (const char* id : {"self", "up", "top", "named", "blank", "nowhere"}) {
    Element* link = child->document()->GetElementById(InternedString(id));
    ASSERT_NE(link, nullptr) << id;
    // Built here because Mouse() would set the event's view to the window of frame_, which is not
    // the frame these links are in.
    auto* event = MakeGarbageCollected<MouseEvent>();
    MouseEventInit init;
    init.bubbles = true;
    init.cancelable = true;
    event->ConstructFromInit(InternedString("click").string(), init);
    (void)link->DispatchTrustedEvent(event);
  }
  // New windows for links are not made yet: those targets navigate nothing.
  EXPECT_EQ(heard, (std::vector<std::string>{
                       "child https://a.example/in/s", "top https://a.example/in/p",
                       "top https://a.example/in/t", "side https://a.example/in/n"}));
}

TEST_F(AnchorElementFrameTest, ScriptsReadTheResolvedHref) {
  // The spaces around the address are dropped when it is resolved, and the fragment is kept.
  ShowLinks("<a id=a href=' b.html#x '>b</a><a id=none>n</a>");
  EXPECT_EQ(Run("document.getElementById('a').href"), "https://a.example/b.html#x");
  EXPECT_EQ(Run("String(document.getElementById('a'))"), "https://a.example/b.html#x");
  // A link without an href reads as an empty string, not as the page's address.
  EXPECT_EQ(Run("document.getElementById('none').href"), "");
  // `n` becomes a global that the later script uses to set draggable.
  EXPECT_EQ(Run("var n = document.getElementById('none'); n.href = 'c.html'; n.href"),
            "https://a.example/c.html");
  EXPECT_TRUE(Anchor("none")->IsLink());
  EXPECT_TRUE(Anchor("none")->Draggable());
  // setAttribute returns nothing, so the script ends in 1 to give a value to compare. A link with
  // an href is draggable until the attribute says false, in either case of letters.
  EXPECT_EQ(Run("n.setAttribute('draggable', 'FALSE'); 1"), "1");
  EXPECT_FALSE(Anchor("none")->Draggable());
}

}  // namespace
}  // namespace engine
