/*
 * Checks how scenario text is read and what applying a scenario does to the headless desktop. JSON
 * goes through ReadDesktopScenario or ReadDesktopScenarioFile into a DesktopScenario, and a test
 * then compares the error text or looks at the fields that were filled. Some tests go on to
 * ApplyDesktopScenario and query the desktop through win:: calls and Clipboard. The desktop's
 * state outlives a single test, so tests that apply a scenario end by putting back what others
 * could trip over, such as the printers, monitors or clipboard. ScenarioImageTest works with real
 * files in a temporary folder, because an image name is resolved from the scenario file's own
 * folder.
 */
#include "runtime_base/ui/desktop_scenario.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/values/message_buffer.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/png_codec.h"
#include "runtime_base/ui/clipboard.h"
#include "runtime_base/ui/custom_data_map.h"
#include "win/desktop/clipboard.h"
#include "win/desktop/monitors.h"
#include "win/dialogs/dialog_responder.h"
#include "win/services/printers.h"
#include "win/shell/taskbar_list.h"

namespace runtime_base {
namespace {

// Feeds each faulty text to the reader under the name run.json and compares how the error begins.
// A change to the wording or to the JSON path of an error has to be made in this table too.
TEST(DesktopScenarioTest, BadFilesNameTheFileThePathAndTheFault) {
  struct Case {
    const char* text;
    // The start of the expected message. What the reader adds after it is not compared.
    const char* error;
  };
  // Several rows sit just outside a limit or in a gap: class 11 is one above the top of 0 to 10,
  // and button 50 falls between 11 and 100. The "Hyper" row puts a good entry before the bad one,
  // so its path must say input[1], counting from 0. The last row has no folder in its file name,
  // so a.png is looked for in the working directory, which must not hold one.
  const Case cases[] = {
      {"{\"monitors\": [", "run.json: not JSON: "},
      {"{\"monitor\": []}", "run.json: $.monitor: unknown key"},
      {"{\"monitors\": [{\"bounds\": [0, 0, -5, 100]}]}",
       "run.json: $.monitors[0].bounds: width and height must be above 0"},
      {"{\"monitors\": [{\"bounds\": [0, 0, 100, 100], \"scale\": 0}]}",
       "run.json: $.monitors[0].scale: must be above 0, at most 8"},
      {"{\"monitors\": [{\"bounds\": [0, 0, 100, 100], \"touch\": 1}]}",
       "run.json: $.monitors[0].touch: must be true or false"},
      {"{\"input\": [{\"type\": \"key\", \"key\": \"Ctrl\"}, {\"type\": \"key\", \"key\": "
       "\"Hyper\"}]}",
       "run.json: $.input[1].key: unknown key name \"Hyper\""},
      {"{\"dialogs\": [{\"kind\": \"colour\"}]}",
       "run.json: $.dialogs[0].kind: unknown dialog kind \"colour\""},
      {"{\"dialogs\": [{\"kind\": \"message-box\", \"button\": 50}]}",
       "run.json: $.dialogs[0].button: must be from 1 to 11 or from 100 to 1099"},
      {"{\"dialogs\": [{\"kind\": \"message-box\", \"checked\": 1}]}",
       "run.json: $.dialogs[0].checked: must be true or false"},
      {"{\"dialogs\": [{\"kind\": \"text-input\", \"value\": 5}]}",
       "run.json: $.dialogs[0].value: must be a string"},
      {"{\"heldHotKeys\": [{\"modifiers\": [\"meta\"], \"key\": \"K\"}]}",
       "run.json: $.heldHotKeys[0].modifiers[0]: unknown modifier \"meta\""},
      {"[]", "run.json: $: must be an object"},
      {"{\"clipboard\": {\"htmlSource\": \"https://a.test/\"}}",
       "run.json: $.clipboard.htmlSource: needs \"html\""},
      {"{\"clipboard\": {\"formats\": {\"Kiln Test\": 1}}}",
       "run.json: $.clipboard.formats.Kiln Test: must be a string"},
      {"{\"clipboard\": {\"custom\": {\"\": \"x\"}}}",
       "run.json: $.clipboard.custom.: a name must not be empty"},
      {"{\"taskbarUnavailable\": 1}", "run.json: $.taskbarUnavailable: must be true or false"},
      {"{\"speechUnavailable\": \"yes\"}", "run.json: $.speechUnavailable: must be true or false"},
      {"{\"osVersionClass\": 11}", "run.json: $.osVersionClass: must be from 0 to 10"},
      {"{\"clock\": \"slow\"}",
       "run.json: $.clock: must be \"real\", \"virtual\" or a start in milliseconds"},
      {"{\"clock\": -5}",
       "run.json: $.clock: must be \"real\", \"virtual\" or a start in milliseconds"},
      {"{\"input\": [{\"type\": \"toast\", \"action\": \"activate\"}]}",
       "run.json: $.input[0]: needs \"id\""},
      {"{\"input\": [{\"type\": \"toast\", \"id\": 1, \"action\": \"open\"}]}",
       "run.json: $.input[0].action: unknown toast action \"open\""},
      {"{\"input\": [{\"type\": \"thumbnail\"}]}", "run.json: $.input[0]: needs \"id\""},
      {"{\"input\": [{\"type\": \"thumbnail\", \"id\": 70000}]}",
       "run.json: $.input[0].id: must be from 0 to 65535"},
      {"{\"input\": [{\"type\": \"touch\", \"id\": 1}]}", "run.json: $.input[0]: needs \"phase\""},
      {"{\"input\": [{\"type\": \"touch\", \"phase\": \"press\"}]}",
       "run.json: $.input[0].phase: must be \"down\", \"move\" or \"up\""},
      {"{\"input\": [{\"type\": \"touch\", \"phase\": \"up\", \"id\": -1}]}",
       "run.json: $.input[0].id: must be from 0 to 65535"},
      {"{\"input\": [{\"type\": \"power\"}]}", "run.json: $.input[0]: needs \"state\""},
      {"{\"input\": [{\"type\": \"power\", \"state\": \"Suspend\"}]}",
       "run.json: $.input[0].state: must be \"suspend\", \"resume\", \"battery\" or \"mains\""},
      {"{\"input\": [{\"type\": \"power\", \"state\": 1}]}", "run.json: $.input[0].state: "},
      {"{\"input\": [{\"type\": \"notificationIcon\", \"event\": \"click\"}]}",
       "run.json: $.input[0]: needs \"id\""},
      {"{\"input\": [{\"type\": \"notificationIcon\", \"id\": 3}]}",
       "run.json: $.input[0]: needs \"event\""},
      {"{\"input\": [{\"type\": \"notificationIcon\", \"id\": 3, \"event\": \"hover\"}]}",
       "run.json: $.input[0].event: unknown notification-area event \"hover\""},
      {"{\"input\": [{\"type\": \"notificationIcon\", \"id\": \"3\", \"event\": \"click\"}]}",
       "run.json: $.input[0].id: must be a whole number"},
      {"{\"printers\": [{\"default\": true}]}", "run.json: $.printers[0]: needs \"name\""},
      {"{\"printers\": [{\"name\": \"\"}]}", "run.json: $.printers[0].name: must not be empty"},
      {"{\"printers\": [{\"name\": \"a\", \"dpi\": 5}]}",
       "run.json: $.printers[0].dpi: must be from 36 to 1200"},
      {"{\"printers\": [{\"name\": \"a\", \"paper\": [612]}]}",
       "run.json: $.printers[0].paper: must be [width, height] in points"},
      {"{\"printers\": [{\"name\": \"a\", \"tray\": 1}]}",
       "run.json: $.printers[0].tray: unknown key"},
      {"{\"printers\": [{\"name\": \"a\"}, {\"name\": \"a\"}]}",
       "run.json: $.printers: printer names must be unique"},
      {"{\"printers\": {}}", "run.json: $.printers: must be a list"},
      {"{\"clipboard\": {\"image\": \"a.png\"}}",
       "run.json: $.clipboard.image: a.png: cannot be read: No such file or directory"},
  };
  for (const Case& c : cases) {
    // Adds the JSON text of the row to a failure message, since the expectations below have the
    // same line for all rows.
    SCOPED_TRACE(c.text);
    // A fresh scenario and error per row, so nothing left by an earlier row can satisfy a later
    // one.
    DesktopScenario scenario;
    std::string error;
    EXPECT_FALSE(ReadDesktopScenario("run.json", c.text, &scenario, &error));
    // Cuts the error to the length of the expected text. The "not JSON: " row relies on this, as
    // the detail after the colon is left open, and so does the power row that ends at "state: ".
    // An error shorter than expected still fails, because substr then returns the whole of it.
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error);
  }
  DesktopScenario scenario;
  std::string error;
  // A scenario file that cannot be opened has no JSON path to report, so the message holds the
  // file name and the fault alone, and is compared whole.
  EXPECT_FALSE(ReadDesktopScenarioFile("/nonexistent/run.json", &scenario, &error));
  EXPECT_EQ(error, "/nonexistent/run.json: cannot be read");
}

// Covers the colour values and the indexes of the system colour table. Expected texts stop early,
// for example at "must be a colour", and are compared as prefixes.
TEST(DesktopScenarioTest, ColourEntriesNameTheEntryTheyFailAt) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Indexes 25 and 31 are refused here, while the next test has 17 and 30 accepted. The bad
  // colours fail on length (five digits in "#12345", four in "#ff00"), on a digit outside
  // hexadecimal ("#1234567g" has the right length) or on type (the number 3 in a list, reported at
  // its own index 1).
  const Case kCases[] = {
      {R"({"systemColors": {"25": "#ffffff"}})", "run.json: $.systemColors.25: unknown system"},
      {R"({"systemColors": {"31": "#ffffff"}})", "run.json: $.systemColors.31: unknown system"},
      {R"({"systemColors": {"x": "#ffffff"}})", "run.json: $.systemColors.x: unknown system"},
      {R"({"systemColors": {"17": "red"}})", "run.json: $.systemColors.17: must be a colour"},
      {R"({"accentColor": "#12345"})", "run.json: $.accentColor: must be a colour"},
      {R"({"input": [{"type": "accentColor", "color": "#1234567g"}]})",
       "run.json: $.input[0].color: must be a colour"},
      {R"({"input": [{"type": "accentColor"}]})", "run.json: $.input[0]: needs \"color\""},
      {R"({"dialogs": [{"kind": "color", "colour": "#ff00"}]})",
       "run.json: $.dialogs[0].colour: must be a colour"},
      {R"({"dialogs": [{"kind": "color", "customColors": ["#ff0000", 3]}]})",
       "run.json: $.dialogs[0].customColors[1]: must be a colour"},
      {R"({"dialogs": [{"kind": "color", "shade": "#ff0000"}]})",
       "run.json: $.dialogs[0].shade: unknown key"},
      {R"({"menus": [{"dismiss": true, "pointer": [[1]]}]})",
       "run.json: $.menus[0].pointer[0]: must be [x, y]"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    DesktopScenario scenario;
    std::string error;
    EXPECT_FALSE(ReadDesktopScenario("run.json", c.text, &scenario, &error));
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error);
  }
}

// Colours end up in two layouts: accent colours stay 0xAARRGGBB, while system and dialog colours
// become 0x00BBGGRR. The expected numbers below differ in byte order for that reason.
TEST(DesktopScenarioTest, ColoursAnswersAndSettingChangesAreRead) {
  const char* text = R"({
    "systemColors": {"17": "#112233", "30": "#80aabbcc"},
    "accentColor": "#0078d7",
    "dialogs": [{"kind": "color", "colour": "#00ff00", "customColors": ["#010203"]},
                {"kind": "color", "cancel": true},
                {"kind": "text-input", "text": "name", "value": "Bo"},
                {"kind": "text-input"}],
    "menus": [{"dismiss": true, "pointer": [[50, 10], [90, 10]]}],
    "input": [{"type": "accentColor", "color": "#0a112233"},
              {"type": "settingChange", "highContrast": true},
              {"type": "settingChange"}]
  })";
  DesktopScenario scenario;
  std::string error;
  // Stops the test on a failed read, as the lines below index into lists that would then be empty.
  // The streamed error shows why the read failed.
  ASSERT_TRUE(ReadDesktopScenario("colours.json", text, &scenario, &error)) << error;
  // The table holds 0x00BBGGRR; the alpha of a system colour is dropped.
  EXPECT_EQ(scenario.system_colors, (std::map<int, uint32_t>{{17, 0x332211}, {30, 0xCCBBAA}}));
  // Six digits mean an opaque colour, so "#0078d7" gains the alpha FF and keeps its red, green,
  // blue order.
  EXPECT_EQ(scenario.accent_color, 0xFF0078D7u);
  ASSERT_EQ(scenario.dialogs.size(), 4u);
  EXPECT_EQ(scenario.dialogs[0].kind, win::DialogKind::kColor);
  // Pure green reads the same in both byte orders. The custom colour on the next line tells them
  // apart: "#010203" must come out as 0x030201.
  EXPECT_EQ(scenario.dialogs[0].color, 0x0000FF00u);
  EXPECT_EQ(scenario.dialogs[0].custom_colors, (std::vector<uint32_t>{0x030201}));
  EXPECT_TRUE(scenario.dialogs[1].cancelled);
  // A text input's answer keeps the field's text, or none to leave the text it opened with.
  EXPECT_EQ(scenario.dialogs[2].kind, win::DialogKind::kTextInput);
  EXPECT_EQ(scenario.dialogs[2].value, u"Bo");
  EXPECT_FALSE(scenario.dialogs[3].value.has_value());
  ASSERT_EQ(scenario.menus.size(), 1u);
  ASSERT_EQ(scenario.menus[0].pointer.size(), 2u);
  EXPECT_EQ(scenario.menus[0].pointer[1].x, 90);
  ASSERT_EQ(scenario.input.size(), 3u);
  // Eight digits carry their own alpha, so the leading 0a is kept here, unlike the 80 of system
  // colour 30.
  EXPECT_EQ(scenario.input[0].accent_color, 0x0A112233u);
  EXPECT_TRUE(scenario.input[1].setting_change);
  // Comparing the optional with true also checks that it is set, since an empty optional equals no
  // value.
  EXPECT_EQ(scenario.input[1].high_contrast, true);
  EXPECT_TRUE(scenario.input[2].setting_change);
  // Left out is different from false: an empty value means the setting change is announced without
  // switching high contrast.
  EXPECT_FALSE(scenario.input[2].high_contrast.has_value());
}

// The scenario lists the default printer second, yet GetPrinters must give it first, so the order
// in the file is not the order on the desktop.
TEST(DesktopScenarioTest, PrintersReplaceTheHeadlessOneWithTheirDefaultFirst) {
  DesktopScenario scenario;
  std::string error;
  ASSERT_TRUE(ReadDesktopScenario(
      "run.json",
      "{\"printers\": [{\"name\": \"Side\", \"dpi\": 300, \"paper\": [612, 792]},"
      " {\"name\": \"Office\", \"default\": true, \"color\": false}]}",
      &scenario, &error))
      << error;
  ApplyDesktopScenario(scenario);
  std::vector<win::PrinterDescription> printers = win::GetPrinters();
  ASSERT_EQ(printers.size(), 2u);
  // Office names neither resolution nor paper and gets 72 dpi and 595 by 842 points. Side, on the
  // next line, gives both but no "color", which is then true, and no "default", which is then
  // false.
  EXPECT_EQ(printers[0], (win::PrinterDescription{u"Office", true, 72, 595, 842, false}));
  EXPECT_EQ(printers[1], (win::PrinterDescription{u"Side", false, 300, 612, 792, true}));
  // Puts the single headless printer back as the default, so later tests do not find Office and
  // Side.
  win::SetPrinters({{win::kHeadlessPrinterName, true}});
}

// Reads the missing taskbar and a thumbnail click from one text, then applies the scenario to see
// that the taskbar class really cannot be created.
TEST(DesktopScenarioTest, TheTaskbarCanBeMissingAndItsButtonsClicked) {
  const char* text = R"({"taskbarUnavailable": true,
                         "input": [{"type": "thumbnail", "id": 40003, "whenVisible": "Main"}]})";
  DesktopScenario scenario;
  std::string error;
  ASSERT_TRUE(ReadDesktopScenario("taskbar.json", text, &scenario, &error)) << error;
  EXPECT_TRUE(scenario.taskbar_unavailable);
  ASSERT_EQ(scenario.input.size(), 1u);
  EXPECT_EQ(scenario.input[0].thumbnail_button, std::optional<win::UINT>(40003));
  // A thumbnail click has its own field and leaves the injected input empty. The other request
  // kinds are told apart in the same way, by which field is set.
  EXPECT_FALSE(scenario.input[0].input.has_value());

  // The availability stays as set until the next scenario is applied, so the empty scenario at the
  // end both tests the default and gives the taskbar back to later tests.
  ApplyDesktopScenario(scenario);
  EXPECT_FALSE(win::IsTaskbarAvailable());
  void* taskbar = nullptr;
  EXPECT_EQ(win::CoCreateInstance(win::kClsidTaskbarList, nullptr, win::kClsctxInprocServer,
                                  win::kIidITaskbarList3, &taskbar),
            win::kRegdbEClassNotReg);
  // A scenario that does not say so has a taskbar.
  ApplyDesktopScenario(DesktopScenario{});
  EXPECT_TRUE(win::IsTaskbarAvailable());
}

// Three entry types that carry no injected mouse or key input, each recognised by a field of its
// own.
TEST(DesktopScenarioTest, NotificationAreaEntriesNameTheirIconAndEvent) {
  const char* text = R"({"input": [
      {"whenVisible": "Main", "type": "notificationIcon", "id": 3, "event": "balloonTimedOut"},
      {"type": "taskbarRestart"},
      {"type": "failNextIconAdd"}]})";
  DesktopScenario scenario;
  std::string error;
  ASSERT_TRUE(ReadDesktopScenario("tray.json", text, &scenario, &error)) << error;
  ASSERT_EQ(scenario.input.size(), 3u);
  EXPECT_EQ(scenario.input[0].notification_icon, std::optional<win::UINT>(3));
  EXPECT_EQ(scenario.input[0].notification_event, win::NotificationAreaEvent::kBalloonTimedOut);
  // The place is built from the file name given to the reader and the entry's index, so an error
  // found while the entry plays can still point into the file.
  EXPECT_EQ(scenario.input[0].where, "tray.json: $.input[0]");
  EXPECT_FALSE(scenario.input[0].input.has_value());
  EXPECT_TRUE(scenario.input[1].taskbar_restart);
  // An unset id marks an entry that is not about an icon. The event field cannot show this,
  // because it holds kClick by default.
  EXPECT_FALSE(scenario.input[1].notification_icon.has_value());
  EXPECT_TRUE(scenario.input[2].fail_next_icon_add);
}

// The clock takes three forms: 5000 is a virtual start in milliseconds, "real" leaves the start
// unset and "virtual" sets it to 0.
TEST(DesktopScenarioTest, NotificationEntriesPickTheSystemTheClockAndTheToast) {
  const char* text = R"({"osVersionClass": 4, "clock": 5000, "input": [
      {"type": "toast", "id": 2, "action": "dismiss"},
      {"type": "failNextToastNotifier"}]})";
  DesktopScenario scenario;
  std::string error;
  ASSERT_TRUE(ReadDesktopScenario("toasts.json", text, &scenario, &error)) << error;
  EXPECT_EQ(scenario.os_version_class, std::optional<int>(4));
  EXPECT_EQ(scenario.virtual_clock_start, std::optional<int>(5000));
  ASSERT_EQ(scenario.input.size(), 2u);
  EXPECT_EQ(scenario.input[0].toast, std::optional<int>(2));
  EXPECT_EQ(scenario.input[0].toast_action, ScenarioToastAction::kDismiss);
  EXPECT_EQ(scenario.input[0].where, "toasts.json: $.input[0]");
  EXPECT_TRUE(scenario.input[1].fail_next_toast_notifier);
  // Used for two reads. "real" comes first, so the unset start is checked on a new scenario and
  // not on one that already holds a start.
  DesktopScenario plain;
  ASSERT_TRUE(ReadDesktopScenario("plain.json", R"({"clock": "real"})", &plain, &error));
  EXPECT_FALSE(plain.virtual_clock_start.has_value());
  ASSERT_TRUE(ReadDesktopScenario("virtual.json", R"({"clock": "virtual"})", &plain, &error));
  // A start of 0 is a set value. Code that tests the number instead of has_value() would take the
  // virtual clock for the real one.
  EXPECT_EQ(plain.virtual_clock_start, std::optional<int>(0));
}

// A press and a release may play apart, at two points; each keeps the button it names.
TEST(DesktopScenarioTest, ButtonHalvesPlayApart) {
  const char* text = R"({"input": [
    {"type": "press", "x": 10, "y": 20},
    {"type": "release", "x": 90, "y": 40, "button": "middle"},
    {"type": "click", "x": 5, "y": 5}]})";
  DesktopScenario scenario;
  std::string error;
  ASSERT_TRUE(ReadDesktopScenario("halves.json", text, &scenario, &error)) << error;
  ASSERT_EQ(scenario.input.size(), 3u);
  // These references point into scenario.input and are used only before the last read below, which
  // is handed the same scenario and may change that list.
  const ScenarioInputEntry& press = scenario.input[0];
  const ScenarioInputEntry& release = scenario.input[1];
  EXPECT_EQ(press.button_half, ScenarioButtonHalf::kPress);
  EXPECT_TRUE(press.input->down);
  // The press names no button, so it gets the left one.
  EXPECT_EQ(press.input->key, win::kVkLButton);
  EXPECT_EQ(release.button_half, ScenarioButtonHalf::kRelease);
  EXPECT_FALSE(release.input->down);
  EXPECT_EQ(release.input->key, win::kVkMButton);
  EXPECT_EQ(release.input->point.x, 90);
  // A click is one entry, not two: kBoth stands for the press and the release at the same point.
  EXPECT_EQ(scenario.input[2].button_half, ScenarioButtonHalf::kBoth);
  // Only the error matters for this read. "side" is refused for a release just as it would be for
  // an unknown button of any length of text, and the message lists the accepted names.
  EXPECT_FALSE(ReadDesktopScenario(
      "halves.json", R"({"input": [{"type": "release", "button": "side"}]})", &scenario, &error));
  EXPECT_EQ(error, "halves.json: $.input[0].button: must be \"left\", \"right\" or \"middle\"");
}

// The three phases become three kinds of injected input, while the id that ties them to one finger
// stays the same.
TEST(DesktopScenarioTest, TouchesKeepTheirPhaseIdAndPoint) {
  const char* text = R"({"input": [
    {"type": "touch", "phase": "down", "id": 4, "x": 10, "y": 20},
    {"type": "touch", "phase": "move", "id": 4, "x": 30, "y": 25},
    {"type": "touch", "phase": "up", "id": 4, "x": 31, "y": 26}]})";
  DesktopScenario scenario;
  std::string error;
  ASSERT_TRUE(ReadDesktopScenario("touch.json", text, &scenario, &error)) << error;
  ASSERT_EQ(scenario.input.size(), 3u);
  // In the order of the entries in the text, as the loop compares by index.
  const win::InjectedInput::Kind kinds[] = {
      win::InjectedInput::kTouchDown, win::InjectedInput::kTouchMove, win::InjectedInput::kTouchUp};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(scenario.input[i].input.has_value());
    EXPECT_EQ(scenario.input[i].input->kind, kinds[i]);
    // A touch's id travels in `value`, the field that holds the delta for a wheel entry.
    EXPECT_EQ(scenario.input[i].input->value, 4);
  }
  EXPECT_EQ(scenario.input[1].input->point.x, 30);
  EXPECT_EQ(scenario.input[1].input->point.y, 25);
}

TEST(DesktopScenarioTest, WheelsTurnOrTiltSideways) {
  // The first entry leaves "horizontal" out and the third says false, and both must read as an
  // upright wheel. The second and third leave out the point.
  const char* text = R"({"input": [
    {"type": "wheel", "delta": -120, "x": 1, "y": 2},
    {"type": "wheel", "delta": 240, "horizontal": true},
    {"type": "wheel", "delta": 120, "horizontal": false}]})";
  DesktopScenario scenario;
  std::string error;
  ASSERT_TRUE(ReadDesktopScenario("wheel.json", text, &scenario, &error)) << error;
  ASSERT_EQ(scenario.input.size(), 3u);
  const struct {
    int delta;
    bool horizontal;
  } expected[] = {{-120, false}, {240, true}, {120, false}};
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(scenario.input[i].input.has_value());
    EXPECT_EQ(scenario.input[i].input->kind, win::InjectedInput::kWheel);
    EXPECT_EQ(scenario.input[i].input->value, expected[i].delta);
    EXPECT_EQ(scenario.input[i].input->horizontal, expected[i].horizontal);
  }
  // The number 1 is not taken as true. The error is compared whole here, and the scenario's
  // contents are not looked at again.
  EXPECT_FALSE(ReadDesktopScenario(
      "wheel.json", R"({"input": [{"type": "wheel", "delta": 120, "horizontal": 1}]})", &scenario,
      &error));
  EXPECT_EQ(error, "wheel.json: $.input[0].horizontal: must be true or false");
}

// Takes one scenario with many sections through both steps: first the fields after reading, then
// the desktop after applying, including the clipboard as the application's own Clipboard calls see
// it.
TEST(DesktopScenarioTest, AGoodFileSetsWhatTheDesktopShows) {
  const char* text = R"({
    "monitors": [{"bounds": [0, 0, 1920, 1080], "workArea": [0, 0, 1920, 1040]},
                 {"bounds": [1920, 0, 2560, 1440], "scale": 1.5, "touch": true}],
    "dialogs": [{"kind": "save-file", "paths": ["/tmp/out.txt"]}],
    "heldHotKeys": [{"modifiers": ["ctrl", "shift"], "key": "F5"}],
    "input": [{"whenVisible": "Main", "type": "click", "x": 10, "y": 20, "button": "right"},
              {"after": 30, "type": "key", "key": "a", "down": false},
              {"after": 5, "type": "monitors", "monitors": [{"bounds": [0, 0, 800, 600]}]},
              {"type": "screenReader", "running": true}],
    "clipboard": {"text": "copied", "html": "<b>copied</b>", "htmlSource": "https://a.test/",
                  "rtf": "{\\rtf1 copied}", "custom": {"app/x-board": "squares"},
                  "formats": {"Kiln Scenario Test Format": "raw bytes"}}
  })";
  DesktopScenario scenario;
  std::string error;
  ASSERT_TRUE(ReadDesktopScenario("good.json", text, &scenario, &error)) << error;
  ASSERT_EQ(scenario.input.size(), 4u);
  EXPECT_EQ(scenario.input[0].when_visible, u"Main");
  EXPECT_EQ(scenario.input[0].input->key, win::kVkRButton);
  EXPECT_EQ(scenario.input[1].after_ms, 30);
  // The key name is lower case in the text, but a letter's virtual key is the code of its capital,
  // so "a" gives 0x41.
  EXPECT_EQ(scenario.input[1].input->key, static_cast<win::UINT>('A'));
  EXPECT_FALSE(scenario.input[1].input->down);
  // A hot-plug entry carries a monitor list and no injected input. Its screen reader field stays
  // unset, which differs from the false of a reader that stops.
  EXPECT_FALSE(scenario.input[2].input.has_value());
  EXPECT_EQ(scenario.input[2].monitors.size(), 1u);
  EXPECT_FALSE(scenario.input[2].screen_reader.has_value());
  EXPECT_EQ(scenario.input[3].screen_reader, std::optional<bool>(true));
  EXPECT_FALSE(scenario.input[3].input.has_value());
  ASSERT_TRUE(scenario.clipboard.has_value());
  EXPECT_EQ(scenario.clipboard->text, u"copied");

  ApplyDesktopScenario(scenario);
  // Scenarios give left, top, width and height, but a RECT holds edges: [1920, 0, 2560, 1440] has
  // its right edge at 1920 + 2560 = 4480.
  const win::RECT across = {1920, 0, 4480, 1440};
  // With kMonitorDefaultToNull a rectangle that meets no monitor gives null instead of a nearby
  // one, so a second monitor that was not set up cannot be mistaken for the first.
  win::HMONITOR second = win::MonitorFromRect(&across, win::kMonitorDefaultToNull);
  win::MONITORINFO info = {};
  // GetMonitorInfoW needs the size filled in before the call, as it tells which structure it was
  // given.
  info.cbSize = sizeof(info);
  ASSERT_TRUE(win::GetMonitorInfoW(second, &info));
  EXPECT_EQ(info.rcMonitor, (win::RECT{1920, 0, 4480, 1440}));
  EXPECT_EQ(info.rcWork, info.rcMonitor);  // the work area defaults to the bounds
  win::UINT dpi_x = 0, dpi_y = 0;
  win::GetDpiForMonitor(second, win::kMdtEffectiveDpi, &dpi_x, &dpi_y);
  // Scale 1.5 of the base 96 dpi gives 144.
  EXPECT_EQ(dpi_x, 144u);
  // No dialog has opened, so the one save-file answer must still be waiting.
  EXPECT_EQ(win::DialogResponder::Get().Unused().size(), 1u);
  EXPECT_FALSE(win::HoldHotKeyElsewhere(0, 0) == 0);  // holding more still works
  // The clipboard holds every item, as the clipboard module reads it.
  std::u16string copied;
  ASSERT_TRUE(Clipboard::ReadText(kClipboardBufferStandard, &copied));
  EXPECT_EQ(copied, u"copied");
  std::u16string markup;
  std::string source;
  uint32_t start = 0, end = 0;
  ASSERT_TRUE(Clipboard::ReadHtml(kClipboardBufferStandard, &markup, &source, &start, &end));
  EXPECT_EQ(markup, u"<b>copied</b>");
  EXPECT_EQ(source, "https://a.test/");
  // The fragment must reach to the end of the markup, because a scenario's html is all fragment.
  EXPECT_EQ(end, markup.size());
  std::string rtf;
  ASSERT_TRUE(Clipboard::ReadRtf(kClipboardBufferStandard, &rtf));
  EXPECT_EQ(rtf, "{\\rtf1 copied}");
  std::string blob;
  // The custom formats share one clipboard format, so the blob holds the whole map and the value
  // is then looked up by its name.
  ASSERT_TRUE(Clipboard::ReadData(Clipboard::CustomDataFormat(), &blob));
  base::MessageBuffer view(blob.data(), static_cast<int32_t>(blob.size()));
  EXPECT_EQ(ReadCustomDataValue(u"app/x-board", view), "squares");
  std::string raw;
  // Registering a name again gives the id it already has, which is how the test reaches the format
  // the scenario registered when it was applied.
  ASSERT_TRUE(
      Clipboard::ReadData(win::RegisterClipboardFormat(u"Kiln Scenario Test Format"), &raw));
  EXPECT_EQ(raw, "raw bytes");
  // Clears what this test put on the shared desktop: the clipboard contents, the two monitors and
  // the unused dialog answer, which a later dialog would otherwise take.
  Clipboard::Clear(kClipboardBufferStandard);
  win::SetDesktopMonitors(win::DefaultMonitors());
  win::DialogResponder::Get().Reset();
}

// A scenario's clipboard image: a file beside the scenario, written by our own encoder.
class ScenarioImageTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char folder[] = "/tmp/kiln-scenario-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    ASSERT_EQ(mkdir((folder_ + "/pictures").c_str(), 0755), 0);
    ASSERT_TRUE(image_.Allocate(gfx2d::ImageInfo::MakeN32Premul(3, 2)));
    // Opaque 0xAARRGGBB values. With full alpha the premultiplied form is equal to the plain one,
    // so they can be stored in the bitmap unchanged.
    const std::uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                     0xFFFFFFFF, 0xFF000000, 0xFF808080};
    for (int y = 0; y < 2; ++y) {
      // Rows of three: x = 1, y = 1 takes colours[4], the black pixel.
      for (int x = 0; x < 3; ++x) image_.GetRow32(y)[x] = colours[y * 3 + x];
    }
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(gfx2d::EncodePng(image_, &png));
    Write("pictures/red.png", std::string(png.begin(), png.end()));
    // The name ends in .png but the bytes are not an image, so this file can be read and fails
    // only at decoding.
    Write("words.png", "not an image at all");
    // One byte past the limit, without taking the room (a sparse file).
    Write("huge.png", "");
    // truncate lengthens a file that exists, hence the empty write first. The size is 64 * 1048576
    // + 1 = 67108865 bytes.
    ASSERT_EQ(truncate((folder_ + "/huge.png").c_str(), (off_t{64} << 20) + 1), 0);
  }
  void TearDown() override {
    // The image test applies scenarios that fill the shared clipboard, so it is emptied after each
    // test of this fixture.
    Clipboard::Clear(kClipboardBufferStandard);
    if (system(("rm -rf '" + folder_ + "'").c_str()) != 0) ADD_FAILURE() << "cannot remove";
  }

  // Writes a file under the test's folder, replacing one of the same name. The stream is a
  // temporary, so it is flushed and closed at the end of the statement and the file is complete
  // before the next line reads or resizes it. A subfolder in the name must exist already.
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
  }

  // Reads a scenario file, in the test's folder, whose clipboard holds `image` (JSON).
  bool ReadWithImage(const std::string& image, DesktopScenario* scenario, std::string* error) {
    // `image` is pasted in as it stands, so callers bring their own quotes. That is what lets a
    // test pass the bare number 7.
    Write("run.json", "{\"clipboard\": {\"text\": \"t\", \"image\": " + image + "}}");
    return ReadDesktopScenarioFile(folder_ + "/run.json", scenario, error);
  }

  // Absolute path without a closing slash; users add "/" themselves.
  std::string folder_;
  // The source pixels, kept to compare with what comes back from the clipboard.
  gfx2d::Bitmap image_;
};

TEST_F(ScenarioImageTest, AnImageBesideTheScenarioIsWhatTheClipboardGives) {
  // Three spellings of one file: relative to the scenario's folder, relative with a step up and
  // down again, and absolute.
  const std::vector<std::string> names = {"pictures/red.png", "pictures/../pictures/red.png",
                                          folder_ + "/pictures/red.png"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    DesktopScenario scenario;
    std::string error;
    // The name is wrapped in quotes to make it a JSON string.
    ASSERT_TRUE(ReadWithImage("\"" + name + "\"", &scenario, &error)) << error;
    ApplyDesktopScenario(scenario);
    EXPECT_TRUE(Clipboard::IsFormatAvailable(Clipboard::PngFormat(), kClipboardBufferStandard));
    gfx2d::Bitmap read;
    ASSERT_TRUE(Clipboard::ReadImage(kClipboardBufferStandard, &read));
    ASSERT_EQ(read.width(), 3);
    ASSERT_EQ(read.height(), 2);
    for (int y = 0; y < 2; ++y) {
      // PNG is lossless and the pixels are opaque, so the colours must match exactly after
      // encoding, decoding and the trip through the clipboard.
      for (int x = 0; x < 3; ++x) EXPECT_EQ(read.GetColor(x, y), image_.GetColor(x, y));
    }
    // The text given beside it came in the same change.
    std::u16string text;
    EXPECT_TRUE(Clipboard::ReadText(kClipboardBufferStandard, &text));
    EXPECT_EQ(text, u"t");
  }
}

// Here the whole message is compared, not just its start. Faults of a file name the resolved image
// path, while faults of the value itself, an empty name or a number, have no file to name.
TEST_F(ScenarioImageTest, ABadImageStopsTheReadNamingTheFile) {
  struct Case {
    // The JSON value, with its quotes when it is a string.
    std::string image;
    // The part of the message after the scenario file and the JSON path.
    std::string error;
  };
  // The scenario file comes first in the message and the image file second, so both appear when
  // the two are different files.
  const std::string path = folder_ + "/run.json: $.clipboard.image: ";
  const Case cases[] = {
      {"\"nowhere.png\"", folder_ + "/nowhere.png: cannot be read: No such file or directory"},
      {"\"words.png\"", folder_ + "/words.png: not a PNG, JPEG or WebP image that can be decoded"},
      {"\"pictures\"", folder_ + "/pictures: not a regular file"},
      {"\"huge.png\"", folder_ + "/huge.png: larger than 64 MiB"},
      {"\"\"", "must name an image file"},
      {"7", "must be a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    DesktopScenario scenario;
    std::string error;
    EXPECT_FALSE(ReadWithImage(c.image, &scenario, &error));
    EXPECT_EQ(error, path + c.error);
  }
}

}  // namespace
}  // namespace runtime_base
