// The common colour dialog of our headless desktop: ChooseColorW asks the dialog responder
// (win/dialogs/dialog_responder.h) for a "color" answer instead of showing a window, so a run never
// blocks; an answer gives the colour chosen and, when it names them, the custom colours the user
// left. No answer is a logged cancel: the dialog returns 0 and changes nothing.
//
//   win::COLORREF custom[16] = {};
//   win::CHOOSECOLORW choose = {};
//   choose.lStructSize = sizeof(choose);
//   choose.rgbResult = 0x000000FF;                          // opens on pure red
//   choose.lpCustColors = custom;
//   choose.Flags = win::kCcRgbInit | win::kCcFullOpen | win::kCcAnyColor;
//   if (win::ChooseColorW(&choose)) ...choose.rgbResult is the colour picked
//
// Every dialog is recorded (with the colour it opened on and its flags) in the responder's
// questions, and so in a desktop dump's "dialogs". Any thread may call; the dialog is modal to
// its caller only.

#ifndef WIN_DIALOGS_COLOR_DIALOG_H_
#define WIN_DIALOGS_COLOR_DIALOG_H_

#include "win/desktop/gdi.h"
#include "win/desktop/window.h"

namespace win {

inline constexpr DWORD kCcRgbInit = 0x1;     // CC_RGBINIT
inline constexpr DWORD kCcFullOpen = 0x2;    // CC_FULLOPEN
inline constexpr DWORD kCcAnyColor = 0x100;  // CC_ANYCOLOR
inline constexpr int kCustomColorCount = 16;

struct CHOOSECOLORW {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF* lpCustColors;
  DWORD Flags;
  LPARAM lCustData;
  void* lpfnHook;
  const char16_t* lpTemplateName;
};

// Non-zero when a colour was chosen (then in rgbResult); 0 for a cancel, for a null or
// wrongly sized structure and for one without its 16 custom colours.
BOOL ChooseColorW(CHOOSECOLORW* choose);

}  // namespace win

#endif  // WIN_DIALOGS_COLOR_DIALOG_H_
