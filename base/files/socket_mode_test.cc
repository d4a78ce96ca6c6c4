/*
 * Checks on a connected socket pair that reads stop waiting and that a closed descriptor is
 * refused.
 */
#include "base/files/socket_mode.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

TEST(SocketModeTest, ReadsNoLongerWait) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  EXPECT_TRUE(base::SetNonBlocking(pair[0]));
  EXPECT_TRUE(base::SetNonBlocking(pair[0]));  // already so
  char byte;
  // The peer sent nothing, so a blocking read would hang here.
  EXPECT_EQ(read(pair[0], &byte, 1), -1);
  EXPECT_EQ(errno, EAGAIN);
  close(pair[0]);
  close(pair[1]);
  EXPECT_FALSE(base::SetNonBlocking(pair[0]));
}

}  // namespace
