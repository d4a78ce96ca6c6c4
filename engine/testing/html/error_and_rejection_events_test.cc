/*
 * Runs scripts in a frame and compares the text of their last expression with an expected string.
 * The scripts build error and promise rejection events themselves and dispatch them at the window,
 * so no real failure or rejected promise is involved. Dispatch is synchronous, which lets a script
 * report what its handlers saw in the same run. Each test makes its own frame, but the scripts
 * within a test share it, so globals and handlers set by one are still there for the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/dom/events/event_stand_ins.h"
#include "engine/dom/events/promise_rejection_event.h"
#include "engine/frame/test/frame_test_fixture.h"

namespace engine {
namespace {

class ErrorAndRejectionEventsTest : public FrameTest {};

TEST_F(ErrorAndRejectionEventsTest, ScriptsConstructThemFromTheirDictionaries) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  const struct {
    // The rows with try end in the caught error's name, so a constructor that wrongly succeeded
    // would yield the event's text and fail the comparison. The getter row expects RangeError: an
    // exception thrown while a member is read leaves the constructor unchanged.
    const char* script;
    // join() writes both null and undefined as empty text, which is why the bare event's result
    // ends in a comma. The rows using String() tell the two apart: an absent error is null, an
    // absent reason is undefined.
    const char* result;
  } cases[] = {
      {"var boom = new Error('b');"
       "var ev = new ErrorEvent('error', {message: 'm', filename: 'f.js', lineno: 3, colno: 4,"
       " error: boom, cancelable: true});"
       "[ev.message, ev.filename, ev.lineno, ev.colno, ev.error === boom, ev.cancelable,"
       " ev instanceof Event, ev instanceof ErrorEvent].join()",
       "m,f.js,3,4,true,true,true,true"},
      // Absent members: empty texts, zero positions, a null error (undefined counts as absent).
      {"var bare = new ErrorEvent('x', {error: undefined});"
       "[bare.type, bare.message === '', bare.filename === '', bare.lineno, bare.colno,"
       " bare.error].join()",
       "x,true,true,0,0,"},
      {"String(new ErrorEvent('x').error)", "null"},
      {"try { new ErrorEvent() } catch (e) { e.name }", "TypeError"},
      {"try { new ErrorEvent('e', {get lineno() { throw new RangeError('no') }}) }"
       " catch (e) { e.name }",
       "RangeError"},
      {"var p = Promise.resolve(1);"
       "var rj = new PromiseRejectionEvent('unhandledrejection', {promise: p, reason: 'r',"
       " cancelable: true});"
       "[rj.promise === p, rj.reason, rj.cancelable, rj instanceof Event].join()",
       "true,r,true,true"},
      {"String(new PromiseRejectionEvent('x', {promise: Promise.resolve()}).reason)", "undefined"},
      // The promise is required.
      {"try { new PromiseRejectionEvent('x', {}) } catch (e) { e.name }", "TypeError"},
      {"try { new PromiseRejectionEvent('x') } catch (e) { e.name }", "TypeError"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame, c.script), c.result);
  }
}

TEST_F(ErrorAndRejectionEventsTest, TheWindowsOnErrorGetsFiveArgumentsAndCancelsWithTrue) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  const struct {
    // Pasted into the handler as source text, so "undefined" returns the value and not a string.
    const char* answer;
    const char* result;
  } cases[] = {
      {"true", "m|f.js|3|4|true|canceled"},
      {"false", "m|f.js|3|4|true|not canceled"},
      {"undefined", "m|f.js|3|4|true|not canceled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // For an ErrorEvent the handler's answer works the other way round from other handlers: true
    // cancels. With "true", dispatchEvent returns false, kept is false and the text ends in
    // "canceled". The event has to be cancelable, or kept would be true for every answer.
    std::string script =
        std::string(
            "var seen; var boom = new Error('b');"
            "onerror = function(message, file, line, column, error) {"
            "  seen = [message, file, line, column, error === boom].join('|');"
            "  return ") +
        c.answer +
        "; };"
        "var ev = new ErrorEvent('error', {message: 'm', filename: 'f.js', lineno: 3, colno: 4,"
        " error: boom, cancelable: true});"
        "var kept = dispatchEvent(ev);"
        "seen + '|' + (kept ? 'not canceled' : 'canceled')";
    EXPECT_EQ(RunInFrame(frame, script.c_str()), c.result);
  }
  // Another event of the type gets the event itself; the handler goes when set to a non-function.
  EXPECT_EQ(RunInFrame(frame,
                       "var got; onerror = function(e) { got = e.type; };"
                       "dispatchEvent(new Event('error')); got + ',' + typeof onerror"),
            "error,function");
  // Reading back gives null and not 5, so the value that removed the handler is not stored.
  EXPECT_EQ(RunInFrame(frame, "onerror = 5; String(onerror)"), "null");
  // The promise here is already fulfilled; the constructor needs a promise but not a rejected one,
  // and the handler runs because of the dispatch alone.
  EXPECT_EQ(RunInFrame(frame,
                       "var heard = 0; onunhandledrejection = function() { ++heard; };"
                       "dispatchEvent(new PromiseRejectionEvent('unhandledrejection',"
                       " {promise: Promise.resolve()})); heard"),
            "1");
}

TEST_F(ErrorAndRejectionEventsTest, TheWindowsOtherHandlerPropertiesHearTheirEvents) {
  // In the expected text, "first load" is missing because the second function replaced the first,
  // and only one "load true" appears because the text value removed the handler before the second
  // load event. The false before the first "null" is dispatchEvent's answer after onmessage
  // returned false. onresize was never set, so it is null, whose typeof is "object".
  InProcessFrame* frame = NewFrame("https", "a.example");
  // Each property holds one listener of its type, called with the event; a false answer cancels
  // it, a second function replaces the first and a value that is no function removes it.
  EXPECT_EQ(
      RunInFrame(frame,
                 "var log = [];"
                 "onload = function(e) { log.push('first ' + e.type); };"
                 "onload = function(e) { log.push('load ' + (this === window)); };"
                 "onmessage = function(e) { log.push(e.type); return false; };"
                 "dispatchEvent(new Event('load'));"
                 "var kept = dispatchEvent(new Event('message', {cancelable: true}));"
                 "onload = 'text'; dispatchEvent(new Event('load'));"
                 "[log.join(), kept, String(onload), typeof onmessage, typeof onresize].join('|')"),
      "load true,message|false|null|function|object");
}

}  // namespace
}  // namespace engine
