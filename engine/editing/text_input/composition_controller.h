// CompositionController: a frame's input-method composition. An input method sends provisional
// text that the user is still editing (with underline spans and a caret inside it), then commits
// or cancels it; the controller turns those requests into edits of the focused editable content,
// into `compositionstart`, `compositionupdate`, `compositionend` and `beforeinput` events, keeps
// the composed text marked (the document's composition markers), and remembers in a live range
// where the composition lies. It also speaks of the selection in plain-text offsets of the editable
// root (what input methods use).
//
//   engine::CompositionController* input = engine::CompositionController::Of(*frame);
//   input->SetComposition(u"ni", {}, 2, 2);    // compositionstart, beforeinput, compositionupdate
//   input->CommitText(u"你", {}, 0);            // replaces "ni", then compositionend
//
// One per frame, made with it by the source InstallFrameCompositionControllers installs, and
// collected with the frame. Every request degrades to doing nothing (or answering false) when the
// frame lost its document, nothing is focused, there is no selection or no editable root, or
// offsets cannot be placed. Script runs in every dispatch, so each step after one re-reads the
// frame's document. Main thread only.

#ifndef ENGINE_EDITING_TEXT_INPUT_COMPOSITION_CONTROLLER_H_
#define ENGINE_EDITING_TEXT_INPUT_COMPOSITION_CONTROLLER_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/editing/iterators/text_offset_range.h"
#include "engine/editing/positions/position_range.h"
#include "engine/frame/frame_text_input_source.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Document;
class Element;
class InProcessFrame;
class Range;
class SelectionOwner;

// One underline span of a composition, as the input method sends it: offsets in characters from
// the composition's start, the underline's colour and thickness and the colour behind it.
struct CompositionSpan {
  // A span from the input method's values: an empty or inverted span covers the one character
  // at its start (the start kept below the largest offset so that the end fits).
  static CompositionSpan Construct(uint32_t start, uint32_t end, uint32_t underline_color,
                                   uint8_t thick, uint32_t background_color) {
    CompositionSpan span;
    span.start = start < 4294967294u ? start : 4294967294u;
    span.end = end > span.start + 1 ? end : span.start + 1;
    span.underline_color = underline_color;
    span.thick = thick;
    span.background_color = background_color;
    return span;
  }

  uint32_t start = 0;
  uint32_t end = 0;
  uint32_t underline_color = 0xFF000000u;  // ARGB
  uint8_t thick = 0;
  uint32_t background_color = 0;  // ARGB
};

// How InsertComposedText inserts: an ordinary typing insertion, an update of the running
// composition, its commit, or its cancellation (through the text-input event path).
enum class CompositionKind : int32_t { None = 0, Update = 1, Confirm = 2, Cancel = 3 };

// What the input method learns of the focused field (InputFieldState): its kind, hint flags,
// plain-text value, where the selection and the composition lie in it and its input mode. Offsets
// that cannot be expressed in the value stay kNoOffset.
struct InputFieldState {
  static constexpr int32_t kNoOffset = -1;

  // InputFieldKind codes: 0 none, 1 text, 2 password, 3 search, 4 email, 5 number, 6 tel, 7 url,
  // 14 a multi-line text control, 15 other content editable by style.
  int32_t type = 0;
  int32_t flags = 0;
  std::u16string value;
  int32_t selection_start = kNoOffset;
  int32_t selection_end = kNoOffset;
  int32_t composition_start = kNoOffset;
  int32_t composition_end = kNoOffset;
  int32_t input_mode = 0;
};

// InputFieldFlags bits.
struct InputFieldFlagBits {
  static constexpr int32_t kAutocompleteOn = 0x1;
  static constexpr int32_t kAutocompleteOff = 0x2;
  static constexpr int32_t kAutocorrectOn = 0x4;
  static constexpr int32_t kAutocorrectOff = 0x8;
  static constexpr int32_t kSpellcheckOn = 0x10;
  static constexpr int32_t kSpellcheckOff = 0x20;
  static constexpr int32_t kAutocapitalizeNone = 0x40;
  static constexpr int32_t kAutocapitalizeCharacters = 0x80;
  static constexpr int32_t kAutocapitalizeWords = 0x100;
  static constexpr int32_t kAutocapitalizeSentences = 0x200;
};

class CompositionController final : public FrameTextInput {
 public:
  // Typing option bits of an insertion.
  static constexpr uint32_t kSelectInsertedText = 1;
  static constexpr uint32_t kNoSpellCheck = 8;
  // The background behind composed text without spans.
  // FIXME: the platform theme's composition highlight colour, once the theme has one.
  static constexpr uint32_t kDefaultCompositionBackground = 0xFFFFE0B0u;

  static CompositionController* Create(InProcessFrame* frame);
  explicit CompositionController(InProcessFrame* frame);
  ~CompositionController() override;

  // The controller of `frame`, null when the frame was made without one.
  static CompositionController* Of(InProcessFrame& frame);

  // --- Queries ---
  // The flag is set, the range exists, is not collapsed and starts in a connected node: a
  // composition whose text left the document ends silently.
  bool HasComposition() override;
  // The composition range's ends when composing, else the empty range.
  PositionRange CompositionRange();
  // The composed text (untransformed), empty when not composing.
  std::u16string ComposingText();

  // --- Requests of the input method ---
  // Replaces the selection (or the running composition) with provisional `text`, marked with
  // `spans` (one black thin underline without spans), and puts the selection at
  // [selection_start, selection_end) relative to the composition's start. Empty text ends the
  // composition (or deletes the selection when there is none).
  void SetComposition(const std::u16string& text, const std::vector<CompositionSpan>& spans,
                      int32_t selection_start, int32_t selection_end);
  // Adopts the text at plain-text offsets [start, end) of the editable root as the composition,
  // without events.
  void MarkExistingTextAsComposition(const std::vector<CompositionSpan>& spans, int32_t start,
                                     int32_t end);
  // Commits `text` in place of the composition (or inserts it at the selection), then moves the
  // caret `relative_caret` characters from the end of the inserted text.
  bool CommitText(const std::u16string& text, const std::vector<CompositionSpan>& spans,
                  int32_t relative_caret);
  // Ends the composition keeping its text; behaviour 1 keeps the selection, any other moves the
  // caret after the composed text.
  bool FinishComposingText(int32_t behaviour);
  // Removes the composed text and ends the composition with empty data.
  void CancelComposition();
  // Inserts `text` at the selection through the text-input event path (after a `beforeinput`
  // that cannot be cancelled); true also when nothing takes the text.
  bool InsertText(const std::u16string& text);

  // --- Selection offsets (plain-text offsets in the editable root) ---
  TextOffsetRange SelectionOffsetsInRoot();
  PositionRange RangeForOffsets(const TextOffsetRange& offsets);
  bool SetSelectionOffsets(const TextOffsetRange& offsets, uint32_t options);
  // As SetSelectionOffsets, only where the frame can edit.
  void SetSelectionOffsetsInRoot(const TextOffsetRange& offsets, uint32_t options);
  // [start, end) clamped into the root's text as it will be once the composition is replaced by
  // `text_length` characters.
  TextOffsetRange CreateRangeForSelection(int32_t start, int32_t end, int32_t text_length);
  // A caret at plain-text `offset` of the editable root, closing the open typing run; false
  // outside editable content.
  bool MoveCaret(int32_t offset);

  // --- Surrounding text and the field's state (composition_controller_surrounding_text.cc) ---
  // Selects `before` units before and `after` units after the selection, widened backwards until
  // it is not empty (so a character of several units goes whole), and deletes it after a
  // `beforeinput` (deleteContentBackward) that cannot be cancelled.
  void WidenSelectionAndDelete(int32_t before, int32_t after);
  // Deletes `before` UTF-16 units before and `after` units after the selection, each stretch
  // widened to grapheme boundaries and clamped to the root's text, then selects what was selected.
  void DeleteSurroundingText(int32_t before, int32_t after);
  // The same in code points; nothing when a lone surrogate lies in the way.
  void DeleteSurroundingTextInCodePoints(int32_t before, int32_t after);
  InputFieldState GetInputFieldState();
  int32_t InputFieldKind();
  int32_t InputFieldFlags();
  int32_t InputModeOfFocusedElement();

  // --- Internal steps ---
  // Drops the composition: the range is collapsed at the document's start (and kept), the
  // markers removed.
  void Clear();
  void Dispose();
  void SelectComposition();
  bool ReplaceComposition(const std::u16string& text);
  bool ReplaceCompositionAndMoveCaret(const std::u16string& text, int32_t relative_caret,
                                      const std::vector<CompositionSpan>& spans);
  bool InsertTextAndMoveCaret(const std::u16string& text, int32_t relative_caret,
                              const std::vector<CompositionSpan>& spans);
  void AddCompositionSpans(const std::vector<CompositionSpan>& spans, Node* base_element,
                           uint64_t base_offset);

  InProcessFrame* frame() const { return frame_; }

  // FrameTextInput.
  void Trace(runtime_base::GcTracer* tracer) const override;
  void DidAttachDocument(Document* document) override;

 private:
  class RevealScope;
  // Selects plain-text offsets [start, end) of the root, closing the typing run.
  bool SelectOffsets(int64_t start, int64_t end);

  // The frame's document, re-read after every dispatch (null once a handler removed it).
  Document* document() const;
  Element* FocusedElement() const;
  // Style, layout and the selection cache brought up to date.
  void UpdateLayout();
  Element* EditableRoot();
  bool CanEdit();
  void SetSelectionFromRange(const PositionRange& range, uint32_t options, uint8_t handle_visible);
  void InsertComposedText(const std::u16string& text, uint32_t options, CompositionKind kind);
  // Deletes the selected range through the frame editor's typing run (nothing at a caret, or
  // without an editor), with no before-input: callers sent theirs.
  void DeleteSelection();
  // A trusted composition event of `type` with `data` at the focused element (none without one).
  void DispatchCompositionEvent(const char* type, const std::u16string& data);
  void DispatchCompositionEndEvent(const std::u16string& text);
  void MarkCompositionText(const PositionRange& range, uint32_t underline_color, uint8_t thick,
                           uint32_t background_color);
  Range* EnsureRange();

  InProcessFrame* frame_;
  Range* range_ = nullptr;
  bool has_composition_ = false;
  int32_t reveal_depth_ = 0;
};

// The element's inputmode attribute lower-cased, or the null text when it does not take one (only
// text inputs, multi-line text controls and content editable by style do).
RefString InputModeAttributeOf(Element* element);
// The editing root of the selection's stored base (no layout needed), else of its shown start.
Element* RootEditableElementOfSelection(SelectionOwner* owner);

// Installs the source that makes every new frame's composition controller (call once at
// start-up, before frames are made).
void InstallFrameCompositionControllers();
void UninstallFrameCompositionControllers();

}  // namespace engine

#endif  // ENGINE_EDITING_TEXT_INPUT_COMPOSITION_CONTROLLER_H_
