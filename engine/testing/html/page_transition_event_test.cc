/*
 * Checks the page transition event from two sides: built natively by CreatePageTransitionEvent,
 * with its flags read off the object, and built by script inside a frame, where each script joins
 * what it read into one text to compare. SetUp opens a fresh frame for each test.
 */
#include "engine/dom/events/page_transition_event.h"

#include <gtest/gtest.h>

#include "engine/frame/test/frame_test_fixture.h"

namespace engine {
namespace {

class PageTransitionEventTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }

  InProcessFrame* frame_ = nullptr;
};

TEST_F(PageTransitionEventTest, TheEnginesEventsBubbleAndCanBeCanceled) {
  for (bool persisted : {false, true}) {
    SCOPED_TRACE(persisted);
    PageTransitionEvent* event =
        CreatePageTransitionEvent(InternedString("pageshow").string(), persisted);
    EXPECT_EQ(event->persisted(), persisted);
    EXPECT_TRUE(event->bubbles());
    EXPECT_TRUE(event->cancelable());
    EXPECT_FALSE(event->composed());
    EXPECT_STREQ(event->InterfaceName(), "PageTransitionEvent");
  }
}

TEST_F(PageTransitionEventTest, ScriptSeesPersistedFromTheConstructorAndCreateEvent) {
  // The number 1 given for persisted reads back as true. The dictionary leaves out cancelable,
  // which then stays false, unlike on the events the engine makes.
  EXPECT_EQ(
      RunInFrame(frame_,
                 "var ev = new PageTransitionEvent('pageshow', {persisted: 1, bubbles: true});"
                 "[ev.persisted, ev.bubbles, ev.cancelable, ev.type,"
                 " ev instanceof Event].join()"),
      "true,true,false,pageshow,true");
  // Strict text matters here: join() would write an undefined persisted as empty text, so "false"
  // proves a real boolean default.
  EXPECT_EQ(RunInFrame(frame_,
                       "[new PageTransitionEvent('x').persisted,"
                       " new PageTransitionEvent('x', {}).persisted,"
                       " document.createEvent('PageTransitionEvent').persisted,"
                       " document.createEvent('PageTransitionEvent') instanceof"
                       " PageTransitionEvent].join()"),
            "false,false,false,true");
  // The script yields 'no' when nothing is thrown, so a missing exception fails the comparison
  // too.
  EXPECT_EQ(RunInFrame(frame_, "try { new PageTransitionEvent(); 'no' } catch (e) { e.name }"),
            "TypeError");
  EXPECT_EQ(
      RunInFrame(frame_, "try { new PageTransitionEvent('x', 5); 'no' } catch (e) { e.name }"),
      "TypeError");
  // A throwing member reaches the caller.
  EXPECT_EQ(RunInFrame(frame_,
                       "try { new PageTransitionEvent('x', {get persisted() { throw 7; }}); 'no' }"
                       " catch (e) { String(e) }"),
            "7");
}

}  // namespace
}  // namespace engine
