/*
 * Checks how uses of deprecated features and style properties are counted and turned into console
 * warnings, on real frames and pages made by the base fixture. A console client installed for the
 * length of each test copies messages into the fixture's vector, and the tests compare that vector
 * and the page's feature recorder after each use. Messages pile up over a test, so an expected
 * count includes the earlier ones. The client and the pointer it writes through are global, so
 * both are cleared before the fixture object goes away.
 */
#include "engine/frame/deprecation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/console/console_message_client.h"

namespace engine {
namespace {

// The client is a plain function that carries no state, so it finds the running test's vector
// here. Null outside a test, when Record drops what it is given.
std::vector<ConsoleMessage>* g_messages = nullptr;

void Record(const ConsoleMessage& message) {
  if (g_messages != nullptr) g_messages->push_back(message);
}

class DeprecationTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    g_messages = &messages_;
    SetConsoleMessageClient(&Record);
  }
  void TearDown() override {
    // Detached before the base class tears down, so a message written during that teardown cannot
    // reach the vector.
    SetConsoleMessageClient(nullptr);
    g_messages = nullptr;
    FrameTest::TearDown();
  }

  // Returns the texts of all messages so far without clearing them, checking on the way that each
  // is a deprecation warning.
  std::vector<std::string> Warnings() {
    std::vector<std::string> texts;
    for (const ConsoleMessage& message : messages_) {
      EXPECT_EQ(message.source, kConsoleSourceDeprecation);
      EXPECT_EQ(message.level, kConsoleLevelWarning);
      texts.push_back(message.text);
    }
    return texts;
  }

  std::vector<ConsoleMessage> messages_;
};

TEST_F(DeprecationTest, AFeatureWarnsOncePerPage) {
  InProcessFrame* first = NewFrame("https", "a.example");
  InProcessFrame* other = NewFrame("https", "b.example");
  const std::string text = RefStringToUtf8(FeatureMessageText(168));
  ASSERT_FALSE(text.empty());

  // The three entry points end at the same page's recorder, so only the first call finds 168
  // uncounted: three uses, one text.
  CountDeprecationAndWarn(first, 168);
  CountDeprecationForDocument(first->document(), 168);
  CountDeprecationForContext(first->document(), 168);
  EXPECT_TRUE(first->page()->feature_use_recorder().IsCounted(168));
  EXPECT_EQ(Warnings(), std::vector<std::string>{text});
  // Another page warns on its own.
  CountDeprecationAndWarn(other, 168);
  EXPECT_EQ(Warnings(), (std::vector<std::string>{text, text}));
  // Nothing without a frame, a document or a context.
  CountDeprecationAndWarn(nullptr, 14);
  CountDeprecationForDocument(nullptr, 14);
  CountDeprecationForContext(nullptr, 14);
  EXPECT_EQ(messages_.size(), 2u);
}

TEST_F(DeprecationTest, AMutedPageCountsNothingAndWarnsLater) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  Page* page = frame->page();
  // A muted use must leave no mark in the recorder or in the page's property set; otherwise the
  // uses after unmuting would not be the first, and the count would stay below two.
  page->MuteDeprecations();
  CountDeprecationAndWarn(frame, 57);
  WarnOnDeprecatedProperty(frame, 216);
  EXPECT_FALSE(page->feature_use_recorder().IsCounted(57));
  EXPECT_TRUE(messages_.empty());
  page->UnmuteDeprecations();
  CountDeprecationAndWarn(frame, 57);
  WarnOnDeprecatedProperty(frame, 216);
  EXPECT_EQ(messages_.size(), 2u);
  EXPECT_TRUE(page->feature_use_recorder().IsCounted(57));
}

TEST_F(DeprecationTest, AMutedRecorderWarnsOnEveryUse) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  FeatureUseRecorder& recorder = frame->page()->feature_use_recorder();
  // Here the recorder is muted, not the page. A use is then not remembered, so each one looks like
  // the first: two uses give two warnings, and 14 stays uncounted.
  recorder.Mute();
  CountDeprecationAndWarn(frame, 14);
  CountDeprecationAndWarn(frame, 14);
  recorder.Unmute();
  EXPECT_EQ(messages_.size(), 2u);
  EXPECT_FALSE(recorder.IsCounted(14));
}

TEST_F(DeprecationTest, AFeatureWithoutAMessageIsCountedSilently) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  // Guards the premise: if 15 had a message, the silence checked below would mean nothing.
  ASSERT_TRUE(FeatureMessageText(15).IsNull());
  CountDeprecationAndWarn(frame, 15);
  EXPECT_TRUE(frame->page()->feature_use_recorder().IsCounted(15));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(DeprecationTest, SharedMessagesAreIdentical) {
  // Each group holds features that must give one and the same text.
  const std::vector<std::vector<FeatureId>> groups = {
      {562, 1141}, {666, 1144}, {1245, 1247}, {1343, 1344}, {564, 1147, 1807}};
  for (const auto& group : groups) {
    SCOPED_TRACE(group.front());
    RefString first = FeatureMessageText(group.front());
    ASSERT_FALSE(first.IsNull());
    for (FeatureId id : group)
      EXPECT_EQ(RefStringToUtf8(FeatureMessageText(id)), RefStringToUtf8(first));
  }
  // Every listed feature has a text, distinct from those it shares nothing with.
  const FeatureId listed[] = {14,   57,   102,  155,  166,  167,  168,  169,  170,  171,
                              198,  283,  304,  393,  467,  471,  520,  531,  532,  538,
                              539,  581,  668,  670,  779,  987,  1064, 1273, 1428, 1429,
                              1697, 1786, 1817, 1823, 1829, 1862, 1868, 1914, 1966};
  std::vector<std::string> texts;
  for (FeatureId id : listed) {
    std::string text = RefStringToUtf8(FeatureMessageText(id));
    EXPECT_FALSE(text.empty()) << id;
    EXPECT_EQ(text.find('%'), std::string::npos) << id;
    // Compares each text with those before it, so every pair is checked once. Ids from the groups
    // above are not in the list, since members of one group would fail here.
    for (const std::string& seen : texts) EXPECT_NE(text, seen) << id;
    texts.push_back(text);
  }
}

TEST_F(DeprecationTest, APropertyWarnsOncePerPageWithAMessageOnly) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  // The second round finds 216 and 728 already remembered, so the loop's six calls leave two
  // messages.
  for (int i = 0; i < 2; ++i) {
    WarnOnDeprecatedProperty(frame, 216);
    WarnOnDeprecatedProperty(frame, 728);
    // Not deprecated: never written, its bit never set.
    WarnOnDeprecatedProperty(frame, 217);
  }
  WarnOnDeprecatedProperty(frame, 100000);
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].text, RefStringToUtf8(PropertyDeprecationText(216)));
  EXPECT_NE(messages_[0].timestamp, 0);
  EXPECT_FALSE(frame->page()->warned_deprecated_properties().Test(217));
  EXPECT_TRUE(PropertyDeprecationText(217).IsEmpty());
  // Empty but not null, unlike a feature without a message, whose text is null.
  EXPECT_FALSE(PropertyDeprecationText(217).IsNull());
  for (uint32_t id : {207u, 216u, 724u, 725u, 728u}) {
    EXPECT_FALSE(PropertyDeprecationText(id).IsEmpty()) << id;
  }
}

TEST_F(DeprecationTest, CrossOriginUseCountsOnlyAcrossOrigins) {
  InProcessFrame* top = NewFrame("https", "a.example");
  InProcessFrame* same = NewFrame("https", "a.example", top);
  InProcessFrame* cross = NewFrame("https", "b.example", top);
  // The child frames belong to the top frame's page, so its recorder shows a use in either child.
  FeatureUseRecorder& recorder = top->page()->feature_use_recorder();
  CountCrossOriginDeprecationForDocument(same->document(), 57);
  EXPECT_FALSE(recorder.IsCounted(57));
  EXPECT_TRUE(messages_.empty());
  CountCrossOriginDeprecation(cross, 57);
  EXPECT_TRUE(recorder.IsCounted(57));
  EXPECT_EQ(messages_.size(), 1u);
  CountCrossOriginDeprecationForDocument(nullptr, 57);
}

}  // namespace
}  // namespace engine
