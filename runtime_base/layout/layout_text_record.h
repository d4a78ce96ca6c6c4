// LayoutTextRecord: what the base layer's line layout reads of a text layout node: the node's
// data (a copy of the DOM text) and the text it lays out after white-space collapsing, with the
// map between the two. The engine's text layout node owns one and hands it out through
// LayoutNodeBase::layout_text().
//
//   runtime_base::LayoutTextRecord record(u"a  \n b");
//   record.Collapse(runtime_base::WhiteSpace::kNormal, /*after_collapsible_space=*/false);
//   record.collapsed().text();                  // u"a b"
//   record.collapsed().DataOffsetFor(2);        // 5
//
// The collapsed text depends on the text laid out before it on the same lines, so line layout
// collapses it again on each pass (the record keeps what it collapsed last when nothing the pass
// gives can change it); until then it is the data collapsed on its own. Main thread.

#ifndef RUNTIME_BASE_LAYOUT_LAYOUT_TEXT_RECORD_H_
#define RUNTIME_BASE_LAYOUT_LAYOUT_TEXT_RECORD_H_

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime_base/layout/collapsed_text.h"
#include "runtime_base/layout/shaped_text.h"

namespace runtime_base {

// A piece of a text node's text as the last measure of its block's lines shaped it (spacing
// added), kept for the line layout that follows to take instead of shaping it again.
struct KeptShapedRun {
  std::shared_ptr<const Font> font;
  std::u16string text;
  bool right_to_left = false;
  float letter_spacing = 0;
  float word_spacing = 0;
  ShapedText shaped;
};

class LayoutTextRecord {
 public:
  explicit LayoutTextRecord(std::u16string data = std::u16string())
      : data_(std::move(data)),
        collapsed_(CollapsedText::Collapse(data_, WhiteSpace::kNormal, false)) {}

  const std::u16string& data() const { return data_; }
  // How many times the data changed: what was made from the data tells by it that the data is
  // still the same.
  uint32_t data_changes() const { return data_changes_; }
  // Returns whether the data changed.
  bool SetData(std::u16string data) {
    if (data == data_) return false;
    data_ = std::move(data);
    ++data_changes_;
    after_collapsible_space_ = false;
    collapsed_ = CollapsedText::Collapse(data_, white_space_, false);
    kept_runs_.clear();
    shown_.clear();
    return true;
  }

  // The data as text-transform shows it: the data with each character line layout kept replaced
  // by the one it laid out (a transform maps a character to one of the same length). The data
  // itself until line layout transformed something of it.
  const std::u16string& shown() const { return shown_.empty() ? data_ : shown_; }
  // Line layout gives the collapsed text as it transformed it (as long as collapsed().text()).
  void SetShownCollapsedText(std::u16string_view transformed) {
    shown_.clear();
    const std::u16string& kept = collapsed_.text();
    if (transformed.size() != kept.size()) return;
    for (size_t i = 0; i < kept.size(); ++i) {
      if (transformed[i] == kept[i]) continue;
      const int32_t at = collapsed_.DataOffsetFor(static_cast<int32_t>(i));
      if (at < 0 || static_cast<size_t>(at) >= data_.size()) continue;
      if (shown_.empty()) shown_ = data_;
      shown_[at] = transformed[i];
    }
  }

  const CollapsedText& collapsed() const { return collapsed_; }
  WhiteSpace white_space() const { return white_space_; }
  // Collapses the data again under `white_space`; `after_collapsible_space` tells that the text
  // before it on the line ended in a collapsible space.
  void Collapse(WhiteSpace white_space, bool after_collapsible_space) {
    // Optimization: the same white space collapses the same data alike, and whether the text
    // before ended in a collapsible space only counts for data that starts with white space
    // (or is empty), so the text collapsed last is kept when neither can change it.
    if (white_space == white_space_ &&
        (after_collapsible_space == after_collapsible_space_ || StartsWithoutWhiteSpace())) {
      return;
    }
    white_space_ = white_space;
    after_collapsible_space_ = after_collapsible_space;
    collapsed_ = CollapsedText::Collapse(data_, white_space, after_collapsible_space);
    kept_runs_.clear();
  }

  // The runs the last measure shaped, until line layout takes them (inline_children_layout.cc).
  // Each run is looked up by everything its shaping depends on, so one kept from another style
  // or text is never taken; line layout drops what it did not take.
  std::vector<KeptShapedRun>& kept_runs() { return kept_runs_; }

 private:
  bool StartsWithoutWhiteSpace() const {
    return !data_.empty() && data_[0] != u' ' && data_[0] != u'\t' && data_[0] != u'\n';
  }

  std::u16string data_;
  uint32_t data_changes_ = 0;
  WhiteSpace white_space_ = WhiteSpace::kNormal;
  bool after_collapsible_space_ = false;
  CollapsedText collapsed_;
  std::vector<KeptShapedRun> kept_runs_;
  // Empty while the shown text is the data.
  std::u16string shown_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_LAYOUT_TEXT_RECORD_H_
