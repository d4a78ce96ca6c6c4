/*
 * Gives window tests a script engine with a UI task loop inside its lifetime, turns script option
 * literals into host windows, and reads a window's pixels back by way of a desktop dump written to
 * a temporary folder. The dump's desktop.json is searched by window title for the name of the PNG
 * to decode.
 */
#include "app/api/window/test/host_window_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/host/window_options.h"
#include "base/values/json_reader.h"
#include "base/values/value.h"
#include "runtime_base/ui/desktop_dump.h"
#include "runtime_base/ui/views/display_provider.h"
#include "win/desktop/monitors.h"
#include "win/desktop/png_file.h"

namespace app {

void HostWindowTest::SetUp() {
  ScriptEngineTest::SetUp();
  loop_ = std::make_unique<base::TaskLoop>(base::TaskLoop::kTypeUi);
}

// The order matters. Pending tasks run while the loop and the engine still exist, and the loop
// goes before the engine. The display provider is refreshed after the monitors are reset, so that
// it does not carry one test's monitors into the next.
void HostWindowTest::TearDown() {
  RunUntilIdle();
  loop_.reset();
  win::SetDesktopMonitors(win::DefaultMonitors());
  runtime_base::DisplayProvider::Get()->Refresh();
  ScriptEngineTest::TearDown();
}

std::unique_ptr<HostWindow> HostWindowTest::Make(const std::string& options_source,
                                                 HostWindow* parent) {
  // The parentheses make the script parse "{width: 300}" as an object literal; at the start of a
  // statement the brace would open a block.
  v8::Local<v8::Value> value = Run("(" + options_source + ")");
  EXPECT_FALSE(value.IsEmpty()) << options_source;
  ScriptDictionary options(isolate(), value.As<v8::Object>());
  auto window = std::make_unique<HostWindow>(nullptr, options, parent);
  ApplyWindowOptions(window.get(), options);
  return window;
}

void HostWindowTest::RunUntilIdle() {
  base::LoopRun run;
  // Must come before Run, which would otherwise wait for a Quit that nobody calls.
  run.StopWhenIdle();
  run.Run();
}

WindowRect HostWindowTest::WorkArea() {
  const runtime_base::UiRect area =
      runtime_base::DisplayProvider::Get()->GetPrimaryDisplay().work_area;
  return {area.x, area.y, area.width, area.height};
}

win::SurfaceImage HostWindowTest::DumpedImage(const std::string& title) {
  win::SurfaceImage image;
  // The process id keeps test processes that run at the same time out of each other's folder, and
  // the removal below clears what an earlier run with the same id may have left.
  const std::string folder =
      ::testing::TempDir() + "kiln-host-window-dump-" + std::to_string(getpid());
  std::filesystem::remove_all(folder);
  std::string error;
  EXPECT_TRUE(runtime_base::WriteDesktopDump(folder, {}, &error)) << error;
  std::ifstream file(folder + "/desktop.json");
  std::stringstream text;
  text << file.rdbuf();
  std::unique_ptr<base::Value> record = base::ReadJson(text.str());
  const base::ValueDictionary* fields = nullptr;
  const base::ValueList* windows = nullptr;
  if (record == nullptr || !record->AsDictionary(&fields) ||
      !fields->LookupListForKey("windows", &windows)) {
    ADD_FAILURE() << text.str();
    return image;
  }
  std::string png;
  // The search does not stop at a match, so tests should give their windows distinct titles: a
  // later window with the same title takes the place of an earlier one.
  for (const base::Value& entry : *windows) {
    const base::ValueDictionary* window_fields = nullptr;
    std::string entry_title;
    if (entry.AsDictionary(&window_fields) &&
        window_fields->LookupStringForKey("title", &entry_title) && entry_title == title) {
      window_fields->LookupStringForKey("png", &png);
    }
  }
  EXPECT_FALSE(png.empty()) << text.str();
  if (!png.empty()) {
    EXPECT_TRUE(win::ReadPngFile(folder + "/" + png, &image, &error)) << error;
  }
  std::filesystem::remove_all(folder);
  return image;
}

}  // namespace app
