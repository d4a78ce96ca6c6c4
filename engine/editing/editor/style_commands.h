// The style commands of the editing command table (engine/editing/editor/editing_command_table.h):
// executors that set inline or paragraph styles on the selection (colours, fonts, decorations,
// vertical alignment, text alignment, writing direction) or toggle one on and off, and the state
// and value functions that report whether the selection has a style and which value it has. An
// executor builds a property set of one or two properties and hands it to the frame editor,
// which keeps it as the typing style at a caret or styles the selected range.
//
//   (void)ToggleStyleForSource(frame, kCommandOriginScript, kInputTypeFormatBold,
//                              kPropertyFontWeight, "normal", "bold");
//   int32_t bold = StyleStateForSelection(frame, kPropertyFontWeight, "bold");   // 0, 1 or 2
//
// The page's editing behaviour kind decides what a toggle and a state look at: kind 0 (and a
// frame without a page) the selection's start, any other kind the whole selection. Executors run
// script (the editor's input events). Main thread only.

#ifndef ENGINE_EDITING_EDITOR_STYLE_COMMANDS_H_
#define ENGINE_EDITING_EDITOR_STYLE_COMMANDS_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

class DisplaySelection;
class Event;
class InProcessFrame;
class PropertySet;
class EditStyle;
struct EditingCommandRecord;

// The writing directions SelectionTextDirection answers.
enum SelectionWritingDirection : int32_t {
  kSelectionDirectionNatural = 0,
  kSelectionDirectionLeftToRight = 1,
  kSelectionDirectionRightToLeft = 2,
};

// The page's editing behaviour kind for `frame` (0 without a page).
int32_t EditingBehaviorKindOf(InProcessFrame& frame);

// --- Shared operations (true when the command counts as handled).
// A script's set is applied as it is; a user's only when it is not empty and the selection's
// start is richly editable (a plain-text-only editor keeps its text unstyled). Other sources:
// false.
bool ApplyStyleForSource(InProcessFrame& frame, uint32_t source, int32_t input_kind,
                         const PropertySet* set);
// `property` parsed from `value` (an empty text leaves the set empty), applied as above.
bool ApplyPropertyValueForSource(InProcessFrame& frame, uint32_t source, int32_t property,
                                 const RefString& value);
// Turns `property` to `off` when the selection has it at `on`, else to `on`.
bool ToggleStyleForSource(InProcessFrame& frame, uint32_t source, int32_t input_kind,
                          int32_t property, const char* off, const char* on);
// The same under an explicit editing behaviour kind.
bool ToggleStyleForBehaviorKind(InProcessFrame& frame, uint32_t source, int32_t input_kind,
                                int32_t property, const char* off, const char* on,
                                int32_t behavior_kind);
// Turns the decoration `keyword` (underline, line-through) off where the selection's start shows
// it and on where it does not, keeping the other decorations the start shows. False when the start
// has no style.
bool ToggleTextDecorationForSource(InProcessFrame& frame, uint32_t source, int32_t input_kind,
                                   int32_t keyword);
// Whether the selection has `property` at `text`: 0, 1 or (under a nonzero behaviour kind) 2.
int32_t StyleStateForSelection(InProcessFrame& frame, int32_t property, const char* text);
int32_t StyleStateForBehaviorKind(InProcessFrame& frame, int32_t property, const char* text,
                                  int32_t behavior_kind);
// The writing direction of the selection (SelectionWritingDirection); `*not_decisive` ends true
// when nested or conflicting embeddings make the answer no answer.
int32_t SelectionTextDirection(const DisplaySelection& selection, const EditStyle* typing_style,
                               bool* not_decisive);
// 1 when the selection's writing direction is `direction` decisively, else 0.
int32_t WritingDirectionState(InProcessFrame& frame, int32_t direction);

// --- Executors (the table's execute signature; the event is ignored).
bool ExecuteBackColor(InProcessFrame& frame, Event* event, uint32_t source, const RefString& value);
bool ExecuteFontName(InProcessFrame& frame, Event* event, uint32_t source, const RefString& value);
bool ExecuteFontSizeDelta(InProcessFrame& frame, Event* event, uint32_t source,
                          const RefString& value);
bool ExecuteForeColor(InProcessFrame& frame, Event* event, uint32_t source, const RefString& value);
bool ExecuteFontSize(InProcessFrame& frame, Event* event, uint32_t source, const RefString& value);
bool ExecuteUnscript(InProcessFrame& frame, Event* event, uint32_t source, const RefString& value);
bool ExecuteToggleBold(InProcessFrame& frame, Event* event, uint32_t source,
                       const RefString& value);
bool ExecuteToggleItalic(InProcessFrame& frame, Event* event, uint32_t source,
                         const RefString& value);
bool ExecuteToggleSubscript(InProcessFrame& frame, Event* event, uint32_t source,
                            const RefString& value);
bool ExecuteToggleSuperscript(InProcessFrame& frame, Event* event, uint32_t source,
                              const RefString& value);
bool ExecuteToggleUnderline(InProcessFrame& frame, Event* event, uint32_t source,
                            const RefString& value);
bool ExecuteToggleStrikethrough(InProcessFrame& frame, Event* event, uint32_t source,
                                const RefString& value);
bool ExecuteJustifyFull(InProcessFrame& frame, Event* event, uint32_t source,
                        const RefString& value);
bool ExecuteJustifyCenter(InProcessFrame& frame, Event* event, uint32_t source,
                          const RefString& value);
bool ExecuteJustifyLeft(InProcessFrame& frame, Event* event, uint32_t source,
                        const RefString& value);
bool ExecuteJustifyRight(InProcessFrame& frame, Event* event, uint32_t source,
                         const RefString& value);
bool ExecuteDirectionLeftToRight(InProcessFrame& frame, Event* event, uint32_t source,
                                 const RefString& value);
bool ExecuteDirectionNatural(InProcessFrame& frame, Event* event, uint32_t source,
                             const RefString& value);
bool ExecuteDirectionRightToLeft(InProcessFrame& frame, Event* event, uint32_t source,
                                 const RefString& value);

// --- States (the table's state signature).
int32_t StateBold(InProcessFrame& frame, Event* event);
int32_t StateItalic(InProcessFrame& frame, Event* event);
int32_t StateUnderline(InProcessFrame& frame, Event* event);
int32_t StateStrikethrough(InProcessFrame& frame, Event* event);
int32_t StateSubscript(InProcessFrame& frame, Event* event);
int32_t StateSuperscript(InProcessFrame& frame, Event* event);
int32_t StateJustifyFull(InProcessFrame& frame, Event* event);
int32_t StateJustifyCenter(InProcessFrame& frame, Event* event);
int32_t StateJustifyLeft(InProcessFrame& frame, Event* event);
int32_t StateJustifyRight(InProcessFrame& frame, Event* event);
int32_t StateDirectionLeftToRight(InProcessFrame& frame, Event* event);
int32_t StateDirectionNatural(InProcessFrame& frame, Event* event);
int32_t StateDirectionRightToLeft(InProcessFrame& frame, Event* event);

// --- Values (the table's value signature): the style at the selection's start; the null text
// without one.
RefString ValueBackColor(const EditingCommandRecord& record, InProcessFrame& frame, Event* event);
RefString ValueFontName(const EditingCommandRecord& record, InProcessFrame& frame, Event* event);
RefString ValueFontSizeDelta(const EditingCommandRecord& record, InProcessFrame& frame,
                             Event* event);
RefString ValueForeColor(const EditingCommandRecord& record, InProcessFrame& frame, Event* event);
RefString ValueFontSize(const EditingCommandRecord& record, InProcessFrame& frame, Event* event);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITOR_STYLE_COMMANDS_H_
