/*
 * Writes trial states as slash-separated text and reads them back. The splitter walks the text
 * with one moving position and returns views into it. ActiveGroupsInStatesText builds on the
 * splitter and copies the names, so its results outlive the text.
 */
#include "base/trials/trial_states_text.h"

namespace base {

void AppendTrialStateEntry(StringSpan trial_name, StringSpan group_name, bool activated,
                           std::string* out) {
  // Nothing is escaped, so a slash inside a name or group would read back as a separator.
  if (activated) out->push_back(kTrialActivatedMarker);
  out->append(trial_name.data(), trial_name.size());
  out->push_back(kTrialStateSeparator);
  out->append(group_name.data(), group_name.size());
  out->push_back(kTrialStateSeparator);
}

bool SplitTrialStatesText(StringSpan text, std::vector<TrialStateEntry>* out) {
  uint64_t position = 0;
  while (position < text.size()) {
    // The name runs from the entry start (after a marker) to the next slash.
    uint64_t name_end = text.Find(kTrialStateSeparator, position);
    if (name_end == StringSpan::kNone) return false;
    TrialStateEntry entry;
    uint64_t name_start = position;
    if (text[name_start] == kTrialActivatedMarker) {
      entry.activated = true;
      ++name_start;
    }
    if (name_end <= name_start) return false;
    entry.trial_name = text.Substring(name_start, name_end - name_start);

    // The group runs to the following slash or the end of the text.
    uint64_t group_start = name_end + 1;
    if (group_start < text.size() && text[group_start] == kTrialStateSeparator) return false;
    // For "A/" group_start is 2, the text's size, so no search is made and the group is empty.
    uint64_t group_end = group_start < text.size() ? text.Find(kTrialStateSeparator, group_start)
                                                   : StringSpan::kNone;
    if (group_end == StringSpan::kNone) group_end = text.size();
    entry.group_name = text.Substring(group_start, group_end - group_start);
    out->push_back(entry);
    // For "A/1" group_end is 3, so position becomes 4 and the loop ends.
    position = group_end + 1;
  }
  return true;
}

void ActiveGroupsInStatesText(StringSpan text, std::vector<ActiveTrialGroup>* out) {
  std::vector<TrialStateEntry> entries;
  // Parsing into a local list keeps entries found before a fault out of `out`.
  if (!SplitTrialStatesText(text, &entries)) return;
  for (const TrialStateEntry& entry : entries) {
    if (entry.activated) {
      out->push_back({entry.trial_name.ToString(), entry.group_name.ToString()});
    }
  }
}

}  // namespace base
