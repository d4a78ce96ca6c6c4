// The folder content index (app/api/page/file_content_index.h) against `grep -rlF` over the same
// generated tree: about 50 MB of text in 5,000 files under 64 folders (fixed seed; a few binary
// files among them), made once per run in a temporary folder and removed at the end.
//
//   BM_IndexTree           indexes the whole tree into a fresh index (every file read)
//   BM_RefreshIndex        indexes it again into the same index (nothing changed, nothing read)
//   BM_IndexedSearch/q     one query against the finished index (candidate files)
//   BM_GrepSearch/q        `grep -rlF -- query tree`, the same query, files that hold it
//
// Queries: a common word, a rare word, two words across a space, a text no file holds, and a
// two-letter text (below a trigram: the index answers every file). The counters `files` say how
// many files each side answered: the index's candidates hold every trigram of the query, so they
// include every file grep finds.
//
//   build/bench/content_index_search_benchmark --benchmark_repetitions=3

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/api/page/file_content_index.h"
#include "base/tasks/loop_thread.h"
#include "base/tasks/task_loop.h"

extern "C" char** environ;

namespace {

constexpr uint32_t kSeed = 20261229;
constexpr int kFolders = 64;
constexpr int kFilesPerFolder = 78;
constexpr int kVocabulary = 6000;

const char* const kQueries[] = {"common", "rarest", "alpha beta", "no such text", "qz"};

// The tree, made on first use and removed at exit.
class GeneratedTree {
 public:
  static GeneratedTree& Get() {
    static GeneratedTree tree;
    return tree;
  }
  const std::string& root() const { return root_; }
  int64_t bytes() const { return bytes_; }

 private:
  GeneratedTree() {
    char pattern[] = "/tmp/kiln-index-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      perror("mkdtemp");
      abort();
    }
    root_ = pattern;
    std::mt19937 random(kSeed);
    std::vector<std::string> words;
    std::uniform_int_distribution<int> length(3, 9);
    std::uniform_int_distribution<int> letter('a', 'z');
    for (int i = 0; i < kVocabulary; ++i) {
      std::string word;
      for (int n = length(random); n > 0; --n) word.push_back(static_cast<char>(letter(random)));
      words.push_back(word);
    }
    // Roughly Zipf-distributed choices: the first words are the most frequent.
    std::vector<double> weights;
    for (int i = 0; i < kVocabulary; ++i) weights.push_back(1.0 / (i + 1));
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    std::uniform_int_distribution<int> file_size(1000, 19000);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> line_words(4, 14);
    for (int folder = 0; folder < kFolders; ++folder) {
      const std::string dir = root_ + "/folder" + std::to_string(folder) + "/sub";
      std::filesystem::create_directories(dir);
      for (int file = 0; file < kFilesPerFolder; ++file) {
        const int size = file_size(random);
        std::string text;
        text.reserve(size + 64);
        const bool binary = percent(random) < 3;
        while (static_cast<int>(text.size()) < size) {
          for (int n = line_words(random); n > 0; --n) {
            const int roll = percent(random);
            if (roll == 0) {
              text += "common";
            } else if (roll == 1 && percent(random) < 2) {
              text += "rarest";
            } else if (roll == 2 && percent(random) < 20) {
              text += "alpha beta";
            } else {
              text += words[pick(random)];
            }
            text.push_back(n > 1 ? ' ' : '\n');
          }
          if (binary) text.push_back('\x01');
        }
        std::ofstream(dir + "/file" + std::to_string(file) + ".txt", std::ios::binary) << text;
        bytes_ += static_cast<int64_t>(text.size());
      }
    }
  }
  ~GeneratedTree() { std::filesystem::remove_all(root_); }

  std::string root_;
  int64_t bytes_ = 0;
};

// The asking thread's loop and the index's file thread.
class IndexBench {
 public:
  IndexBench() { file_thread_.Launch(); }
  ~IndexBench() { file_thread_.Shutdown(); }

  std::unique_ptr<app::FileContentIndex> NewIndex() {
    return std::make_unique<app::FileContentIndex>(file_thread_.Runner());
  }
  void Index(app::FileContentIndex* index, const std::string& folder) {
    base::LoopRun run;
    auto job = index->StartIndexing(
        base::FilePath::FromUtf8Text(folder), [](int32_t) {}, [](int32_t) {},
        [&run] { run.Quit(); });
    run.Run();
  }
  size_t Search(app::FileContentIndex* index, const std::string& folder, const std::string& query) {
    base::LoopRun run;
    size_t found = 0;
    index->Search(base::FilePath::FromUtf8Text(folder), query, [&](std::vector<std::string> paths) {
      found = paths.size();
      run.Quit();
    });
    run.Run();
    return found;
  }

 private:
  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
  base::LoopThread file_thread_{"index files"};
};

// The number of files `grep -rlF` names, or -1 when it could not run.
long GrepFiles(const std::string& query, const std::string& folder) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  std::vector<std::string> args = {"grep", "-rlF", "--", query, folder};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "grep", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  long lines = 0;
  char buffer[65536];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof(buffer))) > 0;) {
    for (ssize_t i = 0; i < n; ++i) lines += buffer[i] == '\n';
  }
  close(pipe_ends[0]);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  // 1 is "nothing found".
  return WIFEXITED(status) && WEXITSTATUS(status) <= 1 ? lines : -1;
}

void BM_IndexTree(benchmark::State& state) {
  const GeneratedTree& tree = GeneratedTree::Get();
  IndexBench bench;
  for (auto _ : state) {
    auto index = bench.NewIndex();
    bench.Index(index.get(), tree.root());
    state.PauseTiming();
    index.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * tree.bytes());
}
BENCHMARK(BM_IndexTree)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefreshIndex(benchmark::State& state) {
  const GeneratedTree& tree = GeneratedTree::Get();
  IndexBench bench;
  auto index = bench.NewIndex();
  bench.Index(index.get(), tree.root());
  for (auto _ : state) bench.Index(index.get(), tree.root());
}
BENCHMARK(BM_RefreshIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IndexedSearch(benchmark::State& state) {
  const GeneratedTree& tree = GeneratedTree::Get();
  const std::string query = kQueries[state.range(0)];
  state.SetLabel(query);
  IndexBench bench;
  auto index = bench.NewIndex();
  bench.Index(index.get(), tree.root());
  size_t found = 0;
  for (auto _ : state) found = bench.Search(index.get(), tree.root(), query);
  state.counters["files"] = static_cast<double>(found);
}
BENCHMARK(BM_IndexedSearch)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GrepSearch(benchmark::State& state) {
  const GeneratedTree& tree = GeneratedTree::Get();
  const std::string query = kQueries[state.range(0)];
  state.SetLabel(query);
  long found = 0;
  for (auto _ : state) {
    found = GrepFiles(query, tree.root());
    if (found < 0) {
      state.SkipWithError("grep did not run");
      return;
    }
  }
  state.counters["files"] = static_cast<double>(found);
}
BENCHMARK(BM_GrepSearch)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
