// Writing every byte to a descriptor that may have been made non-blocking, and finding out
// whether the script runtime holds a stream of its own on a descriptor.
//
//   if (!app::HasRuntimeStreamOn(loop, STDOUT_FILENO)) {
//     int error = app::WriteEveryByte(STDOUT_FILENO, "ready\n");   // 0, or an errno value
//   }
//
// Once a script touches the runtime's standard output, the runtime makes a piped output
// non-blocking and keeps what the pipe cannot take at once in a queue of its own, written from
// its loop. Writes of our own must then neither fail while the pipe is full nor overtake that
// queue (process_functions.cc puts them into it while it holds anything).

#ifndef APP_API_PROCESS_STANDARD_OUTPUT_H_
#define APP_API_PROCESS_STANDARD_OUTPUT_H_

#include <string_view>

struct uv_loop_s;

namespace app {

// Writes every byte of `bytes` to `descriptor`: a short write goes on with the rest, an
// interrupted one is repeated, and while a non-blocking descriptor would block the call waits
// until it is writable. Nothing is remembered between calls. Gives 0, or the errno value of the
// failure (EPIPE when the reader has gone; SIGPIPE must be ignored, as the script runtime does).
// Any thread.
int WriteEveryByte(int descriptor, std::string_view bytes);

// Whether the runtime's loop holds an open stream (a pipe, socket or terminal handle) on exactly
// `descriptor`. The loop's thread only.
bool HasRuntimeStreamOn(uv_loop_s* loop, int descriptor);

}  // namespace app

#endif  // APP_API_PROCESS_STANDARD_OUTPUT_H_
