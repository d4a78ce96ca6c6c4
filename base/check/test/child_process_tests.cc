/*
 * Names gathered during static initialisation are joined to the test filter's negative patterns
 * once gtest has parsed its flags, so noting must come before the filter is changed.
 */
#include "base/check/test/child_process_tests.h"

namespace base::test {
namespace {

// Built at first use, so a note from any file's static initialiser finds it ready, and never
// destroyed.
std::vector<std::string>& Noted() {
  static std::vector<std::string>* const noted = new std::vector<std::string>;
  return *noted;
}

}  // namespace

bool NoteChildProcessTest(const char* full_name) {
  Noted().push_back(full_name);
  return true;
}

const std::vector<std::string>& ChildProcessTests() { return Noted(); }

std::string FilterWithoutChildProcessTests(const std::string& filter) {
  if (Noted().empty()) return filter;
  std::string result = filter.empty() ? std::string("*") : filter;
  // One '-' starts the negative patterns; every later one is part of them.
  const bool has_negative = result.find('-') != std::string::npos;
  // "*-A.Slow" needs a colon before the first noted name; "*-" does not.
  if (has_negative && result.back() != '-' && result.back() != ':') result.push_back(':');
  if (!has_negative) result.push_back('-');
  for (size_t i = 0; i < Noted().size(); ++i) {
    if (i > 0) result.push_back(':');
    result.append(Noted()[i]);
  }
  return result;
}

void LeaveOutChildProcessTests() {
  const std::string filter = GTEST_FLAG_GET(filter);
  if (!GTEST_FLAG_GET(list_tests) && filter != "*") return;
  GTEST_FLAG_SET(filter, FilterWithoutChildProcessTests(filter));
}

}  // namespace base::test
