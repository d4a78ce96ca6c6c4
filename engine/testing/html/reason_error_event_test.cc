/*
 * Checks the mapping from error kinds to reason words, then the events that carry those words.
 * Natively, Create takes a kind number and the event's reason must equal what ErrorReasonWord
 * gives for it; from script, the constructor takes the reason as free text in a dictionary.
 */
#include "engine/dom/events/reason_error_event.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

class ReasonErrorEventTest : public FrameTest {};

TEST_F(ReasonErrorEventTest, EachKindHasItsOwnWordAndOthersTheEmptyWord) {
  std::set<std::string> words;
  // Kinds are expected to be contiguous from 0 to kErrorReasonKindCount - 1, so a gap without a
  // word stops the test here.
  for (int32_t kind = 0; kind < kErrorReasonKindCount; ++kind) {
    RefString word = ErrorReasonWord(kind);
    ASSERT_FALSE(word.IsEmpty()) << kind;
    words.insert(RefStringToUtf8(word));
  }
  // The set drops duplicates, so its size equals the count only if no two kinds share a word.
  EXPECT_EQ(words.size(), static_cast<size_t>(kErrorReasonKindCount));
  // These lie just below the range, just past its end and far beyond it. The word must be empty
  // but not null, two states RefString keeps apart.
  for (int32_t kind : {-1, kErrorReasonKindCount, 1000}) {
    SCOPED_TRACE(kind);
    RefString word = ErrorReasonWord(kind);
    EXPECT_FALSE(word.IsNull());
    EXPECT_TRUE(word.IsEmpty());
  }
}

TEST_F(ReasonErrorEventTest, TheEngineMakesANonBubblingUncancelableErrorEvent) {
  RefString url;
  MakeRefString(&url, "https://a.example/x");
  RefString message;
  MakeRefString(&message, "gone");
  for (int32_t kind : {int32_t{kErrorReasonNetwork}, int32_t{kErrorReasonSecurity}, 42}) {
    SCOPED_TRACE(kind);
    ReasonErrorEvent* event = ReasonErrorEvent::Create(kind, url, 404, message);
    EXPECT_EQ(RefStringToUtf8(event->type()), "error");
    EXPECT_FALSE(event->bubbles());
    EXPECT_FALSE(event->cancelable());
    EXPECT_FALSE(event->composed());
    // Comparing with ErrorReasonWord instead of a literal lets one check serve every number in the
    // list.
    EXPECT_EQ(RefStringToUtf8(event->reason()), RefStringToUtf8(ErrorReasonWord(kind)));
    EXPECT_EQ(RefStringToUtf8(event->url()), "https://a.example/x");
    EXPECT_EQ(event->status(), 404);
    EXPECT_EQ(RefStringToUtf8(event->message()), "gone");
  }
}

TEST_F(ReasonErrorEventTest, ScriptConstructsOneFromADictionary) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  const struct {
    const char* script;
    const char* result;
  } cases[] = {
      {"var ev = new ReasonErrorEvent('error', {reason: 'timeout', url: 'u', status: 7,"
       " message: 'm', bubbles: true});"
       "[ev.reason, ev.url, ev.status, ev.message, ev.bubbles, ev instanceof Event].join()",
       "timeout,u,7,m,true,true"},
      {"var bare = new ReasonErrorEvent('x');"
       "[bare.type, bare.reason === '', bare.url === '', bare.status, bare.message === ''].join()",
       "x,true,true,0,true"},
      {"try { new ReasonErrorEvent() } catch (e) { e.name }", "TypeError"},
      {"try { new ReasonErrorEvent('e', 5) } catch (e) { e.name }", "TypeError"},
      {"try { new ReasonErrorEvent('e', {get url() { throw new RangeError('no') }}) }"
       " catch (e) { e.name }",
       "RangeError"},
  };
  // The scripts share one frame, so globals from earlier cases persist. In the throwing cases a
  // missing exception gives the new event's text instead of an error name and fails; the
  // RangeError case shows that a getter's own exception arrives unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame, c.script), c.result);
  }
}

}  // namespace
}  // namespace engine
