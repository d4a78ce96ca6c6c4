// The process environment: reading, writing and erasing variables with UTF-8 names and values.
//
//   std::unique_ptr<ProcessEnvironment> environment = ProcessEnvironment::Create();
//   std::string home;
//   if (environment->Read("HOME", &home)) ...
//   environment->Write("KILN_MODE", "test");
//
// A read that finds nothing tries the name once more in the opposite ASCII case (all upper case
// when it begins with a lower-case letter, all lower case when it begins with an upper-case
// letter). Access through these objects is serialised by one process-wide lock, so reads and
// writes from different threads do not race with each other (code that calls the C library's
// environment functions directly is outside that lock). A variable set to an empty value exists.

#ifndef BASE_PROCESS_PROCESS_ENVIRONMENT_H_
#define BASE_PROCESS_PROCESS_ENVIRONMENT_H_

#include <memory>
#include <string>

#include "base/text/string_span.h"

namespace base {

class ProcessEnvironment {
 public:
  virtual ~ProcessEnvironment() = default;

  // The environment of this process; owned by the caller.
  static std::unique_ptr<ProcessEnvironment> Create();

  // True when the variable (or its opposite-case name) is set; the value goes to *value when
  // given.
  virtual bool Read(StringSpan name, std::string* value) = 0;
  bool Has(StringSpan name) { return Read(name, nullptr); }
  // True when the variable was set. Names that are empty or hold '=' or NUL fail.
  virtual bool Write(StringSpan name, StringSpan value) = 0;
  // True when the variable is not set afterwards (also when it was not set before).
  virtual bool Erase(StringSpan name) = 0;
};

}  // namespace base

#endif  // BASE_PROCESS_PROCESS_ENVIRONMENT_H_
