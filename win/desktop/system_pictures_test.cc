#include "win/desktop/system_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "win/desktop/desktop_text.h"

namespace win {
namespace {

int CountOther(const SurfaceImage& image, const RECT& rect, std::uint32_t color) {
  int count = 0;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) count += image.At(x, y) != color;
  }
  return count;
}

// The darkest red channel of the rectangle (the pictures' texts are grey levels).
std::uint32_t Darkest(const SurfaceImage& image, const RECT& rect) {
  std::uint32_t darkest = 255;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      darkest = std::min<std::uint32_t>(darkest, (image.At(x, y) >> 16) & 0xFF);
    }
  }
  return darkest;
}

TEST(SystemPicturesTest, MenuLabelsLoseTheirMarks) {
  struct Case {
    std::u16string label, shown;
  };
  const Case cases[] = {{u"&File", u"File"}, {u"Save &As", u"Save As"},   {u"R&&D", u"R&D"},
                        {u"&&&Go", u"&Go"},  {u"Trailing&", u"Trailing"}, {u"Plain", u"Plain"},
                        {u"", u""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label.begin(), c.label.end()));
    EXPECT_EQ(MenuLabelText(c.label), c.shown);
  }
}

TEST(SystemPicturesTest, AMenuPictureShowsEveryItemInItsRow) {
  ASSERT_NE(GetDesktopFontFace(), nullptr);
  using Item = MenuPictureItem;
  const std::vector<Item> items = {{u"&Open", u"Ctrl+O", Item::kCommand, false, true},
                                   {u"", u"", Item::kSeparator, false, true},
                                   {u"Recent", u"", Item::kSubmenu, false, true},
                                   {u"Wrap", u"", Item::kCheck, true, true},
                                   {u"Delete", u"", Item::kCommand, false, false}};
  const SurfaceImage image = DrawMenuPicture(items, 96);
  // A border, then rows of 22 pixels and a separator of 9.
  ASSERT_EQ(image.height, 2 + 4 * 22 + 9);
  EXPECT_EQ(image.At(0, 0), kMenuBorderColor);
  EXPECT_EQ(image.At(image.width - 1, image.height - 1), kMenuBorderColor);
  const int right = image.width - 1;
  const RECT open = {1, 1, right, 23}, separator = {1, 23, right, 32}, recent = {1, 32, right, 54},
             wrap = {1, 54, right, 76}, gone = {1, 76, right, 98};
  const auto columns = [&](const RECT& row, int left, int end) {
    return RECT{left, row.top, end, row.bottom};
  };
  const int label_end = kMenuLabelLeft + MeasureDesktopText(u"Recent", 12) + 2;
  // Labels from x 28, in black (the disabled one in grey); no check marks but Wrap's.
  EXPECT_LT(Darkest(image, columns(open, kMenuLabelLeft, label_end)), 64u);
  EXPECT_LT(Darkest(image, columns(recent, kMenuLabelLeft, label_end)), 64u);
  const std::uint32_t grey = Darkest(image, columns(gone, kMenuLabelLeft, label_end));
  EXPECT_GE(grey, (kMenuDisabledTextColor >> 16) & 0xFF);  // never darker than the grey
  EXPECT_LT(grey, 160u);
  EXPECT_EQ(CountOther(image, columns(open, 1, kMenuLabelLeft), kMenuBackgroundColor), 0);
  EXPECT_GT(CountOther(image, columns(wrap, 1, kMenuLabelLeft), kMenuBackgroundColor), 10);
  // The accelerator ends where the arrow column begins; only the submenu has an arrow.
  const int arrows = right - 20;
  EXPECT_GT(CountOther(image, columns(open, arrows - 30, arrows), kMenuBackgroundColor), 10);
  EXPECT_EQ(CountOther(image, columns(open, arrows, right), kMenuBackgroundColor), 0);
  EXPECT_GT(CountOther(image, columns(recent, arrows, right), kMenuBackgroundColor), 5);
  EXPECT_EQ(CountOther(image, columns(recent, arrows - 30, arrows), kMenuBackgroundColor), 0);
  // The separator is one grey line.
  EXPECT_EQ(image.At(image.width / 2, 27), kMenuSeparatorColor);
  EXPECT_EQ(CountOther(image, columns(separator, 1, right), kMenuBackgroundColor),
            image.width - 2 * 8);
  // Twice the DPI, twice the rows; the same items, the same picture.
  EXPECT_EQ(DrawMenuPicture(items, 192).height, 2 + 4 * 44 + 18);
  EXPECT_EQ(DrawMenuPicture(items, 96).pixels, image.pixels);
}

TEST(SystemPicturesTest, ADialogPictureShowsItsTitleTextCheckBoxAndButtons) {
  ASSERT_NE(GetDesktopFontFace(), nullptr);
  DialogPicture dialog;
  dialog.title = u"Export";
  dialog.text = u"Replace the file?\nThe old one goes to the trash.";
  dialog.buttons = {u"Yes", u"No"};
  dialog.check_label = u"Do not ask again";
  const SurfaceImage image = DrawDialogPicture(dialog, 96);
  ASSERT_EQ(image.width, kDialogMinWidth);
  // The caption (23 rows at 96 DPI) with the title in it.
  EXPECT_EQ(image.At(image.width - 2, 2), kActiveCaptionColor);
  EXPECT_GT(CountOther(image, {8, 0, 80, 23}, kActiveCaptionColor), 30);
  // Two lines of text, then the check box, on white.
  int inked_rows = 0;
  for (int y = 23; y < image.height; ++y) {
    if (image.At(0, y) != kDialogBackgroundColor) break;
    inked_rows += CountOther(image, {16, y, image.width - 16, y + 1}, kDialogBackgroundColor) > 0;
  }
  EXPECT_GT(inked_rows, 20);
  // The button row: two buttons right-aligned, No last, each at least 80 wide.
  const int row = image.height - 20;
  EXPECT_EQ(image.At(image.width - 10, row), kDialogButtonRowColor);
  EXPECT_EQ(image.At(image.width - 16 - 40, row), kDialogButtonColor);
  EXPECT_EQ(image.At(image.width - 16 - 80 - 8 - 40, row), kDialogButtonColor);
  EXPECT_EQ(image.At(image.width - 16 - 80 - 8 - 80 - 8 - 4, row), kDialogButtonRowColor);
  // A dialog that asks for text has its edit field under the text, framed, with the text in it;
  // the picture grows by the field.
  DialogPicture asking;
  asking.title = u"Notes";
  asking.text = u"Your name?";
  asking.buttons = {u"OK", u"Cancel"};
  const SurfaceImage plain = DrawDialogPicture(asking, 96);
  asking.has_field = true;
  const SurfaceImage empty_field = DrawDialogPicture(asking, 96);
  EXPECT_GT(empty_field.height, plain.height);
  int frame_row = -1;
  for (int y = 23; y < empty_field.height && frame_row < 0; ++y) {
    if (empty_field.At(empty_field.width / 2, y) == kDialogButtonBorderColor) frame_row = y;
  }
  ASSERT_GT(frame_row, 23) << "the field's frame";
  EXPECT_EQ(empty_field.At(16, frame_row + 2), kDialogButtonBorderColor);
  asking.field_text = u"Bo";
  const SurfaceImage typed = DrawDialogPicture(asking, 96);
  EXPECT_GT(
      CountOther(typed, {18, frame_row + 1, 60, frame_row + 20}, kDialogBackgroundColor),
      CountOther(empty_field, {18, frame_row + 1, 60, frame_row + 20}, kDialogBackgroundColor));
  // A long text makes the picture wider, up to its limit, and breaks into more lines.
  dialog.text = std::u16string(200, u'w') + u" " + std::u16string(10, u'x');
  EXPECT_EQ(DrawDialogPicture(dialog, 96).width, kDialogMaxWidth);
}

}  // namespace
}  // namespace win
