#include "runtime_base/ui/desktop_run.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"

#include "runtime_base/ui/desktop_dump.h"
#include "runtime_base/ui/desktop_input_player.h"
#include "runtime_base/ui/menu_runner.h"
#include "runtime_base/ui/printing_context.h"
#include "runtime_base/ui/shell_records.h"
#include "runtime_base/ui/speech_records.h"

namespace runtime_base {
namespace {

struct DesktopRun {
  std::vector<ScenarioInputEntry> timeline;
  std::unique_ptr<ScenarioInputPlayer> player;
  // The windows captured before the application closed them, if it did.
  std::unique_ptr<CapturedDesktopWindows> captured;
};

// The dump folder, or null when no dump is asked for.
const char* DumpFolder() {
  const char* folder = getenv(kDesktopDumpDirVariable);
  return folder != nullptr && folder[0] != '\0' ? folder : nullptr;
}

bool WriteDump(const char* folder, const DesktopDumpExtras& extras) {
  std::string error;
  if (WriteDesktopDump(folder, extras, &error)) return true;
  fprintf(stderr, "kiln: the desktop dump failed: %s\n", error.c_str());
  return false;
}

DesktopRun& GetRun() {
  static DesktopRun* const run = new DesktopRun;
  return *run;
}

// SIGINT and SIGTERM end a dumped run as they would any other, after the dump is written: the
// handler only writes the signal's number into a pipe; a watching thread asks the main loop to
// write the dump and end the process by the signal, and ends it itself when the loop does not
// do so in time (a busy loop). The handler is reset when it runs, so a second signal ends the
// process at once.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM};
constexpr auto kSignalDumpWait = std::chrono::seconds(10);

struct SignalWatch {
  int pipe[2] = {-1, -1};
  std::thread thread;
  struct sigaction previous[2] = {};
  std::mutex lock;
  std::condition_variable dumped_changed;
  bool dumped = false;
};

SignalWatch*& CurrentSignalWatch() {
  static SignalWatch* watch = nullptr;
  return watch;
}
// The pipe's writing end, for the handler (-1 while no watch runs).
volatile sig_atomic_t g_signal_pipe = -1;

void OnEndingSignal(int signal_number) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal_number);
  if (g_signal_pipe >= 0) (void)!write(g_signal_pipe, &byte, 1);
  errno = saved;
}

[[noreturn]] void EndBySignal(int signal_number) {
  signal(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

void NoteSignalDumpWritten(SignalWatch* watch) {
  std::lock_guard<std::mutex> hold(watch->lock);
  watch->dumped = true;
  watch->dumped_changed.notify_all();
}

void DumpAndEndBySignal(int signal_number) {
  (void)EndDesktopRun();
  _exit(128 + signal_number);  // not reached: the run's end raised the signal
}

void WatchSignals(SignalWatch* watch, base::RefPtr<base::TaskRunner> main_loop) {
  unsigned char byte = 0;
  ssize_t got;
  do {
    got = read(watch->pipe[0], &byte, 1);
  } while (got < 0 && errno == EINTR);
  if (got != 1 || byte == 0) return;  // the run ended without a signal
  const int signal_number = byte;
  if (main_loop->PostTask(KILN_FROM_HERE, base::BindOnce(&DumpAndEndBySignal, signal_number))) {
    std::unique_lock<std::mutex> hold(watch->lock);
    watch->dumped_changed.wait_for(hold, kSignalDumpWait, [watch] { return watch->dumped; });
  }
  EndBySignal(signal_number);
}

void StartSignalWatch() {
  if (CurrentSignalWatch() != nullptr || !base::HasCurrentTaskRunner()) return;
  auto watch = std::make_unique<SignalWatch>();
  if (pipe2(watch->pipe, O_CLOEXEC) != 0) {
    fprintf(stderr, "kiln: SIGINT and SIGTERM will end the run without a desktop dump\n");
    return;
  }
  g_signal_pipe = watch->pipe[1];
  watch->thread = std::thread(&WatchSignals, watch.get(), base::GetCurrentTaskRunner());
  struct sigaction action = {};
  action.sa_handler = &OnEndingSignal;
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], &action, &watch->previous[i]);
  }
  CurrentSignalWatch() = watch.release();
}

// The dump is written: a signal that came meanwhile ends the process now, else the watch stops.
void StopSignalWatch() {
  SignalWatch* watch = CurrentSignalWatch();
  if (watch == nullptr) return;
  NoteSignalDumpWritten(watch);
  // The handlers go first: a signal from now on takes its usual course, and one that came before
  // is read ahead of the stop.
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], &watch->previous[i], nullptr);
  }
  g_signal_pipe = -1;
  const unsigned char stop = 0;
  (void)!write(watch->pipe[1], &stop, 1);
  watch->thread.join();
  close(watch->pipe[0]);
  close(watch->pipe[1]);
  CurrentSignalWatch() = nullptr;
  delete watch;
}

}  // namespace

void SetDesktopInputTimeline(std::vector<ScenarioInputEntry> timeline) {
  GetRun().timeline = std::move(timeline);
}

void InstallDesktopRecords() {
  // A dumped run is a recorded one: its shell requests go into the dump, not to other programs.
  InstallShellRecords(/*record_opens=*/DumpFolder() != nullptr);
  InstallMenuPopupRecords();
  InstallPrintJobRecords();
  InstallSpeechRecords();
}

void BeginDesktopRun() {
  DesktopRun& run = GetRun();
  InstallDesktopRecords();
  run.player = std::make_unique<ScenarioInputPlayer>(std::move(run.timeline));
  run.timeline.clear();
  run.player->Start();
  if (DumpFolder() != nullptr) StartSignalWatch();
}

void CaptureDesktopBeforeWindowsClose() {
  if (DumpFolder() == nullptr) return;
  GetRun().captured = std::make_unique<CapturedDesktopWindows>(CaptureDesktopWindows());
}

void ForgetDesktopCaptureBeforeWindowsClose() { GetRun().captured.reset(); }

bool EndDesktopRun() {
  DesktopRun& run = GetRun();
  const std::unique_ptr<CapturedDesktopWindows> captured = std::move(run.captured);
  DesktopDumpExtras extras;
  if (run.player != nullptr) {
    extras.unplayed_input = run.player->Unplayed();
    extras.first_unplayed_index = run.player->played();
    run.player.reset();
  } else {
    extras.unplayed_input = std::move(run.timeline);
  }
  run.timeline.clear();
  const char* folder = DumpFolder();
  if (folder == nullptr) {
    StopSignalWatch();
    return true;
  }
  // The windows the application closed on its way out are the captured ones; a window shown now
  // that the capture did not show means the run went on after it, and the desktop's own windows
  // are dumped. One that stays from before (a popup) keeps the captured ones.
  if (captured != nullptr && !DesktopShowsWindowsBesides(*captured)) {
    extras.windows = captured.get();
  }
  const bool written = WriteDump(folder, extras);
  StopSignalWatch();
  return written;
}

}  // namespace runtime_base
