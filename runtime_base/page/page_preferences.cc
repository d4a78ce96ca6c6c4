#include "runtime_base/page/page_preferences.h"

namespace runtime_base {
namespace {

DisplayParameters ComputeDisplayParameters() {
  // The headless desktop has no user settings for these: its defaults are those of a fresh
  // desktop session.
  DisplayParameters parameters;
  parameters.caret_blink_interval_ms = 530;
  parameters.focus_ring_color = 0xFF101010;
  parameters.active_selection_background = 0xFF0078D7;
  parameters.active_selection_foreground = 0xFFFFFFFF;
  parameters.inactive_selection_background = 0xFFCCCCCC;
  parameters.inactive_selection_foreground = 0xFF000000;
  return parameters;
}

}  // namespace

const DisplayParameters& GetDisplayParameters() {
  static const DisplayParameters parameters = ComputeDisplayParameters();
  return parameters;
}

void ApplyDisplayParameters(PagePreferences* preferences) {
  preferences->display = GetDisplayParameters();
}

}  // namespace runtime_base
