#include "engine/inspector/examined_frames.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/trace/test/trace_test_support.h"
#include "base/trace/trace_category.h"
#include "base/trace/traced_value.h"
#include "engine/frame/frame_id_registry.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/page_inspection_session.h"
#include "engine/inspector/protocol_messages.h"
#include "engine/inspector/protocol_value.h"

namespace engine {
namespace {

using InspectedFramesTest = FrameTest;

// An instant event carries its one argument object under "data", at the thread and time given
// (or the calling thread's, now); while its category is off nothing is stored and the handle is
// null.
TEST(InstantTraceEventTest, RecordsOneStructuredArgument) {
  const base::TraceCategory* category = base::GetCategoryEnabled("kiln.test.instant");
  auto value = [](int number) {
    auto data = std::make_unique<base::TracedValue>();
    data->SetInt("n", number);
    return data;
  };
  base::ResetTraceRecorderForTesting();
  EXPECT_TRUE(EmitInstantTraceEvent(category, "Off", value(0)).is_null());
  base::StartTraceRecordingForTesting("kiln.test.instant");
  EXPECT_FALSE(EmitInstantTraceEvent(category, "Now", value(1)).is_null());
  EXPECT_FALSE(EmitInstantTraceEventAt(category, "Given", value(2), 77, 123456).is_null());
  std::vector<std::string> events = base::StopTraceRecordingForTesting();
  ASSERT_EQ(events.size(), 2u);
  struct Case {
    const char* name;
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      {"Now", {"\"ph\":\"I\"", "\"name\":\"Now\"", "\"args\":{\"data\":{\"n\":1}}", "\"s\":\"t\""}},
      {"Given", {"\"ph\":\"I\"", "\"tid\":77", "\"ts\":123456", "\"args\":{\"data\":{\"n\":2}}"}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    for (const std::string& part : cases[i].parts) {
      EXPECT_NE(events[i].find(part), std::string::npos) << part << " in " << events[i];
    }
  }
}

TEST_F(InspectedFramesTest, FramesInTreeOrderAndByOrigin) {
  InProcessFrame* root = NewFrame("https", "a.example");
  InProcessFrame* first = NewFrame("https", "b.example", root);
  InProcessFrame* inner = NewFrame("https", "a.example", first);
  InProcessFrame* second = NewFrame("https", "b.example", root);
  InspectedFrames frames(root);
  EXPECT_EQ(frames.Frames(), (std::vector<InProcessFrame*>{root, first, inner, second}));
  // A subtree's frames stay inside it.
  EXPECT_EQ(InspectedFrames(first).Frames(), (std::vector<InProcessFrame*>{first, inner}));
  EXPECT_EQ(frames.FrameWithSecurityOrigin(MakeProtocolText("https://b.example")), first);
  EXPECT_EQ(frames.FrameWithSecurityOrigin(MakeProtocolText("https://a.example")), root);
  EXPECT_EQ(frames.FrameWithSecurityOrigin(MakeProtocolText("https://c.example")), nullptr);
}

TEST_F(InspectedFramesTest, Identifiers) {
  InProcessFrame* root = NewFrame("https", "a.example");
  InProcessFrame* child = NewFrame("https", "b.example", root);
  InProcessFrame* elsewhere = NewFrame("https", "c.example");
  InspectedFrames frames(root);
  EXPECT_EQ(RefStringToUtf8(MakeProtocolIdentifier(7)), std::to_string(getpid()) + ".7");
  std::string id = std::to_string(FrameIdRegistry::Instance().IdForFrame(child));
  EXPECT_EQ(RefStringToUtf8(ProtocolIdOfFrame(child)), std::to_string(getpid()) + "." + id);
  EXPECT_EQ(ParseProtocolIdentifier(frames, MakeProtocolText(("x." + id).c_str())), child);
  EXPECT_EQ(ParseProtocolIdentifier(frames, MakeProtocolText(("1." + id).c_str())), child);
  EXPECT_EQ(ParseProtocolIdentifier(frames, MakeProtocolText(id.c_str())), nullptr);
  EXPECT_EQ(ParseProtocolIdentifier(frames, MakeProtocolText("1.x")), nullptr);
  EXPECT_EQ(ParseProtocolIdentifier(frames, RefString()), nullptr);
  std::string other = "1." + std::to_string(FrameIdRegistry::Instance().IdForFrame(elsewhere));
  EXPECT_EQ(ParseProtocolIdentifier(frames, MakeProtocolText(other.c_str())), nullptr);
  EXPECT_EQ(ParseProtocolIdentifier(frames, MakeProtocolText("1.0")), nullptr);
  EXPECT_EQ(ParseProtocolIdentifier(frames, MakeProtocolText("1.4294967297")), nullptr);
}

// A frame keeps its protocol identifier while attached; once it detaches the identifier names
// nothing, and the next frame gets a new one.
TEST_F(InspectedFramesTest, IdentifiersAreTheFramesRegistryIdsAndAreNeverGivenTwice) {
  InProcessFrame* root = NewFrame("https", "a.example");
  InProcessFrame* child = NewFrame("https", "a.example", root);
  InspectedFrames frames(root);
  RefString root_id = ProtocolIdOfFrame(root);
  RefString child_id = ProtocolIdOfFrame(child);
  EXPECT_NE(RefStringToUtf8(root_id), RefStringToUtf8(child_id));
  EXPECT_EQ(RefStringToUtf8(ProtocolIdOfFrame(child)), RefStringToUtf8(child_id));
  EXPECT_EQ(ParseProtocolIdentifier(frames, child_id), child);
  child->Detach(FrameDetachType::kRemoval);
  EXPECT_EQ(ParseProtocolIdentifier(frames, child_id), nullptr);
  InProcessFrame* next = NewFrame("https", "a.example", root);
  RefString next_id = ProtocolIdOfFrame(next);
  EXPECT_NE(RefStringToUtf8(next_id), RefStringToUtf8(child_id));
  EXPECT_EQ(ParseProtocolIdentifier(frames, next_id), next);
  EXPECT_EQ(ParseProtocolIdentifier(frames, root_id), root);
}

// The session of a frame answers through its connection: commands of domains no agent serves
// get "not found" with their id, and nothing is sent once the session is gone.
TEST_F(InspectedFramesTest, PageSessionAnswersThroughItsConnection) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  std::vector<std::string> sent;
  auto session =
      PageInspectionSession::Open(frame, [&sent](std::string text) { sent.push_back(text); });
  session->DispatchMessage(R"({"id":3,"method":"Traffic.disable"})");
  session->DispatchMessage(R"({"id":4,"method":"Traffic.enable","params":{"t":"\u00e9"}})");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], std::string(R"({"error":{"code":-32601,"message":")") + kMethodNotFoundPrefix +
                         "Traffic.disable" + kMethodNotFoundSuffix + R"("},"id":3})");
  EXPECT_EQ(sent[1], std::string(R"({"error":{"code":-32601,"message":")") + kMethodNotFoundPrefix +
                         "Traffic.enable" + kMethodNotFoundSuffix + R"("},"id":4})");
  session.reset();
  EXPECT_EQ(sent.size(), 2u);
}

}  // namespace
}  // namespace engine
