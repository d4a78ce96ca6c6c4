// ListTypeSearch: type-to-search in a list control. Characters typed in quick succession collect
// into a prefix, and the first option (after the selected one) whose text starts with it, case
// folded and without leading white space, is the one to choose. Typing the same character again
// cycles through the options that start with it; typing a number can choose an option by its
// one-based position.
//
//   engine::ListTypeSearch search(&control);        // control: a ListTypeSearchSource
//   int32_t index = search.HandleEvent(*keypress, kListTypeSearchPrefix |
//                                                     kListTypeSearchCycleFirstCharacter);
//   if (index >= 0) control.SelectOption(index);
//
// The control owns the search and feeds it its keyboard events. Main thread only.

#ifndef ENGINE_HTML_FORMS_LIST_TYPE_SEARCH_H_
#define ENGINE_HTML_FORMS_LIST_TYPE_SEARCH_H_

#include <stdint.h>

#include <string>

#include "engine/heap/ref_string.h"

namespace engine {

class Event;

// What the search asks of its control.
class ListTypeSearchSource {
 public:
  virtual ~ListTypeSearchSource() = default;
  // The selected option's index, negative when none is selected.
  virtual int32_t SelectedOptionIndex() const = 0;
  virtual int32_t OptionCount() const = 0;
  virtual RefString OptionTextAt(int32_t index) const = 0;
};

// Flags of HandleEvent, combined with `|` into its unsigned flags word.
enum ListTypeSearchFlags : uint32_t {
  // Match the whole typed text as a prefix of an option's text.
  kListTypeSearchPrefix = 1,
  // A repeated first character cycles through the options that start with it.
  kListTypeSearchCycleFirstCharacter = 2,
  // The typed text as a one-based option number.
  kListTypeSearchOptionNumber = 4,
};

// Keys further apart than this (in event time-stamp units, microseconds) start a new search.
inline constexpr int64_t kListTypeSearchTimeout = 1'000'000;

// `text` without its leading white space: the no-break space, space and 9-13 below 128, and
// characters of the white-space bidirectional class above.
std::u16string StripLeadingWhiteSpace(const std::u16string& text);

class ListTypeSearch {
 public:
  explicit ListTypeSearch(const ListTypeSearchSource* source) : source_(source) {}

  // The index of the option to select for `event`, or -1 for none. An event older than the last
  // one accepted changes nothing.
  int32_t HandleEvent(const Event& event, uint32_t flags);

  const std::u16string& typed_text() const { return typed_; }

 private:
  const ListTypeSearchSource* source_;
  int64_t last_time_ = 0;
  bool has_last_time_ = false;
  char16_t repeating_character_ = 0;
  std::u16string typed_;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_LIST_TYPE_SEARCH_H_
