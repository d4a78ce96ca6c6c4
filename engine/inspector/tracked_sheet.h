// TrackedSheet: what the style agent's two kinds of tracked source share: a protocol identity
// (drawn from one process-wide counter, never reused), the source text a tool sees with its table
// of line ends, and the builders that turn offsets into source ranges and a declaration block into
// its protocol record. A TrackedStyleSheet is a style sheet with its text; a TrackedInlineStyle is
// an element's style attribute.
//
//   std::unique_ptr<CascadeDeclaration> style =
//       BuildStyleObject(tracked, TrackedDeclaration::ForRuleStyle(rule->Style()), record);
//
// Main thread.

#ifndef ENGINE_INSPECTOR_TRACKED_SHEET_H_
#define ENGINE_INSPECTOR_TRACKED_SHEET_H_

#include <stdint.h>

#include <memory>
#include <optional>

#include "engine/heap/ref_string.h"
#include "engine/inspector/cascade_bindings.h"
#include "engine/inspector/style_sheet_text.h"
#include "engine/inspector/style_source_recorder.h"

namespace engine {

class BindingErrorState;
class TrackedDeclaration;
class TrackedSheet;

// Told when an edit changed a tracked sheet's text.
class TrackedSheetListener {
 public:
  virtual ~TrackedSheetListener() = default;
  virtual void OnSheetTextChanged(TrackedSheet* sheet) = 0;
};

class TrackedSheet {
 public:
  TrackedSheet(const TrackedSheet&) = delete;
  TrackedSheet& operator=(const TrackedSheet&) = delete;
  virtual ~TrackedSheet() = default;

  const RefString& id() const { return id_; }
  // True for an element's style attribute, false for a style sheet.
  virtual bool IsElementStyle() const = 0;
  // False while there is no text.
  bool GetText(RefString* out) const;
  const LineEndTable& LineEnds();
  std::unique_ptr<CascadeSourceRange> BuildSourceRange(SourceOffsetRange range);

  // Replaces the whole text as an edit: the live sheet (or the style attribute) takes it too and
  // the listener hears of it. False, with the reason in `errors`, when nothing changed.
  virtual bool SetText(const RefString& text, BindingErrorState* errors) = 0;

  // The listener (may be null) told of each edit of the text.
  void set_listener(TrackedSheetListener* listener) { listener_ = listener; }
  // Tells the listener that an edit changed the text.
  void OnTextChanged();

 protected:
  TrackedSheet();
  // Replaces the text; the line ends are counted again on next use.
  void StoreText(const RefString& text);

 private:
  RefString id_;
  TrackedSheetListener* listener_ = nullptr;
  std::optional<RefString> text_;
  std::unique_ptr<LineEndTable> line_ends_;
};

// The record of a declaration block: first the properties of its source record in text order
// (duplicates and disabled ones too; `record` may be null), then each property of the block not
// yet named whose value is not empty. Properties without a source range that belong to a
// shorthand give one shorthand entry per shorthand. `owner` (may be null: the block has no text,
// as an element's presentation style) gives the texts, ranges and sheet id.
std::unique_ptr<CascadeDeclaration> BuildStyleObject(TrackedSheet* owner,
                                                     const TrackedDeclaration& declaration,
                                                     const RuleSourceRecord* record);

// The text of a shorthand in the block: its own folded text; when the longhands cannot be folded,
// the values of its explicit longhands in block order joined with spaces (the initial keyword
// left out); " !important" appended when the shorthand is important.
RefString ShorthandValue(const TrackedDeclaration& declaration, const RefString& shorthand);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_TRACKED_SHEET_H_
