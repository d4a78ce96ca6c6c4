// TextControlSelectionLink: a frame's selection owner as the text controls reach it. The controls
// sit below the editing layer and speak the records of engine/html/html_editing_hooks.h; the link
// turns those records into the owner's SelectionEndpoints and Positions and back, so that a
// focused control's setSelectionRange, select() and selectionStart/End set and read the frame's
// own selection.
//
//   InstallFrameSelectionOwners();   // installs the text controls' hooks too
//   editing_hooks::SelectionOwner* owner = editing_hooks::SelectionOwnerOf(*document);
//   owner->SetSelectionIfChanged(record, editing_hooks::kTextControlSelectionOptions);
//
// Each SelectionOwner holds its link (they live and die together). Main thread only.

#ifndef ENGINE_EDITING_SELECTION_TEXT_CONTROL_SELECTION_LINK_H_
#define ENGINE_EDITING_SELECTION_TEXT_CONTROL_SELECTION_LINK_H_

#include <stdint.h>

#include "engine/editing/positions/position.h"
#include "engine/html/html_editing_hooks.h"

namespace engine {

class SelectionOwner;

class TextControlSelectionLink final : public editing_hooks::SelectionOwner {
 public:
  explicit TextControlSelectionLink(engine::SelectionOwner* owner) : owner_(owner) {}
  TextControlSelectionLink(const TextControlSelectionLink&) = delete;
  TextControlSelectionLink& operator=(const TextControlSelectionLink&) = delete;

  // editing_hooks::SelectionOwner. The record is stored with character granularity.
  bool SetSelectionIfChanged(const editing_hooks::SelectionRecord& selection,
                             uint32_t options) override;
  void DidChangeSelection(uint32_t options) override;
  // The owner's granularity and its shown selection's kind without an update.
  int32_t Granularity() override;
  int32_t SelectionType() override;
  bool IsDirectional() override;
  // The stored ends: the base, and the earlier and later of base and extent.
  editing_hooks::Position Base() override;
  editing_hooks::Position Start() override;
  editing_hooks::Position End() override;
  // Recomputes the shown selection (the caller brought style and layout up to date); then its
  // start and end.
  void Refresh() override;
  editing_hooks::Position VisibleStart() override;
  editing_hooks::Position VisibleEnd() override;
  bool ContainsPoint(IntPoint contents_point) override;

 private:
  engine::SelectionOwner* owner_;
};

// The two position forms converted: every anchor kind keeps its meaning (a place before the
// children of a node is offset 0 in it).
editing_hooks::Position ToControlPosition(const Position& position);
Position FromControlPosition(const editing_hooks::Position& position);

// Installs the text controls' hooks that hand out each frame's link (the selection owner of the
// frame that shows the document, none for a document its frame no longer shows) and the frame's
// editing behaviour; null removes them. InstallFrameSelectionOwners and its uninstall call these.
void InstallTextControlSelectionHooks();
void UninstallTextControlSelectionHooks();
// How those hooks find the spell checker of a document's frame (null: the controls' notices go
// nowhere); the editing layer above, which makes the checkers, installs it.
using SpellCheckControllerLookup = editing_hooks::SpellCheckController* (*)(Document& document);
void SetTextControlSpellCheckControllerLookup(SpellCheckControllerLookup lookup);

}  // namespace engine

#endif  // ENGINE_EDITING_SELECTION_TEXT_CONTROL_SELECTION_LINK_H_
