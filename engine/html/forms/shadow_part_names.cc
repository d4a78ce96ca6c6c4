/*
 * Builds the table of shadow part names on the first call and gives each later caller the same
 * object.
 */
#include "engine/html/forms/shadow_part_names.h"

namespace engine {

const ShadowPartNames& GetShadowPartNames() {
  // The lambda runs once, when control first reaches this static. The object comes from new and
  // has no matching delete, so no destructor runs at exit and the returned reference stays valid.
  // A field added to the struct needs its own assignment here, or it stays a default-constructed
  // name.
  static const ShadowPartNames* const kNames = [] {
    auto* names = new ShadowPartNames();
    names->text_field_container = InternedString("text-field-container");
    names->editing_view_port = InternedString("editing-view-port");
    names->inner_editor = InternedString("inner-editor");
    names->clear_button = InternedString("clear-button");
    names->placeholder = InternedString("placeholder");
    names->spin_button = InternedString("spin-button");
    names->picker_indicator = InternedString("picker-indicator");
    names->file_upload_button = InternedString("file-upload-button");
    names->slider_container = InternedString("slider-container");
    names->slider_track = InternedString("slider-track");
    names->slider_thumb = InternedString("slider-thumb");
    names->progress_inner = InternedString("progress-inner");
    names->progress_bar = InternedString("progress-bar");
    names->progress_value = InternedString("progress-value");
    names->meter_inner = InternedString("meter-inner");
    names->meter_value = InternedString("meter-value");
    return names;
  }();
  return *kNames;
}

}  // namespace engine
