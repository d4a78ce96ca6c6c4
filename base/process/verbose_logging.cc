/*
 * Turns pattern=level pairs into an ordered list of entries and answers which verbose level a
 * source file gets. A lookup cuts the path down to a module name, walks the entries in the order
 * given and stops at the first match. When none matches, it negates LogSeverityThreshold, global
 * state that building a table may itself change.
 */
#include "base/process/verbose_logging.h"

#include <algorithm>

#include "base/process/logging.h"
#include "base/text/number_conversion.h"
#include "base/text/split_text.h"

namespace base {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The base name of the path without its extension and without the module suffix.
StringSpan ModuleName(StringSpan path) {
  // Stays 0 for a path without separators. "base/tasks/task_loop_inl.h" is cut to
  // "task_loop_inl.h", then "task_loop_inl", then "task_loop".
  uint64_t start = 0;
  for (uint64_t i = 0; i < path.size(); ++i) {
    if (IsSeparator(path[i])) start = i + 1;
  }
  StringSpan module = path.Substring(start);
  // Searched only after the directories are gone, so a dot in a directory name cannot cut the
  // module short.
  uint64_t dot = module.ReverseFind('.');
  if (dot != StringSpan::kNone) module = module.Substring(0, dot);
  constexpr uint64_t kSuffixLength = sizeof(kVerboseModuleSuffix) - 1;
  // The size test comes first because the unsigned subtraction would wrap for a shorter name.
  if (module.size() >= kSuffixLength &&
      module.Substring(module.size() - kSuffixLength) == StringSpan(kVerboseModuleSuffix)) {
    module = module.Substring(0, module.size() - kSuffixLength);
  }
  return module;
}

}  // namespace

VerbosityTable::VerbosityTable(const std::string& verbose_level, const std::string& per_module)
    : default_level_(&LogSeverityThreshold) {
  int32_t level = 0;
  if (!verbose_level.empty() && ParseInt(StringSpan(verbose_level), &level)) {
    LogSeverityThreshold = -level;
  }
  KeyValueList pairs;
  ParseKeyValueList(StringSpan(per_module), '=', ',', &pairs);
  for (const auto& [key, value] : pairs) {
    VerbosityPattern entry;
    entry.pattern = key;
    entry.match_target = key.find_first_of("/\\") != std::string::npos
                             ? VerbosityPattern::kWholePath
                             : VerbosityPattern::kModuleName;
    ParseInt(StringSpan(value), &entry.level);  // The leading digits count even when invalid.
    entries_.push_back(std::move(entry));
  }
}

int32_t VerbosityTable::LevelForFile(StringSpan path) const {
  StringSpan module = ModuleName(path);
  for (const VerbosityPattern& entry : entries_) {
    StringSpan subject = entry.match_target == VerbosityPattern::kWholePath ? path : module;
    if (MatchVerbosityPattern(subject, StringSpan(entry.pattern))) return entry.level;
  }
  // Read through the pointer on every call, so a threshold changed after construction still
  // counts.
  return -*default_level_;
}

int32_t GetVerboseLevelForFile(const char* file, size_t size) {
  const VerbosityTable* table = GetActiveVerbosityTable();
  if (table == nullptr) return std::max(-LogSeverityThreshold, -1);
  // Drops the terminating zero from the length; a size of 0 must not wrap around.
  return table->LevelForFile(StringSpan(file, size > 0 ? size - 1 : 0));
}

bool MatchVerbosityPattern(StringSpan subject, StringSpan pattern) {
  // The loop below reads pattern[p] unchecked, so an empty pattern has to be settled here.
  if (pattern.empty()) return subject.empty();
  uint64_t s = 0;
  uint64_t p = 0;
  while (s < subject.size()) {
    if (pattern[p] == '*') {
      while (p < pattern.size() && pattern[p] == '*') ++p;
      if (p == pattern.size()) return true;
      StringSpan rest = pattern.Substring(p);
      // The empty tail need not be tried, since `rest` starts with a character other than '*' and
      // needs something to match. For "abcb" and "*b", the tails "abcb", "bcb" and "cb" fail and
      // "b" matches.
      for (uint64_t from = s; from < subject.size(); ++from) {
        if (MatchVerbosityPattern(subject.Substring(from), rest)) return true;
      }
      return false;
    }
    if (IsSeparator(pattern[p])) {
      if (!IsSeparator(subject[s])) return false;
    } else if (pattern[p] != '?' && pattern[p] != subject[s]) {
      return false;
    }
    ++s;
    ++p;
    if (p == pattern.size()) return s == subject.size();
  }
  // The subject ran out: only '*' may be left of the pattern.
  for (; p < pattern.size(); ++p) {
    if (pattern[p] != '*') return false;
  }
  return true;
}

}  // namespace base
