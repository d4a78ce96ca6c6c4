// For benchmarks that run a side in a child process of their own: the path of the running
// benchmark executable, which the child runs again with a switch of the benchmark's.

#ifndef BENCH_CHILD_PROCESS_H_
#define BENCH_CHILD_PROCESS_H_

#include <unistd.h>

#include <string>

// This executable's path, or empty when it cannot be read.
inline std::string SelfExecutablePath() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return std::string();
  path[length] = 0;
  return path;
}

#endif  // BENCH_CHILD_PROCESS_H_
