// Switching a socket to non-blocking operation.
//
//   if (!base::SetNonBlocking(socket)) return false;
//
// Any thread may call; the mode belongs to the socket's open file, so every descriptor of it
// sees the change.

#ifndef BASE_FILES_SOCKET_MODE_H_
#define BASE_FILES_SOCKET_MODE_H_

namespace base {

// True when the socket's operations no longer wait.
bool SetNonBlocking(int socket_descriptor);

}  // namespace base

#endif  // BASE_FILES_SOCKET_MODE_H_
