// Start-up time of the script-runtime mode: kiln running an empty script, side by side with the
// machine's own script runtime (node) on the same script, and with kiln's application mode from
// its start to its first window shown (then quitting). Each iteration starts one process and
// waits for it to end, so the figure is the whole process's wall time: start-up, loading the
// Unicode data, creating the engine instance and the environment, the empty loop and teardown.

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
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

// Starts `program` with `arguments` and `extra_environment` added, waits, and answers whether it
// exited 0.
bool RunOnce(const std::string& program, const std::vector<std::string>& arguments,
             const std::vector<std::string>& extra_environment) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : extra_environment)
    envp.push_back(const_cast<char*>(entry.c_str()));
  for (char** entry = environ; *entry != nullptr; ++entry) envp.push_back(*entry);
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
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_KilnScriptRuntimeEmptyScript(benchmark::State& state) {
  for (auto _ : state) {
    if (!RunOnce(KILN_EXECUTABLE, {EmptyScript()}, {"KILN_RUN_AS_SCRIPT=1"})) {
      state.SkipWithError("kiln did not run the empty script");
      return;
    }
  }
}
BENCHMARK(BM_KilnScriptRuntimeEmptyScript)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The application mode on the headless desktop: the application host, the main script's
// environment, one window made and shown, then the quit that closes it.
void BM_KilnFirstWindowShown(benchmark::State& state) {
  const std::string app = std::string(KILN_BENCH_APPS_DIR) + "/first_window";
  for (auto _ : state) {
    if (!RunOnce(KILN_EXECUTABLE, {app}, {})) {
      state.SkipWithError("kiln did not show the window");
      return;
    }
  }
}
BENCHMARK(BM_KilnFirstWindowShown)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_NodeEmptyScript(benchmark::State& state) {
  const std::string node = "/usr/bin/node";
  if (access(node.c_str(), X_OK) != 0) {
    state.SkipWithError("no node on this machine");
    return;
  }
  for (auto _ : state) {
    if (!RunOnce(node, {EmptyScript()}, {})) {
      state.SkipWithError("node did not run the empty script");
      return;
    }
  }
}
BENCHMARK(BM_NodeEmptyScript)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
