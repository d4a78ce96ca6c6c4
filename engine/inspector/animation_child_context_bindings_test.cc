// The generated bindings of the animation inspection and child context domains: which parameter
// errors keep the backend from being called, what reaches it, and the written forms of the
// records and notifications.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/inspector/animation_inspection_bindings.h"
#include "engine/inspector/child_context_bindings.h"
#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/test/recording_channel.h"

namespace engine {
namespace {

class RecordingAnimationBackend final : public AnimationInspectionBackend {
 public:
  // std::to_string writes a double with six decimals, so a playbackRate of 2 is recorded as "rate
  // 2.000000".
  ResponseStatus SetTimelineRate(double rate) override {
    calls.push_back("rate " + std::to_string(rate));
    return ResponseStatus::Success();
  }
  // The list is dereferenced unchecked, so the caller must pass one, even if empty. Ids are joined
  // in the order given: ["1","3"] with paused false becomes "resume 1 3".
  ResponseStatus SetAnimationsPaused(std::unique_ptr<std::vector<RefString>> ids,
                                     bool paused) override {
    std::string call = paused ? "pause" : "resume";
    for (const RefString& id : *ids) call += " " + RefStringToUtf8(id);
    calls.push_back(call);
    return ResponseStatus::Success();
  }
  ResponseStatus SetAnimationTiming(const RefString& id, double duration, double delay) override {
    // Recorded before the error is returned, so one command can show both that the call got
    // through and that its error became the reply.
    calls.push_back("timing " + RefStringToUtf8(id) + " " + std::to_string(duration) + " " +
                    std::to_string(delay));
    return ResponseStatus::ServerError("refused here");
  }
  ResponseStatus ReleaseAnimations(std::unique_ptr<std::vector<RefString>> ids) override {
    // Only the count is kept; the list itself is owned here and freed on return.
    calls.push_back("release " + std::to_string(ids->size()));
    return ResponseStatus::Success();
  }
  // Adds nothing to `calls`, so the case that resolves an object expects an empty list and is
  // proved by its reply instead. The text handed out is already JSON and has to appear in the
  // reply unquoted, as a nested object.
  ResponseStatus ResolveAnimationObject(const RefString&, RefString* out) override {
    *out = MakeProtocolText(R"({"type":"object","objectId":"7"})");
    return ResponseStatus::Success();
  }
  std::vector<std::string> calls;
};

class RecordingChildBackend final : public ChildContextBackend {
 public:
  ResponseStatus SetEnabled(bool enabled, bool hold) override {
    // Two digits, `enabled` then `hold`: true and false give "enabled 10".
    calls.push_back(std::string("enabled ") + (enabled ? "1" : "0") + (hold ? "1" : "0"));
    return ResponseStatus::Success();
  }
  ResponseStatus SendMessage(const RefString& id, const RefString& text) override {
    calls.push_back("send " + RefStringToUtf8(id) + " " + RefStringToUtf8(text));
    return ResponseStatus::Success();
  }
  std::vector<std::string> calls;
};

class InspectionDomainBindingsTest : public ::testing::Test {
 protected:
  // The router and dispatchers are given plain pointers to the other members, which are all
  // constructed before this body runs.
  InspectionDomainBindingsTest() : router_(std::make_unique<ProtocolRouter>(&channel_, false)) {
    AnimationInspectionDispatcher::Wire(router_.get(), &animations_);
    ChildContextDispatcher::Wire(router_.get(), &children_);
  }
  // Returns the newest reply on the channel, or an empty string if there has been none yet.
  // Replies pile up over a test, so a command that produced no reply would give back the previous
  // one.
  std::string Send(const std::string& text) {
    (void)router_->Dispatch(ParseJsonValueFromText(text));
    return channel_.replies.empty() ? std::string() : channel_.replies.back();
  }

  RecordingChannel channel_;
  RecordingAnimationBackend animations_;
  RecordingChildBackend children_;
  // Declared last so that it is destroyed first, while the channel and backends it was wired to
  // still exist.
  std::unique_ptr<ProtocolRouter> router_;
};

// What reaches the animation backend, and what is refused before it with the member's path.
TEST_F(InspectionDomainBindingsTest, AnimationParameters) {
  struct Case {
    std::string command;
    // A fragment to be found anywhere in the reply; for a refused parameter it is the member's
    // name or path.
    const char* reply_part;
    const char* call;  // null: the backend is not called
  };
  const Case cases[] = {
      {R"({"id":1,"method":"AnimationInspection.setTimelineRate","params":{"playbackRate":2}})",
       R"("result":{})", "rate 2.000000"},
      {R"({"id":2,"method":"AnimationInspection.setTimelineRate","params":{"playbackRate":"2"}})",
       "playbackRate", nullptr},
      {R"({"id":3,"method":"AnimationInspection.setAnimationsPaused",)"
       R"("params":{"animations":["1",2,"3",false],"paused":true}})",
       "animations.1", nullptr},
      {R"({"id":4,"method":"AnimationInspection.setAnimationsPaused",)"
       R"("params":{"animations":["1","3"],"paused":false}})",
       R"("result":{})", "resume 1 3"},
      {R"({"id":5,"method":"AnimationInspection.setAnimationTiming",)"
       R"("params":{"animationId":"4","duration":300}})",
       "delay", nullptr},
      // The backend's own error goes out with its code and message.
      {R"({"id":6,"method":"AnimationInspection.setAnimationTiming",)"
       R"("params":{"animationId":"4","duration":300,"delay":100}})",
       R"({"error":{"code":-32000,"message":"refused here"},"id":6})",
       "timing 4 300.000000 100.000000"},
      // An empty list reaches the backend.
      {R"({"id":7,"method":"AnimationInspection.releaseAnimations","params":{"animations":[]}})",
       R"("result":{})", "release 0"},
      // The remote object is written as the JSON text it is.
      {R"({"id":8,"method":"AnimationInspection.resolveAnimationObject",)"
       R"("params":{"animationId":"4"}})",
       R"({"id":8,"result":{"remoteObject":{"type":"object","objectId":"7"}}})", nullptr},
      // Operations no agent serves answer as not available.
      {R"({"id":9,"method":"AnimationInspection.getTimelineRate"})", R"("code":-32000)", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Without this, calls left by earlier cases would break the comparison of the whole list
    // below.
    animations_.calls.clear();
    std::string reply = Send(c.command);
    EXPECT_TRUE(Contains(reply, c.reply_part)) << reply;
    if (c.call == nullptr) {
      EXPECT_TRUE(animations_.calls.empty());
    } else {
      // Comparing with a list of one also proves that the backend was called exactly once.
      EXPECT_EQ(animations_.calls, std::vector<std::string>{c.call});
    }
  }
  // Each bad element of the list is named under its index.
  Send(R"({"id":10,"method":"AnimationInspection.setAnimationsPaused",)"
       R"("params":{"animations":["1",2,"3",false],"paused":true}})");
  // Indexes count from 0: in ["1",2,"3",false] the number is at 1 and the boolean at 3. Finding
  // both in one reply shows that checking goes on past the first bad element.
  EXPECT_TRUE(Contains(channel_.replies.back(), "animations.1")) << channel_.replies.back();
  EXPECT_TRUE(Contains(channel_.replies.back(), "animations.3")) << channel_.replies.back();
}

// The records' written forms: optional members only when set, the effect and keyframes nested.
TEST_F(InspectionDomainBindingsTest, AnimationRecordsAndEvents) {
  auto record = std::make_unique<AnimationInspectionRecord>();
  record->id = MakeProtocolText("12");
  record->name = MakeProtocolText("");
  record->play_state = MakeProtocolText("running");
  record->playback_rate = 1;
  record->source = std::make_unique<AnimationInspectionEffect>();
  record->source->direction = MakeProtocolText("normal");
  record->source->fill = MakeProtocolText("none");
  record->source->easing = MakeProtocolText("linear");
  record->source->target_node_id = 4;
  record->type = MakeProtocolText("WebAnimation");
  // Written out before the optional members are set, so the same record serves for both the absent
  // and the present form.
  const std::string plain = RefStringToUtf8(record->ToJsonText());
  EXPECT_FALSE(Contains(plain, "styleIdentity")) << plain;
  EXPECT_FALSE(Contains(plain, "keyframesRule")) << plain;
  EXPECT_TRUE(Contains(plain, R"("targetNodeId":4)")) << plain;

  record->style_identity = MakeProtocolText("abc");
  record->source->keyframes_rule = std::make_unique<AnimationInspectionKeyframes>();
  record->source->keyframes_rule->keyframes =
      std::make_unique<std::vector<std::unique_ptr<AnimationInspectionKeyframe>>>();
  auto keyframe = std::make_unique<AnimationInspectionKeyframe>();
  keyframe->offset = MakeProtocolText("25%");
  keyframe->easing = MakeProtocolText("ease");
  record->source->keyframes_rule->keyframes->push_back(std::move(keyframe));
  const std::string full = RefStringToUtf8(record->ToJsonText());
  EXPECT_TRUE(Contains(full, R"("styleIdentity":"abc")")) << full;
  // The fragment runs to the closing braces, so it also proves that nothing else is written in the
  // keyframe or after the list.
  EXPECT_TRUE(Contains(full, R"("keyframesRule":{"keyframes":[{"offset":"25%","easing":"ease"}]})"))
      << full;

  AnimationInspectionNotifier notifier(&channel_);
  // The record is given away here and `record` is null afterwards; its text had to be taken before
  // this.
  notifier.AnimationStarted(std::move(record));
  notifier.AnimationStopped(MakeProtocolText("12"));
  // Stops the test on a wrong count, since the lines below index into the list.
  ASSERT_EQ(channel_.notifications.size(), 2u);
  EXPECT_TRUE(Contains(
      channel_.notifications[0],
      R"({"method":"AnimationInspection.animationStarted","params":{"animation":{"id":"12",)"))
      << channel_.notifications[0];
  EXPECT_EQ(channel_.notifications[1],
            R"({"method":"AnimationInspection.animationStopped","params":{"id":"12"}})");
  // Without a channel, events go nowhere (and take their records with them).
  AnimationInspectionNotifier silent(nullptr);
  silent.AnimationStarted(std::make_unique<AnimationInspectionRecord>());
  silent.AnimationAnnounced(MakeProtocolText("1"));
  // Still the two from the first notifier: the silent one added nothing.
  EXPECT_EQ(channel_.notifications.size(), 2u);
}

// The child context commands and events.
TEST_F(InspectionDomainBindingsTest, ChildContexts) {
  struct Case {
    std::string command;
    const char* reply_part;
    const char* call;
  };
  // The refused cases cover a number where a boolean is due (1 is not taken as true), a missing
  // member, and a number where a string is due.
  const Case cases[] = {
      {R"({"id":1,"method":"ChildContext.setEnabled","params":{"enabled":true,)"
       R"("holdNewChildren":false}})",
       R"({"id":1,"result":{}})", "enabled 10"},
      {R"({"id":2,"method":"ChildContext.setEnabled","params":{"enabled":1,)"
       R"("holdNewChildren":false}})",
       "enabled", nullptr},
      {R"({"id":3,"method":"ChildContext.setEnabled","params":{"enabled":true}})",
       "holdNewChildren", nullptr},
      {R"({"id":4,"method":"ChildContext.sendMessage","params":{"childId":"c1","text":7}})", "text",
       nullptr},
      {R"({"id":5,"method":"ChildContext.sendMessage","params":{"childId":"c1","text":"hi"}})",
       R"({"id":5,"result":{}})", "send c1 hi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    children_.calls.clear();
    std::string reply = Send(c.command);
    EXPECT_TRUE(Contains(reply, c.reply_part)) << reply;
    if (c.call == nullptr) {
      // Parameter errors carry this code, unlike the -32000 that goes with a backend's own error
      // in the animation test.
      EXPECT_TRUE(Contains(reply, R"("code":-32602)")) << reply;
      EXPECT_TRUE(children_.calls.empty());
    } else {
      EXPECT_EQ(children_.calls, std::vector<std::string>{c.call});
    }
  }

  ChildContextNotifier notifier(&channel_);
  auto descriptor = std::make_unique<ChildContextDescriptor>();
  descriptor->child_id = MakeProtocolText("c1");
  descriptor->type = MakeProtocolText("worker");
  descriptor->title = MakeProtocolText("https://a.example/w.js");
  descriptor->url = MakeProtocolText("https://a.example/w.js");
  // The descriptor's ownership passes to the notifier; the false comes out as "held" beside the
  // descriptor, not inside it.
  notifier.Attached(std::move(descriptor), false);
  notifier.MessageReceived(MakeProtocolText("c1"), MakeProtocolText("hello"));
  notifier.Detached(MakeProtocolText("c1"));
  ASSERT_EQ(channel_.notifications.size(), 3u);
  // An exact match, so it also fixes the order of the members and that slashes in the URLs are
  // written unescaped.
  EXPECT_EQ(channel_.notifications[0],
            R"({"method":"ChildContext.attached","params":{"descriptor":{"childId":"c1",)"
            R"("type":"worker","title":"https://a.example/w.js","url":"https://a.example/w.js"},)"
            R"("held":false}})");
  EXPECT_EQ(
      channel_.notifications[1],
      R"({"method":"ChildContext.messageReceived","params":{"childId":"c1","text":"hello"}})");
  EXPECT_EQ(channel_.notifications[2],
            R"({"method":"ChildContext.detached","params":{"childId":"c1"}})");
}

}  // namespace
}  // namespace engine
