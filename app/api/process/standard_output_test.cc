#include "app/api/process/standard_output.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <uv.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace app {
namespace {

// A pipe whose write end is non-blocking, as the script runtime leaves a piped standard output.
class NonBlockingPipe {
 public:
  NonBlockingPipe() {
    EXPECT_EQ(pipe2(ends_, O_CLOEXEC), 0);
    EXPECT_EQ(fcntl(ends_[1], F_SETFL, fcntl(ends_[1], F_GETFL) | O_NONBLOCK), 0);
  }
  ~NonBlockingPipe() {
    CloseReader();
    CloseWriter();
  }
  int reader() const { return ends_[0]; }
  int writer() const { return ends_[1]; }
  void CloseReader() { Close(&ends_[0]); }
  void CloseWriter() { Close(&ends_[1]); }
  // The write end was closed by someone else.
  void ForgetWriter() { ends_[1] = -1; }

  // Writes until the pipe takes no more; gives what went in.
  std::string Fill() {
    std::string written;
    const std::string block(4096, 'f');
    while (true) {
      const ssize_t n = write(writer(), block.data(), block.size());
      if (n <= 0) break;
      written.append(block, 0, static_cast<size_t>(n));
    }
    EXPECT_EQ(errno, EAGAIN);
    return written;
  }

 private:
  static void Close(int* end) {
    if (*end >= 0) close(*end);
    *end = -1;
  }
  int ends_[2] = {-1, -1};
};

// Reads everything until the writer is closed.
std::string ReadToEnd(int descriptor) {
  std::string read_bytes;
  char buffer[512];  // small reads: the writer keeps finding the pipe full
  while (true) {
    const ssize_t n = read(descriptor, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return read_bytes;
    read_bytes.append(buffer, static_cast<size_t>(n));
  }
}

// A full non-blocking pipe does not lose what it cannot take at once: the write waits for the
// reader, and every byte arrives in order.
TEST(StandardOutputTest, WritesEveryByteIntoAFullNonBlockingPipe) {
  NonBlockingPipe pipe;
  const std::string before = pipe.Fill();
  std::string data(8 << 20, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 23);
  std::string received;
  std::thread reader([&] { received = ReadToEnd(pipe.reader()); });
  EXPECT_EQ(WriteEveryByte(pipe.writer(), data), 0);
  EXPECT_EQ(WriteEveryByte(pipe.writer(), "tail"), 0);  // nothing is left over from the wait
  pipe.CloseWriter();
  reader.join();
  ASSERT_EQ(received.size(), before.size() + data.size() + 4);
  EXPECT_TRUE(received == before + data + "tail");
}

// Once the reader has gone every write reports it, also after a full pipe.
TEST(StandardOutputTest, GoneReaderIsReportedByEveryWrite) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous;
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previous), 0);
  NonBlockingPipe pipe;
  pipe.Fill();
  pipe.CloseReader();
  EXPECT_EQ(WriteEveryByte(pipe.writer(), "lost"), EPIPE);
  EXPECT_EQ(WriteEveryByte(pipe.writer(), "lost again"), EPIPE);
  EXPECT_EQ(WriteEveryByte(pipe.writer(), ""), 0);  // nothing to write, nothing to fail
  sigaction(SIGPIPE, &previous, nullptr);
}

TEST(StandardOutputTest, FindsOnlyOpenStreamsOnTheDescriptor) {
  uv_loop_t loop;
  ASSERT_EQ(uv_loop_init(&loop), 0);
  NonBlockingPipe pipe;
  uv_pipe_t stream;
  ASSERT_EQ(uv_pipe_init(&loop, &stream, 0), 0);
  EXPECT_FALSE(HasRuntimeStreamOn(&loop, pipe.writer()));  // not opened on a descriptor yet
  ASSERT_EQ(uv_pipe_open(&stream, pipe.writer()), 0);
  uv_timer_t timer;  // a handle that is no stream
  ASSERT_EQ(uv_timer_init(&loop, &timer), 0);
  EXPECT_TRUE(HasRuntimeStreamOn(&loop, pipe.writer()));
  EXPECT_FALSE(HasRuntimeStreamOn(&loop, pipe.reader()));
  uv_close(reinterpret_cast<uv_handle_t*>(&stream), nullptr);
  uv_close(reinterpret_cast<uv_handle_t*>(&timer), nullptr);
  EXPECT_FALSE(HasRuntimeStreamOn(&loop, pipe.writer()));  // closing
  ASSERT_EQ(uv_run(&loop, UV_RUN_DEFAULT), 0);
  pipe.ForgetWriter();  // closed with the stream
  EXPECT_EQ(uv_loop_close(&loop), 0);
}

}  // namespace
}  // namespace app
