// The benchmarks' input files (documents and sheets that every run reads the same): the folder
// named by KILN_BENCH_DATA in the environment, else the one the build was configured with (beside
// the checkout). The environment names it for a build whose source folder is mounted elsewhere.
//   KILN_BENCH_DATA=/path/to/bench build/bench/json_benchmark
// ReadBenchData gives a file's bytes, or an empty string after saying on stderr which file could
// not be read; a benchmark then marks itself skipped instead of timing nothing.

#ifndef BENCH_BENCH_DATA_H_
#define BENCH_BENCH_DATA_H_

#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

inline std::string BenchDataDir() {
  const char* named = getenv("KILN_BENCH_DATA");
  return named != nullptr && named[0] != '\0' ? std::string(named)
                                              : std::string(KILN_BENCH_DATA_DIR);
}

// `relative` is below the data folder ("json/twitter.json").
inline std::string ReadBenchData(const std::string& relative) {
  const std::string path = BenchDataDir() + "/" + relative;
  std::ifstream in(path, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  std::string text = contents.str();
  if (text.empty()) fprintf(stderr, "cannot read %s\n", path.c_str());
  return text;
}

#endif  // BENCH_BENCH_DATA_H_
