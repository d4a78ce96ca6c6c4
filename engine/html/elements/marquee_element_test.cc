/*
 * Drives the marquee through its C++ methods, not through script, in a document where nothing is
 * laid out. The fixture installs the style, frame and HTML services for the length of one test and
 * keeps a div in the document as the connected place. Appending a marquee to that div requests a
 * frame, which the tests observe twice, as the marquee's request id and as the number of callbacks
 * in the document's queue. Tests about attributes, transforms or the shadow tree leave the marquee
 * detached, so no frame plays a part. With no layout there is no distance to travel, so the frame
 * tests end where a pass would begin.
 */
#include "engine/html/elements/marquee_element.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/dom/shadow/insertion_point.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/html_style_element.h"

namespace engine {
namespace {

class MarqueeElementTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    // The base fixture has to be up first, and the services must be in place before the first
    // element is made and appended below.
    scope_ = std::make_unique<ScopedDomServices>(DomServices{
        .style = GetStyleDomHooks(), .frame = &frames_, .html = GetHtmlElementFactoryHooks()});
    root_ = NewElement("div");
    document()->AppendChild(root_, &errors_);
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp(): the frame hooks are cleared while the services are
    // still installed, and the base fixture goes last.
    frames_.Clear();
    scope_.reset();
    DomTest::TearDown();
  }

  MarqueeElement* Make(const char* attributes) {
    root_->SetInnerHtml(Str((std::string("<marquee ") + attributes + ">x</marquee>").c_str()),
                        &errors_);
    auto* marquee = ToMarqueeElement(root_->firstChild());
    if (marquee == nullptr) {
      // Made without the registered factories: build it directly.
      marquee = MarqueeElement::Create(*document());
      root_->AppendChild(marquee, &errors_);
    }
    return marquee;
  }
  size_t PendingCallbacks() const {
    // The document may have no queue yet, which counts as nothing pending.
    AnimationFrameQueue* queue = document()->animation_frame_queue();
    return queue == nullptr ? 0 : queue->frame_callback_count();
  }

  // Declared before frames_, which keeps a pointer to it: members are destroyed in reverse order,
  // so the log outlives the hooks.
  DomLog log_;
  TestFrameHooks frames_{&log_};
  // Held by pointer so that its lifetime can start after the base SetUp() and end before the base
  // TearDown().
  std::unique_ptr<ScopedDomServices> scope_;
  Element* root_ = nullptr;
};

TEST_F(MarqueeElementTest, BehaviorAndDirectionIgnoreCaseAndFallBack) {
  struct Case {
    const char* behavior;
    MarqueeBehavior expected;
  };
  const Case behaviors[] = {{"ALTERNATE", kMarqueeAlternate}, {"slide", kMarqueeSlide},
                            {"Slide", kMarqueeSlide},         {"scroll", kMarqueeScroll},
                            {"bounce", kMarqueeScroll},       {nullptr, kMarqueeScroll}};
  QualifiedName* behavior = AttributeName("behavior");
  QualifiedName* direction = AttributeName("direction");
  MarqueeElement* marquee = MarqueeElement::Create(*document());
  for (const Case& c : behaviors) {
    // One marquee serves all rows, so a missing attribute has to be made by removal; otherwise the
    // last row would still see "bounce".
    if (c.behavior == nullptr) {
      (void)marquee->RemoveAttribute(behavior);
    } else {
      marquee->SetAttribute(behavior, Str(c.behavior));
    }
    EXPECT_EQ(marquee->Behavior(), c.expected) << (c.behavior ? c.behavior : "(none)");
  }
  struct DirectionCase {
    const char* text;
    MarqueeDirection expected;
  };
  const DirectionCase directions[] = {{"DOWN", kMarqueeDown},
                                      {"up", kMarqueeUp},
                                      {"Right", kMarqueeRight},
                                      {"left", kMarqueeLeft},
                                      {"sideways", kMarqueeLeft}};
  for (const DirectionCase& c : directions) {
    marquee->SetAttribute(direction, Str(c.text));
    EXPECT_EQ(marquee->Direction(), c.expected) << c.text;
  }
}

TEST_F(MarqueeElementTest, SettersRefuseValuesTheMarqueeCannotTake) {
  struct Case {
    const char* setter;
    int32_t value;
    bool refused;
    const char* attribute;
  };
  // The rows sit at the edges of each range: 0 is a valid amount and delay but not a valid loop,
  // and -1 is valid for loop alone.
  const Case cases[] = {
      {"scrollamount", -1, true, nullptr},
      {"scrollamount", 0, false, "0"},
      {"scrollamount", 12, false, "12"},
      {"scrolldelay", -1, true, nullptr},
      {"scrolldelay", 0, false, "0"},
      {"loop", 0, true, nullptr},
      {"loop", -2, true, nullptr},
      {"loop", -1, false, "-1"},
      {"loop", 3, false, "3"},
  };
  for (const Case& c : cases) {
    // A new marquee for each row, so that an absent attribute afterwards proves that the refused
    // setter stored nothing.
    MarqueeElement* marquee = MarqueeElement::Create(*document());
    BindingErrorState errors;
    const std::string setter = c.setter;
    if (setter == "scrollamount") marquee->SetScrollAmount(c.value, &errors);
    if (setter == "scrolldelay") marquee->SetScrollDelay(c.value, &errors);
    if (setter == "loop") marquee->SetLoop(c.value, &errors);
    SCOPED_TRACE(setter + " " + std::to_string(c.value));
    // The index-size error is code 1.
    EXPECT_EQ(errors.code(), c.refused ? 1 : 0);
    // The setter column doubles as the attribute name, so its texts must stay in the lower case
    // form.
    RefString stored = marquee->GetStoredAttribute(AttributeName(c.setter));
    if (c.attribute == nullptr) {
      // Null means the attribute is absent; an empty value would not pass.
      EXPECT_TRUE(stored.IsNull());
    } else {
      EXPECT_EQ(Utf8(stored), c.attribute);
    }
  }
}

TEST_F(MarqueeElementTest, DelayAndAmountFallBackAndSlowDownWithoutTrueSpeed) {
  struct Case {
    const char* delay;
    const char* amount;
    bool truespeed;
    int32_t expected_delay;
    int32_t expected_amount;
  };
  // A delay of 59 is below the minimum of 60 and jumps to the default 85, not to 60, while 60
  // itself is kept. With truespeed 59 stands, yet -5 still gives 85, because a negative value is
  // replaced whether or not truespeed is set. An amount of 0 is valid and stays 0.
  const Case cases[] = {
      {nullptr, nullptr, false, 85, 6}, {"59", "3", false, 85, 3},  {"59", "3", true, 59, 3},
      {"60", "0", false, 60, 0},        {"-5", "-2", false, 85, 6}, {"-5", "-2", true, 85, 6},
      {"fast", "lots", false, 85, 6},   {"10", "1", true, 10, 1},   {"200", "7", false, 200, 7},
  };
  for (const Case& c : cases) {
    MarqueeElement* marquee = MarqueeElement::Create(*document());
    if (c.delay) marquee->SetAttribute(AttributeName("scrolldelay"), Str(c.delay));
    if (c.amount) marquee->SetAttribute(AttributeName("scrollamount"), Str(c.amount));
    // An empty value is enough, since only the presence of truespeed matters.
    if (c.truespeed) marquee->SetAttribute(AttributeName("truespeed"), Str(""));
    SCOPED_TRACE(std::string(c.delay ? c.delay : "-") + "/" + (c.amount ? c.amount : "-") +
                 (c.truespeed ? " truespeed" : ""));
    EXPECT_EQ(marquee->EffectiveScrollDelay(), c.expected_delay);
    EXPECT_EQ(marquee->EffectiveScrollAmount(), c.expected_amount);
  }
}

TEST_F(MarqueeElementTest, ShadowTreeHoldsStyleAndMoverWithAContentPoint) {
  MarqueeElement* marquee = MarqueeElement::Create(*document());
  // The tree exists as soon as Create() returns, before the marquee is connected to anything.
  ShadowRoot* root = marquee->FirstShadowRoot();
  ASSERT_NE(root, nullptr);
  Node* style = root->firstChild();
  ASSERT_NE(style, nullptr);
  EXPECT_NE(dynamic_cast<StyleElement*>(style), nullptr);
  // Only asks for some style text, so the rules themselves can change without touching this test.
  EXPECT_FALSE(Utf8(style->TextContent()).empty());
  ASSERT_NE(style->nextSibling(), nullptr);
  // mover() must be the very node in the tree, as the animation is applied to it and has to move
  // the content point inside it.
  EXPECT_EQ(style->nextSibling(), marquee->mover());
  EXPECT_EQ(marquee->mover()->nextSibling(), nullptr);
  Node* point = marquee->mover()->firstChild();
  ASSERT_NE(point, nullptr);
  EXPECT_NE(dynamic_cast<ContentElement*>(point), nullptr);
}

TEST_F(MarqueeElementTest, StartRequestsOneFrameAndStopCancelsIt) {
  MarqueeElement* marquee = MarqueeElement::Create(*document());
  // Not connected: nothing requested.
  EXPECT_EQ(marquee->frame_request_id(), 0u);
  // Insertion into the connected div makes the request by itself, with no call to Start(). An id
  // of 0 stands for no request.
  root_->AppendChild(marquee, &errors_);
  EXPECT_NE(marquee->frame_request_id(), 0u);
  EXPECT_EQ(PendingCallbacks(), 1u);
  const uint32_t first = marquee->frame_request_id();
  // With a request pending, a second start keeps the id and adds no callback; two callbacks would
  // continue the animation twice in one frame.
  marquee->Start();
  EXPECT_EQ(marquee->frame_request_id(), first);
  EXPECT_EQ(PendingCallbacks(), 1u);
  // Both sides must change: the marquee forgets the id and the queue drops the callback.
  marquee->Stop();
  EXPECT_EQ(marquee->frame_request_id(), 0u);
  EXPECT_EQ(PendingCallbacks(), 0u);
  // Stopping again without a player does nothing.
  marquee->Stop();
  EXPECT_EQ(PendingCallbacks(), 0u);
  marquee->Start();
  EXPECT_NE(marquee->frame_request_id(), 0u);
  // A cancelled id is not handed out again for the next request, so the old id cannot be mistaken
  // for the new one.
  EXPECT_NE(marquee->frame_request_id(), first);
}

TEST_F(MarqueeElementTest, RemovalStopsOnlyFromAConnectedTree) {
  MarqueeElement* marquee = MarqueeElement::Create(*document());
  root_->AppendChild(marquee, &errors_);
  ASSERT_EQ(PendingCallbacks(), 1u);
  root_->RemoveChild(marquee, &errors_);
  EXPECT_EQ(marquee->frame_request_id(), 0u);
  EXPECT_EQ(PendingCallbacks(), 0u);

  // A detached subtree: removing the marquee from it does not stop it.
  Element* detached = NewElement("div");
  detached->AppendChild(marquee, &errors_);
  // An explicit start requests a frame even in a detached tree, where insertion alone would not.
  marquee->Start();
  ASSERT_NE(marquee->frame_request_id(), 0u);
  detached->RemoveChild(marquee, &errors_);
  // The pending request survives, because the removal was not from a connected tree.
  EXPECT_NE(marquee->frame_request_id(), 0u);
}

TEST_F(MarqueeElementTest, FrameCallbackClearsTheRequestAndAnUnrenderedMarqueeDoesNotAnimate) {
  MarqueeElement* marquee = MarqueeElement::Create(*document());
  root_->AppendChild(marquee, &errors_);
  ASSERT_EQ(PendingCallbacks(), 1u);
  // Runs the queue by hand in place of a real frame.
  document()->animation_frame_queue()->ExecuteFrameCallbacks();
  // The id is cleared before the animation continues, and it stays 0 here because no pass began
  // and nothing asked for another frame.
  EXPECT_EQ(marquee->frame_request_id(), 0u);
  // Without layout the marquee measures nothing: the pass has no distance and no animation.
  EXPECT_EQ(marquee->player(), nullptr);
  // Measuring directly must also work without layout, giving zeros.
  MarqueeMetrics metrics = marquee->GetMetrics();
  EXPECT_EQ(metrics.content_width, 0);
  EXPECT_EQ(metrics.marquee_width, 0);
}

TEST_F(MarqueeElementTest, TransformsTranslateAlongTheAxisOfTheDirection) {
  MarqueeElement* marquee = MarqueeElement::Create(*document());
  // With no direction attribute the marquee goes left, hence the X axis.
  EXPECT_EQ(Utf8(marquee->CreateTransform(12)), "translateX(12px)");
  EXPECT_EQ(Utf8(marquee->CreateTransform(-3.5)), "translateX(-3.5px)");
  marquee->SetAttribute(AttributeName("direction"), Str("up"));
  // The direction picks only the axis and is read at each call; the sign comes from the value, so
  // "up" with 40 stays positive.
  EXPECT_EQ(Utf8(marquee->CreateTransform(40)), "translateY(40px)");
  marquee->SetAttribute(AttributeName("direction"), Str("down"));
  EXPECT_EQ(Utf8(marquee->CreateTransform(0)), "translateY(0px)");
}

TEST_F(MarqueeElementTest, PresentationAttributesSizeColourAndSpaceTheMarquee) {
  MarqueeElement* marquee = MarqueeElement::Create(*document());
  // A percentage is kept as it is, while a bare number such as the height's 20 becomes pixels.
  marquee->SetAttribute(AttributeName("width"), Str("50%"));
  marquee->SetAttribute(AttributeName("height"), Str("20"));
  marquee->SetAttribute(AttributeName("hspace"), Str("3"));
  marquee->SetAttribute(AttributeName("vspace"), Str("4"));
  marquee->SetAttribute(AttributeName("bgcolor"), Str("red"));
  // Taken after the attributes are set, and from a marquee that was never connected: the style
  // depends on the attributes alone.
  MutablePropertySet* style = PresentationAttributeStyle(*marquee);
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(Utf8(style->GetPropertyText(kPropertyWidth)), "50%");
  EXPECT_EQ(Utf8(style->GetPropertyText(kPropertyHeight)), "20px");
  // One hspace value feeds both side margins, and one vspace value the top and bottom ones.
  EXPECT_EQ(Utf8(style->GetPropertyText(kPropertyMarginLeft)), "3px");
  EXPECT_EQ(Utf8(style->GetPropertyText(kPropertyMarginRight)), "3px");
  EXPECT_EQ(Utf8(style->GetPropertyText(kPropertyMarginTop)), "4px");
  EXPECT_EQ(Utf8(style->GetPropertyText(kPropertyMarginBottom)), "4px");
  // Checks only that a colour was set, not how it is written out as text.
  EXPECT_FALSE(Utf8(style->GetPropertyText(kPropertyBackgroundColor)).empty());
}

}  // namespace
}  // namespace engine
