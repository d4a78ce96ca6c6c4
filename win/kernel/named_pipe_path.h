// Where the Unix socket that stands for a named pipe lies.
//
//   std::string path;
//   if (!win::GetNamedPipeSocketPath(u"\\\\.\\pipe\\demo-service", &path)) return false;
//   // bind or connect a Unix socket to `path`
//
// Our Windows layer has no named pipes of its own: a pipe server listens on a Unix socket in the
// "pipes" directory of the user's runtime directory (mode 0700, owned by the user; see
// win/kernel/internal/named_object_files.h), so only the user's own processes can reach it; a server
// should still check each peer's user id. The socket's file name is the pipe name without its
// "\\.\pipe\" prefix, in lower case (pipe names are compared without regard to case), with bytes
// other than letters, digits, '-', '_' and '.' escaped as "%XX"; a path longer than a socket
// address holds (107 bytes) uses a 128-bit hash of the name instead. Any thread may call.

#ifndef WIN_KERNEL_NAMED_PIPE_PATH_H_
#define WIN_KERNEL_NAMED_PIPE_PATH_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace win {

// The longest socket path, without its terminating zero.
inline constexpr std::size_t kMaximumSocketPathLength = 107;

// The socket path of the pipe, its directory made when missing. False (errno set) when the
// directory cannot be made or is not private, or when even the hashed name does not fit.
bool GetNamedPipeSocketPath(std::u16string_view pipe_name, std::string* path);

}  // namespace win

#endif  // WIN_KERNEL_NAMED_PIPE_PATH_H_
