// Pictures of what the headless desktop shows on its own behalf while nobody looks: popup menus
// and dialogs. Their answers come from scenarios at once (runtime_base/ui/menu_runner.h,
// win/dialogs/dialog_responder.h), so no window stays on the screen for a dump to show; the dump draws
// these pictures from the records instead, as the system would have drawn them.
//
//   using Item = win::MenuPictureItem;
//   std::vector<Item> items = {{u"&Open", u"Ctrl+O", Item::kCommand, false, true},
//                              {u"", u"", Item::kSeparator, false, true},
//                              {u"Recent", u"", Item::kSubmenu, false, true}};
//   win::SurfaceImage menu = win::DrawMenuPicture(items, 96);
//   win::DialogPicture question;
//   question.title = u"Export";
//   question.text = u"Replace the file?";
//   question.buttons = {u"Yes", u"No"};
//   win::SurfaceImage box = win::DrawDialogPicture(question, 96);
//
// Menus: a 1-pixel kMenuBorderColor border around kMenuBackgroundColor, one row per item of
// kMenuItemHeight (a separator kMenuSeparatorHeight, a grey line), at 96 DPI and scaled with the
// DPI: a check mark (U+2713) or a radio dot (U+25CF) before a checked item, the label (its '&'
// marks taken out, "&&" standing for '&') from kMenuLabelLeft, the accelerator right-aligned
// before the submenu arrow (U+25B8) column, in kMenuTextColor, or kMenuDisabledTextColor for a
// disabled item. The width fits the widest label and accelerator.
//
// Dialogs: a caption of the window's height in kActiveCaptionColor with the title, the text in
// lines broken at spaces to fit (and at every line break), the edit field of a dialog that asks
// for text (a white box framed in kDialogButtonBorderColor across the dialog, one line high, with
// its text), the check box with its label, and a button row along the bottom: the buttons
// right-aligned, each at least kDialogButtonWidth wide, their labels centred. The width grows with
// the text up to kDialogMaxWidth.
//
// Pure functions of their arguments (and of the desktop's face, win/desktop/desktop_text.h); any thread.

#ifndef WIN_DESKTOP_SYSTEM_PICTURES_H_
#define WIN_DESKTOP_SYSTEM_PICTURES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "win/geometry.h"
#include "win/desktop/window_surface.h"

namespace win {

inline constexpr std::uint32_t kMenuBackgroundColor = 0xFFF2F2F2;
inline constexpr std::uint32_t kMenuBorderColor = 0xFF969696;
inline constexpr std::uint32_t kMenuSeparatorColor = 0xFFC8C8C8;
inline constexpr std::uint32_t kMenuTextColor = 0xFF000000;
inline constexpr std::uint32_t kMenuDisabledTextColor = 0xFF8C8C8C;
inline constexpr int kMenuItemHeight = 22;
inline constexpr int kMenuSeparatorHeight = 9;
inline constexpr int kMenuLabelLeft = 28;

inline constexpr std::uint32_t kDialogBackgroundColor = 0xFFFFFFFF;
inline constexpr std::uint32_t kDialogButtonRowColor = 0xFFF0F0F0;
inline constexpr std::uint32_t kDialogButtonColor = 0xFFE1E1E1;
inline constexpr std::uint32_t kDialogButtonBorderColor = 0xFFADADAD;
inline constexpr std::uint32_t kDialogTextColor = 0xFF000000;
inline constexpr int kDialogButtonWidth = 80;
inline constexpr int kDialogMinWidth = 320;
inline constexpr int kDialogMaxWidth = 560;

struct MenuPictureItem {
  enum Kind { kCommand, kCheck, kRadio, kSeparator, kSubmenu };
  std::u16string label;
  std::u16string accelerator;
  Kind kind = kCommand;
  bool checked = false;
  bool enabled = true;
};

struct DialogPicture {
  std::u16string title;
  std::u16string text;
  std::vector<std::u16string> buttons;
  // Empty: no check box.
  std::u16string check_label;
  bool checked = false;
  // A dialog that asks for text shows its edit field with `field_text` in it.
  bool has_field = false;
  std::u16string field_text;
};

// The label as a menu shows it: '&' marks taken out, "&&" read as '&'.
std::u16string MenuLabelText(const std::u16string& label);

// The pictures at `dpi` (96 for 0).
SurfaceImage DrawMenuPicture(const std::vector<MenuPictureItem>& items, UINT dpi);
SurfaceImage DrawDialogPicture(const DialogPicture& dialog, UINT dpi);

}  // namespace win

#endif  // WIN_DESKTOP_SYSTEM_PICTURES_H_
