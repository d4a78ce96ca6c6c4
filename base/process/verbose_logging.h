// Per-file verbose levels for verbose log messages.
//
//   --v=1 --vmodule=task_loop=2,*/net/*=3
//
//   if (2 <= GetVerboseLevelForFile(__FILE__, sizeof(__FILE__))) ...   // KILN_VLOG does this
//
// A `VerbosityTable` is built by InitLogging from the values of the verbose-level switch (a global
// level) and the per-module switch (pattern=level pairs). A site's file gets the level of the first
// pattern that matches it: a pattern without a path separator matches the file's module name (its
// base name without extension and without the "_inl" suffix), a pattern with one matches the whole
// path. Patterns take '*' (any run, also empty) and '?' (one character); '/' and '\' match each
// other. Files no pattern matches get the global level, the negation of LogSeverityThreshold.
//
// The active table is set during start-up before other threads log, and read-only afterwards.

#ifndef BASE_PROCESS_VERBOSE_LOGGING_H_
#define BASE_PROCESS_VERBOSE_LOGGING_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "base/text/string_span.h"

namespace base {

// The switch names (without prefix) and the module suffix that patterns ignore.
inline constexpr char kVerboseLevelSwitch[] = "v";
inline constexpr char kPerModuleVerboseSwitch[] = "vmodule";
inline constexpr char kVerboseModuleSuffix[] = "_inl";

struct VerbosityPattern {
  enum MatchTarget : int32_t { kModuleName = 0, kWholePath = 1 };

  std::string pattern;
  int32_t level = 0;
  int32_t match_target = kModuleName;
};

class VerbosityTable {
 public:
  // A valid verbose-level value v sets LogSeverityThreshold to -v (an invalid one changes nothing).
  // Each pair of the per-module value becomes one entry, in order; its level is what ParseInt
  // reads from the value, also when the value is not a valid number.
  VerbosityTable(const std::string& verbose_level, const std::string& per_module);

  // The level of the first matching entry; the global level when none matches.
  int32_t LevelForFile(StringSpan path) const;

  const std::vector<VerbosityPattern>& entries() const { return entries_; }

 private:
  std::vector<VerbosityPattern> entries_;
  const int32_t* default_level_;  // Points at LogSeverityThreshold; the global level negates it.
};

// The verbose level for a logging site's file (`size` counts the terminating zero, as
// sizeof(__FILE__) does). Without an active table, the larger of -LogSeverityThreshold and -1.
int32_t GetVerboseLevelForFile(const char* file, size_t size);

// Case-sensitive wildcard match of a verbosity pattern, as described above.
bool MatchVerbosityPattern(StringSpan subject, StringSpan pattern);

}  // namespace base

#endif  // BASE_PROCESS_VERBOSE_LOGGING_H_
