/*
 * Puts windows, icons, dialogs, drags, clipboard data and taskbar calls on the headless desktop,
 * writes a dump into a temporary folder, and checks the files read back from disk against what was
 * put there. The fixture makes the folder and the window class, and Make remembers the windows so
 * that TearDown can destroy them. Much of the recorded state belongs to the whole process rather
 * than to a test, and whole sections of the record are compared exactly, so what one test leaves
 * behind could show in the next one's dump. Most tests call WriteDesktopDump directly; the last
 * one goes through the capture and end-of-run calls, which find the folder by the environment
 * variable.
 */
#include "runtime_base/ui/desktop_dump.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/values/json_reader.h"
#include "base/values/json_writer.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "runtime_base/ui/clipboard.h"
#include "runtime_base/ui/desktop_run.h"
#include "win/desktop/drag_drop.h"
#include "win/desktop/icons.h"
#include "win/desktop/input.h"
#include "win/desktop/monitors.h"
#include "win/desktop/png_file.h"
#include "win/desktop/test/plain_window_procedure.h"
#include "win/desktop/window_attributes.h"
#include "win/desktop/window_state.h"
#include "win/desktop/window_surface.h"
#include "win/dialogs/dialog_responder.h"
#include "win/shell/taskbar_list.h"

namespace runtime_base {
namespace {

// Opaque red, with alpha in the top byte. The tests compare it exactly with pixels read back from
// PNG files, so presenting, composing and encoding must all leave the colour unchanged.
constexpr std::uint32_t kRed = 0xFFFF0000;

using win::PlainProcedure;

// A plain function because DesktopDumpSection is a bare function pointer and can carry no state.
// TearDown does not take the registration back, so this must not rely on anything of one test.
std::unique_ptr<base::Value> RecorderSection() { return base::MakeStringValue("recorded"); }

// Gives each test a new parent folder and a registered window class. Tests that need files outside
// the dump put them in parent_, beside folder_.
class DesktopDumpTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/kiln-dump-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    parent_ = folder;
    // Only the parent exists at this point. The dump folder is left for WriteDesktopDump to make,
    // except where a test creates it first to plant something in it.
    folder_ = parent_ + "/dump";
    win::WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &PlainProcedure;
    window_class.lpszClassName = u"KilnDesktopDumpTestClass";
    atom_ = win::RegisterClassExW(&window_class);
    ASSERT_NE(atom_, 0);
  }
  void TearDown() override {
    // Windows go before their class, because a class cannot be unregistered while windows of it
    // exist. made_ also holds handles that a test has destroyed itself, so the result of this call
    // is not checked.
    for (win::HWND window : made_) win::DestroyWindow(window);
    win::UnregisterClassW(win::MakeIntAtom(atom_), nullptr);
    // From here on the process-wide records are emptied and the default monitors put back. The
    // exact comparisons of the "dialogs" and "drags" sections, and the pixel checks that count on
    // a 1920 wide monitor, depend on this.
    win::DialogResponder::Get().Reset();
    win::ClearRecordedDrags();
    Clipboard::Clear(kClipboardBufferStandard);
    win::SetDesktopMonitors(win::DefaultMonitors());
    if (system(("rm -rf '" + parent_ + "'").c_str()) != 0) ADD_FAILURE() << "cannot remove";
  }

  // Bounds are left, top, right, bottom, while CreateWindowExW takes a size: {100, 100, 500, 400}
  // makes a window 400 wide and 300 high. There is no owner or parent, so each window is a
  // top-level one.
  win::HWND Make(const char16_t* title, win::DWORD style, win::RECT bounds) {
    win::HWND window = win::CreateWindowExW(
        0, win::MakeIntAtom(atom_), title, style, bounds.left, bounds.top, win::RectWidth(bounds),
        win::RectHeight(bounds), nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(window, nullptr);
    // Recorded even when creation failed and the expectation above has reported it; the test goes
    // on with the null handle.
    made_.push_back(window);
    return window;
  }

  // Parses desktop.json anew at each call, so after several dumps into the same folder it gives
  // the latest. The parser's message is dropped; callers check the result for null instead.
  std::unique_ptr<base::ValueDictionary> ReadRecord() {
    std::ifstream file(folder_ + "/desktop.json");
    std::ostringstream text;
    text << file.rdbuf();
    std::string message;
    return base::ValueDictionary::TakeFromOwned(
        base::ReadJsonReportingErrors(text.str(), 0, nullptr, &message, nullptr, nullptr));
  }

  // The record's entry of the window titled `title`, or null.
  static const base::ValueDictionary* WindowEntry(const base::ValueDictionary& record,
                                                  const std::string& title) {
    const base::ValueList* windows;
    if (!record.LookupListForKey("windows", &windows)) return nullptr;
    // The list runs from the top of the z-order, so of two windows with the same title the upper
    // one is found. An entry without a text title is passed over.
    for (std::size_t i = 0; i < windows->size(); ++i) {
      const base::ValueDictionary* entry;
      std::string entry_title;
      if (windows->LookupDictionaryAt(i, &entry) &&
          entry->LookupStringForKey("title", &entry_title) && entry_title == title) {
        // The entry still belongs to the record, so the caller has to keep the record alive while
        // it uses the pointer.
        return entry;
      }
    }
    return nullptr;
  }

  // The value under `key` of the window titled `title` is the JSON text `wanted`.
  static void ExpectWindowValue(const base::ValueDictionary& record, const std::string& title,
                                const std::string& key, const std::string& wanted) {
    const base::ValueDictionary* entry = WindowEntry(record, title);
    // A failed ASSERT returns from this helper only. In the loops over cases the next title is
    // still checked.
    ASSERT_NE(entry, nullptr);
    const base::Value* value;
    ASSERT_TRUE(entry->LookupForKey(key, &value));
    std::string message;
    // Parsing the wanted text and comparing values, not strings, makes spacing and key order in
    // the expected JSON irrelevant. The written form of the value serves only as the failure
    // message.
    std::unique_ptr<base::Value> expected =
        base::ReadJsonReportingErrors(wanted, 0, nullptr, &message, nullptr, nullptr);
    ASSERT_NE(expected, nullptr) << message;
    std::string seen;
    base::JsonWriter::WriteWithFlags(*value, 0, &seen);
    EXPECT_TRUE(base::Value::SameAs(*value, *expected)) << seen;
  }

  std::string parent_;
  std::string folder_;
  // Zero until SetUp has registered the class; windows are created by this atom and not by the
  // class name.
  win::ATOM atom_ = 0;
  std::vector<win::HWND> made_;
};

TEST_F(DesktopDumpTest, AWindowPresentedRedDumpsAPngWithItsFrameAndIsListed) {
  win::HWND red = Make(u"Red", win::kWsOverlappedWindow | win::kWsVisible, {100, 100, 500, 400});
  win::RECT client;
  ASSERT_TRUE(win::GetClientRect(red, &client));
  // One pixel for each point of the client area, without row padding, which is why the stride
  // passed below is the width times 4 bytes.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(client.right) * client.bottom, kRed);
  ASSERT_TRUE(
      win::PresentWindowSurface(red, client.right, client.bottom, client.right * 4, pixels.data()));
  // Not visible, but it has a title and a size, so it stays in the record and can show what a
  // window without a picture looks like there.
  Make(u"Hidden", win::kWsOverlappedWindow, {0, 0, 100, 100});

  DesktopDumpExtras extras;
  std::string error;
  ASSERT_TRUE(WriteDesktopDump(folder_, extras, &error)) << error;
  std::unique_ptr<base::ValueDictionary> record = ReadRecord();
  ASSERT_NE(record, nullptr);
  const base::ValueDictionary* entry = WindowEntry(*record, "Red");
  ASSERT_NE(entry, nullptr);
  std::string png;
  ASSERT_TRUE(entry->LookupStringForKey("png", &png));
  bool active = false;
  EXPECT_TRUE(entry->LookupBooleanForKey("active", &active) && active);
  std::string show_state;
  EXPECT_TRUE(entry->LookupStringForKey("showState", &show_state));
  EXPECT_EQ(show_state, "normal");
  std::string window_class;
  EXPECT_TRUE(entry->LookupStringForKey("class", &window_class));
  EXPECT_EQ(window_class, "KilnDesktopDumpTestClass");
  const base::ValueList* bounds;
  ASSERT_TRUE(entry->LookupListForKey("bounds", &bounds));
  int width = 0;
  // Index 2 of a recorded rectangle is the width and not the right edge: 500 - 100 = 400.
  EXPECT_TRUE(bounds->LookupIntegerAt(2, &width));
  EXPECT_EQ(width, 400);

  win::SurfaceImage image;
  ASSERT_TRUE(win::ReadPngFile(folder_ + "/" + png, &image, &error)) << error;
  ASSERT_EQ(image.width, 400);
  ASSERT_EQ(image.height, 300);
  // The middle of the 400 by 300 image lies in the client area, while its first pixel belongs to
  // the frame, so the picture is of the whole window and not only of its contents.
  EXPECT_EQ(image.At(200, 150), kRed);
  EXPECT_EQ(image.At(0, 0), win::kFrameColor);
  // The caption shows the title from 8 pixels into it, in white, and nothing past it.
  EXPECT_EQ(image.At(12, 15), win::kActiveCaptionColor);
  EXPECT_EQ(image.At(300, 15), win::kActiveCaptionColor);
  // Counts pixels that differ from the caption colour in the 34 by 23 area where the title starts.
  // Asking for more than 20 of the 782 proves that text was drawn without fixing the shape of the
  // glyphs.
  int title_pixels = 0;
  for (int y = 8; y < 31; ++y) {
    for (int x = 16; x < 50; ++x) title_pixels += image.At(x, y) != win::kActiveCaptionColor;
  }
  EXPECT_GT(title_pixels, 20);
  // The client area, in screen pixels, is where the window's image shows what it presented:
  // its first pixel is the contents', the one before it the frame's.
  const base::ValueList* area;
  ASSERT_TRUE(entry->LookupListForKey("clientArea", &area));
  int area_values[4] = {};
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(area->LookupIntegerAt(i, &area_values[i]));
  EXPECT_EQ(area_values[2], client.right);
  EXPECT_EQ(area_values[3], client.bottom);
  // The recorded area is in screen pixels and the image starts at the window's corner, which is at
  // (100, 100), so that corner is subtracted to get image coordinates.
  const int in_x = area_values[0] - 100, in_y = area_values[1] - 100;
  EXPECT_EQ(image.At(in_x, in_y), kRed);
  EXPECT_EQ(image.At(in_x + client.right - 1, in_y + client.bottom - 1), kRed);
  // The neighbours to the left and above must not be red. Together with the two corners checked
  // before, this catches an area that is off by a single pixel.
  EXPECT_NE(image.At(in_x - 1, in_y), kRed);
  EXPECT_NE(image.At(in_x, in_y - 1), kRed);

  // A hidden window is listed without a file.
  const base::ValueDictionary* hidden = WindowEntry(*record, "Hidden");
  ASSERT_NE(hidden, nullptr);
  const base::Value* no_png;
  // The key has to be present with a null value; leaving it out would fail here.
  ASSERT_TRUE(hidden->LookupForKey("png", &no_png));
  EXPECT_EQ(no_png->type(), base::Value::kNone);

  // The monitor shows the window where it stands.
  win::SurfaceImage monitor;
  ASSERT_TRUE(win::ReadPngFile(folder_ + "/monitor-1.png", &monitor, &error)) << error;
  EXPECT_EQ(monitor.width, 1920);
  // Screen point (300, 250) is image point (200, 150) moved by the window's corner at (100, 100).
  // The point (5, 5) checked next lies outside the window and shows the background.
  EXPECT_EQ(monitor.At(300, 250), kRed);
  EXPECT_EQ(monitor.At(5, 5), win::kDesktopBackgroundColor);
  // Below the work area the taskbar, the window's button first.
  EXPECT_EQ(monitor.At(1, 1060), win::kTaskbarColor);
  // The active colour is expected because Red is the active window, as its entry in the record
  // said above.
  EXPECT_EQ(monitor.At(6, 1046), win::kTaskbarActiveButtonColor);
}

TEST_F(DesktopDumpTest, TheRecordHoldsWhatTheDesktopRecorded) {
  win::SetDesktopMonitors({win::MonitorDescription{{0, 0, 640, 480}, {0, 0, 640, 440}},
                           win::MonitorDescription{{640, 0, 800, 600}, {640, 0, 800, 600}, 2.0}});
  win::HWND window = Make(u"Main", win::kWsPopup | win::kWsVisible, {10, 10, 110, 60});
  ASSERT_TRUE(win::RegisterHotKey(window, 7, win::kModControl | win::kModShift, 'K'));
  // The hook takes the log lines of the question asked next and is removed straight after it.
  win::DialogResponder::SetLogHook([](const std::string&) {});
  // No answer was prepared, so the dialog ends as cancelled and the record must say "answered":
  // false and "cancelled": true.
  win::DialogResponder::Get().Ask({win::DialogKind::kOpenFile, u"Open", u""});
  win::DialogResponder::SetLogHook(nullptr);
  // The drag carries no start point of its own here. It is recorded where the cursor stands, which
  // gives the "start" of [320, 240] expected below.
  ASSERT_TRUE(win::SetCursorPos(320, 240));
  win::DesktopDrag drag;
  drag.paths = {u"/tmp/a.txt"};
  drag.allowed_effects = win::kDropEffectCopy | win::kDropEffectLink;
  win::StartDesktopDrag(drag);
  {
    // The inner block ends the batch's life before the dump is written.
    ClipboardWriteBatch writer(kClipboardBufferStandard);
    writer.WriteText(u"copied");
    writer.WriteHtml(u"<i>x</i>", "");
  }
  ASSERT_TRUE(RegisterDesktopDumpSection("testRecorder", &RecorderSection));
  // "windows" is one of the desktop's own keys, so a recorder must not be able to take it over.
  EXPECT_FALSE(RegisterDesktopDumpSection("windows", &RecorderSection));

  DesktopDumpExtras extras;
  ScenarioInputEntry waiting;
  waiting.when_visible = u"Never";
  waiting.after_ms = 20;
  waiting.input = win::InjectedInput{};
  extras.unplayed_input = {waiting};
  // The first unplayed entry is reported under this index, so the single entry here appears as
  // "index": 2 and not 0.
  extras.first_unplayed_index = 2;
  std::string error;
  ASSERT_TRUE(WriteDesktopDump(folder_, extras, &error)) << error;
  std::unique_ptr<base::ValueDictionary> record = ReadRecord();
  ASSERT_NE(record, nullptr);

  struct Expected {
    const char* path;
    const char* text;
  };
  // These sections are compared whole, so an extra dialog, drag or entry fails as surely as a
  // wrong one.
  const Expected texts[] = {
      {"dialogs",
       R"([{"answered":false,"cancelled":true,"kind":"open-file","png":"dialog-1.png","text":"","title":"Open"}])"},
      {"drags",
       R"([{"allowedEffects":["copy","link"],"imageSize":[0,0],"paths":["/tmp/a.txt"],"start":[320,240]}])"},
      {"unplayedInput", R"([{"after":20,"index":2,"type":"key","whenVisible":"Never"}])"},
      {"testRecorder", R"("recorded")"},
  };
  for (const Expected& expected : texts) {
    SCOPED_TRACE(expected.path);
    const base::Value* value;
    ASSERT_TRUE(record->LookupForKey(expected.path, &value));
    std::string message;
    std::unique_ptr<base::Value> wanted =
        base::ReadJsonReportingErrors(expected.text, 0, nullptr, &message, nullptr, nullptr);
    ASSERT_NE(wanted, nullptr) << message;
    EXPECT_TRUE(base::Value::SameAs(*value, *wanted));
  }
  const base::ValueList* hot_keys;
  ASSERT_TRUE(record->LookupListForKey("hotKeys", &hot_keys));
  ASSERT_EQ(hot_keys->size(), 1u);
  const base::ValueDictionary* hot_key;
  ASSERT_TRUE(hot_keys->LookupDictionaryAt(0, &hot_key));
  int id = 0;
  EXPECT_TRUE(hot_key->LookupIntegerForKey("id", &id));
  EXPECT_EQ(id, 7);
  const base::ValueList* modifiers;
  ASSERT_TRUE(hot_key->LookupListForKey("modifiers", &modifiers));
  // The names are listed with "ctrl" first for a hot key registered with control and shift.
  std::string first;
  EXPECT_TRUE(modifiers->LookupStringAt(0, &first));
  EXPECT_EQ(first, "ctrl");

  const base::ValueList* formats;
  ASSERT_TRUE(record->LookupListAtPath("clipboard.formats", &formats));
  std::vector<std::string> names;
  for (std::size_t i = 0; i < formats->size(); ++i) {
    std::string name;
    formats->LookupStringAt(i, &name);
    names.push_back(name);
  }
  // Searched for and not compared as a list, so that other formats may stand beside these two.
  EXPECT_NE(std::find(names.begin(), names.end(), "unicode-text"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "HTML Format"), names.end());

  const base::ValueList* monitors;
  ASSERT_TRUE(record->LookupListForKey("monitors", &monitors));
  ASSERT_EQ(monitors->size(), 2u);
  const base::ValueDictionary* second;
  ASSERT_TRUE(monitors->LookupDictionaryAt(1, &second));
  int dpi = 0;
  EXPECT_TRUE(second->LookupIntegerForKey("dpi", &dpi));
  // The second monitor has a scale of 2.0, and an unscaled one has 96 dots per inch: 96 * 2.0 =
  // 192.
  EXPECT_EQ(dpi, 192);
  struct stat status;
  EXPECT_EQ(stat((folder_ + "/monitor-2.png").c_str(), &status), 0);
  // The dialog's picture is the one its record draws.
  win::SurfaceImage dialog;
  ASSERT_TRUE(win::ReadPngFile(folder_ + "/dialog-1.png", &dialog, &error)) << error;
  // Draws the picture again from the recorded question and compares every pixel with the file, so
  // drawing has to give the same result each time for the same record.
  EXPECT_EQ(dialog.pixels,
            DrawDialogRecordPicture(win::DialogResponder::Get().Asked().at(0)).pixels);
  // TearDown does not release hot keys, so the test does it while the window still exists.
  win::UnregisterHotKey(window, 7);
}

TEST_F(DesktopDumpTest, EachWindowListsItsIconSizes) {
  // One buffer serves all three icons. The largest needs 48 * 32 = 1536 pixels and this holds
  // 2304.
  const std::vector<std::uint32_t> pixels(48 * 48, kRed);
  win::HICON small = win::CreateIconFromPixels(16, 16, pixels.data());
  // Not square, so that a swapped width and height would show as [32, 48].
  win::HICON big = win::CreateIconFromPixels(48, 32, pixels.data());
  win::HICON gone = win::CreateIconFromPixels(32, 32, pixels.data());
  win::HWND both = Make(u"Both", win::kWsPopup | win::kWsVisible, {0, 0, 50, 50});
  win::SendMessageW(both, win::kWmSetIcon, win::kIconSmall, reinterpret_cast<win::LPARAM>(small));
  win::SendMessageW(both, win::kWmSetIcon, win::kIconBig, reinterpret_cast<win::LPARAM>(big));
  Make(u"None", win::kWsPopup | win::kWsVisible, {0, 0, 50, 50});
  win::HWND destroyed = Make(u"Destroyed", win::kWsPopup | win::kWsVisible, {0, 0, 50, 50});
  win::SendMessageW(destroyed, win::kWmSetIcon, win::kIconBig, reinterpret_cast<win::LPARAM>(gone));
  // Destroyed after the window was given it, so the window keeps a handle to nothing. This has to
  // be recorded as [0, 0], apart from the null of a window that never had an icon.
  ASSERT_TRUE(win::DestroyIcon(gone));

  std::string error;
  ASSERT_TRUE(WriteDesktopDump(folder_, DesktopDumpExtras{}, &error)) << error;
  std::unique_ptr<base::ValueDictionary> record = ReadRecord();
  ASSERT_NE(record, nullptr);
  struct Case {
    const char* title;
    const char* icons;
  };
  const Case cases[] = {
      {"Both", R"({"big": [48, 32], "small": [16, 16]})"},
      {"None", R"({"big": null, "small": null})"},
      {"Destroyed", R"({"big": [0, 0], "small": null})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ExpectWindowValue(*record, c.title, "icons", c.icons);
  }
  // The icons are destroyed only now because the dump looks up their sizes when it is written.
  // Done earlier, "Both" would be recorded like "Destroyed".
  win::DestroyIcon(small);
  win::DestroyIcon(big);
}

// A hidden window with neither a title nor a size (the notification area's host window is one)
// is left out of the record; a title, a size or being shown each keeps a window in it.
TEST_F(DesktopDumpTest, HiddenWindowsWithoutATitleOrASizeAreLeftOut) {
  struct Case {
    const char* what;
    const char16_t* title;
    win::DWORD style;
    win::RECT bounds;
    bool listed;
  };
  // The first case lacks all three reasons to be listed and each of the others has exactly one, so
  // every reason is shown to be enough by itself.
  const Case cases[] = {
      {"hidden, untitled, no size", u"", win::kWsPopup, {0, 0, 0, 0}, false},
      {"hidden with a title", u"Hidden", win::kWsPopup, {0, 0, 0, 0}, true},
      {"hidden with a size", u"", win::kWsPopup, {0, 0, 30, 20}, true},
      {"shown without a size", u"", win::kWsPopup | win::kWsVisible, {0, 0, 0, 0}, true},
  };
  std::vector<win::HWND> windows;
  // Keeps windows[i] the window of cases[i], which the comparison below relies on.
  for (const Case& c : cases) windows.push_back(Make(c.title, c.style, c.bounds));
  std::string error;
  ASSERT_TRUE(WriteDesktopDump(folder_, DesktopDumpExtras{}, &error)) << error;
  std::unique_ptr<base::ValueDictionary> record = ReadRecord();
  ASSERT_NE(record, nullptr);
  const base::ValueList* listed;
  ASSERT_TRUE(record->LookupListForKey("windows", &listed));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    bool found = false;
    for (std::size_t j = 0; j < listed->size(); ++j) {
      const base::ValueDictionary* entry;
      double handle = 0;
      // Three of the windows have no title, so they are matched by handle. JSON holds the handle
      // as a number, hence the cast of the real handle to double before comparing.
      found =
          found ||
          (listed->LookupDictionaryAt(j, &entry) && entry->LookupDoubleForKey("handle", &handle) &&
           handle == static_cast<double>(reinterpret_cast<std::uintptr_t>(windows[i])));
    }
    EXPECT_EQ(found, cases[i].listed);
  }
}

TEST_F(DesktopDumpTest, EachWindowListsWhatTheTaskbarWasToldOfIt) {
  win::HWND told = Make(u"Told", win::kWsPopup | win::kWsVisible, {0, 0, 50, 50});
  Make(u"Untold", win::kWsPopup | win::kWsVisible, {0, 0, 50, 50});
  win::HWND deleted = Make(u"Deleted", win::kWsPopup | win::kWsVisible, {0, 0, 50, 50});
  win::ITaskbarList3* taskbar = nullptr;
  ASSERT_EQ(win::CoCreateInstance(win::kClsidTaskbarList, nullptr, win::kClsctxInprocServer,
                                  win::kIidITaskbarList3, reinterpret_cast<void**>(&taskbar)),
            win::kSOk);
  // ITaskbarList has to be initialised before its other methods are used.
  ASSERT_EQ(taskbar->HrInit(), win::kSOk);
  const std::vector<std::uint32_t> pixels(4, kRed);
  win::HICON icon = win::CreateIconFromPixels(2, 2, pixels.data());
  win::THUMBBUTTON buttons[2] = {};
  buttons[0].iId = 40001;
  // The mask tells which fields of the button count. The second button sets only the flags bit, so
  // it is expected with an empty tip and "none" for its icon.
  buttons[0].dwMask = win::kThbFlags | win::kThbTooltip | win::kThbIcon;
  buttons[0].dwFlags = win::kThbfDismissOnClick;
  buttons[0].hIcon = icon;
  buttons[0].szTip[0] = u'G';
  buttons[0].szTip[1] = u'o';
  buttons[1].iId = 40002;
  buttons[1].dwMask = win::kThbFlags;
  buttons[1].dwFlags = win::kThbfHidden;
  ASSERT_EQ(taskbar->ThumbBarAddButtons(told, 2, buttons), win::kSOk);
  ASSERT_EQ(taskbar->SetProgressState(told, win::kTbpfError), win::kSOk);
  // The value comes after the error state and must not turn it back to normal: the record is
  // expected to hold "error" together with 3 of 4.
  ASSERT_EQ(taskbar->SetProgressValue(told, 3, 4), win::kSOk);
  ASSERT_EQ(taskbar->SetOverlayIcon(told, icon, u"Late"), win::kSOk);
  // Given as edges and recorded as a size: 11 - 1 = 10 wide and 22 - 2 = 20 high, so [1, 2, 10,
  // 20].
  win::RECT clip = {1, 2, 11, 22};
  ASSERT_EQ(taskbar->SetThumbnailClip(told, &clip), win::kSOk);
  // Set first so that deleting the tab has something to drop. The expected entry has a null
  // tooltip beside "tab": "deleted".
  ASSERT_EQ(taskbar->SetThumbnailTooltip(deleted, u"Gone"), win::kSOk);
  ASSERT_EQ(taskbar->DeleteTab(deleted), win::kSOk);
  taskbar->Release();
  // Both the interface and the icon are gone before the dump is written, yet the size and digest
  // are still expected. Unlike a window's own icons, taskbar icons must be recorded from what they
  // were when handed over.
  win::DestroyIcon(icon);

  std::string error;
  ASSERT_TRUE(WriteDesktopDump(folder_, DesktopDumpExtras{}, &error)) << error;
  std::unique_ptr<base::ValueDictionary> record = ReadRecord();
  ASSERT_NE(record, nullptr);
  char digest[24];
  // The digest is computed from the same four pixels the icon was made of. The text takes 2 + 16
  // characters and the terminator, 19 of the 24 bytes.
  snprintf(digest, sizeof(digest), "0x%016llX",
           static_cast<unsigned long long>(win::DigestIconPixels(pixels.data(), pixels.size())));
  const std::string icon_text = std::string(R"({"digest": ")") + digest + R"(", "size": [2, 2]})";
  const std::string told_text = R"({"buttons": [{"flags": "0x00000002", "icon": )" + icon_text +
                                R"(, "id": 40001, "mask": "0x0000000E", "tip": "Go"},
                      {"flags": "0x00000008", "icon": "none", "id": 40002, "mask": "0x00000008",
                       "tip": ""}],
          "buttonsAdded": true, "clip": [1, 2, 10, 20], "fullscreen": false,
          "overlay": {"description": "Late", "icon": )" +
                                icon_text +
                                R"(}, "progress": {"completed": 3, "state": "error", "total": 4},
          "tab": "present", "tooltip": null})";
  struct Case {
    const char* title;
    std::string taskbar;
  };
  const Case cases[] = {
      {"Told", told_text},
      {"Untold", "null"},
      {"Deleted", R"({"buttons": [], "buttonsAdded": false, "clip": null, "fullscreen": false,
                      "overlay": {"description": "", "icon": "none"},
                      "progress": {"completed": 0, "state": "none", "total": 0},
                      "tab": "deleted", "tooltip": null})"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ExpectWindowValue(*record, c.title, "taskbar", c.taskbar);
  }
}

TEST_F(DesktopDumpTest, UnplayedEntriesAreNamedByTheirType) {
  DesktopDumpExtras extras;
  // Each of the three entries sets only the one field that decides its kind, and the record has to
  // derive the type name from that field.
  ScenarioInputEntry screen_reader;
  screen_reader.screen_reader = true;
  ScenarioInputEntry thumbnail;
  thumbnail.thumbnail_button = 40001;
  ScenarioInputEntry hot_plug;
  hot_plug.monitors = win::DefaultMonitors();
  extras.unplayed_input = {screen_reader, thumbnail, hot_plug};
  std::string error;
  ASSERT_TRUE(WriteDesktopDump(folder_, extras, &error)) << error;
  std::unique_ptr<base::ValueDictionary> record = ReadRecord();
  ASSERT_NE(record, nullptr);
  const base::ValueList* unplayed;
  ASSERT_TRUE(record->LookupListForKey("unplayedInput", &unplayed));
  ASSERT_EQ(unplayed->size(), 3u);
  const char* types[] = {"screenReader", "thumbnail", "monitors"};
  for (std::size_t i = 0; i < 3; ++i) {
    const base::ValueDictionary* entry;
    std::string type;
    ASSERT_TRUE(unplayed->LookupDictionaryAt(i, &entry));
    ASSERT_TRUE(entry->LookupStringForKey("type", &type));
    EXPECT_EQ(type, types[i]);
  }
}

TEST_F(DesktopDumpTest, AFolderThatCannotBeMadeFailsNamingIt) {
  std::string error;
  // The parent "missing" does not exist, and only the last folder of the path is ever made, so
  // this has to fail.
  const std::string folder = parent_ + "/missing/dump";
  EXPECT_FALSE(WriteDesktopDump(folder, DesktopDumpExtras{}, &error));
  // Compares only the beginning of the message: rfind with position 0 finds the text at the very
  // start or not at all. What follows the prefix is left open.
  EXPECT_EQ(error.rfind(folder + ": cannot be made", 0), 0u) << error;
  // A file where the folder should be.
  std::ofstream(parent_ + "/file") << "x";
  EXPECT_FALSE(WriteDesktopDump(parent_ + "/file", DesktopDumpExtras{}, &error));
  // An exact match also shows that the message of the earlier failure was replaced and not added
  // to.
  EXPECT_EQ(error, parent_ + "/file: not a folder");
}

// Links planted under the dump's file names are replaced by the files; what they point to keeps
// its bytes, and no temporary file is left behind.
TEST_F(DesktopDumpTest, LinksUnderDumpNamesAreReplacedNotWrittenThrough) {
  // A shown window is needed for window-1.png to be written; without it the link under that name
  // would stay.
  Make(u"Shown", win::kWsOverlappedWindow | win::kWsVisible, {10, 10, 210, 110});
  ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
  const std::string victim = parent_ + "/victim";
  std::ofstream(victim) << "keep";
  for (const char* name : {"window-1.png", "monitor-1.png", "desktop.json"}) {
    ASSERT_EQ(symlink(victim.c_str(), (folder_ + "/" + name).c_str()), 0) << name;
  }
  std::string error;
  ASSERT_TRUE(WriteDesktopDump(folder_, DesktopDumpExtras{}, &error)) << error;
  std::ifstream kept(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
  for (const char* name : {"window-1.png", "monitor-1.png", "desktop.json"}) {
    SCOPED_TRACE(name);
    struct stat status;
    // lstat looks at the name itself. stat would follow a surviving link to the victim, which is a
    // regular file, and the check would pass wrongly.
    ASSERT_EQ(lstat((folder_ + "/" + name).c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
  }
  win::SurfaceImage image;
  EXPECT_TRUE(win::ReadPngFile(folder_ + "/window-1.png", &image, &error)) << error;
  EXPECT_NE(ReadRecord(), nullptr);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory is read in no particular order, so the names are sorted before comparing. A
  // temporary file left behind would appear as a fourth name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"desktop.json", "monitor-1.png", "window-1.png"}));
}

// A dump folder that another user owns is refused with a line naming it; nothing is written.
TEST_F(DesktopDumpTest, AFolderOfAnotherUserIsRefused) {
  std::string foreign = "/";  // the system's, when the test cannot give one away
  // Only root may give a folder away. Any other user tests with the root folder, which already
  // belongs to someone else.
  if (geteuid() == 0) {
    foreign = folder_;
    ASSERT_EQ(mkdir(foreign.c_str(), 0777), 0);
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
  }
  std::string error;
  EXPECT_FALSE(WriteDesktopDump(foreign, DesktopDumpExtras{}, &error));
  EXPECT_EQ(error, foreign + ": the folder belongs to another user; no dump is written there");
  EXPECT_FALSE(std::filesystem::exists(foreign + "/desktop.json"));
}

// A quitting application's windows close before the run ends; the dump shows them as captured
// before they closed, unless the quit was called off or a window is shown again by the end; one
// that was shown at the capture and stays does not make the dump lose the others.
TEST_F(DesktopDumpTest, WindowsCapturedBeforeTheyCloseAreDumpedUnlessTheRunWentOn) {
  // EndDesktopRun takes no folder, so it is told through the variable that the dump goes to this
  // test's folder.
  ASSERT_EQ(setenv(kDesktopDumpDirVariable, folder_.c_str(), 1), 0);
  const auto shown = [this](const char16_t* title) {
    return Make(title, win::kWsOverlappedWindow | win::kWsVisible, {10, 10, 210, 110});
  };
  // Reads the file again on each call, so the answer is about the dump written last.
  const auto listed = [this](const std::string& title) {
    std::unique_ptr<base::ValueDictionary> record = ReadRecord();
    return record != nullptr && WindowEntry(*record, title) != nullptr;
  };

  win::HWND leaving = shown(u"Leaving");
  CaptureDesktopBeforeWindowsClose();
  win::DestroyWindow(leaving);
  // What is recorded after the capture is still in the dump.
  ASSERT_TRUE(
      win::SetDesktopMonitors({{.bounds = {0, 0, 1280, 720}, .work_area = {0, 0, 1280, 680}}}));
  // Leaving is closed and no new window was shown since the capture, so its windows are used,
  // while the monitors are recorded as they are now.
  ASSERT_TRUE(EndDesktopRun());
  EXPECT_TRUE(listed("Leaving"));
  EXPECT_EQ(access((folder_ + "/window-1.png").c_str(), F_OK), 0);
  std::unique_ptr<base::ValueDictionary> record = ReadRecord();
  ASSERT_NE(record, nullptr);
  // The closed window's client area is the one it had when captured, so pixel checks can still
  // find its contents in its picture.
  const base::ValueDictionary* leaving_entry = WindowEntry(*record, "Leaving");
  ASSERT_NE(leaving_entry, nullptr);
  const base::ValueList* area = nullptr;
  ASSERT_TRUE(leaving_entry->LookupListForKey("clientArea", &area));
  int area_width = 0;
  EXPECT_TRUE(area->LookupIntegerAt(2, &area_width));
  // The window is 200 wide and has a frame, so a client width between 0 and 200 shows that the
  // area is neither empty nor the whole window.
  EXPECT_GT(area_width, 0);
  EXPECT_LT(area_width, 200);
  std::string monitors;
  const base::Value* value;
  ASSERT_TRUE(record->LookupForKey("monitors", &value));
  base::JsonWriter::WriteWithFlags(*value, 0, &monitors);
  // This width was set only after the capture, so finding it proves that the section was made at
  // the end of the run.
  EXPECT_NE(monitors.find("1280"), std::string::npos) << monitors;

  // The quit was called off: the end of the run writes what is there then.
  win::HWND staying = shown(u"Staying");
  CaptureDesktopBeforeWindowsClose();
  // Dropping the capture makes the run end as if none had been taken, so the window closed after
  // it must be missing from the record.
  ForgetDesktopCaptureBeforeWindowsClose();
  win::DestroyWindow(staying);
  ASSERT_TRUE(EndDesktopRun());
  EXPECT_FALSE(listed("Staying"));

  // A window shown after the early dump is in the last one.
  win::HWND first = shown(u"First");
  CaptureDesktopBeforeWindowsClose();
  win::DestroyWindow(first);
  // Second is not among the captured windows, which means the application went on. The capture is
  // then given up as a whole, and First is lost with it.
  shown(u"Second");
  ASSERT_TRUE(EndDesktopRun());
  EXPECT_FALSE(listed("First"));
  EXPECT_TRUE(listed("Second"));

  // A window that was shown at the capture and stays (a popup) keeps the captured ones.
  win::HWND main_window = shown(u"Main");
  win::HWND popup = Make(u"Popup", win::kWsPopup | win::kWsVisible, {300, 300, 400, 350});
  CaptureDesktopBeforeWindowsClose();
  win::DestroyWindow(main_window);
  ASSERT_TRUE(EndDesktopRun());
  EXPECT_TRUE(listed("Main"));
  EXPECT_TRUE(listed("Popup"));
  win::DestroyWindow(popup);
  // The variable belongs to the process and would otherwise outlive this test and its folder.
  unsetenv(kDesktopDumpDirVariable);
}

}  // namespace
}  // namespace runtime_base
