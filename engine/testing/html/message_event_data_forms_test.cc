// The forms a message event's data arrives in (a text, an engine object, an array buffer, a
// structured clone with channels still to be made into ports), as the page's listeners read them,
// and the native initMessageEvent, which leaves an event being dispatched alone.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/bindings/core/array_buffer_object.h"
#include "engine/dom/events/message_event.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/ref_string.h"
#include "engine/html/window_object.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/ipc/message_channel_endpoint.h"

namespace engine {
namespace {

class MessageEventDataFormsTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    ShowPage("<script>var last; addEventListener('message', e => { last = e; });</script>");
  }
  void Deliver(MessageEvent* event) { (void)frame_->window()->DispatchTrustedEvent(event); }
  static RefString Text(const char* text) { return InternedString(text).string(); }
};

TEST_F(MessageEventDataFormsTest, EachDataFormReadsAsItsScriptValueOncePerWrapper) {
  ArrayBufferObject* buffer = ArrayBufferObject::CreateZeroed(4);
  ASSERT_NE(buffer, nullptr);
  struct Case {
    const char* name;
    MessageEvent* event;
    const char* reads;
  } cases[] = {
      {"text", MessageEvent::CreateWithText(Text("hello"), "https://o.example"),
       "string,hello,https://o.example"},
      {"object", MessageEvent::CreateWithObject(frame_->document(), "o"),
       "object,true,o"},
      {"array buffer", MessageEvent::CreateWithArrayBuffer(buffer, "o"), "object,4,o"},
      {"no array buffer", MessageEvent::CreateWithArrayBuffer(nullptr, "o"), "object,null,o"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Deliver(c.event);
    EXPECT_EQ(Run("(d => [typeof d, d === document ? true : d instanceof ArrayBuffer"
                  " ? d.byteLength : String(d), last.origin].join())(last.data)"),
              c.reads);
    // The same value at every read.
    EXPECT_EQ(Run("last.data === last.data"), "true");
  }
  // A buffer read from two events is the same script buffer.
  Deliver(MessageEvent::CreateWithArrayBuffer(buffer, "o"));
  Run("var first = last.data");
  Deliver(MessageEvent::CreateWithArrayBuffer(buffer, "o"));
  EXPECT_EQ(Run("first === last.data"), "true");
}

TEST_F(MessageEventDataFormsTest, InitMessageEventChangesNothingWhileTheEventIsDispatched) {
  MessageEvent* event = MessageEvent::CreateWithText(Text("old"), "o");
  event->set_event_phase(kEventPhaseAtTarget);
  event->InitMessageEvent(Text("changed"), true, true, Text("new"), "p", "id", nullptr, {});
  event->InitMessageEvent(Text("changed"), true, true, PlainRefPointer<ClonedValueData>(), "p",
                          "id", nullptr, {});
  EXPECT_EQ(event->type(), Text("message"));
  EXPECT_EQ(event->data_kind(), MessageEvent::DataKind::kText);
  EXPECT_EQ(event->text_data(), Text("old"));
  EXPECT_EQ(event->origin(), "o");

  event->set_event_phase(kEventPhaseNone);
  event->InitMessageEvent(Text("changed"), true, false, Text("new"), "p", "id", nullptr, {});
  EXPECT_EQ(event->type(), Text("changed"));
  EXPECT_TRUE(event->bubbles());
  EXPECT_EQ(event->text_data(), Text("new"));
  EXPECT_EQ(event->last_event_id(), "id");
  EXPECT_TRUE(event->extra_text().IsEmpty() && !event->extra_text().IsNull());

  // The script form alike: a listener's initMessageEvent on the event it handles does nothing.
  EXPECT_EQ(Run("const e = new MessageEvent('message', {data: 1});"
                "addEventListener('message', ev => ev.initMessageEvent('other', true, true, 2),"
                "  {once: true});"
                "dispatchEvent(e); [e.type, e.data, e.bubbles].join()"),
            "message,1,false");
}

TEST_F(MessageEventDataFormsTest, EntanglePortsMakesTheChannelsThePortsOfTheContext) {
  runtime_base::MessageChannelEndpointVector channels;
  auto [a, a_peer] = runtime_base::MessageChannelEndpoint::CreatePair();
  auto [b, b_peer] = runtime_base::MessageChannelEndpoint::CreatePair();
  channels.push_back(std::move(a));
  channels.push_back(std::move(b));
  MessageEvent* event = MessageEvent::Create(PlainRefPointer<ClonedValueData>(), "o", "7", nullptr,
                                             std::move(channels), Text("extra"));
  EXPECT_EQ(event->channel_count(), 2u);
  EXPECT_TRUE(event->ports().empty());
  event->EntanglePorts(frame_->document());
  EXPECT_EQ(event->channel_count(), 0u);
  ASSERT_EQ(event->ports().size(), 2u);
  Deliver(event);
  EXPECT_EQ(Run("[last.ports.length, last.ports[0] instanceof MessagePort,"
                " last.ports[0] !== last.ports[1], last.lastEventId, last.data].join()"),
            "2,true,true,7,");
  // A second call finds no channels and leaves no ports.
  event->EntanglePorts(frame_->document());
  EXPECT_TRUE(event->ports().empty());
}

}  // namespace
}  // namespace engine
