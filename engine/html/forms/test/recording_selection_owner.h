// Test stand-ins for the editing layer as the text controls see it: a selection owner that
// records what the controls set and answers what the test sets, a spell checker that records what
// it is told (the engine has none yet), and hooks that hand both out for every document with the
// editing-behaviour setting the test chooses.
//
//   engine::RecordingEditingHooks editing;             // installed while it lives
//   editing.owner.start = {text, 1, engine::editing_hooks::kOffsetInAnchor};
//   control->SelectionStart();                          // 1 while the control is focused
//
// For tests of the HTML layer that need a selection they control; the engine's frames use the
// editing layer's owners (TextControlSelectionLink). Main thread only.

#ifndef ENGINE_HTML_FORMS_TEST_RECORDING_SELECTION_OWNER_H_
#define ENGINE_HTML_FORMS_TEST_RECORDING_SELECTION_OWNER_H_

#include <stdint.h>

#include <vector>

#include "engine/html/html_editing_hooks.h"

namespace engine {

class RecordingSelectionOwner final : public editing_hooks::SelectionOwner {
 public:
  struct SetCall {
    editing_hooks::SelectionRecord selection;
    uint32_t options = 0;
  };

  bool SetSelectionIfChanged(const editing_hooks::SelectionRecord& selection,
                             uint32_t options) override {
    set_calls.push_back({selection, options});
    return true;
  }
  void DidChangeSelection(uint32_t options) override { did_change_options.push_back(options); }
  int32_t Granularity() override { return granularity; }
  int32_t SelectionType() override { return type; }
  bool IsDirectional() override { return directional; }
  editing_hooks::Position Base() override { return base; }
  editing_hooks::Position Start() override { return start; }
  editing_hooks::Position End() override { return end; }
  void Refresh() override { ++refreshes; }
  editing_hooks::Position VisibleStart() override { return start; }
  editing_hooks::Position VisibleEnd() override { return end; }

  std::vector<SetCall> set_calls;
  std::vector<uint32_t> did_change_options;
  int32_t granularity = editing_hooks::kCharacterGranularity;
  int32_t type = editing_hooks::kCaretSelection;
  bool directional = false;
  editing_hooks::Position base;
  editing_hooks::Position start;
  editing_hooks::Position end;
  int refreshes = 0;
};

// A spell checker that records the controls it hears of, in order.
class RecordingSpellCheckController final : public editing_hooks::SpellCheckController {
 public:
  void ElementNotification(Element& control) override { notified.push_back(&control); }
  void DidEndEditingOnTextField(Element& field) override { ended.push_back(&field); }

  std::vector<Element*> notified;
  std::vector<Element*> ended;
};

class RecordingEditingHooks final : public editing_hooks::HtmlEditingHooks {
 public:
  RecordingEditingHooks() : previous_(editing_hooks::SetHtmlEditingHooks(this)) {}
  ~RecordingEditingHooks() override { editing_hooks::SetHtmlEditingHooks(previous_); }
  RecordingEditingHooks(const RecordingEditingHooks&) = delete;
  RecordingEditingHooks& operator=(const RecordingEditingHooks&) = delete;

  editing_hooks::SelectionOwner* SelectionOwnerOf(Document&) override { return &owner; }
  int32_t EditingBehavior(Document&) override { return editing_behavior; }
  editing_hooks::SpellCheckController* SpellCheckControllerOf(Document&) override {
    return &spell_checker;
  }

  RecordingSelectionOwner owner;
  RecordingSpellCheckController spell_checker;
  int32_t editing_behavior = 0;

 private:
  editing_hooks::HtmlEditingHooks* previous_;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_TEST_RECORDING_SELECTION_OWNER_H_
