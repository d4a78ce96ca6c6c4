// The animation inspection domain over a shown page's inspection session: the page's style
// animations and transitions are announced as they start, and pausing, seeking, retiming and
// releasing act on clones that stand in for them, whose values the page's computed style shows.

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/animation.h"
#include "engine/animation/document_timeline.h"
#include "engine/animation/effects/keyframe_model.h"
#include "engine/animation/keyframe_effect.h"
#include "engine/animation/timelines/page_animation_driver.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/page.h"
#include "engine/heap/test/test_strings.h"
#include "engine/inspector/animation_inspection_agent.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/page_inspection_session.h"
#include "engine/inspector/protocol_messages.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

size_t CountOf(const std::vector<std::string>& texts, const std::string& part) {
  size_t count = 0;
  for (const std::string& text : texts) {
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
      ++count;
    }
  }
  return count;
}

// The text after `"key":` up to the next ',' or '}' in the first notification holding it.
std::string MemberOf(const std::vector<std::string>& texts, const std::string& key) {
  const std::string needle = "\"" + key + "\":";
  for (const std::string& text : texts) {
    if (!Contains(text, R"("method":)")) continue;
    size_t at = text.find(needle);
    if (at == std::string::npos) continue;
    at += needle.size();
    size_t end = text.find_first_of(",}", at);
    std::string value = text.substr(at, end - at);
    if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
    return value;
  }
  return std::string();
}

class AnimationInspectionFrameTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    ShowPage(
        "<!doctype html><style>"
        "@keyframes slide { from { left: 0px } 25% { left: 50px } to { left: 100px } }"
        "#box { position: absolute; width: 10px; height: 10px; left: 0px }"
        "</style><body style='margin: 0'><div id=box></div>");
    At(0);
    session_ = PageInspectionSession::Open(
        frame_, [this](std::string text) { sent_.push_back(std::move(text)); });
  }
  void TearDown() override {
    session_.reset();
    clock().EndFrame();
    RenderedFrameTest::TearDown();
  }

  Document& document() { return *frame_->document(); }
  FrameClock& clock() { return frame_->page()->animation_driver().frame_clock(); }
  void At(double seconds) { clock().BeginFrame(document().creation_time() + seconds); }
  // One rendered frame at `seconds`: the animations advance and the page's lifecycle runs.
  void Frame(double seconds) {
    At(seconds);
    AdvanceDocumentAnimations(document());
    view_->RunFullLifecycle();
    CommitDocumentAnimations(document());
    runner_->RunUntilIdle();
  }
  // Sends one command and returns its reply; notifications sent before it stay in sent_.
  std::string Send(const std::string& method, const std::string& params = "{}") {
    const std::string id = std::to_string(++last_id_);
    session_->DispatchMessage(R"({"id":)" + id + R"(,"method":"AnimationInspection.)" + method +
                              R"(","params":)" + params + "}");
    EXPECT_FALSE(sent_.empty());
    if (sent_.empty()) return std::string();
    std::string reply = sent_.back();
    EXPECT_TRUE(Contains(reply, R"("id":)" + id)) << reply;
    return reply;
  }
  std::string LeftOfBox() { return Run("getComputedStyle(document.getElementById('box')).left"); }
  // The page's animations that are not `except`, on the document's timeline.
  std::vector<Animation*> OtherAnimations(const Animation* except) {
    std::vector<Animation*> others;
    for (Animation* animation : DocumentTimeline::Of(document())->ListAnimations()) {
      if (animation != except) others.push_back(animation);
    }
    return others;
  }
  Animation* FindById(const std::string& id) {
    for (Animation* animation : DocumentTimeline::Of(document())->ListAnimations()) {
      if (std::to_string(animation->sequence_number()) == id) return animation;
    }
    return nullptr;
  }
  // Starts the box's style animation and returns its id as announced.
  std::string StartSlide(const char* css = "slide 1s linear") {
    Run(std::string("document.getElementById('box').style.animation = '") + css + "'");
    Frame(0);
    Frame(0.1);
    Send("getTimelineRate");
    std::string id = MemberOf(sent_, "id");
    EXPECT_FALSE(id.empty());
    return id;
  }

  std::unique_ptr<PageInspectionSession> session_;
  std::vector<std::string> sent_;
  int last_id_ = 0;
};

// A running style animation is listed, paused, seeked and read back through the page's computed
// style; the page's own animation is replaced by the clone until it is released.
TEST_F(AnimationInspectionFrameTest, ListPauseSeekAndReadTheComputedStyle) {
  EXPECT_EQ(Send("enable"), R"({"id":1,"result":{}})");
  const std::string id = StartSlide();
  ASSERT_EQ(CountOf(sent_, R"("method":"AnimationInspection.animationStarted")"), 1u);
  EXPECT_EQ(MemberOf(sent_, "type"), "CSSAnimation");
  EXPECT_EQ(MemberOf(sent_, "name"), "slide");
  EXPECT_EQ(MemberOf(sent_, "duration"), "1000");
  // A keyframe at 0.25 reads as 25%.
  EXPECT_EQ(CountOf(sent_, R"("offset":"25%")"), 1u);
  EXPECT_EQ(CountOf(sent_, R"("offset":"0%")"), 1u);
  EXPECT_EQ(CountOf(sent_, R"("offset":"100%")"), 1u);
  EXPECT_FALSE(MemberOf(sent_, "styleIdentity").empty());
  Animation* page_animation = FindById(id);
  ASSERT_NE(page_animation, nullptr);

  sent_.clear();
  EXPECT_EQ(Send("setAnimationsPaused", R"({"animations":[")" + id + R"("],"paused":true})"),
            R"({"id":3,"result":{}})");
  EXPECT_TRUE(page_animation->effect_suppressed());
  std::vector<Animation*> clones = OtherAnimations(page_animation);
  ASSERT_EQ(clones.size(), 1u);
  Animation* clone = clones[0];
  EXPECT_TRUE(clone->paused());
  // Pausing again finds the clone paused: no second clone.
  Send("setAnimationsPaused", R"({"animations":[")" + id + R"("],"paused":true})");
  EXPECT_EQ(OtherAnimations(page_animation).size(), 1u);

  // Seeking a paused clone keeps it paused at the new time, and the page shows its value.
  Send("seekAnimations", R"({"animations":[")" + id + R"("],"currentTime":750})");
  Frame(0.5);
  Frame(0.9);
  EXPECT_TRUE(clone->paused());
  EXPECT_EQ(Send("getAnimationCurrentTime", R"({"id":")" + id + R"("})"),
            R"({"id":6,"result":{"currentTime":750}})");
  // 50px at 25%, 100px at the end: 750 ms is two thirds of the way from 50px.
  EXPECT_EQ(LeftOfBox(), "83.3333px");

  // Released, the page's animation applies again.
  Send("releaseAnimations", R"({"animations":[")" + id + R"("]})");
  EXPECT_FALSE(page_animation->effect_suppressed());
  EXPECT_EQ(clone->DerivePlayState(), AnimationPlayState::kIdle);
  Frame(1.0 / 3);
  EXPECT_NE(LeftOfBox(), "83.3333px");
}

// Running, paused and running again is announced as started once and stopped once; once
// released, nothing more is sent for the animation.
TEST_F(AnimationInspectionFrameTest, StartedOnceStoppedOnceAndNothingAfterRelease) {
  Send("enable");
  const std::string id = StartSlide("slide 10s linear");
  Run("document.getElementById('box').style.animationPlayState = 'paused'");
  Frame(0.2);
  Run("document.getElementById('box').style.animationPlayState = 'running'");
  Frame(0.3);
  Frame(0.4);
  Send("getTimelineRate");
  EXPECT_EQ(CountOf(sent_, R"("method":"AnimationInspection.animationStarted")"), 1u);
  EXPECT_EQ(CountOf(sent_, R"("method":"AnimationInspection.animationStopped")"), 1u);

  Send("releaseAnimations", R"({"animations":[")" + id + R"(","999999"]})");
  sent_.clear();
  Run("document.getElementById('box').style.animationPlayState = 'paused'");
  Frame(0.5);
  Run("document.getElementById('box').style.animationPlayState = 'running'");
  Frame(0.6);
  Send("getTimelineRate");
  EXPECT_EQ(CountOf(sent_, "AnimationInspection.animation"), 0u);
}

// Disabling puts every timeline back to rate 1 and keeps 1, so a restored session stays at 1;
// rates that are not finite are refused before any timeline changes.
TEST_F(AnimationInspectionFrameTest, DisableResetsTheRateAndBadRatesAreRefused) {
  Send("enable");
  EXPECT_EQ(Send("setTimelineRate", R"({"playbackRate":2})"), R"({"id":2,"result":{}})");
  EXPECT_EQ(DocumentTimeline::Of(document())->playback_rate(), 2);
  // A number too large for a double does not reach the agent: the message is refused whole.
  session_->DispatchMessage(
      R"({"id":50,"method":"AnimationInspection.setTimelineRate","params":{"playbackRate":1e400}})");
  EXPECT_EQ(DocumentTimeline::Of(document())->playback_rate(), 2);
  EXPECT_TRUE(Contains(Send("setTimelineRate", R"({"playbackRate":"fast"})"), R"("code":-32602)"));
  EXPECT_EQ(Send("setTimelineRate", R"({"playbackRate":0})"), R"({"id":4,"result":{}})");
  EXPECT_EQ(DocumentTimeline::Of(document())->playback_rate(), 0);
  Send("enable");
  Send("disable");
  EXPECT_EQ(DocumentTimeline::Of(document())->playback_rate(), 1);
  const std::string state = session_->StateText();
  EXPECT_TRUE(Contains(state, R"("playbackRate":1)")) << state;

  // A later session restoring the state (with the domain enabled again) keeps rate 1.
  Send("enable");
  const std::string enabled_state = session_->StateText();
  session_.reset();
  std::vector<std::string> later;
  auto restored = PageInspectionSession::Open(
      frame_, [&later](std::string text) { later.push_back(std::move(text)); }, enabled_state);
  EXPECT_EQ(DocumentTimeline::Of(document())->playback_rate(), 1);
  restored.reset();
}

// The agent itself refuses rates that are not finite (an infinite or unresolved rate would make
// every animation time of the page unresolvable) and leaves the timelines as they were.
TEST_F(AnimationInspectionFrameTest, TheAgentRefusesRatesThatAreNotFinite) {
  InspectedFrames frames(frame_);
  AnimationInspectionAgent agent(&frames, /*script_debugger=*/nullptr);
  ASSERT_TRUE(agent.SetTimelineRate(0.5).IsSuccess());
  const double rates[] = {std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  for (double rate : rates) {
    SCOPED_TRACE(rate);
    ResponseStatus status = agent.SetTimelineRate(rate);
    EXPECT_FALSE(status.IsSuccess());
    EXPECT_EQ(status.code, kServerErrorCode);
    EXPECT_EQ(DocumentTimeline::Of(document())->playback_rate(), 0.5);
  }
  double rate = 0;
  ASSERT_TRUE(agent.GetTimelineRate(&rate).IsSuccess());
  EXPECT_EQ(rate, 0.5);
  ASSERT_TRUE(agent.SetTimelineRate(1).IsSuccess());
}

// Retiming: a transition's delay lives in its keyframes, so 300 ms plus 100 ms of delay gives the
// clone's hold keyframe the offset 0.25 and its effect 400 ms; totals that are not positive or not
// finite are refused, as are setter errors, and nothing is cloned for them.
TEST_F(AnimationInspectionFrameTest, TransitionTimingAndRefusedTotals) {
  Send("enable");
  Run("document.getElementById('box').style.transition = 'left 1s linear 0.5s'");
  Frame(0);
  Run("document.getElementById('box').style.left = '100px'");
  Frame(0.05);
  Frame(0.1);
  Send("getTimelineRate");
  ASSERT_EQ(MemberOf(sent_, "type"), "CSSTransition");
  const std::string id = MemberOf(sent_, "id");
  // The record gives the delay from the hold keyframe and the duration without it.
  EXPECT_EQ(MemberOf(sent_, "delay"), "500");
  EXPECT_EQ(MemberOf(sent_, "duration"), "1000");
  Animation* page_animation = FindById(id);
  ASSERT_NE(page_animation, nullptr);

  struct Refused {
    const char* duration;
    const char* delay;
  };
  const Refused refused[] = {{"0", "0"}, {"-100", "100"}, {"-300", "100"}, {"0", "-0.5"}};
  for (const Refused& c : refused) {
    SCOPED_TRACE(std::string(c.duration) + " + " + c.delay);
    std::string reply = Send("setAnimationTiming", R"({"animationId":")" + id + R"(","duration":)" +
                                                       c.duration + R"(,"delay":)" + c.delay + "}");
    EXPECT_TRUE(Contains(reply, R"("code":-32000)")) << reply;
  }
  EXPECT_TRUE(OtherAnimations(page_animation).empty());
  // A missing delay names the member.
  std::string missing =
      Send("setAnimationTiming", R"({"animationId":")" + id + R"(","duration":300})");
  EXPECT_TRUE(Contains(missing, R"("code":-32602)")) << missing;
  EXPECT_TRUE(Contains(missing, "delay")) << missing;

  EXPECT_TRUE(Contains(
      Send("setAnimationTiming", R"({"animationId":")" + id + R"(","duration":300,"delay":100})"),
      R"("result":{})"));
  std::vector<Animation*> clones = OtherAnimations(page_animation);
  ASSERT_EQ(clones.size(), 1u);
  auto* effect = static_cast<KeyframeEffect*>(clones[0]->effect());
  ASSERT_EQ(effect->EffectKeyframeModel()->keyframes().size(), 3u);
  EXPECT_DOUBLE_EQ(effect->EffectKeyframeModel()->keyframes()[1]->offset(), 0.25);
  EXPECT_DOUBLE_EQ(effect->timing().iteration_duration, 0.4);
}

// A new document in the root frame: the animations reported for the last one are forgotten, and
// the new document's timeline takes the rate the client set.
TEST_F(AnimationInspectionFrameTest, ANewDocumentForgetsAnimationsAndKeepsTheRate) {
  Send("enable");
  const std::string id = StartSlide();
  Send("setTimelineRate", R"({"playbackRate":0.5})");
  ShowPage("<!doctype html><body><div id=box></div>");
  At(0);
  EXPECT_EQ(DocumentTimeline::Of(document())->playback_rate(), 0.5);
  std::string reply = Send("getAnimationCurrentTime", R"({"id":")" + id + R"("})");
  EXPECT_TRUE(Contains(reply, R"("code":-32000)")) << reply;
  Send("disable");
  EXPECT_EQ(DocumentTimeline::Of(document())->playback_rate(), 1);
}

// Commands naming unknown animations fail with the domain's error; lists stop at the first one.
TEST_F(AnimationInspectionFrameTest, UnknownIdsAndBadLists) {
  Send("enable");
  const std::string id = StartSlide();
  struct Case {
    const char* method;
    std::string params;
    const char* code;
  };
  const Case cases[] = {
      {"getAnimationCurrentTime", R"({"id":"424242"})", R"("code":-32000)"},
      {"setAnimationsPaused", R"({"animations":["424242"],"paused":true})", R"("code":-32000)"},
      {"seekAnimations", R"({"animations":["424242"],"currentTime":1})", R"("code":-32000)"},
      {"resolveAnimationObject", R"({"animationId":"424242"})", R"("code":-32000)"},
      {"setAnimationsPaused", R"({"animations":["1",2],"paused":true})", R"("code":-32602)"},
      {"setAnimationsPaused", R"({"animations":[")" + id + R"("],"paused":1})", R"("code":-32602)"},
      {"releaseAnimations", R"({"animations":["424242"]})", R"("result":{})"},
      // A total above zero with a duration below zero: the timing itself refuses it.
      {"setAnimationTiming", R"({"animationId":")" + id + R"(","duration":-50,"delay":100})",
       R"("code":-32000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.params);
    std::string reply = Send(c.method, c.params);
    EXPECT_TRUE(Contains(reply, c.code)) << reply;
  }
  // Nothing above touched the page's animation.
  EXPECT_TRUE(OtherAnimations(FindById(id)).empty());
}

}  // namespace
}  // namespace engine
