#include "win/kernel/user_tokens.h"

#include <grp.h>
#include <pwd.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/text/utf_conversion.h"
#include "win/kernel/internal/kernel_objects.h"

extern char** environ;

namespace win {

namespace {

constexpr char kDefaultPath[] = "/usr/local/bin:/usr/bin:/bin";

std::shared_ptr<internal::UserTokenObject> FindToken(HANDLE token) {
  std::shared_ptr<internal::KernelObject> object = internal::FindObject(token);
  if (!object || object->kind() != internal::KernelObject::Kind::kUserToken) return nullptr;
  return std::static_pointer_cast<internal::UserTokenObject>(object);
}

// Fills a token from the user database entry of `uid` or `name`; false when there is none.
bool ReadUser(const char* name, uid_t uid, internal::UserTokenObject* token) {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry = {};
  passwd* found = nullptr;
  int error;
  for (;;) {
    error = name != nullptr ? getpwnam_r(name, &entry, buffer.data(), buffer.size(), &found)
                            : getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    if (error != ERANGE) break;
    buffer.resize(buffer.size() * 2);
  }
  if (found == nullptr) return false;
  token->uid = entry.pw_uid;
  token->gid = entry.pw_gid;
  token->name = entry.pw_name;
  token->home = entry.pw_dir;
  token->shell = entry.pw_shell;
  int count = 16;
  token->groups.assign(static_cast<size_t>(count), 0);
  if (getgrouplist(entry.pw_name, entry.pw_gid, token->groups.data(), &count) < 0) {
    token->groups.assign(static_cast<size_t>(count), 0);
    getgrouplist(entry.pw_name, entry.pw_gid, token->groups.data(), &count);
  }
  token->groups.resize(static_cast<size_t>(count));
  return true;
}

HANDLE RegisterToken(std::shared_ptr<internal::UserTokenObject> token) {
  // The descriptor only names the object; it is never signalled.
  const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return kNullHandle;
  }
  internal::RegisterObject(fd, std::move(token));
  return fd;
}

}  // namespace

BOOL OpenProcessToken(HANDLE process, DWORD /*desired_access*/, HANDLE* token) {
  if (process != kCurrentProcessPseudoHandle || token == nullptr) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  auto object = std::make_shared<internal::UserTokenObject>();
  if (!ReadUser(nullptr, getuid(), object.get())) {
    // A user the database does not know still has ids.
    object->uid = getuid();
    object->gid = getgid();
    const char* home = getenv("HOME");
    object->home = home != nullptr ? home : "/";
    object->shell = "/bin/sh";
  }
  *token = RegisterToken(std::move(object));
  return *token != kNullHandle;
}

BOOL CreateUserTokenForName(const char16_t* user_name, HANDLE* token) {
  if (user_name == nullptr || token == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  auto object = std::make_shared<internal::UserTokenObject>();
  const std::string name = base::ConvertWideViewToUtf8(base::WideStringSpan(user_name));
  if (name.empty() || !ReadUser(name.c_str(), 0, object.get())) {
    SetLastError(kErrorNoSuchUser);
    return 0;
  }
  *token = RegisterToken(std::move(object));
  return *token != kNullHandle;
}

BOOL CreateEnvironmentBlock(void** environment, HANDLE token, BOOL inherit) {
  if (environment == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  std::shared_ptr<internal::UserTokenObject> user;
  if (token == kNullHandle) {
    user = std::make_shared<internal::UserTokenObject>();
    if (!ReadUser(nullptr, getuid(), user.get())) user->home = "/";
  } else {
    user = FindToken(token);
    if (!user) {
      SetLastError(kErrorInvalidHandle);
      return 0;
    }
  }
  std::map<std::string, std::string> variables;
  std::vector<std::string> order;
  auto set = [&](const std::string& name, const std::string& value) {
    if (variables.find(name) == variables.end()) order.push_back(name);
    variables[name] = value;
  };
  if (inherit) {
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
      const char* equals = strchr(*entry, '=');
      if (equals == nullptr || equals == *entry) continue;
      set(std::string(*entry, static_cast<size_t>(equals - *entry)), equals + 1);
    }
  }
  set("HOME", user->home);
  set("LOGNAME", user->name);
  set("USER", user->name);
  set("SHELL", user->shell.empty() ? "/bin/sh" : user->shell);
  if (!inherit || variables.find("PATH") == variables.end()) set("PATH", kDefaultPath);

  std::u16string block;
  for (const std::string& name : order) {
    block += base::ConvertUtf8ToWide(name + "=" + variables[name]);
    block.push_back(0);
  }
  block.push_back(0);
  auto* copy = static_cast<char16_t*>(malloc(block.size() * sizeof(char16_t)));
  if (copy == nullptr) {
    SetLastError(kErrorNotEnoughMemory);
    return 0;
  }
  memcpy(copy, block.data(), block.size() * sizeof(char16_t));
  *environment = copy;
  return 1;
}

BOOL DestroyEnvironmentBlock(void* environment) {
  free(environment);
  return 1;
}

long GetTokenUserId(HANDLE token) {
  std::shared_ptr<internal::UserTokenObject> user = FindToken(token);
  return user ? static_cast<long>(user->uid) : -1;
}

}  // namespace win
