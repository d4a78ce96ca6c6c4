#include "engine/dom/events/pointer_event.h"

namespace engine {

uint16_t ButtonsOfModifiers(uint32_t modifiers) {
  uint16_t buttons = 0;
  if (modifiers & kModifierLeftButton) buttons |= 1;
  if (modifiers & kModifierRightButton) buttons |= 2;
  if (modifiers & kModifierMiddleButton) buttons |= 4;
  if (modifiers & kModifierBackButton) buttons |= 8;
  if (modifiers & kModifierForwardButton) buttons |= 16;
  return buttons;
}

}  // namespace engine
