#include "engine/html/forms/list_type_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "runtime_base/ui/input_event_records.h"

namespace engine {
namespace {

class TestList final : public ListTypeSearchSource {
 public:
  explicit TestList(std::vector<std::u16string> options) : options_(std::move(options)) {}
  int32_t SelectedOptionIndex() const override { return selected; }
  int32_t OptionCount() const override { return static_cast<int32_t>(options_.size()); }
  RefString OptionTextAt(int32_t index) const override {
    const std::u16string& text = options_[static_cast<size_t>(index)];
    return MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
  }
  int32_t selected = -1;

 private:
  std::vector<std::u16string> options_;
};

// A keypress of `c`, `seconds` after a fixed start.
KeyboardEvent* Press(char16_t c, double seconds) {
  static const double kStart = runtime_base::CurrentInputTimeStamp() - 1000;
  runtime_base::KeyEventRecord record = runtime_base::MakeKeyEventRecord();
  record.header.kind = runtime_base::kInputCharacter;
  record.header.time_stamp = kStart + seconds;
  record.text[0] = c;
  return KeyboardEvent::CreateFromNative(nullptr, record);
}

constexpr uint32_t kPrefixAndCycle = kListTypeSearchPrefix | kListTypeSearchCycleFirstCharacter;

class ListTypeSearchTest : public DomTest {
 protected:
  struct Key {
    char16_t c;
    double seconds;
    int32_t expected;
  };
  // Types the keys in order, selecting what each returns.
  void Type(TestList* list, uint32_t flags, std::initializer_list<Key> keys) {
    ListTypeSearch search(list);
    int step = 0;
    for (const Key& key : keys) {
      SCOPED_TRACE(step++);
      int32_t index = search.HandleEvent(*Press(key.c, key.seconds), flags);
      EXPECT_EQ(index, key.expected);
      if (index >= 0) list->selected = index;
    }
  }
};

TEST_F(ListTypeSearchTest, RepeatedFirstCharacterCycles) {
  TestList list({u"apple", u"banana", u"blueberry", u"cherry"});
  Type(&list, kPrefixAndCycle, {{'b', 100, 1}, {'b', 100.1, 2}, {'b', 100.2, 1}});
  // Without the cycling flag the repeated character is a longer prefix that nothing starts with.
  list.selected = -1;
  Type(&list, kListTypeSearchPrefix, {{'b', 100, 1}, {'b', 100.1, -1}});
}

TEST_F(ListTypeSearchTest, PrefixesAndTheTimeOut) {
  {
    TestList list({u"apple", u"banana", u"blueberry", u"cherry"});
    Type(&list, kPrefixAndCycle, {{'b', 10, 1}, {'l', 10.5, 2}});
  }
  {
    // After the time-out `l` starts a search of its own, which finds nothing.
    TestList list({u"apple", u"banana", u"blueberry", u"cherry"});
    Type(&list, kPrefixAndCycle, {{'b', 10, 1}, {'l', 12, -1}, {'c', 12.2, -1}, {'c', 14, 3}});
  }
  {
    // Leading spaces, no-break spaces and other white space are skipped; case is folded.
    TestList list({u"  \u00A0Zeta", u"\u2003alpha", u"\tALPINE"});
    Type(&list, kPrefixAndCycle, {{'A', 1, 1}, {'l', 1.1, 1}, {'p', 1.2, 1}, {'i', 1.3, 2}});
  }
  {
    TestList empty({});
    Type(&empty, kPrefixAndCycle, {{'a', 1, -1}});
  }
}

TEST_F(ListTypeSearchTest, OptionNumbers) {
  TestList list({u"one", u"two", u"three"});
  Type(&list, kListTypeSearchOptionNumber, {{'3', 1, 2}});
  Type(&list, kListTypeSearchOptionNumber, {{'0', 1, -1}});
  Type(&list, kListTypeSearchOptionNumber, {{'4', 1, -1}});
  Type(&list, kListTypeSearchOptionNumber, {{'1', 1, 0}, {'2', 1.1, -1}, {'2', 5, 1}});
  // With the prefix flag too, a number that names no option text still picks by position.
  Type(&list, kListTypeSearchPrefix | kListTypeSearchOptionNumber, {{'2', 1, 1}});
}

TEST_F(ListTypeSearchTest, AnOlderEventChangesNothing) {
  TestList list({u"apple", u"banana"});
  ListTypeSearch search(&list);
  EXPECT_EQ(search.HandleEvent(*Press('b', 20), kPrefixAndCycle), 1);
  list.selected = 1;
  EXPECT_EQ(search.HandleEvent(*Press('a', 19), kPrefixAndCycle), -1);
  EXPECT_EQ(search.typed_text(), u"b");
  // The next key still follows on from `b`.
  EXPECT_EQ(search.HandleEvent(*Press('a', 20.1), kPrefixAndCycle), 1);
  EXPECT_EQ(search.typed_text(), u"ba");
}

TEST(StripLeadingWhiteSpaceTest, WhiteSpaceClasses) {
  EXPECT_EQ(StripLeadingWhiteSpace(u" \t\n\v\f\r\u00A0x y"), u"x y");
  EXPECT_EQ(StripLeadingWhiteSpace(u"\u2002\u3000x"), u"x");
  // Characters 14-31 and the zero-width no-break space are not white space here.
  EXPECT_EQ(StripLeadingWhiteSpace(u"\u001Fx"), u"\u001Fx");
  EXPECT_EQ(StripLeadingWhiteSpace(u"\uFEFFx"), u"\uFEFFx");
  EXPECT_EQ(StripLeadingWhiteSpace(u"   "), u"");
}

}  // namespace
}  // namespace engine
