#include "engine/html/forms/list_type_search.h"

#include <unicode/uchar.h>

#include "engine/dom/events/event.h"
#include "engine/dom/events/keyboard_event.h"
#include "runtime_base/strings/string_hasher.h"

namespace engine {
namespace {

bool IsListWhiteSpace(char16_t c) {
  if (c == 0xA0) return true;
  if (c <= 127) return c == ' ' || (c >= 9 && c <= 13);
  return u_charDirection(c) == U_WHITE_SPACE_NEUTRAL;
}

std::u16string Folded(std::u16string text) {
  for (char16_t& unit : text) unit = runtime_base::FoldCaseUnit(unit);
  return text;
}

std::u16string Units(const RefString& text) {
  std::u16string units;
  units.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) units.push_back(text[i]);
  return units;
}

// The typed text as a decimal integer, or 0 when it is not one.
int64_t TypedNumber(const std::u16string& text) {
  if (text.empty() || text.size() > 9) return 0;
  int64_t value = 0;
  for (char16_t c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::u16string StripLeadingWhiteSpace(const std::u16string& text) {
  size_t start = 0;
  while (start < text.size() && IsListWhiteSpace(text[start])) ++start;
  return text.substr(start);
}

int32_t ListTypeSearch::HandleEvent(const Event& event, uint32_t flags) {
  // Step 1. Note: the first key has no predecessor (stamps may be negative, so no stamp can
  // stand for "none").
  if (has_last_time_ && event.time_stamp() < last_time_) return -1;
  // Steps 2-3.
  int32_t count = source_->OptionCount();
  // The gap in unsigned arithmetic: the stamp is not below the last one, and their difference
  // can exceed the signed range (a saturated stamp of long ago).
  uint64_t gap = static_cast<uint64_t>(event.time_stamp()) - static_cast<uint64_t>(last_time_);
  bool timed_out = !has_last_time_ || gap > static_cast<uint64_t>(kListTypeSearchTimeout);
  last_time_ = event.time_stamp();
  has_last_time_ = true;
  char16_t c = 0;
  if (auto* key = dynamic_cast<const KeyboardEvent*>(&event)) {
    if (key->native_event() != nullptr && key->type().EqualsCString("keypress")) {
      c = static_cast<char16_t>(key->Which());
    }
  }
  // Step 4.
  if (timed_out) typed_.clear();
  typed_.push_back(c);
  // Step 5.
  if (count < 1) return -1;
  // Step 6: the prefix and where the walk starts.
  std::u16string prefix;
  int32_t offset = 0;
  bool search = true;
  if ((flags & kListTypeSearchCycleFirstCharacter) != 0 && c == repeating_character_) {
    prefix.assign(1, c);
    offset = 1;
  } else if ((flags & kListTypeSearchPrefix) != 0) {
    prefix = typed_;
    if (typed_.size() < 2) {
      repeating_character_ = c;
      offset = 1;
    } else {
      repeating_character_ = 0;
      offset = 0;
    }
  } else {
    search = false;
  }
  // Step 7.
  if (search && !prefix.empty()) {
    std::u16string folded_prefix = Folded(prefix);
    int32_t selected = source_->SelectedOptionIndex();
    int64_t start = selected < 0 ? offset : int64_t{selected} + offset;
    for (int32_t i = 0; i < count; ++i) {
      int32_t index = static_cast<int32_t>((start + i) % count);
      std::u16string text = Folded(StripLeadingWhiteSpace(Units(source_->OptionTextAt(index))));
      if (text.compare(0, folded_prefix.size(), folded_prefix) == 0) return index;
    }
  }
  // Step 8.
  if ((flags & kListTypeSearchOptionNumber) != 0) {
    int64_t number = TypedNumber(typed_);
    return number >= 1 && number <= count ? static_cast<int32_t>(number - 1) : -1;
  }
  return -1;
}

}  // namespace engine
