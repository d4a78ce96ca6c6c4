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

#ifndef ENGINE_DOM_DOCUMENT_RUNTIME_SWITCHES_H_
#define ENGINE_DOM_DOCUMENT_RUNTIME_SWITCHES_H_

namespace engine {

struct DocumentRuntimeSwitches {
  bool in_body_sheets = false;
  bool language_aware_form_controls = false;
  bool optional_side_record = false;
  static DocumentRuntimeSwitches& Current();
};

}  // namespace engine

#endif  // ENGINE_DOM_DOCUMENT_RUNTIME_SWITCHES_H_
