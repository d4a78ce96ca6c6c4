/*
 * Sorts filter pieces into four lists and decides from them whether a category group records. Text
 * and dictionary input share the delay check and the off-by-default prefix, and ToText and
 * ToDictionary write the forms that the two readers take. A name that matches an included or a
 * disabled-by-default pattern settles the decision at once; excluded patterns matter only while
 * the included list is empty, which stands for everything that is not off by default.
 */
#include "base/trace/trace_category_filter.h"

#include <memory>
#include <string_view>

#include "base/text/split_text.h"
#include "base/values/match_wildcard.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"

namespace base {
namespace {

constexpr std::string_view kDisabledPattern = "kiln-off-by-default-*";

bool StartsWith(StringSpan text, std::string_view prefix) {
  return std::string_view(text).starts_with(prefix);
}

// A delay entry names the delay before a ';' and its settings after it.
bool IsValidDelayEntry(std::string_view inside) {
  // "Load;0.5" passes with its ';' at 4, while ";1" fails at 0 and "x" has none. The last ';' is
  // checked separately, so "x;" and "a;b;" both fail for ending in one.
  const size_t semicolon = inside.find(';');
  return semicolon != std::string_view::npos && semicolon != 0 &&
         inside.rfind(';') != inside.size() - 1;
}

bool MatchesDisabledPattern(StringSpan name) {
  return MatchWildcard(name, StringSpan(kDisabledPattern));
}

bool MatchesAny(StringSpan name, const TraceCategoryFilter::StringList& patterns) {
  for (const std::string& pattern : patterns) {
    if (MatchWildcard(name, StringSpan(pattern))) return true;
  }
  return false;
}

void AppendStringItems(const ValueList& list, TraceCategoryFilter::StringList* out,
                       bool (*keep)(std::string_view)) {
  for (const Value& item : list) {
    std::string text;
    if (item.AsString(&text) && keep(text)) out->push_back(std::move(text));
  }
}

void StoreList(ValueDictionary* dictionary, const char* key,
               const TraceCategoryFilter::StringList& items) {
  // With no key written, InitializeFromDictionary leaves the reader's own list as it was.
  if (items.empty()) return;
  auto list = std::make_unique<ValueList>();
  list->AddStrings(items);
  dictionary->StoreAtPath(key, std::move(list));
}

}  // namespace

void TraceCategoryFilter::InitializeFromText(StringSpan text) {
  for (const StringSpan& piece :
       SplitStringByCharAsSpans(text, ',', PieceTrimming::kTrimWhitespace, EmptyPieces::kDrop)) {
    const std::string_view view(piece);
    // The prefix has 6 characters without its NUL, so the 15 characters of "pause(Load;0.5)" leave
    // 15 - 6 - 1 = 8 inside: "Load;0.5".
    if (view.size() >= 6 && view.starts_with(kInjectedDelayPrefix) && view.back() == ')') {
      const std::string_view inside = view.substr(
          sizeof(kInjectedDelayPrefix) - 1, view.size() - (sizeof(kInjectedDelayPrefix) - 1) - 1);
      if (!inside.empty() && IsValidDelayEntry(inside)) delays_.emplace_back(inside);
      // Reached for malformed delays too, so "pause(x)" is dropped instead of becoming an included
      // pattern. "pause(x" lacks the ')' and does end up as one.
      continue;
    }
    // Tested before the prefix, so "-kiln-off-by-default-gpu" becomes an excluded pattern.
    if (view.starts_with('-')) {
      excluded_.emplace_back(view.substr(1));
    } else if (view.starts_with(kDisabledByDefaultPrefix)) {
      disabled_by_default_.emplace_back(view);
    } else {
      included_.emplace_back(view);
    }
  }
}

void TraceCategoryFilter::InitializeFromDictionary(const ValueDictionary& dictionary) {
  const ValueList* list = nullptr;
  if (dictionary.LookupListForKey(kIncludedCategoriesKey, &list)) {
    // The disabled-by-default list is not cleared with it: names with the prefix join those
    // already there.
    included_.clear();
    for (const Value& item : *list) {
      std::string text;
      if (!item.AsString(&text)) continue;
      if (StartsWith(text, kDisabledByDefaultPrefix)) {
        disabled_by_default_.push_back(std::move(text));
      } else {
        included_.push_back(std::move(text));
      }
    }
  }
  if (dictionary.LookupListForKey(kExcludedCategoriesKey, &list)) {
    excluded_.clear();
    AppendStringItems(*list, &excluded_, [](std::string_view) { return true; });
  }
  if (dictionary.LookupListForKey(kInjectedDelaysKey, &list)) {
    AppendStringItems(*list, &delays_, &IsValidDelayEntry);
  }
}

bool TraceCategoryFilter::IsCategoryEnabled(StringSpan name) const {
  // This order lets an explicit pattern switch on a name that is off by default, while a "*" in
  // the included list does not. Excluded patterns are not consulted here; IsCategoryGroupEnabled
  // applies them.
  if (MatchesAny(name, disabled_by_default_)) return true;
  if (MatchesDisabledPattern(name)) return false;
  return MatchesAny(name, included_);
}

bool TraceCategoryFilter::IsCategoryGroupEnabled(StringSpan group) const {
  const std::vector<StringSpan> names =
      SplitStringByCharAsSpans(group, ',', PieceTrimming::kKeepWhitespace, EmptyPieces::kKeep);

  bool has_enabled_by_default = false;
  for (const StringSpan& name : names) {
    // One recording name is enough, and it wins over an exclusion: the filter "net,-net" still
    // records "net".
    if (IsCategoryEnabled(name)) return true;
    if (!MatchesDisabledPattern(name)) has_enabled_by_default = true;
  }

  // The group is excluded when every name up to the first unexcluded one is excluded.
  bool excluded = false;
  for (const StringSpan& name : names) {
    for (const std::string& pattern : excluded_) {
      if (MatchWildcard(name, StringSpan(pattern))) {
        excluded = true;
        break;
      }
      // An unmatched off-by-default name keeps the verdict so far. With "-net", the group
      // "net,kiln-off-by-default-gpu" therefore stays excluded, while in the reverse order the
      // scan stops at the first name with nothing excluded.
      if (!MatchesDisabledPattern(name)) excluded = false;
    }
    if (!excluded) break;
  }
  // A nonempty included list had its chance in the first loop, so "-a,b" refuses "c" although no
  // pattern excludes it.
  return !excluded && has_enabled_by_default && included_.empty();
}

void TraceCategoryFilter::Merge(const TraceCategoryFilter& other) {
  // An empty list sets no limit, so the union has none either: "net" merged with "-x" ends with no
  // included patterns.
  if (included_.empty() || other.included_.empty()) {
    included_.clear();
  } else {
    included_.insert(included_.end(), other.included_.begin(), other.included_.end());
  }
  disabled_by_default_.insert(disabled_by_default_.end(), other.disabled_by_default_.begin(),
                              other.disabled_by_default_.end());
  excluded_.insert(excluded_.end(), other.excluded_.begin(), other.excluded_.end());
  delays_.insert(delays_.end(), other.delays_.begin(), other.delays_.end());
}

void TraceCategoryFilter::ToDictionary(ValueDictionary* dictionary) const {
  StringList included = included_;
  // Both kinds share one key because the reader tells them apart again by the prefix.
  included.insert(included.end(), disabled_by_default_.begin(), disabled_by_default_.end());
  StoreList(dictionary, kIncludedCategoriesKey, included);
  StoreList(dictionary, kExcludedCategoriesKey, excluded_);
  StoreList(dictionary, kInjectedDelaysKey, delays_);
}

void TraceCategoryFilter::WriteCategoryList(const StringList& list, std::string* out,
                                            bool included) {
  for (size_t i = 0; i < list.size(); ++i) {
    // The test of `i` matters when the first item is an empty string, which leaves `out` empty
    // after it.
    if (i > 0 || !out->empty()) out->push_back(',');
    if (!included) out->push_back('-');
    out->append(list[i]);
  }
}

void TraceCategoryFilter::WriteDelayList(const StringList& list, std::string* out) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0 || !out->empty()) out->push_back(',');
    out->append(kInjectedDelayPrefix);
    out->append(list[i]);
    out->push_back(')');
  }
}

std::string TraceCategoryFilter::ToText() const {
  // Pieces come out grouped by kind, not in the order they were read: "-a,b" becomes "b,-a".
  std::string text;
  WriteCategoryList(included_, &text, true);
  WriteCategoryList(disabled_by_default_, &text, true);
  WriteCategoryList(excluded_, &text, false);
  WriteDelayList(delays_, &text);
  return text;
}

void TraceCategoryFilter::Clear() {
  included_.clear();
  disabled_by_default_.clear();
  excluded_.clear();
  delays_.clear();
}

}  // namespace base
