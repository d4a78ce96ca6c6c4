#include "base/process/process_environment.h"

#include <stdlib.h>

#include "base/sync/held_lock.h"
#include "base/sync/lock_word.h"
#include "base/text/ascii_case.h"

namespace base {

namespace {

// Serialises our own uses of the C library's environment, which is not safe to change while
// another thread reads it.
constinit LockWord g_environment_lock;

bool IsUsableName(StringSpan name) {
  return !name.empty() && name.Find('=') == StringSpan::kNone &&
         name.Find('\0') == StringSpan::kNone;
}

// One attempt with the name as given.
bool ReadVariable(const std::string& name, std::string* value) {
  HeldLock hold(&g_environment_lock);
  const char* found = getenv(name.c_str());
  if (found == nullptr) return false;
  if (value != nullptr) value->assign(found);
  return true;
}

class PosixEnvironment final : public ProcessEnvironment {
 public:
  bool Read(StringSpan name, std::string* value) override {
    if (!IsUsableName(name)) return false;
    if (ReadVariable(name.ToString(), value)) return true;
    const char first = name[0];
    if (first >= 'a' && first <= 'z') return ReadVariable(UpperAsciiLetters(name), value);
    if (first >= 'A' && first <= 'Z') return ReadVariable(LowerAsciiLetters(name), value);
    return false;
  }

  bool Write(StringSpan name, StringSpan value) override {
    if (!IsUsableName(name) || value.Find('\0') != StringSpan::kNone) return false;
    HeldLock hold(&g_environment_lock);
    return setenv(name.ToString().c_str(), value.ToString().c_str(), 1) == 0;
  }

  bool Erase(StringSpan name) override {
    if (!IsUsableName(name)) return false;
    HeldLock hold(&g_environment_lock);
    return unsetenv(name.ToString().c_str()) == 0;
  }
};

}  // namespace

std::unique_ptr<ProcessEnvironment> ProcessEnvironment::Create() {
  return std::make_unique<PosixEnvironment>();
}

}  // namespace base
