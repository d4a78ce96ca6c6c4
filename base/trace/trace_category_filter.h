// TraceCategoryFilter: which trace categories record, as patterns read from a filter text or a
// settings dictionary.
//
//   base::TraceCategoryFilter filter;
//   filter.InitializeFromText("net,-net.cache,kiln-off-by-default-gpu,pause(Load;0.5)");
//   filter.IsCategoryGroupEnabled("net,io");   // true
//
// Four lists of narrow strings: included patterns, disabled-by-default patterns (included ones
// that start with the disabled prefix), excluded patterns (kept without their '-') and injected
// delay entries ("name;value" texts). A category group is a comma-separated list of names; names
// and patterns are matched with MatchWildcard ('*', '?'). A plain value: copy it freely; no
// locking.

#ifndef BASE_TRACE_TRACE_CATEGORY_FILTER_H_
#define BASE_TRACE_TRACE_CATEGORY_FILTER_H_

#include <string>
#include <vector>

#include "base/text/string_span.h"

namespace base {

class ValueDictionary;

// Categories that start with this prefix are off unless named explicitly.
inline constexpr char kDisabledByDefaultPrefix[] = "kiln-off-by-default-";
// The prefix of an injected-delay entry in a filter text; the entry ends with ')'.
inline constexpr char kInjectedDelayPrefix[] = "pause(";
// Keys of the filter's lists in a settings dictionary.
inline constexpr char kIncludedCategoriesKey[] = "categories_included";
inline constexpr char kExcludedCategoriesKey[] = "categories_excluded";
inline constexpr char kInjectedDelaysKey[] = "delay_injections";

class TraceCategoryFilter {
 public:
  using StringList = std::vector<std::string>;

  TraceCategoryFilter() = default;

  // Adds the pieces of a comma-separated filter text (whitespace trimmed, empty pieces skipped):
  // "pause(...)" pieces are delay entries (kept only with a ';' inside that is neither first nor
  // last), "-name" pieces excluded patterns, disabled-by-default names their own list, the rest
  // included patterns.
  void InitializeFromText(StringSpan text);

  // Reads the three lists of a settings dictionary (string items only): the included list
  // replaces the included patterns, the excluded list replaces the excluded ones, delay entries
  // are appended.
  void InitializeFromDictionary(const ValueDictionary& dictionary);

  // Whether one category name records.
  bool IsCategoryEnabled(StringSpan name) const;
  // Whether a comma-separated group of names records.
  bool IsCategoryGroupEnabled(StringSpan group) const;

  // Merges another filter: an empty included list on either side leaves ours empty (everything
  // enabled by default passes), else the other's patterns are appended; the other lists are
  // appended.
  void Merge(const TraceCategoryFilter& other);

  // Writes the lists under the three keys; an empty list writes no key.
  void ToDictionary(ValueDictionary* dictionary) const;

  // Appends the list's items to `out`, each after a ',' unless `out` is still empty; excluded
  // items (included false) get a '-' before them.
  static void WriteCategoryList(const StringList& list, std::string* out, bool included);
  // Appends each delay entry inside the delay prefix and ')', with the same separators.
  static void WriteDelayList(const StringList& list, std::string* out);

  // The whole filter as a filter text: included, disabled-by-default, excluded, delays.
  std::string ToText() const;

  void Clear();

  const StringList& included() const { return included_; }
  const StringList& disabled_by_default() const { return disabled_by_default_; }
  const StringList& excluded() const { return excluded_; }
  const StringList& delays() const { return delays_; }

  friend bool operator==(const TraceCategoryFilter&, const TraceCategoryFilter&) = default;

 private:
  StringList included_;
  StringList disabled_by_default_;
  StringList excluded_;
  StringList delays_;
};

}  // namespace base

#endif  // BASE_TRACE_TRACE_CATEGORY_FILTER_H_
