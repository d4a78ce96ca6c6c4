#include "engine/html/forms/text_area_element.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/character_data.h"
#include "engine/html/forms/form_data.h"
#include "engine/html/forms/input_behavior.h"
#include "engine/html/forms/test/form_test_support.h"
#include "engine/html/forms/text_insertion_event.h"

namespace engine {
namespace {

class TextAreaElementTest : public FormTest {
 protected:
  TextAreaElement* NewArea(FormAttributes attributes = {}) {
    TextAreaElement* area = TextAreaElement::Create(*document());
    for (const auto& [name, value] : attributes) SetAttr(area, name, value);
    return Append(Root(), area);
  }
  static RefString Str16(const std::u16string& units) {
    return MakeRefString16(units.data(), static_cast<uint32_t>(units.size()));
  }
};

TEST_F(TextAreaElementTest, RowsAndColsFallBackToTheirDefaults) {
  struct Case {
    const char* rows;
    const char* cols;
    int32_t want_rows;
    int32_t want_cols;
  } cases[] = {
      {nullptr, nullptr, 2, 20}, {"0", "-3", 2, 20},     {"abc", "0", 2, 20},
      {"5", "40", 5, 40},        {" 7x", "12.5", 7, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rows ? c.rows : "(none)") + "/" + (c.cols ? c.cols : "(none)"));
    TextAreaElement* area = NewArea();
    if (c.rows) SetAttr(area, "rows", c.rows);
    if (c.cols) SetAttr(area, "cols", c.cols);
    EXPECT_EQ(area->rows(), c.want_rows);
    EXPECT_EQ(area->cols(), c.want_cols);
  }
}

TEST_F(TextAreaElementTest, WrapKeywordsSelectTheMode) {
  struct Case {
    const char* wrap;
    int32_t mode;
  } cases[] = {{"hard", kTextAreaWrapHard}, {"PHYSICAL", kTextAreaWrapHard},
               {"on", kTextAreaWrapHard},   {"off", kTextAreaWrapOff},
               {"soft", kTextAreaWrapSoft}, {"virtual", kTextAreaWrapSoft}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wrap);
    TextAreaElement* area = NewArea({{"wrap", c.wrap}});
    EXPECT_EQ(area->wrap_mode(), c.mode);
    RemoveAttr(area, "wrap");
    EXPECT_EQ(area->wrap_mode(), kTextAreaWrapSoft);
  }
}

// CR LF and a lone CR are each stored as one LF, by script and as the default value alike.
TEST_F(TextAreaElementTest, LineBreaksAreStoredAsLineFeeds) {
  TextAreaElement* area = NewArea();
  area->SetValue(Str("a\r\nb\rc"), ValueChangeEventBehavior::kNone,
                 TextFieldSelectionBehavior::kSetSelectionToEnd);
  EXPECT_EQ(Utf8Of(area->Value()), "a\nb\nc");
  EXPECT_TRUE(area->is_dirty());
  EXPECT_EQ(Utf8Of(area->InnerEditorValue()), "a\nb\nc");

  TextAreaElement* fresh = NewArea();
  fresh->SetDefaultValue(Str("x\r\ry\r\n"));
  EXPECT_EQ(Utf8Of(fresh->DefaultValue()), "x\n\ny\n");
  EXPECT_EQ(Utf8Of(fresh->Value()), "x\n\ny\n");
  EXPECT_FALSE(fresh->is_dirty());
}

// The default value (the text children) drives the value until script or the user sets one;
// a reset goes back to it and makes the value clean again.
TEST_F(TextAreaElementTest, DefaultValueFollowsChildrenUntilDirty) {
  TextAreaElement* area = NewArea();
  Append(area, NewText("first"));
  EXPECT_EQ(Utf8Of(area->Value()), "first");
  area->SetValue(Str("typed"), ValueChangeEventBehavior::kNone,
                 TextFieldSelectionBehavior::kSetSelectionToEnd);
  Append(area, NewText(" more"));
  EXPECT_EQ(Utf8Of(area->DefaultValue()), "first more");
  EXPECT_EQ(Utf8Of(area->Value()), "typed");
  EXPECT_FALSE(area->SaveFormControlState().values().empty());
  area->ResetImpl();
  EXPECT_EQ(Utf8Of(area->Value()), "first more");
  EXPECT_FALSE(area->is_dirty());
  EXPECT_TRUE(area->SaveFormControlState().values().empty());

  SavedControlState saved({Str("kept")});
  area->RestoreFormControlState(saved);
  EXPECT_EQ(Utf8Of(area->Value()), "kept");
  EXPECT_TRUE(area->is_dirty());
}

TEST_F(TextAreaElementTest, LengthsCountCrLfOnceAndNeverSplitSurrogates) {
  EXPECT_EQ(TextAreaElement::ComputeLengthForApiValue(Str("a\r\nb\rc\n")), 6u);
  struct Case {
    std::u16string text;
    uint32_t max;
    std::u16string kept;
  } cases[] = {
      {u"abcd", 2, u"ab"},
      {u"a\r\nbc", 2, u"a\r\n"},
      {u"a\U0001F600b", 2, u"a"},  // the pair would be cut after its first half
      {u"a\U0001F600b", 3, u"a\U0001F600"},
      {u"ab", 5, u"ab"},
      {u"ab", 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    RefString kept = TextAreaElement::SanitizeUserInputValue(Str16(c.text), c.max);
    EXPECT_EQ(Utf8Of(kept), Utf8Of(Str16(c.kept)));
  }
}

// With maxlength 3 and one character present, two inserted characters fit, three are cut to
// two; with two of three characters selected (focused), four are cut to two: the selection is
// freed by the insertion. A CR LF pair counts once.
TEST_F(TextAreaElementTest, MaxLengthCutsInsertedText) {
  struct Case {
    const char* value;
    const char* inserted;
    uint32_t selection_start;
    uint32_t selection_end;
    const char* kept;
  } cases[] = {
      {"a", "bc", 0, 0, "bc"},        {"a", "bcd", 0, 0, "bc"}, {"abc", "wxyz", 1, 3, "wx"},
      {"a", "\r\nbc", 0, 0, "\r\nb"}, {"a\nb", "cd", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " + " + c.inserted);
    TextAreaElement* area = NewArea({{"maxlength", "3"}});
    area->SetValue(Str(c.value), ValueChangeEventBehavior::kNone,
                   TextFieldSelectionBehavior::kSetSelectionToEnd);
    if (c.selection_end > c.selection_start) {
      area->SetFocusedState(true, 0);
      ASSERT_TRUE(area->FocusStateFlag());
      area->SetSelectionRange(c.selection_start, c.selection_end, kSelectionHasNoDirection);
    }
    auto* event = TextInsertionEvent::Create(Str(c.inserted));
    area->HandleTextInsertionEvent(event);
    EXPECT_EQ(Utf8Of(event->text()), c.kept);
    area->SetFocusedState(false, 0);
  }
}

// tooLong and tooShort answer only after a user edit: a script's value is neither (typing is
// shown by the running-page test).
TEST_F(TextAreaElementTest, ScriptValuesAreNeverTooLongOrTooShort) {
  TextAreaElement* area = NewArea({{"maxlength", "2"}, {"minlength", "5"}});
  area->SetValue(Str("abcd"), ValueChangeEventBehavior::kNone,
                 TextFieldSelectionBehavior::kSetSelectionToEnd);
  EXPECT_FALSE(area->TooLong());
  EXPECT_FALSE(area->TooShort());
  EXPECT_TRUE(area->IsValidElement());
}

TEST_F(TextAreaElementTest, RequiredEmptyValueIsMissingUnlessReadOnlyOrDisabled) {
  TextAreaElement* area = NewArea({{"required", ""}});
  EXPECT_TRUE(area->ValueMissing());
  SetAttr(area, "readonly", "");
  EXPECT_FALSE(area->ValueMissing());
  RemoveAttr(area, "readonly");
  SetAttr(area, "disabled", "");
  EXPECT_FALSE(area->ValueMissing());
  RemoveAttr(area, "disabled");
  area->SetValue(Str("x"), ValueChangeEventBehavior::kNone,
                 TextFieldSelectionBehavior::kSetSelectionToEnd);
  EXPECT_FALSE(area->ValueMissing());
}

// Hard wrapping submits a line break wherever a line of cols characters wraps (after the last
// space that fits, or inside a longer word); dirname adds the direction.
TEST_F(TextAreaElementTest, FormDataHasHardWrapsAndDirection) {
  TextAreaElement* area =
      NewArea({{"name", "t"}, {"cols", "5"}, {"wrap", "hard"}, {"dirname", "t.dir"}});
  area->SetValue(Str("ab cd efghijk\nxy"), ValueChangeEventBehavior::kNone,
                 TextFieldSelectionBehavior::kSetSelectionToEnd);
  FormData data;
  area->AppendToFormData(&data);
  ASSERT_EQ(data.entries().size(), 2u);
  EXPECT_EQ(Utf8Of(data.entries()[0].name), "t");
  // The entry list keeps line breaks as CR LF.
  EXPECT_EQ(Utf8Of(data.entries()[0].value), "ab cd \r\nefghi\r\njk\r\nxy");
  EXPECT_EQ(Utf8Of(data.entries()[1].name), "t.dir");
  EXPECT_EQ(Utf8Of(data.entries()[1].value), "ltr");

  SetAttr(area, "wrap", "soft");
  FormData soft;
  area->AppendToFormData(&soft);
  EXPECT_EQ(Utf8Of(soft.entries()[0].value), "ab cd efghijk\r\nxy");

  TextAreaElement* unnamed = NewArea();
  FormData none;
  unnamed->AppendToFormData(&none);
  EXPECT_TRUE(none.entries().empty());
}

TEST_F(TextAreaElementTest, InputThenChangeEventsForEventDrivenValues) {
  TextAreaElement* area = NewArea();
  RecordEvents(area, &events_, {"input", "change"});
  area->SetValue(Str("x"), ValueChangeEventBehavior::kInputThenChange,
                 TextFieldSelectionBehavior::kSetSelectionToEnd);
  const size_t after_first = events_.size();
  EXPECT_EQ(after_first, 2u);
  area->SetValue(Str("x"), ValueChangeEventBehavior::kInputThenChange,
                 TextFieldSelectionBehavior::kSetSelectionToEnd);
  EXPECT_EQ(events_.size(), after_first);  // the same value changes nothing
}

}  // namespace
}  // namespace engine
