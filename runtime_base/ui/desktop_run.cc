#include "runtime_base/ui/desktop_run.h"

#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <utility>

#include "runtime_base/ui/desktop_dump.h"
#include "runtime_base/ui/desktop_input_player.h"
#include "runtime_base/ui/menu_runner.h"
#include "runtime_base/ui/shell_records.h"

namespace runtime_base {
namespace {

struct DesktopRun {
  std::vector<ScenarioInputEntry> timeline;
  std::unique_ptr<ScenarioInputPlayer> player;
};

DesktopRun& GetRun() {
  static DesktopRun* const run = new DesktopRun;
  return *run;
}

}  // namespace

void SetDesktopInputTimeline(std::vector<ScenarioInputEntry> timeline) {
  GetRun().timeline = std::move(timeline);
}

void BeginDesktopRun() {
  DesktopRun& run = GetRun();
  // A dumped run is a recorded one: its shell requests go into the dump, not to other programs.
  const char* folder = getenv(kDesktopDumpDirVariable);
  InstallShellRecords(/*record_opens=*/folder != nullptr && folder[0] != '\0');
  InstallMenuPopupRecords();
  run.player = std::make_unique<ScenarioInputPlayer>(std::move(run.timeline));
  run.timeline.clear();
  run.player->Start();
}

bool EndDesktopRun() {
  DesktopRun& run = GetRun();
  DesktopDumpExtras extras;
  if (run.player != nullptr) {
    extras.unplayed_input = run.player->Unplayed();
    extras.first_unplayed_index = run.player->played();
    run.player.reset();
  } else {
    extras.unplayed_input = std::move(run.timeline);
  }
  run.timeline.clear();
  const char* folder = getenv(kDesktopDumpDirVariable);
  if (folder == nullptr || folder[0] == '\0') return true;
  std::string error;
  if (WriteDesktopDump(folder, extras, &error)) return true;
  fprintf(stderr, "kiln: the desktop dump failed: %s\n", error.c_str());
  return false;
}

}  // namespace runtime_base
