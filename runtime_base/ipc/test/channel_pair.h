// For unit tests only: two channels joined by a socket pair in this process, each delivering to
// its own listener on the thread of a runner the test chooses. Needs the host threads (the
// channels read and write on thread 6).
//
//   runtime_base::HostThreads threads;
//   threads.Start();
//   runtime_base::ChannelPair pair(&left_listener, main_runner, &right_listener, main_runner);
//   pair.left()->Send(std::move(message));     // arrives at right_listener
//
// The right end may read on its listener's thread (Channel::ReadingThread). The pair closes both
// channels when it goes (on the thread that made it, which is then the right listener's).

#ifndef RUNTIME_BASE_IPC_TEST_CHANNEL_PAIR_H_
#define RUNTIME_BASE_IPC_TEST_CHANNEL_PAIR_H_

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "runtime_base/ipc/channel.h"

namespace runtime_base {

class ChannelPair {
 public:
  ChannelPair(Channel::Listener* left_listener, base::RefPtr<base::TaskRunner> left_runner,
              Channel::Listener* right_listener, base::RefPtr<base::TaskRunner> right_runner,
              Channel::ReadingThread right_reading = Channel::ReadingThread::kIo);
  ChannelPair(const ChannelPair&) = delete;
  ChannelPair& operator=(const ChannelPair&) = delete;
  ~ChannelPair();

  Channel* left() const { return left_.get(); }
  Channel* right() const { return right_.get(); }

 private:
  base::RefPtr<Channel> left_;
  base::RefPtr<Channel> right_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_IPC_TEST_CHANNEL_PAIR_H_
