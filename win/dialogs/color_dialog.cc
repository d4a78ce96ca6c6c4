#include "win/dialogs/color_dialog.h"

#include <algorithm>
#include <optional>

#include "win/dialogs/dialog_responder.h"

namespace win {

BOOL ChooseColorW(CHOOSECOLORW* choose) {
  if (choose == nullptr || choose->lStructSize != sizeof(CHOOSECOLORW) ||
      choose->lpCustColors == nullptr) {
    return 0;
  }
  DialogQuestion question{DialogKind::kColor, u"Color", u""};
  question.color = (choose->Flags & kCcRgbInit) != 0 ? choose->rgbResult & 0x00FFFFFF : 0;
  question.flags = choose->Flags;
  const std::optional<DialogAnswer> answer = DialogResponder::Get().Ask(question);
  if (!answer || answer->cancelled) return 0;
  if (answer->custom_colors) {
    const std::vector<uint32_t>& colors = *answer->custom_colors;
    const size_t count = std::min<size_t>(colors.size(), kCustomColorCount);
    for (size_t i = 0; i < count; ++i) choose->lpCustColors[i] = colors[i] & 0x00FFFFFF;
  }
  choose->rgbResult = answer->color ? *answer->color & 0x00FFFFFF : question.color;
  return 1;
}

}  // namespace win
