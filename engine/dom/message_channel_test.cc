/*
 * Tests message channels on two levels: natively, by looking at which port is entangled with
 * which, and from script run in a frame. Scripts run one after another in the same frame share
 * their globals, so a later check can read a log that an earlier script declared. Messages are
 * delivered in later tasks, so tests that expect one run the task loop until it is idle before
 * they look. The second fixture covers initMessageEvent.
 */
#include "engine/dom/message_channel.h"

#include <gtest/gtest.h>

#include <string>

#include "base/tasks/task_loop.h"
#include "engine/dom/message_port.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

void RunUntilIdle() {
  base::LoopRun run;
  // Has to be asked for before Run, which would otherwise go on waiting for more tasks.
  run.StopWhenIdle();
  run.Run();
}

class MessageChannelTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  LocalFrame* frame_ = nullptr;
};

TEST_F(MessageChannelTest, ThePortsAreEntangledWithEachOtherOnly) {
  // No script context is needed here, since the test compares ports and sends nothing.
  MessageChannel* channel = MessageChannel::Create(nullptr);
  // A plain local pointer does not keep a collected object alive, so the channel is rooted before
  // the second one is allocated.
  GcRootHandle<MessageChannel> root(channel);
  EXPECT_EQ(channel->port1()->entangled_port(), channel->port2());
  EXPECT_EQ(channel->port2()->entangled_port(), channel->port1());

  // Entangling one end anew leaves its old partner alone.
  MessageChannel* other = MessageChannel::Create(nullptr);
  GcRootHandle<MessageChannel> other_root(other);
  // Joins the first port of each channel, which leaves both second ports without a partner.
  MessagePort::Entangle(channel->port1(), other->port1());
  EXPECT_EQ(channel->port1()->entangled_port(), other->port1());
  EXPECT_EQ(channel->port2()->entangled_port(), nullptr);
  EXPECT_EQ(other->port2()->entangled_port(), nullptr);

  // Closing one end separates both, so the partner must not keep pointing at the closed port.
  channel->port1()->Close();
  EXPECT_EQ(channel->port1()->entangled_port(), nullptr);
  EXPECT_EQ(other->port1()->entangled_port(), nullptr);
}

TEST_F(MessageChannelTest, MessagesCrossInALaterTaskOnceTheReceiverStarts) {
  // Each port is sent one message. port2 listens through addEventListener, which does not start
  // it, while port1 gets an onmessage handler, which does. The final 0 shows that nothing is
  // delivered while the posting script is still running, not even to the started port.
  EXPECT_EQ(RunInFrame(frame_,
                       "var log = []; var channel = new MessageChannel();"
                       "channel.port1.postMessage({n: 1});"
                       "channel.port2.addEventListener('message', e => log.push('a' + e.data.n));"
                       "channel.port2.postMessage('back');"
                       "channel.port1.onmessage = e => log.push(e.data);"
                       "[channel.port1 === channel.port1, channel.port1 instanceof MessagePort,"
                       " channel.port1 instanceof EventTarget, log.length].join()"),
            "true,true,true,0");
  RunUntilIdle();
  // port1 started through onmessage; port2 keeps its message until it is started.
  EXPECT_EQ(RunInFrame(frame_, "log.join()"), "back");
  // The length is still 1 right after start(): the held message comes in a task of its own, and
  // the log gains "a1", the letter plus the n of {n: 1}, only after the next run of the loop.
  EXPECT_EQ(RunInFrame(frame_, "channel.port2.start(); log.length"), "1");
  RunUntilIdle();
  EXPECT_EQ(RunInFrame(frame_, "log.join()"), "back,a1");
  // A closed port neither sends nor receives.
  RunInFrame(frame_,
             "channel.port1.close(); channel.port1.postMessage(2);"
             "channel.port2.postMessage(3);");
  RunUntilIdle();
  EXPECT_EQ(RunInFrame(frame_, "log.join()"), "back,a1");
}

TEST_F(MessageChannelTest, AMessageEventReadsItsDataOnce) {
  // Comparing e.data with itself would give false if each read deserialised the message into a new
  // object.
  RunInFrame(frame_,
             "var same = []; var c = new MessageChannel();"
             "c.port2.onmessage = e => same.push(e.data === e.data, typeof e.data, e.data.k);"
             "c.port1.postMessage({k: 'v'});");
  RunUntilIdle();
  EXPECT_EQ(RunInFrame(frame_, "same.join()"), "true,object,v");
  // An event that was created but never initialised has undefined as its data, on the second read
  // as on the first.
  EXPECT_EQ(RunInFrame(frame_,
                       "var made = document.createEvent('MessageEvent');"
                       "[made.data === undefined, made.data === undefined].join()"),
            "true,true");
}

TEST_F(MessageChannelTest, ScriptErrorsOfTheInterfaces) {
  // Called without new.
  EXPECT_EQ(RunInFrame(frame_, "try { MessageChannel(); 'no' } catch (e) { e.name }"), "TypeError");
  EXPECT_EQ(RunInFrame(frame_, "try { new MessagePort(); 'no' } catch (e) { e.name }"),
            "TypeError");
  EXPECT_EQ(RunInFrame(frame_,
                       "var c = new MessageChannel();"
                       "try { c.port1.postMessage(); 'no' } catch (e) { e.name }"),
            "TypeError");
  // Uses the channel c declared by the script before; the error is thrown by postMessage itself,
  // so no task has to run.
  EXPECT_EQ(
      RunInFrame(frame_, "try { c.port1.postMessage(function() {}); 'no' } catch (e) { e.name }"),
      "DataCloneError");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

class MessageEventInitTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  LocalFrame* frame_ = nullptr;
};

// The three scripts work on the same event. In the second, the call made inside the listener is
// ignored, so the type stays "note" and the one port remains. In the third, {} is not a port, and
// the TypeError comes before any field is replaced: the type is still "note", not "t".
TEST_F(MessageEventInitTest, InitReplacesTheMessageOutsideDispatch) {
  // The expected text begins with a comma because before is undefined, which join writes as
  // nothing. The ports are compared with themselves to show that each read gives the same frozen
  // array.
  EXPECT_EQ(RunInFrame(frame_,
                       "var c = new MessageChannel(); var given = {g: 1};"
                       "var ev = document.createEvent('MessageEvent');"
                       "var before = ev.data;"
                       "ev.initMessageEvent('note', true, false, given, 'https://b.example', '7',"
                       "                    c.port1, [c.port2]);"
                       "[before, ev.type, ev.bubbles, ev.cancelable, ev.data === given,"
                       " ev.origin, ev.lastEventId, ev.source === c.port1,"
                       " ev.ports.length, ev.ports[0] === c.port2, ev.ports === ev.ports,"
                       " Object.isFrozen(ev.ports)].join()"),
            ",note,true,false,true,https://b.example,7,true,1,true,true,true");
  // During its own dispatch the event keeps everything, the type included.
  EXPECT_EQ(RunInFrame(frame_,
                       "var seen = '';"
                       "c.port1.addEventListener('note', e => {"
                       "  e.initMessageEvent('other', false, true, 5, 'x', 'y', null, null);"
                       "  seen = [e.type, e.data === given, e.ports.length].join(); });"
                       "c.port1.dispatchEvent(ev); seen"),
            "note,true,1");
  // A conversion that fails changes nothing.
  EXPECT_EQ(RunInFrame(frame_,
                       "try { ev.initMessageEvent('t', 0, 0, 1, '', '', null, [{}]) }"
                       " catch (e) { e.name + ',' + ev.type + ',' + (ev.data === given) }"),
            "TypeError,note,true");
}

}  // namespace
}  // namespace engine
