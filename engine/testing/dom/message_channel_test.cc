/*
 * Exercises message channels, their ports and the message event, partly on the native objects but
 * mostly through scripts run in a fresh frame. A script posts messages and its handlers push into
 * a global array; the test then runs the task loop and reads that array back as a string. Globals
 * declared with var live as long as the frame, so later scripts in a test build on earlier ones
 * and their order matters. Errors and detached buffers show at once, while deliveries show only
 * after the loop has run. The refusal tests finish by using the same ports again, which proves
 * that a refused post left them working.
 */
#include "engine/dom/workers/message_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tasks/task_loop.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/serialization/script_value_serializer.h"
#include "engine/dom/workers/message_port.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

// Runs the current thread's tasks, including those posted by tasks on the way, until none is left.
// The stop condition is set before Run, which would otherwise have no reason to return. A test
// calls this between posting a message and reading what its handler logged.
void RunUntilIdle() {
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
}

// Gives each test its own frame, so the globals one test's scripts declare are not seen by
// another. The frame pointer is null until SetUp has run.
class MessageChannelTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  InProcessFrame* frame_ = nullptr;
};

TEST_F(MessageChannelTest, ThePortsAreEntangledWithEachOtherOnly) {
  MessageChannel* channel = MessageChannel::Create(nullptr);
  // Roots the channel for the rest of the test, since no script refers to it and the checks below
  // keep reaching its ports through the raw pointer.
  GcRootHandle<MessageChannel> root(channel);
  EXPECT_TRUE(channel->port1()->channel()->IsPeerOf(channel->port2()->channel()));

  // Entangling one end anew takes it out of its old channel; its old peer keeps an end whose
  // peer is gone.
  MessageChannel* other = MessageChannel::Create(nullptr);
  GcRootHandle<MessageChannel> other_root(other);
  // Before this call the pairs are channel's port1 with its port2 and other's port1 with its
  // port2. Afterwards the two port1 ends are peers and both port2 ends are left over, each still
  // with an endpoint that can be asked about its peer.
  MessagePort::Entangle(channel->port1(), other->port1());
  EXPECT_TRUE(channel->port1()->channel()->IsPeerOf(other->port1()->channel()));
  EXPECT_FALSE(channel->port2()->channel()->IsPeerOf(channel->port1()->channel()));
  EXPECT_FALSE(other->port2()->channel()->IsPeerOf(other->port1()->channel()));

  // Closing stops the port for good; it keeps its endpoint until it is collected.
  channel->port1()->Close();
  // Closed and entangled are separate states: a closed port still reports that it is entangled, so
  // IsEntangled() alone does not tell whether a port can be used.
  EXPECT_TRUE(channel->port1()->closed());
  EXPECT_TRUE(channel->port1()->IsEntangled());
}

TEST_F(MessageChannelTest, MessagesCrossInALaterTaskOnceTheReceiverStarts) {
  // Both ports are posted to before either has run a handler. Assigning onmessage starts port1,
  // while addEventListener leaves port2 unstarted, so only 'back' can arrive in the first run. The
  // final 0 shows that neither posting nor assigning the handler delivers anything synchronously.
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
  // The length is still 1 straight after start(): the waiting message is released to a later task,
  // not dispatched inside the call.
  EXPECT_EQ(RunInFrame(frame_, "channel.port2.start(); log.length"), "1");
  RunUntilIdle();
  EXPECT_EQ(RunInFrame(frame_, "log.join()"), "back,a1");
  // A closed port neither sends nor receives.
  RunInFrame(frame_,
             "channel.port1.close(); channel.port1.postMessage(2);"
             "channel.port2.postMessage(3);");
  // Both directions are tried: 2 is posted on the closed port and 3 is posted towards it. Neither
  // adds to the log.
  RunUntilIdle();
  EXPECT_EQ(RunInFrame(frame_, "log.join()"), "back,a1");
}

TEST_F(MessageChannelTest, AMessageEventReadsItsDataOnce) {
  // Comparing e.data with itself tells a cached value from one deserialized at each read, because
  // two reads of the record would make two distinct objects.
  RunInFrame(frame_,
             "var same = []; var c = new MessageChannel();"
             "c.port2.onmessage = e => same.push(e.data === e.data, typeof e.data, e.data.k);"
             "c.port1.postMessage({k: 'v'});");
  RunUntilIdle();
  EXPECT_EQ(RunInFrame(frame_, "same.join()"), "true,object,v");
  // An event made by createEvent has no message behind it, so reading data must yield undefined,
  // the second time as well as the first.
  EXPECT_EQ(RunInFrame(frame_,
                       "var made = document.createEvent('MessageEvent');"
                       "[made.data === undefined, made.data === undefined].join()"),
            "true,true");
}

TEST_F(MessageChannelTest, ScriptErrorsOfTheInterfaces) {
  // The four failures differ in kind: the constructor called without new, an interface that
  // scripts cannot construct, a missing argument, and a value that cannot be cloned. Only the last
  // is a DataCloneError, and it is thrown by postMessage itself, before any task runs.
  EXPECT_EQ(RunInFrame(frame_, "try { MessageChannel(); 'no' } catch (e) { e.name }"), "TypeError");
  EXPECT_EQ(RunInFrame(frame_, "try { new MessagePort(); 'no' } catch (e) { e.name }"),
            "TypeError");
  EXPECT_EQ(RunInFrame(frame_,
                       "var c = new MessageChannel();"
                       "try { c.port1.postMessage(); 'no' } catch (e) { e.name }"),
            "TypeError");
  EXPECT_EQ(
      RunInFrame(frame_, "try { c.port1.postMessage(function() {}); 'no' } catch (e) { e.name }"),
      "DataCloneError");
}

TEST_F(MessageChannelTest, PortsTransferredWithAMessageWorkOnTheOtherSide) {
  // 'hello' is posted when b.port1 has already been sent but nobody has received it, so it must
  // wait for the port's new holder. That holder starts the port only while handling 'take', by
  // which time 'opts' is already queued; hence 'via hello' comes last. An options object with an
  // empty transfer list gives an event with no ports.
  RunInFrame(frame_,
             "var log = []; var a = new MessageChannel(), b = new MessageChannel();"
             "a.port2.onmessage = e => {"
             "  log.push(e.data + e.ports.length);"
             "  if (e.ports.length) e.ports[0].onmessage = f => log.push('via ' + f.data); };"
             "a.port1.postMessage('take', [b.port1]);"
             "b.port2.postMessage('hello');"
             "a.port1.postMessage('opts', {transfer: []});");
  RunUntilIdle();
  EXPECT_EQ(RunInFrame(frame_, "log.join()"), "take1,opts0,via hello");
  // The sent port is neutered: posting on it does nothing, transferring it again fails.
  EXPECT_EQ(RunInFrame(frame_,
                       "b.port1.postMessage('lost');"
                       "try { a.port1.postMessage(0, [b.port1]); 'no' }"
                       " catch (e) { e.name + ': ' + e.message }"),
            "DataCloneError: Calling MessagePort.postMessage: Item 0 of the transfer list is a "
            "MessagePort that was already sent away.");
}

TEST_F(MessageChannelTest, PortsInsideTheValueArriveAsTheEventsPorts) {
  // The transfer list fixes the numbering: b.port1 is port 0 and c.port1 is port 1. The value
  // mentions port 0 twice, as p and as list[1], and both must be the same object as ports[0]. The
  // second message is a port with no object around it, so the handler tests for that case first,
  // before it reads members of e.data.
  RunInFrame(
      frame_,
      "var log = []; var a = new MessageChannel(), b = new MessageChannel(),"
      "    c = new MessageChannel();"
      "a.port2.onmessage = e => {"
      "  if (e.data === e.ports[0]) { log.push('bare'); return; }"
      "  log.push([e.data.p === e.ports[0], e.data.list[1] === e.ports[0],"
      "            e.data.q === e.ports[1], e.ports.length].join());"
      "  e.data.p.onmessage = f => { log.push('via ' + f.data); e.data.p.postMessage('back'); };"
      "};"
      "b.port2.onmessage = f => log.push('b2 ' + f.data);"
      "a.port1.postMessage({p: b.port1, list: [1, b.port1], q: c.port1}, [b.port1, c.port1]);"
      "a.port1.postMessage(c.port2, [c.port2]);"
      "b.port2.postMessage('hello');");
  // One run covers the whole exchange, because the loop also takes the tasks that handlers post:
  // 'hello' reaches the received port, whose handler answers 'back' to b.port2.
  RunUntilIdle();
  // The port read from the value is the event's own and talks to the sender's peer.
  EXPECT_EQ(RunInFrame(frame_, "log.join(' ')"), "true,true,true,2 bare via hello b2 back");
}

TEST_F(MessageChannelTest, PortsInsideTheValueMustBeTransferredOnce) {
  RunInFrame(frame_,
             "var got = []; var c = new MessageChannel(), d = new MessageChannel();"
             "var gone = new MessageChannel(); c.port1.postMessage(0, [gone.port1]);"
             "c.port2.onmessage = e => got.push(e.data);"
             "function attempt(value, list) {"
             "  try { c.port1.postMessage(value, list); return 'posted'; }"
             "  catch (e) { return e.name + ': ' + e.message; } }");
  RunUntilIdle();
  // Sending gone.port1 away delivered a 0 to the same handler. Clearing the array makes the later
  // count cover only the attempts in the table.
  RunInFrame(frame_, "got = []");
  // Shared by two cases. In the second, d.port2 is listed while the value holds d.port1: listing a
  // port's peer does not stand for the port itself.
  const std::string not_transferred =
      "DataCloneError: Calling MessagePort.postMessage: A MessagePort can be sent only in the "
      "message's transfer list.";
  // Item numbers in the messages count from 0, and a duplicate is reported at its second
  // appearance: in [d.port1, d.port1] that is item 1.
  struct Case {
    const char* call;
    std::string result;
  } cases[] = {
      {"attempt({p: d.port1})", not_transferred},
      {"attempt([d.port1], [d.port2])", not_transferred},
      {"attempt({p: d.port1}, [d.port1, d.port1])",
       "DataCloneError: Calling MessagePort.postMessage: Item 1 of the transfer list is a "
       "MessagePort listed twice."},
      {"attempt({p: gone.port1}, [gone.port1])",
       "DataCloneError: Calling MessagePort.postMessage: Item 0 of the transfer list is a "
       "MessagePort that was already sent away."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(RunInFrame(frame_, c.call), c.result);
  }
  RunUntilIdle();
  EXPECT_EQ(RunInFrame(frame_, "got.length"), "0");
  // Nothing was neutered: d's ports still talk to each other.
  RunInFrame(frame_, "d.port2.onmessage = e => got.push(e.data); d.port1.postMessage('still');");
  RunUntilIdle();
  EXPECT_EQ(RunInFrame(frame_, "got.join()"), "still");
}

TEST_F(MessageChannelTest, TransferredBuffersArriveWholeAndLeaveThePoster) {
  // The buffer b is named twice in the value but listed once, and must arrive as a single buffer.
  // The buffer kept is not listed, so it is copied and the poster retains its own byte.
  RunInFrame(frame_,
             "var got = []; var c = new MessageChannel();"
             "c.port2.onmessage = e => got.push(e.data);"
             "var b = new Uint8Array([1, 2, 3]).buffer, kept = new Uint8Array([9]).buffer;"
             "c.port1.postMessage({b: b, again: b, kept: kept}, [b]);"
             "var after = [b.byteLength, kept.byteLength].join();"
             "function attempt(list) {"
             "  try { c.port1.postMessage('x', list); return 'posted'; }"
             "  catch (e) { return e.name; } }");
  // Read before the loop runs: the listed buffer is emptied by postMessage itself, not on
  // delivery.
  EXPECT_EQ(RunInFrame(frame_, "after"), "0,1");
  RunUntilIdle();
  EXPECT_EQ(RunInFrame(frame_,
                       "var m = got[0]; [Array.from(new Uint8Array(m.b)).join(' '),"
                       " m.b === m.again, Array.from(new Uint8Array(m.kept)).join(' ')].join()"),
            "1 2 3,true,9");
  // A detached buffer cannot travel again; a closed port still takes its buffers away.
  EXPECT_EQ(RunInFrame(frame_, "attempt([b])"), "DataCloneError");
  EXPECT_EQ(RunInFrame(frame_,
                       "var late = new ArrayBuffer(4); c.port1.close();"
                       "c.port1.postMessage(late, [late]); late.byteLength"),
            "0");
}

// A record's port reference names an index among the ports the reader is given; an index at or
// past their end, or a reader given none, fails the read.
TEST_F(MessageChannelTest, APortReferenceReadsBackOnlyAsAGivenPort) {
  // This test calls V8 directly instead of only through RunInFrame, so it needs its own handle
  // scope and must enter the frame's context itself.
  v8::HandleScope scope(isolate());
  v8::Local<v8::Context> context = MainContextOf(frame_);
  v8::Context::Scope enter(context);
  RunInFrame(frame_, "var sent = new MessageChannel(); var value = {p: sent.port1};");
  // Reads a script global by name. This works because the script declares them with var, which
  // makes them properties of the global object; let or const would not.
  auto global = [&](const char* name) {
    return context->Global()
        ->Get(context, v8::String::NewFromUtf8(isolate(), name).ToLocalChecked())
        .ToLocalChecked();
  };
  v8::Local<v8::Value> port = global("sent")
                                  .As<v8::Object>()
                                  ->Get(context, v8::String::NewFromUtf8Literal(isolate(), "port1"))
                                  .ToLocalChecked();
  ScriptContextState* state = ScriptContextState::FromContext(context);
  TransferableLists lists;
  // The list must hold the very port the value refers to, or the serializer would refuse the
  // value. As its only entry, the port is written as index 0.
  lists.message_ports.push_back(NativeOfWrapper(port.As<v8::Object>()));
  BindingErrorState errors(isolate(), kOperationContext, "MessagePort", "postMessage");
  PlainRefPointer<ClonedValueData> data =
      SerializeScriptValue(state, global("value"), &lists, errors);
  // Fatal checks, because the reads below dereference the record.
  ASSERT_TRUE(data);
  ASSERT_FALSE(errors.HadError());

  // Given the same list, index 0 resolves to the original port, so p comes back as the same script
  // object and not as a new port.
  v8::Local<v8::Value> read = DeserializeScriptValue(state, data.get(), &lists.message_ports);
  ASSERT_TRUE(read->IsObject());
  EXPECT_TRUE(read.As<v8::Object>()
                  ->Get(context, v8::String::NewFromUtf8Literal(isolate(), "p"))
                  .ToLocalChecked()
                  ->StrictEquals(port));
  std::vector<WrappableObject*> none;
  // With an empty list, index 0 is already past the end. The whole value reads as null, not as an
  // object lacking p; passing no list at all has the same result.
  EXPECT_TRUE(DeserializeScriptValue(state, data.get(), &none)->IsNull());
  EXPECT_TRUE(DeserializeScriptValue(state, data.get())->IsNull());
}

TEST_F(MessageChannelTest, AStartedPortOutlivesItsScriptReferences) {
  // Once the function returns, script holds only port1, through keep. Nothing in script names
  // port2 or its handler any more, though assigning onmessage has started that port.
  RunInFrame(frame_,
             "var log = [], keep;"
             "(function() { var c = new MessageChannel();"
             "  c.port2.onmessage = e => log.push(e.data); keep = c.port1; })();");
  // The stack state tells the collector to expect no heap pointers on the stack, so a stale one
  // cannot keep port2 alive and hide a missing reference.
  isolate()->RequestGarbageCollectionForTesting(
      v8::Isolate::kFullGarbageCollection,
      v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers);
  RunInFrame(frame_, "keep.postMessage('alive')");
  RunUntilIdle();
  EXPECT_EQ(RunInFrame(frame_, "log.join()"), "alive");
}

TEST_F(MessageChannelTest, RefusedTransferListsPostNothing) {
  RunInFrame(frame_,
             "var got = []; var c = new MessageChannel(), d = new MessageChannel();"
             "var b = new ArrayBuffer(2);"
             "c.port2.onmessage = e => got.push(e.data);"
             "function attempt(list) {"
             "  try { c.port1.postMessage('x', list); return 'posted'; }"
             "  catch (e) { return e.name; } }");
  // The DataCloneError rows are lists of real ports or buffers that may not be sent: duplicates,
  // or the port being posted on. The TypeError rows fail earlier, as something that is no list of
  // transferable objects. In [b, d.port1, d.port1] the buffer is valid and precedes the fault, so
  // it would lose its bytes if items were detached before the whole list was checked.
  struct Case {
    const char* list;
    const char* result;
  } cases[] = {
      {"[d.port1, d.port1]", "DataCloneError"},
      {"[c.port1]", "DataCloneError"},
      {"[b, b]", "DataCloneError"},
      {"[b, d.port1, d.port1]", "DataCloneError"},
      {"[null]", "TypeError"},
      {"[{}]", "TypeError"},
      {"7", "TypeError"},
  };
  // Values whose record holds more than wire bytes cannot travel either (they would arrive null).
  RunInFrame(frame_,
             "function attemptValue(value) {"
             "  try { c.port1.postMessage(value, [d.port1]); return 'posted'; }"
             "  catch (e) { return e.name; } }");
  // The transfer list here is valid and only the value is refused. Should d.port1 be neutered
  // before that refusal, the 'still' message at the end would not arrive.
  EXPECT_EQ(RunInFrame(frame_,
                       "attemptValue(new WebAssembly.Module("
                       "    new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0])))"),
            "DataCloneError");
  // SharedArrayBuffer is not exposed in every configuration, so this case runs only where the
  // constructor exists.
  if (RunInFrame(frame_, "typeof SharedArrayBuffer") == "function") {
    EXPECT_EQ(RunInFrame(frame_, "attemptValue(new SharedArrayBuffer(4))"), "DataCloneError");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(RunInFrame(frame_, std::string("attempt(") + c.list + ")"), c.result);
  }
  RunUntilIdle();
  EXPECT_EQ(RunInFrame(frame_, "got.length"), "0");
  // Nothing was neutered or detached: d's ports still talk to each other, b keeps its bytes.
  EXPECT_EQ(RunInFrame(frame_, "b.byteLength"), "2");
  // Posts from d.port1, the port that the refused calls named, so its arrival shows that the port
  // and its peer are still connected.
  RunInFrame(frame_, "d.port2.onmessage = e => got.push(e.data); d.port1.postMessage('still');");
  RunUntilIdle();
  EXPECT_EQ(RunInFrame(frame_, "got.join()"), "still");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Needs only a frame: these checks use synchronous dispatch and never run the task loop.
class MessageEventInitTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  InProcessFrame* frame_ = nullptr;
};

TEST_F(MessageEventInitTest, InitReplacesTheMessageOutsideDispatch) {
  // The expected text starts with a comma because join() writes the undefined data from before the
  // call as an empty string. The data is the given object itself, not a clone, and ports is one
  // frozen array returned at each read. The later steps reuse this event: an init call from inside
  // its own listener is ignored, and one whose last argument cannot be converted leaves even the
  // type 'note', so conversion has to finish before anything is stored.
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
