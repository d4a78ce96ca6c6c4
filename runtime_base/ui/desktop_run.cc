#include "runtime_base/ui/desktop_run.h"

#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <utility>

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
  if (folder == nullptr) return true;
  // The windows the application closed on its way out are the captured ones; a window shown now
  // means the run went on after the capture, and the desktop's own windows are dumped.
  if (captured != nullptr && !DesktopShowsWindows()) extras.windows = captured.get();
  return WriteDump(folder, extras);
}

}  // namespace runtime_base
