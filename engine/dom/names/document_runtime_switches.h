// DocumentRuntimeSwitches: the process-wide switches documents read, set at start-up (all off by
// default). Main thread only.
//
//   engine::DocumentRuntimeSwitches::Current().in_body_sheets = true;
//
// in_body_sheets: rendering waits only for the sheets that block it (those added before the
// body existed), not for every sheet that blocks scripts.
// language_aware_form_controls: form controls format for their element's language, so a
// document keeps one locale per language tag.
// optional_side_record: documents make the optional side record when asked for it.
// full_screen_feature_policy: a frame's feature policy, not its owner chain, decides whether it
// may use full-screen mode. standard_full_screen_api: scripts see a full-screen element inside a
// shadow tree as the host their scope holds. full_screen_view_notices_a and _b: a change of a
// full-screen stack is told to the frame view, unless full_screen_view_notices_off.

#ifndef ENGINE_DOM_NAMES_DOCUMENT_RUNTIME_SWITCHES_H_
#define ENGINE_DOM_NAMES_DOCUMENT_RUNTIME_SWITCHES_H_

namespace engine {

struct DocumentRuntimeSwitches {
  bool in_body_sheets = false;
  bool language_aware_form_controls = false;
  bool optional_side_record = false;
  bool full_screen_feature_policy = false;
  bool standard_full_screen_api = false;
  bool full_screen_view_notices_a = false;
  bool full_screen_view_notices_b = false;
  bool full_screen_view_notices_off = false;
  static DocumentRuntimeSwitches& Current();
};

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_DOCUMENT_RUNTIME_SWITCHES_H_
