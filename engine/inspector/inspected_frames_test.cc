/*
 * Checks that frame lookups stay within the tree of a given root, and that a page session hands
 * its answers to the callback it was opened with. The lookup tests build small trees and compare
 * frame pointers. The session test collects the sent texts in a vector and compares them whole.
 */
#include "engine/inspector/inspected_frames.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/frame/in_process_frame.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/page_inspection_session.h"
#include "engine/inspector/protocol_messages.h"
#include "engine/inspector/protocol_value.h"

namespace engine {
namespace {

using InspectedFramesTest = FrameTest;

TEST_F(InspectedFramesTest, FramesInTreeOrderAndByOrigin) {
  InProcessFrame* root = NewFrame("https", "a.example");
  InProcessFrame* first = NewFrame("https", "b.example", root);
  InProcessFrame* inner = NewFrame("https", "a.example", first);
  InProcessFrame* second = NewFrame("https", "b.example", root);
  InspectedFrames frames(root);
  // A child's whole subtree comes before the next sibling, so inner precedes second; a
  // level-by-level walk would fail here.
  EXPECT_EQ(frames.Frames(), (std::vector<InProcessFrame*>{root, first, inner, second}));
  // A subtree's frames stay inside it.
  EXPECT_EQ(InspectedFrames(first).Frames(), (std::vector<InProcessFrame*>{first, inner}));
  // Both first and second match, and the earlier in tree order is returned; likewise root wins
  // over inner for a.example.
  EXPECT_EQ(frames.FrameWithSecurityOrigin(MakeProtocolText("https://b.example")), first);
  EXPECT_EQ(frames.FrameWithSecurityOrigin(MakeProtocolText("https://a.example")), root);
  EXPECT_EQ(frames.FrameWithSecurityOrigin(MakeProtocolText("https://c.example")), nullptr);
}

TEST_F(InspectedFramesTest, Identifiers) {
  InProcessFrame* root = NewFrame("https", "a.example");
  InProcessFrame* child = NewFrame("https", "b.example", root);
  // Made without a parent, so it exists but lies outside root's tree.
  InProcessFrame* elsewhere = NewFrame("https", "c.example");
  InspectedFrames frames(root);
  EXPECT_EQ(RefStringToUtf8(MakeProtocolIdentifier(7)), std::to_string(getpid()) + ".7");
  std::string id = std::to_string(child->id());
  // The number after the dot picks the frame: the prefixes x and 1 both give child.
  EXPECT_EQ(ParseProtocolIdentifier(frames, MakeProtocolText(("x." + id).c_str())), child);
  EXPECT_EQ(ParseProtocolIdentifier(frames, MakeProtocolText(("1." + id).c_str())), child);
  // Text without a dot, with a non-number after it, or null names no frame.
  EXPECT_EQ(ParseProtocolIdentifier(frames, MakeProtocolText(id.c_str())), nullptr);
  EXPECT_EQ(ParseProtocolIdentifier(frames, MakeProtocolText("1.x")), nullptr);
  EXPECT_EQ(ParseProtocolIdentifier(frames, RefString()), nullptr);
  std::string other = "1." + std::to_string(elsewhere->id());
  // The id belongs to a live frame, yet the lookup gives null because that frame is not under
  // root.
  EXPECT_EQ(ParseProtocolIdentifier(frames, MakeProtocolText(other.c_str())), nullptr);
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
  // The test runs no tasks, so both answers must arrive within the DispatchMessage calls.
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
