// Start-up time and memory of the script-runtime mode: kiln running an empty script, side by side
// with a bare embedder of the same script runtime library (bare_script_runtime, beside this
// benchmark) and with the machine's own script runtime (node) on the same script, and kiln's
// application mode from its start to its first window shown (then quitting). Each iteration
// starts one process and waits for it to end, so the figure is the whole process's wall time
// (real time): start-up, loading the Unicode data, creating the engine instance and the
// environment, the empty loop and teardown. "peak_rss_mib" is the process's peak resident memory.
// The children run without NODE_EXTRA_CA_CERTS, which would make each side load extra
// certificates at start-up.
//
//   build-rel/bench/startup_benchmark
//       --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

extern char** environ;

namespace {

const std::string& EmptyScript() {
  static const std::string path = [] {
    std::string file = "/tmp/kiln-startup-benchmark-empty.js";
    std::ofstream(file) << "";
    return file;
  }();
  return path;
}

bool IsLeftOut(const char* entry) {
  return strncmp(entry, "NODE_EXTRA_CA_CERTS=", 20) == 0 ||
         strncmp(entry, "KILN_RUN_AS_SCRIPT=", 19) == 0;
}

// Starts `program` with `arguments` and `extra_environment` added, waits, and answers whether it
// exited 0; its peak resident memory goes to `*peak_kib`.
bool RunOnce(const std::string& program, const std::vector<std::string>& arguments,
             const std::vector<std::string>& extra_environment, int64_t* peak_kib) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : extra_environment)
    envp.push_back(const_cast<char*>(entry.c_str()));
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!IsLeftOut(*entry)) envp.push_back(*entry);
  }
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  rusage usage = {};
  if (wait4(child, &status, 0, &usage) != child) return false;
  *peak_kib = usage.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the process once per iteration, reporting the mean peak resident memory.
void RunEach(benchmark::State& state, const std::string& program,
             const std::vector<std::string>& arguments,
             const std::vector<std::string>& extra_environment, const char* failure) {
  int64_t peak_total = 0;
  for (auto _ : state) {
    int64_t peak = 0;
    if (!RunOnce(program, arguments, extra_environment, &peak)) {
      state.SkipWithError(failure);
      return;
    }
    peak_total += peak;
  }
  state.counters["peak_rss_mib"] =
      static_cast<double>(peak_total) / 1024.0 / static_cast<double>(state.iterations());
}

void BM_KilnScriptRuntimeEmptyScript(benchmark::State& state) {
  RunEach(state, KILN_EXECUTABLE, {EmptyScript()}, {"KILN_RUN_AS_SCRIPT=1"},
          "kiln did not run the empty script");
}
BENCHMARK(BM_KilnScriptRuntimeEmptyScript)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

void BM_BareEmbedderEmptyScript(benchmark::State& state) {
  RunEach(state, KILN_BARE_SCRIPT_RUNTIME, {EmptyScript()}, {},
          "the bare embedder did not run the empty script");
}
BENCHMARK(BM_BareEmbedderEmptyScript)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// The application mode on the headless desktop: the application host, the main script's
// environment, one window made and shown, then the quit that closes it.
void BM_KilnFirstWindowShown(benchmark::State& state) {
  const std::string app = std::string(KILN_BENCH_APPS_DIR) + "/first_window";
  RunEach(state, KILN_EXECUTABLE, {app}, {}, "kiln did not show the window");
}
BENCHMARK(BM_KilnFirstWindowShown)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void BM_NodeEmptyScript(benchmark::State& state) {
  const std::string node = "/usr/bin/node";
  if (access(node.c_str(), X_OK) != 0) {
    state.SkipWithError("no node on this machine");
    return;
  }
  RunEach(state, node, {EmptyScript()}, {}, "node did not run the empty script");
}
BENCHMARK(BM_NodeEmptyScript)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
