#include "engine/dom/nodes/character_data.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/dom/events/mutation_event.h"
#include "engine/dom/hooks/live_range_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node_tree_dump.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

// Logs what the live ranges are told into the shared log.
class RecordingRanges final : public LiveRangeHooks {
 public:
  explicit RecordingRanges(DomLog* log) : log_(log), previous_(SetLiveRangeHooks(this)) {}
  ~RecordingRanges() override { SetLiveRangeHooks(previous_); }

  void DidInsertText(Document&, CharacterData* node, uint32_t offset, uint32_t length) override {
    log_->push_back("ranges: insert " + std::to_string(offset) + "+" + std::to_string(length) +
                    " of '" + Utf8(node->data()) + "'");
  }
  void DidRemoveText(Document&, CharacterData* node, uint32_t offset, uint32_t length) override {
    log_->push_back("ranges: remove " + std::to_string(offset) + "+" + std::to_string(length) +
                    " of '" + Utf8(node->data()) + "'");
  }
  void DidSplitText(Document&, Text* old_node) override {
    log_->push_back("ranges: split '" + Utf8(old_node->data()) + "'");
  }
  void DidMergeTextNodes(Document&, Text* merged_into, Node*, uint32_t offset) override {
    log_->push_back("ranges: merge at " + std::to_string(offset) + " into '" +
                    Utf8(merged_into->data()) + "'");
  }

 private:
  DomLog* log_;
  LiveRangeHooks* previous_;
};

class CharacterDataTest : public DomTest {
 protected:
  // A text node under a div of the document's body-less tree.
  Text* AttachedText(const char* data) {
    Element* div = NewElement("div");
    document()->AppendChild(div, &errors_);
    Text* text = NewText(data);
    div->AppendChild(text, &errors_);
    return text;
  }

  DomLog log_;
};

TEST_F(CharacterDataTest, CountsAreCutToTheEndAndOffsetsPastItAreErrors) {
  struct Case {
    const char* operation;
    uint32_t offset;
    uint32_t count;
    const char* expected;  // the data afterwards, or the substring
    int32_t code;
  };
  const Case cases[] = {
      // A count whose sum with the offset wraps stops at the end: the first character stays.
      {"delete", 1, UINT32_MAX, "a", kNoError},     {"delete", 3, 5, "abc", kNoError},
      {"delete", 4, 0, "abc", kIndexSizeErrorCode}, {"substring", 3, 5, "", kNoError},
      {"substring", 1, UINT32_MAX, "bc", kNoError}, {"substring", 4, 0, "", kIndexSizeErrorCode},
      {"insert", 3, 0, "abcX", kNoError},           {"insert", 4, 0, "abc", kIndexSizeErrorCode},
      {"replace", 1, 1, "aXc", kNoError},           {"replace", 1, UINT32_MAX, "aX", kNoError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.offset));
    Text* text = AttachedText("abc");
    BindingErrorState errors;
    std::string result;
    std::string op = c.operation;
    if (op == "delete") text->DeleteData(c.offset, c.count, &errors);
    if (op == "insert") text->InsertData(c.offset, Str("X"), &errors);
    if (op == "replace") text->ReplaceData(c.offset, c.count, Str("X"), &errors);
    if (op == "substring") {
      RefString part = text->SubstringData(c.offset, c.count, &errors);
      result = Utf8(part);
      EXPECT_EQ(part.IsNull(), c.code != kNoError);
    } else {
      result = Utf8(text->data());
    }
    EXPECT_EQ(errors.code(), c.code);
    EXPECT_EQ(result, c.expected);
  }
}

TEST_F(CharacterDataTest, LiveRangesHearOfTheChangeBeforeTheLegacyEvents) {
  RecordingEventListener* listener = RecordEvents(document(), &log_, {"DOMCharacterDataModified"});
  std::string values;
  listener->on_event = [&](Node*, Event* event) {
    auto* mutation = static_cast<MutationEvent*>(event);
    values = Utf8(mutation->previous_value()) + " -> " + Utf8(mutation->new_value());
  };
  RecordingRanges ranges(&log_);
  Text* text = AttachedText("hello");
  log_.clear();
  text->ReplaceData(1, 3, Str("EY"), &errors_);
  // The removal then the insertion at one offset, both before the event that a listener could
  // use to change the data again; the event carries the old and the new data.
  EXPECT_EQ(log_, (DomLog{"ranges: remove 1+3 of 'hEYo'", "ranges: insert 1+2 of 'hEYo'",
                          "event DOMCharacterDataModified at 'hEYo' (script forbidden: 0)"}));
  EXPECT_EQ(values, "hello -> hEYo");
  log_.clear();
  text->SetData(RefString());
  EXPECT_EQ(Utf8(text->data()), "");
  EXPECT_EQ(log_, (DomLog{"ranges: remove 0+4 of ''",
                          "event DOMCharacterDataModified at '' (script forbidden: 0)"}));
  // Deleting at the end removes nothing but still runs the whole update.
  log_.clear();
  text->DeleteData(0, 5, &errors_);
  EXPECT_EQ(errors_.code(), kNoError);
  EXPECT_EQ(log_, (DomLog{"ranges: remove 0+0 of ''",
                          "event DOMCharacterDataModified at '' (script forbidden: 0)"}));
}

TEST_F(CharacterDataTest, QuietAppendsAndShadowChangesFireNoLegacyEvents) {
  RecordEvents(document(), &log_, {"DOMCharacterDataModified", "DOMSubtreeModified"});
  RecordingRanges ranges(&log_);
  Text* text = AttachedText("a");
  log_.clear();
  uint64_t version = document()->tree_version();
  text->AppendDataQuietly(Str("b"));
  EXPECT_EQ(Utf8(text->data()), "ab");
  EXPECT_GT(document()->tree_version(), version);
  EXPECT_TRUE(log_.empty());
  // A script append tells the events but no range (nothing lies past the old end).
  text->AppendData(Str("c"));
  EXPECT_EQ(log_, (DomLog{"event DOMCharacterDataModified at 'abc' (script forbidden: 0)",
                          "event DOMSubtreeModified at 'abc' (script forbidden: 0)"}));
}

TEST_F(CharacterDataTest, SplitTextInsertsTheRestAfterTheNode) {
  RecordingRanges ranges(&log_);
  Text* text = AttachedText("abc");
  Text* rest = text->SplitText(3, &errors_);
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(Utf8(rest->data()), "");
  EXPECT_EQ(text->nextSibling(), rest);
  EXPECT_EQ(DumpNodeTree(*text->parentNode()), "<div>\n  \"abc\"\n  \"\"\n");
  EXPECT_EQ(text->SplitText(4, &errors_), nullptr);
  EXPECT_EQ(errors_.code(), kIndexSizeErrorCode);
  EXPECT_EQ(Utf8(text->data()), "abc");
  // Without a parent the new node stays unattached.
  BindingErrorState errors;
  Text* lone = NewText("xyz");
  Text* tail = lone->SplitText(1, &errors);
  EXPECT_EQ(Utf8(lone->data()), "x");
  EXPECT_EQ(Utf8(tail->data()), "yz");
  EXPECT_EQ(tail->parentNode(), nullptr);
  // The parentless split is no split for the ranges: they hear of the removed text instead.
  EXPECT_EQ(log_, (DomLog{"ranges: split 'abc'", "ranges: remove 1+2 of 'x'"}));
}

// The split's mutation events wait until the split is whole: the listeners see both halves and
// the ranges already moved.
TEST_F(CharacterDataTest, SplitTextHoldsItsMutationEventsUntilTheSplitIsDone) {
  RecordingRanges ranges(&log_);
  Text* text = AttachedText("abcdef");
  RecordEvents(document(), &log_, {"DOMNodeInserted", "DOMCharacterDataModified"});
  Text* rest = text->SplitText(2, &errors_);
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(log_, (DomLog{"ranges: split 'ab'",
                          "event DOMNodeInserted at 'cdef' (script forbidden: 0)",
                          "event DOMCharacterDataModified at 'ab' (script forbidden: 0)"}));
}

TEST_F(CharacterDataTest, WholeTextAndMergingFollowTheTextRun) {
  Element* div = NewElement("div");
  document()->AppendChild(div, &errors_);
  Text* first = NewText("a");
  div->AppendChild(first, &errors_);
  div->AppendChild(NewText(""), &errors_);
  div->AppendChild(CdataSection::Create(document(), Str("b")), &errors_);
  Text* third = NewText("c");
  div->AppendChild(third, &errors_);
  div->AppendChild(NewComment("stop"), &errors_);
  div->AppendChild(NewText("d"), &errors_);
  // CDATA joins the run; the comment ends it.
  EXPECT_EQ(Utf8(third->WholeText()), "abc");
  // Merging removes the empty sibling and stops at the CDATA section.
  first->MergeFollowingTextSiblings();
  EXPECT_EQ(DumpNodeTree(*div),
            "<div>\n  \"a\"\n  <![CDATA[b]]>\n  \"c\"\n  <!-- stop -->\n  \"d\"\n");
  // Replacing the whole text with nothing removes the run.
  EXPECT_EQ(third->ReplaceWholeText(RefString()), nullptr);
  EXPECT_EQ(DumpNodeTree(*div), "<div>\n  <!-- stop -->\n  \"d\"\n");
}

}  // namespace
}  // namespace engine
