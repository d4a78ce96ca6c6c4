// SpellChecker: a frame's spell checking. It decides when editable text is checked, sends the
// text of whole paragraphs to the frame's checker through the request queue, turns the answers
// into spelling and grammar markers of the document, and carries out the spelling commands
// (advance to the next misspelling, the spelling panel, ignore, replace a misspelling).
//
//   SpellChecker* checker = SpellChecker::Of(*frame);        // made with the frame's editor
//   checker->RespondToAppliedEdit(command);                   // after every applied edit
//   checker->MarkResults(range, checked_text, findings);      // the queue's answer
//
// Findings come from the embedding application and are checked before use: a location, length or
// detail offset that is negative, runs past the checked text or overflows drops that finding.
// When the process-wide idle-time checking flag is on, the synchronous triggers stand down and the
// frame's idle scheduler does the work. Collected with its frame. Main thread only.

#ifndef ENGINE_EDITING_SPELLCHECK_SPELL_CHECKER_H_
#define ENGINE_EDITING_SPELLCHECK_SPELL_CHECKER_H_

#include <stdint.h>

#include <utility>
#include <vector>

#include "engine/editing/positions/position.h"
#include "engine/editing/positions/position_range.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/spellcheck/checking_paragraph.h"
#include "engine/editing/spellcheck/spelling_clients.h"
#include "engine/heap/ref_string.h"
#include "engine/html/html_editing_hooks.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class CompoundEdit;
class Element;
class IdleSpellCheckScheduler;
class InProcessFrame;
class Node;

// The element extra-data flag of an element whose content was checked when it got the focus.
inline constexpr uint32_t kCheckedOnFocusFlag = 0x10000;
// The selection-change option that asks for the word the caret left to be checked.
inline constexpr uint32_t kCheckSpellingOnSelectionChange = 0x2;
// The most characters one request carries; longer paragraphs go in chunks.
inline constexpr int32_t kMaxCheckingChunkLength = 16384;

// The process-wide switch that hands spell checking to idle time.
class IdleTimeSpellCheckingFlag {
 public:
  static bool IsEnabled();
  static void SetEnabled(bool enabled);
};

// Where the checker's paragraph requests go: the frame's request queue.
class SpellCheckRequestTarget {
 public:
  virtual ~SpellCheckRequestTarget() = default;
  // Checks `range`'s text; `sequence` numbers the chunks of one paragraph from 0.
  virtual void RequestChecking(const PositionRange& range, int32_t sequence) = 0;
  // Drops the request the checker is answering now, if any.
  virtual void CancelInFlight() = 0;
};

class SpellChecker;

// How SpellChecker::Of finds a frame's checker: the editor, which holds it, installs the lookup.
using SpellCheckerLookup = SpellChecker* (*)(InProcessFrame& frame);
void SetSpellCheckerLookup(SpellCheckerLookup lookup);

// What replacing a misspelling needs of the frame's editor, which installs it.
class SpellCheckEditHooks {
 public:
  virtual ~SpellCheckEditHooks() = default;
  // Fires the before-input event of a replacement with `text` at the editor's target; true when
  // a listener canceled it.
  virtual bool DispatchReplacementBeforeInput(InProcessFrame& frame, const RefString& text) = 0;
  // Replaces the frame's selection with `text` as a replacement edit.
  virtual void ReplaceSelectionWithText(InProcessFrame& frame, const RefString& text) = 0;
};
void SetSpellCheckEditHooks(SpellCheckEditHooks* hooks);

// Asks the idle scheduler for a pass; the scheduler installs it.
using IdleInvocationHook = void (*)(IdleSpellCheckScheduler* scheduler);
void SetIdleInvocationHook(IdleInvocationHook hook);

class SpellChecker final : public editing_hooks::SpellCheckController {
 public:
  static SpellChecker* Create(InProcessFrame* frame);
  explicit SpellChecker(InProcessFrame* frame);
  // The frame's spell checker; null when the frame has no editor.
  static SpellChecker* Of(InProcessFrame& frame);

  void Trace(runtime_base::GcTracer* tracer) const;

  InProcessFrame* frame() const { return frame_; }
  // The request queue and the idle scheduler install themselves here; not owned.
  void set_request_target(SpellCheckRequestTarget* target) { request_target_ = target; }
  SpellCheckRequestTarget* request_target() const { return request_target_; }
  void set_idle_scheduler(IdleSpellCheckScheduler* scheduler) { idle_scheduler_ = scheduler; }
  IdleSpellCheckScheduler* idle_scheduler() const { return idle_scheduler_; }

  SpellCheckClient* Client() const;
  TextChecker* GetTextChecker() const;
  bool IsSpellCheckingEnabled() const;
  void ToggleSpellChecking();

  // Eligibility of a place for checking.
  static bool IsExcludedInputPosition(const Position& position);
  static bool IsSpellCheckingEnabledFor(const Position& position);
  static bool IsSpellCheckingEnabledAt(const Position& position);

  // Triggers.
  void DidBeginEditing(Element* element);
  void RespondToChangedSelection(const Position& old_caret, uint32_t options);
  void CheckWordAtCaretOnBlur();
  void RespondToAppliedEdit(CompoundEdit* command);
  void UpdateMarkersAroundEdit(bool starts_with_white_space);
  void CheckSelection(const DisplaySelection& selection);
  void DidEndEditingOnTextField(Element* text_control);

  // What the text controls tell the checker: a control whose text was replaced as a whole loses
  // its markers and is checked again on its next focus; a field the user left ends its editing.
  void ElementNotification(Element& control) override;
  void DidEndEditingOnTextField(Element& field) override { DidEndEditingOnTextField(&field); }

  // Checks.
  void CheckParagraphsOfSelection(const DisplaySelection& selection);
  void RequestCheckingOfParagraph(CheckingParagraph& paragraph);
  void CheckInsertedContent(CompoundEdit* command);
  void CheckWordAtPosition(const Position& position);
  void CheckWordAtPositionIfChanged(const Position& position,
                                    const DisplaySelection& new_selection);
  static PositionRange WordRangeAround(const Position& position);

  // Answers: the findings for the text `checked_text` of `range` (in `root`) become markers.
  void MarkResults(const PositionRange& range, Node* root, const RefString& checked_text,
                   const std::vector<CheckingFinding>& findings);
  void AddMarker(CheckingParagraph& paragraph, int32_t location, int32_t length, uint32_t type,
                 const RefString& description);
  std::vector<CheckingFinding> CheckWordsSynchronously(const RefString& text) const;
  // The first misspelled word between `start` and `end` and its offset from `start`; an empty
  // word when there is none.
  std::pair<RefString, int32_t> FindFirstMisspelling(const Position& start, const Position& end);

  // Commands.
  void AdvanceToNextMisspelling(bool start_from_selection);
  bool ShowSpellingGuessesPanel();
  void IgnoreSpelling();
  void ReplaceMisspelledRange(const RefString& text);

  void RemoveAllMarkers();
  void RemoveMarkersInSubtree(Node* node, bool skip_editable);
  bool SelectionRootAllowsSpellChecking() const;

 private:
  InProcessFrame* frame_;
  SpellCheckRequestTarget* request_target_ = nullptr;
  IdleSpellCheckScheduler* idle_scheduler_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_EDITING_SPELLCHECK_SPELL_CHECKER_H_
