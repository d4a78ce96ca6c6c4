// User tokens of our Windows layer: whom a process runs as, and that user's environment.
//
//   win::HANDLE token = win::kNullHandle;
//   if (win::CreateUserTokenForName(u"builder", &token)) {
//     void* environment = nullptr;
//     win::CreateEnvironmentBlock(&environment, token, /*inherit=*/0);
//     win::CreateProcessAsUserW(token, nullptr, line.data(), nullptr, nullptr, 0,
//                               win::kCreateUnicodeEnvironment, environment, nullptr,
//                               &startup, &info);
//     win::DestroyEnvironmentBlock(environment);
//     win::CloseHandle(token);
//   }
//
// A token is a user's ids (user, group, supplementary groups) with the name, home folder and
// shell of the user database. Making one checks nothing: it stands for a logon, and the right to
// act as the user is checked when a process is started with it (changing ids needs the
// privilege to do so). Any thread may call these.

#ifndef WIN_KERNEL_USER_TOKENS_H_
#define WIN_KERNEL_USER_TOKENS_H_

#include "win/kernel/handles.h"

namespace win {

inline constexpr DWORD kTokenQuery = 0x0008;          // TOKEN_QUERY
inline constexpr DWORD kTokenDuplicate = 0x0002;      // TOKEN_DUPLICATE
inline constexpr DWORD kTokenAssignPrimary = 0x0001;  // TOKEN_ASSIGN_PRIMARY
inline constexpr DWORD kErrorNoSuchUser = 1317;       // ERROR_NO_SUCH_USER

// The token of the current process (its real user); only the current-process pseudo-handle is
// accepted (else kErrorInvalidHandle). The access mask is recorded nowhere.
BOOL OpenProcessToken(HANDLE process, DWORD desired_access, HANDLE* token);

// A token for the user of that name; false with kErrorNoSuchUser when the user database does
// not know it.
BOOL CreateUserTokenForName(const char16_t* user_name, HANDLE* token);

// A UTF-16 environment block ("name=value" texts each ending in a zero unit, a second zero at
// the end) for the token's user: HOME, LOGNAME, USER, SHELL and a default PATH; with `inherit`,
// the caller's variables come first and these replace theirs. Free it with
// DestroyEnvironmentBlock. A null token gives the block of the current process's user.
BOOL CreateEnvironmentBlock(void** environment, HANDLE token, BOOL inherit);
BOOL DestroyEnvironmentBlock(void* environment);

// The user id a token stands for; -1 for a handle that is no token.
long GetTokenUserId(HANDLE token);

}  // namespace win

#endif  // WIN_KERNEL_USER_TOKENS_H_
