/*
 * Turns the text of the channel switch into a checked socket descriptor. The checks build on one
 * another: the text parses, the descriptor is open, it is a connected Unix stream socket, and the
 * kernel names the parent as its peer. The first failure leaves through Refuse, which fills the
 * error and yields -1. A refused descriptor is left open.
 */
#include "runtime_base/ipc/parent_channel.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "runtime_base/ipc/channel_switch.h"

namespace runtime_base {

namespace {

int Refuse(std::string* error, const std::string& why) {
  *error = why;
  return -1;
}

// The -1 for a failed query matches neither constant the caller compares with, so a failure there
// counts as the wrong kind of socket.
int SocketOption(int socket, int name) {
  int value = -1;
  socklen_t size = sizeof(value);
  if (getsockopt(socket, SOL_SOCKET, name, &value, &size) != 0) return -1;
  return value;
}

}  // namespace

int AcceptParentChannel(const base::CommandLine& line, int32_t* parent_id, std::string* error) {
  if (!line.HasNamedSwitch(kChannelSwitch)) {
    return Refuse(error, std::string("no channel to the parent process (--") + kChannelSwitch +
                             " is missing)");
  }
  const std::string text = line.SwitchValueNarrow(kChannelSwitch);
  long value = 0;
  // Nine digits at most keep the value within 999999999, so the sum below cannot overflow even a
  // 32-bit long. One character that is no digit clears the flag for good.
  bool digits = !text.empty() && text.size() <= 9;
  for (char c : text) {
    digits = digits && c >= '0' && c <= '9';
    if (digits) value = value * 10 + (c - '0');
  }
  if (!digits || value < 3 || value > INT_MAX) {
    return Refuse(error, "the channel switch does not name a descriptor: \"" + text + "\"");
  }
  const int socket = static_cast<int>(value);
  struct stat status;
  if (fstat(socket, &status) != 0) return Refuse(error, "the channel descriptor is not open");
  if (!S_ISSOCK(status.st_mode)) return Refuse(error, "the channel descriptor is not a socket");
  if (SocketOption(socket, SO_DOMAIN) != AF_UNIX || SocketOption(socket, SO_TYPE) != SOCK_STREAM) {
    return Refuse(error, "the channel is not a Unix stream socket");
  }
  sockaddr_storage peer_address;
  socklen_t address_size = sizeof(peer_address);
  if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer_address), &address_size) != 0) {
    return Refuse(error, "the channel socket is not connected");
  }
  ucred peer = {};
  socklen_t peer_size = sizeof(peer);
  if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &peer_size) != 0) {
    return Refuse(error, "the channel's peer cannot be told");
  }
  // Once the parent has ended, getppid names whichever process adopted this one, so the ids differ
  // and the channel is refused.
  if (peer.pid != getppid() || peer.uid != getuid()) {
    // Told even so: the caller may see that the peer has ended since it made the pair.
    *parent_id = peer.pid;
    return Refuse(error, "the channel's peer is not this process's parent");
  }
  fcntl(socket, F_SETFD, FD_CLOEXEC);
  *parent_id = peer.pid;
  return socket;
}

}  // namespace runtime_base
