/*
 * Lays out and paints popup menus and dialogs as in-memory images, measuring first and painting
 * second. DrawMenuPicture and DrawDialogPicture put their 96-DPI constants through one Scale and
 * take the text size for the same DPI, so boxes and text grow together. The measuring pass fixes
 * the size before Blank allocates the pixels. The painting pass then walks the same items again
 * and has to arrive at the same row heights and button widths, or the contents no longer fit the
 * image. Backgrounds are filled before the text on them, since later painting covers earlier.
 */
#include "win/desktop/system_pictures.h"

#include <algorithm>
#include <cstddef>

#include "win/desktop/desktop_text.h"
#include "win/desktop/non_client_metrics.h"

namespace win {

namespace {

constexpr char16_t kCheckMark[] = u"\u2713";
constexpr char16_t kRadioDot[] = u"\u25CF";
constexpr char16_t kSubmenuArrow[] = u"\u25B8";
// Menu columns at 96 DPI: the mark column's left edge, the arrow column's width, the least gap
// between a label and its accelerator.
constexpr int kMenuMarkLeft = 8;
constexpr int kMenuArrowWidth = 20;
constexpr int kMenuAcceleratorGap = 24;
// Dialog spacing at 96 DPI.
constexpr int kDialogMargin = 16;
constexpr int kDialogLineGap = 4;
constexpr int kDialogButtonHeight = 24;
constexpr int kDialogButtonGap = 8;
constexpr int kDialogButtonPadding = 12;
constexpr int kDialogCheckBox = 13;

// Turns 96-DPI lengths into pixels. A DPI of 0 becomes kDefaultDpi here, so the font and metric
// calls take dpi() and not the caller's raw argument.
class Scale {
 public:
  explicit Scale(UINT dpi) : dpi_(dpi == 0 ? kDefaultDpi : dpi) {}
  // Adding 48, half of 96, rounds to the nearest pixel with halves going up: 9 at 144 DPI is (1296
  // + 48) / 96 = 14. The product is unsigned because dpi_ is, so `pixels` must not be negative.
  int operator()(int pixels) const { return static_cast<int>((pixels * dpi_ + 48) / 96); }
  UINT dpi() const { return dpi_; }

 private:
  UINT dpi_;
};

// Holds both sides to 1..kMaxSurfaceSide, so the image may differ from the size asked for; its
// real size is in image.width and image.height.
SurfaceImage Blank(int width, int height, std::uint32_t color) {
  SurfaceImage image;
  image.width = std::clamp(width, 1, kMaxSurfaceSide);
  image.height = std::clamp(height, 1, kMaxSurfaceSide);
  // The cast comes before the multiplication so that the product is formed in size_t and not in
  // int.
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, color);
  return image;
}

// Paints four one-pixel strips just inside the half-open `rect`, hence the `- 1` on the right and
// bottom. The line stays one pixel thick at every DPI.
void Frame(SurfaceImage* image, const RECT& rect, std::uint32_t color) {
  FillSurfaceRect(image, {rect.left, rect.top, rect.right, rect.top + 1}, color);
  FillSurfaceRect(image, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, color);
  FillSurfaceRect(image, {rect.left, rect.top, rect.left + 1, rect.bottom}, color);
  FillSurfaceRect(image, {rect.right - 1, rect.top, rect.right, rect.bottom}, color);
}

// The baseline that centres a line of text at `size` on the rows [top, bottom).
int CentredBaseline(int top, int bottom, int size) {
  // Ascent counts for and descent against, because the baseline lies below the middle of the text.
  // For rows 0 to 22 with ascent 11 and descent 3 it is (22 + 11 - 3 + 1) / 2 = 15: the text
  // covers rows 4 to 17, with four rows free on either side.
  return top + (bottom - top + DesktopTextAscent(size) - DesktopTextDescent(size) + 1) / 2;
}

// Measuring and painting both take row heights from here. Each row is rounded by itself, so
// heights must be summed after scaling: at 120 DPI three items take 3 * 28 = 84 pixels, while
// scaling 66 at once would give 83.
int MenuRowHeight(const MenuPictureItem& item, const Scale& scale) {
  return scale(item.kind == MenuPictureItem::kSeparator ? kMenuSeparatorHeight : kMenuItemHeight);
}

// The text broken into lines of at most `width` pixels: at every line break, and at the last
// space that keeps a line within the width (a word longer than the width stands alone, cut by the
// picture's edge).
std::vector<std::u16string> BreakLines(const std::u16string& text, int size, int width) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  // With `<=` an empty text still yields one empty line, and a closing line break yields an empty
  // last line: "a\n" becomes "a" and "". The loop ends because `start` moves past size() after the
  // last paragraph.
  while (start <= text.size()) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string paragraph = text.substr(start, end - start);
    std::u16string line;
    std::size_t word_start = 0;
    while (word_start <= paragraph.size()) {
      std::size_t word_end = paragraph.find(u' ', word_start);
      if (word_end == std::u16string::npos) word_end = paragraph.size();
      const std::u16string word = paragraph.substr(word_start, word_end - word_start);
      // An empty line takes the word without a space, so spaces that open a paragraph vanish. A
      // double space further on gives an empty word, which keeps the extra space unless the line
      // breaks there.
      const std::u16string longer = line.empty() ? word : line + u" " + word;
      // The first word of a line is accepted unmeasured; otherwise a word wider than `width` would
      // push out an empty line before it.
      if (!line.empty() && MeasureDesktopText(longer, size) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = longer;
      }
      word_start = word_end + 1;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

// Each '&' is skipped and the character after it is taken unexamined, so pairs are used up from
// the left: "&&&Go" gives '&' from the first two, then 'G' from the third mark, then 'o'.
std::u16string MenuLabelText(const std::u16string& label) {
  std::u16string shown;
  for (std::size_t i = 0; i < label.size(); ++i) {
    // A mark stands for the character after it; "&&" is a literal '&'; a last '&' is dropped.
    if (label[i] == u'&') ++i;
    if (i < label.size()) shown += label[i];
  }
  return shown;
}

SurfaceImage DrawMenuPicture(const std::vector<MenuPictureItem>& items, UINT dpi) {
  const Scale scale(dpi);
  const int size = DesktopTextSize(scale.dpi());
  int label_width = 0;
  int accelerator_width = 0;
  // The 2 is the top and bottom border, which does not scale. Without items the picture is those
  // two rows alone.
  int height = 2;
  for (const MenuPictureItem& item : items) {
    height += MenuRowHeight(item, scale);
    if (item.kind == MenuPictureItem::kSeparator) continue;
    label_width = std::max(label_width, MeasureDesktopText(MenuLabelText(item.label), size));
    accelerator_width = std::max(accelerator_width, MeasureDesktopText(item.accelerator, size));
  }
  // The widest label and the widest accelerator may belong to different items; adding both keeps
  // the accelerators in a column of their own, clear of every label.
  const int width = scale(kMenuLabelLeft) + label_width +
                    (accelerator_width > 0 ? scale(kMenuAcceleratorGap) + accelerator_width : 0) +
                    scale(kMenuArrowWidth) + 2;
  SurfaceImage image = Blank(width, height, kMenuBackgroundColor);
  Frame(&image, {0, 0, image.width, image.height}, kMenuBorderColor);
  int top = 1;
  for (const MenuPictureItem& item : items) {
    const int bottom = top + MenuRowHeight(item, scale);
    if (item.kind == MenuPictureItem::kSeparator) {
      // For rows 23 to 32 this is 27, leaving four rows above the line and four below.
      const int middle = (top + bottom) / 2;
      FillSurfaceRect(&image,
                      {scale(kMenuMarkLeft), middle, width - scale(kMenuMarkLeft), middle + 1},
                      kMenuSeparatorColor);
      top = bottom;
      continue;
    }
    const std::uint32_t color = item.enabled ? kMenuTextColor : kMenuDisabledTextColor;
    const int baseline = CentredBaseline(top, bottom, size);
    // The clip for the row's text leaves out the border columns.
    const RECT row = {1, top, width - 1, bottom};
    // The flag alone decides whether a mark appears; the kind only picks the dot or the check.
    if (item.checked) {
      DrawDesktopText(&image, item.kind == MenuPictureItem::kRadio ? kRadioDot : kCheckMark,
                      scale(kMenuMarkLeft), baseline, size, color, row);
    }
    DrawDesktopText(&image, MenuLabelText(item.label), scale(kMenuLabelLeft), baseline, size, color,
                    row);
    // The arrow column is kept free in rows without a submenu too, so all accelerators end at the
    // same x.
    const int arrow_left = width - 1 - scale(kMenuArrowWidth);
    if (!item.accelerator.empty()) {
      DrawDesktopText(&image, item.accelerator,
                      arrow_left - MeasureDesktopText(item.accelerator, size), baseline, size,
                      color, row);
    }
    if (item.kind == MenuPictureItem::kSubmenu) {
      DrawDesktopText(&image, kSubmenuArrow, arrow_left + scale(kMenuMarkLeft) / 2, baseline, size,
                      color, row);
    }
    top = bottom;
  }
  return image;
}

SurfaceImage DrawDialogPicture(const DialogPicture& dialog, UINT dpi) {
  const Scale scale(dpi);
  const int size = DesktopTextSize(scale.dpi());
  const int margin = scale(kDialogMargin);
  const int line_height =
      DesktopTextAscent(size) + DesktopTextDescent(size) + scale(kDialogLineGap);
  // The width: the widest of the text's lines, the check box and the button row, within bounds.
  int buttons_width = 0;
  for (const std::u16string& label : dialog.buttons) {
    buttons_width += std::max(scale(kDialogButtonWidth),
                              MeasureDesktopText(label, size) + 2 * scale(kDialogButtonPadding)) +
                     scale(kDialogButtonGap);
  }
  // The sum holds a gap after the last button as well: two 80-pixel buttons at 96 DPI give 176,
  // and 208 with the margins.
  int wanted = buttons_width + 2 * margin;
  for (const std::u16string& line : BreakLines(dialog.text, size, scale(kDialogMaxWidth))) {
    wanted = std::max(wanted, MeasureDesktopText(line, size) + 2 * margin);
  }
  if (!dialog.check_label.empty()) {
    wanted = std::max(wanted, MeasureDesktopText(dialog.check_label, size) +
                                  scale(kDialogCheckBox + kDialogButtonGap) + 2 * margin);
  }
  // The first breaking ignored the margins, so the text is broken again for the final width. At 96
  // DPI a 540-pixel line wants 572, is held to 560, and has to fit 528.
  const int width = std::clamp(wanted, scale(kDialogMinWidth), scale(kDialogMaxWidth));
  const std::vector<std::u16string> lines = BreakLines(dialog.text, size, width - 2 * margin);
  const int caption = GetSystemMetricsForDpi(kSmCyCaption, scale.dpi());
  const int text_top = caption + margin;
  // From here each top builds on the one above, and an absent field or check box adds nothing. At
  // 96 DPI, with a 23-pixel caption and one line of height L, the button row starts at 23 + 16 + L
  // + 16.
  const int field_top =
      text_top + static_cast<int>(lines.size()) * line_height + (dialog.has_field ? margin / 2 : 0);
  const int field_height = dialog.has_field ? line_height + scale(kDialogLineGap) : 0;
  const int check_top = field_top + field_height + (dialog.check_label.empty() ? 0 : margin);
  const int row_top = check_top + (dialog.check_label.empty() ? 0 : line_height) + margin;
  const int row_height = scale(kDialogButtonHeight) + 2 * scale(kDialogButtonGap);
  SurfaceImage image = Blank(width, row_top + row_height, kDialogBackgroundColor);

  FillSurfaceRect(&image, {0, 0, width, caption}, kActiveCaptionColor);
  const RECT title_clip = {margin / 2, 0, width - margin / 2, caption};
  DrawDesktopText(&image, FitDesktopText(dialog.title, size, RectWidth(title_clip)),
                  title_clip.left, CentredBaseline(0, caption, size), size, kActiveCaptionTextColor,
                  title_clip);
  // Clips text to the margins, which matters for a single word too wide to break.
  const RECT body = {margin, caption, width - margin, row_top};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int top = text_top + static_cast<int>(i) * line_height;
    DrawDesktopText(&image, lines[i], margin, CentredBaseline(top, top + line_height, size), size,
                    kDialogTextColor, body);
  }
  if (dialog.has_field) {
    const RECT field = {margin, field_top, width - margin, field_top + field_height};
    FillSurfaceRect(&image, field, kDialogBackgroundColor);
    Frame(&image, field, kDialogButtonBorderColor);
    const int inset = scale(kDialogLineGap);
    const RECT inside = {field.left + inset, field.top + 1, field.right - inset, field.bottom - 1};
    DrawDesktopText(&image, FitDesktopText(dialog.field_text, size, RectWidth(inside)), inside.left,
                    CentredBaseline(field.top, field.bottom, size), size, kDialogTextColor, inside);
  }
  if (!dialog.check_label.empty()) {
    const int box = scale(kDialogCheckBox);
    const int box_top = check_top + (line_height - box) / 2;
    Frame(&image, {margin, box_top, margin + box, box_top + box}, kDialogButtonBorderColor);
    if (dialog.checked) {
      DrawDesktopText(&image, kCheckMark, margin + 1, CentredBaseline(box_top, box_top + box, size),
                      size, kDialogTextColor, {margin, box_top, margin + box, box_top + box});
    }
    DrawDesktopText(&image, dialog.check_label, margin + box + scale(kDialogButtonGap),
                    CentredBaseline(check_top, check_top + line_height, size), size,
                    kDialogTextColor, body);
  }

  FillSurfaceRect(&image, {0, row_top, width, image.height}, kDialogButtonRowColor);
  int right = width - margin;
  // Buttons are placed from the right margin leftwards, so the labels are walked backwards to keep
  // their reading order. In a 320-pixel dialog "Yes", "No" puts No at 224 to 304 and Yes at 136 to
  // 216. The width formula must match the one in the measuring loop.
  for (auto label = dialog.buttons.rbegin(); label != dialog.buttons.rend(); ++label) {
    const int button_width =
        std::max(scale(kDialogButtonWidth),
                 MeasureDesktopText(*label, size) + 2 * scale(kDialogButtonPadding));
    const RECT button = {right - button_width, row_top + scale(kDialogButtonGap), right,
                         row_top + scale(kDialogButtonGap) + scale(kDialogButtonHeight)};
    FillSurfaceRect(&image, button, kDialogButtonColor);
    Frame(&image, button, kDialogButtonBorderColor);
    const std::u16string shown = FitDesktopText(*label, size, button_width - 4);
    DrawDesktopText(
        &image, shown, button.left + (button_width - MeasureDesktopText(shown, size)) / 2,
        CentredBaseline(button.top, button.bottom, size), size, kDialogTextColor, button);
    right = button.left - scale(kDialogButtonGap);
  }
  return image;
}

}  // namespace win
