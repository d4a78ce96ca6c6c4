#include "win/dialogs/color_dialog.h"

#include <gtest/gtest.h>

#include "win/dialogs/dialog_responder.h"
#include "win/desktop/system_colors.h"

namespace win {
namespace {

class ColorDialogTest : public testing::Test {
 protected:
  void SetUp() override { DialogResponder::Get().Reset(); }
  void TearDown() override { DialogResponder::Get().Reset(); }

  CHOOSECOLORW Choose(COLORREF initial) {
    CHOOSECOLORW choose = {};
    choose.lStructSize = sizeof(choose);
    choose.rgbResult = initial;
    choose.lpCustColors = custom_;
    choose.Flags = kCcRgbInit | kCcFullOpen | kCcAnyColor;
    return choose;
  }

  COLORREF custom_[kCustomColorCount] = {0x1, 0x2, 0x3};
};

TEST_F(ColorDialogTest, TheAnswerGivesTheColourAndTheCustomColours) {
  DialogAnswer answer;
  answer.kind = DialogKind::kColor;
  answer.color = 0x0000FF00;
  answer.custom_colors = std::vector<uint32_t>{0xAA, 0xBB};
  DialogResponder::Get().AddAnswer(answer);
  CHOOSECOLORW choose = Choose(0x000000FF);
  EXPECT_EQ(sizeof(choose), 72u);
  ASSERT_TRUE(ChooseColorW(&choose));
  EXPECT_EQ(choose.rgbResult, 0x0000FF00u);
  EXPECT_EQ(custom_[0], 0xAAu);
  EXPECT_EQ(custom_[1], 0xBBu);
  EXPECT_EQ(custom_[2], 0x3u) << "the rest stay";
  const std::vector<DialogRecord> asked = DialogResponder::Get().Asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].question.kind, DialogKind::kColor);
  EXPECT_EQ(asked[0].question.color, 0x000000FFu);
  EXPECT_EQ(asked[0].question.flags, 259u);
}

TEST_F(ColorDialogTest, NoAnswerOrACancelChangesNothing) {
  DialogAnswer cancel;
  cancel.kind = DialogKind::kColor;
  cancel.cancelled = true;
  cancel.custom_colors = std::vector<uint32_t>{0xAA};
  DialogResponder::Get().AddAnswer(cancel);
  for (int round = 0; round < 2; ++round) {  // the cancel, then no answer at all
    SCOPED_TRACE(round);
    CHOOSECOLORW choose = Choose(0x00123456);
    EXPECT_FALSE(ChooseColorW(&choose));
    EXPECT_EQ(choose.rgbResult, 0x00123456u);
    EXPECT_EQ(custom_[0], 0x1u);
  }
  // An answer without a colour keeps the one the dialog opened on.
  DialogAnswer plain;
  plain.kind = DialogKind::kColor;
  DialogResponder::Get().AddAnswer(plain);
  CHOOSECOLORW choose = Choose(0x00123456);
  EXPECT_TRUE(ChooseColorW(&choose));
  EXPECT_EQ(choose.rgbResult, 0x00123456u);
  // Malformed structures are refused before asking.
  CHOOSECOLORW no_colors = Choose(0);
  no_colors.lpCustColors = nullptr;
  EXPECT_FALSE(ChooseColorW(&no_colors));
  CHOOSECOLORW short_size = Choose(0);
  short_size.lStructSize = 40;
  EXPECT_FALSE(ChooseColorW(&short_size));
  EXPECT_FALSE(ChooseColorW(nullptr));
  EXPECT_EQ(DialogResponder::Get().Asked().size(), 3u);
}

TEST(SystemColorTableTest, TheTableHasIndexesZeroToThirtyButTwentyFive) {
  ResetSystemColorsForTesting();
  struct Case {
    int index;
    bool known;
    COLORREF color;
  };
  const Case kCases[] = {{0, true, 0xC8C8C8}, {17, true, 0x6D6D6D}, {30, true, 0xF0F0F0},
                         {25, false, 0},      {31, false, 0},       {-1, false, 0}};
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.index);
    EXPECT_EQ(IsSystemColorIndex(test.index), test.known);
    EXPECT_EQ(GetSysColor(test.index), test.color);
    EXPECT_EQ(SetDesktopSystemColor(test.index, 0x010203), test.known);
  }
  EXPECT_EQ(GetSysColor(17), 0x010203u);
  ResetSystemColorsForTesting();
  EXPECT_EQ(GetSysColor(17), 0x6D6D6Du);
  DWORD accent = 0;
  BOOL opaque = 1;
  EXPECT_EQ(DwmGetColorizationColor(&accent, &opaque), kSOk);
  EXPECT_EQ(accent, 0xC40078D7u);
  EXPECT_FALSE(opaque);
  EXPECT_EQ(DwmGetColorizationColor(nullptr, &opaque), kEInvalidArg);
}

}  // namespace
}  // namespace win
