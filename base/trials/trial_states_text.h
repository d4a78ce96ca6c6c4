// The text form of trial states: one entry per trial, "*name/group/" for an activated trial and
// "name/group/" for another, concatenated in the registry's order.
//
//   std::vector<base::TrialStateEntry> entries;
//   if (base::SplitTrialStatesText("*Layout/Wide/Cache/Off", &entries)) ...
//   // {("Layout", "Wide", activated), ("Cache", "Off", not activated)}
//
// The text travels on child processes' command lines, so parsing is strict about structure and
// never trusts lengths. Entries are views into the parsed text, valid while it lives. Pure
// functions: any thread may call them.

#ifndef BASE_TRIALS_TRIAL_STATES_TEXT_H_
#define BASE_TRIALS_TRIAL_STATES_TEXT_H_

#include <string>
#include <vector>

#include "base/text/string_span.h"

namespace base {

// A trial name and its chosen group.
struct ActiveTrialGroup {
  std::string trial_name;
  std::string group_name;

  friend bool operator==(const ActiveTrialGroup&, const ActiveTrialGroup&) = default;
};

// One parsed entry of a states text.
struct TrialStateEntry {
  StringSpan trial_name;
  StringSpan group_name;
  bool activated = false;
};

// The marker of an activated trial and the separator after names and groups.
inline constexpr char kTrialActivatedMarker = '*';
inline constexpr char kTrialStateSeparator = '/';

// Appends the entry of one trial ("*name/group/" or "name/group/") to `out`.
void AppendTrialStateEntry(StringSpan trial_name, StringSpan group_name, bool activated,
                           std::string* out);

// Splits `text` into entries, appended to `out`. False when a name has no slash after it, a name
// is empty (also a marker followed directly by a slash), or a slash follows the name's slash
// directly; `out` may then hold the entries before the fault. The final slash may be missing;
// a text ending right after a name's slash gives that entry an empty group.
bool SplitTrialStatesText(StringSpan text, std::vector<TrialStateEntry>* out);

// Appends the activated entries of `text` to `out`; nothing when the text does not parse.
void ActiveGroupsInStatesText(StringSpan text, std::vector<ActiveTrialGroup>* out);

}  // namespace base

#endif  // BASE_TRIALS_TRIAL_STATES_TEXT_H_
