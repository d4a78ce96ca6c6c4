/*
 * Joins two channels over one connected Unix stream socket pair, creating both before either
 * starts, and closes both on destruction.
 */
#include "runtime_base/ipc/test/channel_pair.h"

#include <sys/socket.h>

#include <utility>

#include "base/check/check.h"

namespace runtime_base {

ChannelPair::ChannelPair(Channel::Listener* left_listener,
                         base::RefPtr<base::TaskRunner> left_runner,
                         Channel::Listener* right_listener,
                         base::RefPtr<base::TaskRunner> right_runner,
                         Channel::ReadingThread right_reading) {
  // Both ends can send and receive, so it makes no difference which channel gets which entry.
  int ends[2];
  KILN_CHECK(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0,
             "a socket pair for the channel pair");
  left_ = Channel::Create(ends[0], left_listener, std::move(left_runner), "left");
  right_ = Channel::Create(ends[1], right_listener, std::move(right_runner), "right", nullptr,
                           right_reading);
  // The right channel is started only once the left one has.
  KILN_CHECK(left_->Start() && right_->Start(), "the channel pair needs the host threads");
}

ChannelPair::~ChannelPair() {
  left_->Close();
  right_->Close();
}

}  // namespace runtime_base
