// StylingEdit: the edit that applies a style to the selection (or to a range), or wraps with or
// removes one styled element. The composite commands reach it through CompoundEdit::ApplyStyle;
// the link and formatting commands make the element form with CreateForElement.
//
// Stand-in: styling_edit_stand_in.cc stands for the styling edit: it keeps what it was made
// with (the style record, the range ends, the element and its remove-only flag) and changes
// nothing when applied, so a command that styles still records its other steps.
//
//   ApplyChild(StylingEdit::CreateForRange(document, style, start, end), &abort);
//
// The style record is the editing style snapshot, declared here only by name. Collected heap;
// main thread only.

#ifndef ENGINE_EDITING_EDITS_STYLING_EDIT_H_
#define ENGINE_EDITING_EDITS_STYLING_EDIT_H_

#include <stdint.h>

#include "engine/editing/edits/compound_edit.h"

namespace engine {

class StyleSnapshot;

class StylingEdit final : public CompoundEdit {
 public:
  // Over the selection of `document`'s frame (a parent's ending selection once applied), with
  // `input_kind` and property level 0 (inline) or 1 (paragraph).
  static StylingEdit* CreateForSelection(Document* document, StyleSnapshot* style,
                                         EditInputType input_kind, int32_t property_level);
  // The variant that removes (`remove_only`) or wraps with one styled element.
  static StylingEdit* CreateForElement(Element* element, bool remove_only);
  // The variant over the range from `start` to `end`.
  static StylingEdit* CreateForRange(Document* document, StyleSnapshot* style,
                                     const Position& start, const Position& end);

  explicit StylingEdit(Document* document) : CompoundEdit(document) {}
  EditInputType InputKind() const override { return input_kind_; }
  void DoApply(EditAbortFlag* abort) override;
  void Trace(runtime_base::GcTracer* tracer) const override;

  bool has_style() const { return style_ != nullptr; }
  StyleSnapshot* style() const { return style_; }
  Element* element() const { return element_; }
  bool remove_only() const { return remove_only_; }
  int32_t property_level() const { return property_level_; }
  const Position& range_start() const { return range_start_; }
  const Position& range_end() const { return range_end_; }

 private:
  StyleSnapshot* style_ = nullptr;
  Element* element_ = nullptr;
  bool remove_only_ = false;
  EditInputType input_kind_ = 0;
  int32_t property_level_ = 0;
  Position range_start_;
  Position range_end_;
};

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_STYLING_EDIT_H_
