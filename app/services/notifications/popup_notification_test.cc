/*
 * Checks the popups from the outside: notifications are shown through a real host, time and input
 * are simulated, and the tests compare window positions, popup state and the reports that arrive.
 * The fixture sets a virtual clock and the default monitors before it makes the host, and Run
 * moves that clock while dispatching this thread's messages, so the timer steps happen at known
 * times. Recording sinks keep each notification's reports in order. The last tests cover the
 * colour functions and compare rendered popups with stored pictures.
 */
#include "app/services/notifications/popup_notification_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/services/notifications/popup_window.h"
#include "win/desktop/gdi_drawing.h"
#include "win/desktop/input.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/monitors.h"
#include "win/desktop/png_file.h"
#include "win/desktop/tick_clock.h"
#include "win/desktop/window_attributes.h"
#include "win/desktop/window_state.h"
#include "win/desktop/window_surface.h"

namespace app {
namespace {

// Notes the reports in the order they come, so a test can compare the whole sequence and also
// notice a missing or repeated one.
class RecordingPopupSink final : public NotificationEventSink {
 public:
  void Closed() override { seen.push_back("closed"); }
  void Clicked() override { seen.push_back("clicked"); }
  void Destroyed() override { seen.push_back("destroyed"); }
  void Failed() override { seen.push_back("failed"); }
  std::vector<std::string> seen;
};

using Seen = std::vector<std::string>;

gfx2d::Bitmap Picture(int width, int height) {
  gfx2d::Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height)));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Opaque stripes with a transparent left half, so the alpha is seen to survive scaling.
      const uint32_t color = ((x / 10 + y / 10) % 2) ? 0xFFE0A030u : 0xFF3060C0u;
      // Transparency covers x below a quarter of the width, columns 0 to 49 in a picture 200 wide;
      // zero is also what premultiplied colour demands there.
      bitmap.GetRow32(y)[x] = x < width / 4 ? 0 : color;
    }
  }
  return bitmap;
}

// A popup host on the virtual clock, with the messages of this thread run by Run.
class PopupTest : public testing::Test {
 protected:
  // The clock and the monitors are set before the host exists, as popups take their start times
  // and places from them. The cursor is parked at the top left, away from the corner where popups
  // appear, so none starts out hovered.
  void SetUp() override {
    win::UseVirtualClock(1000000);
    win::SetDesktopMonitors(win::DefaultMonitors());
    win::SetCursorPos(5, 5);
    host_ = std::make_unique<PopupNotificationHost>();
  }
  void TearDown() override {
    host_.reset();
    // Messages left by the host run while the virtual clock is still in force; the second Dispatch
    // takes those the monitor change leaves, so the next test starts with an empty queue.
    Dispatch();
    win::UseRealClock();
    win::SetDesktopMonitors(win::DefaultMonitors());
    Dispatch();
  }

  static void Dispatch() {
    win::MSG message;
    while (win::PeekMessageW(&message, nullptr, 0, 0, win::kPmRemove)) {
      win::DispatchMessageW(&message);
    }
  }
  // Lets `milliseconds` pass on the virtual clock, a millisecond at a time.
  static void Run(int milliseconds) {
    Dispatch();
    // Steps of one millisecond let each 15 ms tick arrive at its own time; one large jump could
    // give the animations a single late step.
    for (int i = 0; i < milliseconds; ++i) {
      win::AdvanceVirtualClock(1);
      Dispatch();
    }
  }

  base::WeakLink<DesktopNotification> Show(RecordingPopupSink* sink, const std::u16string& title,
                                           const std::u16string& body = u"",
                                           const std::string& tag = "",
                                           const gfx2d::Bitmap& icon = gfx2d::Bitmap()) {
    base::WeakLink<DesktopNotification> link = host_->CreateNotification(sink);
    NotificationPresentationRecord record;
    record.title = title;
    record.body = body;
    record.tag = tag;
    record.icon = icon;
    // The link is weak, because Show can already delete the notification when its window cannot be
    // made.
    link->Show(record);
    return link;
  }

  const std::vector<PopupSlot>& Visible() { return host_->stack().visible(); }
  PopupWindowState* State(size_t index) {
    return index < Visible().size() ? GetPopupWindowState(Visible()[index].window) : nullptr;
  }
  static win::RECT Bounds(win::HWND window) {
    win::RECT rect = {};
    win::GetWindowRect(window, &rect);
    return rect;
  }
  static void MoveMouse(int x, int y) {
    win::InjectInput({.kind = win::InjectedInput::kMouseMove, .point = {x, y}});
    Dispatch();
  }
  static void Click(int x, int y) {
    MoveMouse(x, y);
    win::InjectInput(
        {.kind = win::InjectedInput::kMouseButton, .key = win::kVkLButton, .point = {x, y}});
    win::InjectInput({.kind = win::InjectedInput::kMouseButton,
                      .key = win::kVkLButton,
                      .down = false,
                      .point = {x, y}});
    Dispatch();
  }

  RecordingPopupSink& Sink() {
    // Each sink has its own allocation, so references handed out earlier stay valid while the
    // vector grows.
    return *sinks_.emplace_back(std::make_unique<RecordingPopupSink>());
  }
  std::vector<RecordingPopupSink*> Sinks(int count) {
    std::vector<RecordingPopupSink*> made;
    for (int i = 0; i < count; ++i) made.push_back(&Sink());
    return made;
  }

  // The sinks outlive the host, which may still hold notifications reporting to them.
  std::vector<std::unique_ptr<RecordingPopupSink>> sinks_;
  std::unique_ptr<PopupNotificationHost> host_;
};

TEST_F(PopupTest, AFourthNotificationWaitsUntilOneOfThreeIsGone) {
  std::vector<RecordingPopupSink*> sinks = Sinks(4);
  std::vector<base::WeakLink<DesktopNotification>> links;
  for (int i = 0; i < 4; ++i)
    links.push_back(Show(sinks[i], u"Note " + std::u16string(1, u'1' + i)));
  EXPECT_EQ(Visible().size(), 3u);
  EXPECT_EQ(host_->stack().pending().size(), 1u);
  Run(600);
  // They stack upwards from the corner, 20 pixels apart and above the work area's bottom.
  const win::RECT first = Bounds(Visible()[0].window);
  const win::RECT second = Bounds(Visible()[1].window);
  EXPECT_EQ(first.right, 1920);
  EXPECT_EQ(first.bottom, 1040 - 20);
  EXPECT_EQ(second.bottom, first.top - 20);

  links[1]->Close();
  // 200 ms cover the 120 ms fade-out and the timer step that removes the slot and lets the fourth
  // popup in.
  Run(200);
  EXPECT_EQ(sinks[1]->seen, (Seen{"closed", "destroyed"}));
  ASSERT_EQ(Visible().size(), 3u);
  EXPECT_TRUE(host_->stack().pending().empty());
  // The third popup took index 1 when the second's slot was erased, so the new one comes last.
  EXPECT_EQ(State(2)->record->title, u"Note 4");
  // The third slid down into the second's place.
  Run(600);
  EXPECT_EQ(Bounds(Visible()[1].window).bottom, second.bottom);

  // Left alone, each times out after the message duration.
  Run(6000);
  EXPECT_TRUE(Visible().empty());
  for (int i : {0, 2, 3}) EXPECT_EQ(sinks[i]->seen, (Seen{"closed", "destroyed"})) << i;
}

TEST_F(PopupTest, ATagMatchReplacesTheContentInPlace) {
  RecordingPopupSink& old_sink = Sink();
  RecordingPopupSink& new_sink = Sink();
  base::WeakLink<DesktopNotification> old_link = Show(&old_sink, u"Old", u"", "download");
  Run(600);
  const win::HWND window = Visible()[0].window;
  base::WeakLink<DesktopNotification> new_link = Show(&new_sink, u"New", u"Body", "download");
  Run(100);
  ASSERT_EQ(Visible().size(), 1u);
  EXPECT_EQ(Visible()[0].window, window) << "no new window";
  EXPECT_EQ(State(0)->record->title, u"New");
  EXPECT_EQ(State(0)->record->body, u"Body");
  EXPECT_EQ(static_cast<PopupNotification*>(old_link.get())->handle(), nullptr);
  // The older object's close does nothing to the popup it gave up.
  old_link->Close();
  Run(300);
  ASSERT_EQ(Visible().size(), 1u);
  EXPECT_TRUE(win::IsWindowVisible(window));
  new_link->Close();
  Run(300);
  EXPECT_TRUE(Visible().empty());
  EXPECT_EQ(new_sink.seen, (Seen{"closed", "destroyed"}));
  // The old sink hears nothing, not even of a destruction, because its notification gave its popup
  // away and stays alive until the host goes.
  EXPECT_TRUE(old_sink.seen.empty());
}

TEST_F(PopupTest, ClosingAQueuedNotificationReportsClosedWithoutAWindow) {
  std::vector<RecordingPopupSink*> sinks = Sinks(4);
  std::vector<base::WeakLink<DesktopNotification>> links;
  for (int i = 0; i < 4; ++i) links.push_back(Show(sinks[i], u"Note"));
  // This copy keeps the record alive after its notification is destroyed, so its cleared stack
  // pointer can be read below.
  const PopupHandle queued = static_cast<PopupNotification*>(links[3].get())->handle();
  links[3]->Close();
  EXPECT_EQ(sinks[3]->seen, (Seen{"closed", "destroyed"}));
  EXPECT_EQ(queued->stack, nullptr);
  EXPECT_TRUE(host_->stack().pending().empty());
  for (const PopupSlot& slot : Visible())
    EXPECT_NE(GetPopupWindowState(slot.window)->record, queued);
}

TEST_F(PopupTest, AHoveredPopupStaysWhileTheOthersRestack) {
  std::vector<RecordingPopupSink*> sinks = Sinks(3);
  std::vector<base::WeakLink<DesktopNotification>> links;
  for (int i = 0; i < 3; ++i) links.push_back(Show(sinks[i], u"Note"));
  Run(600);
  const win::HWND middle = Visible()[1].window;
  const win::RECT middle_bounds = Bounds(middle);
  MoveMouse(middle_bounds.right - 30, middle_bounds.bottom - 5);
  EXPECT_TRUE(State(1)->hovered);

  // The lowest goes; the hovered one keeps its place and the lost slot stays counted.
  links[0]->Close();
  Run(700);
  EXPECT_EQ(Bounds(middle).top, middle_bounds.top);
  ASSERT_EQ(Visible().size(), 3u);
  // Relayout erases empty slots only after the last hovered popup, so slot 0 stays in the list
  // without a window.
  EXPECT_EQ(Visible()[0].window, nullptr);
  // The hovered one does not time out.
  Run(6000);
  EXPECT_TRUE(win::IsWindowVisible(middle));
  EXPECT_FALSE(win::IsWindowVisible(Visible()[2].window) && Visible()[2].window != nullptr);

  // Once left it slides down to the corner and its countdown starts afresh.
  MoveMouse(5, 5);
  Run(700);
  EXPECT_EQ(Visible().size(), 1u);
  EXPECT_EQ(Bounds(middle).bottom, 1040 - 20);
  // 700 + 4000 ms since the pointer left is short of the 5000 ms display time; 1500 more passes it
  // and the 120 ms fade-out.
  Run(4000);
  EXPECT_TRUE(win::IsWindowVisible(middle));
  Run(1500);
  EXPECT_TRUE(Visible().empty());
  EXPECT_EQ(sinks[1]->seen, (Seen{"closed", "destroyed"}));
}

TEST_F(PopupTest, WorkAreaAndDisplayChangesMoveThePopupsAndMakeTheFontsAgain) {
  std::vector<RecordingPopupSink*> sinks = Sinks(2);
  Show(sinks[0], u"One");
  Show(sinks[1], u"Two");
  Run(600);
  win::LOGFONTW font = {};
  win::GetObjectW(host_->stack().title_font(), sizeof(font), &font);
  // A message font height of -12 gives -12 * 1.2 = -14.4, cut to -14; at scale 1.5 it is -21.6,
  // cut to -21.
  EXPECT_EQ(font.lfHeight, -14);

  // A taskbar on the right: a new work area.
  std::vector<win::MonitorDescription> monitors = win::DefaultMonitors();
  // The right edge moves in by 120 and the bottom down by 40, so both coordinates of the stack's
  // corner must change.
  monitors[0].work_area = {0, 0, 1800, 1080};
  ASSERT_TRUE(win::SetDesktopMonitors(monitors));
  Run(600);
  EXPECT_EQ(Bounds(Visible()[0].window).right, 1800);
  EXPECT_EQ(Bounds(Visible()[0].window).bottom, 1080 - 20);
  EXPECT_EQ(Bounds(Visible()[1].window).right, 1800);

  // A new scale: the fonts are made again at the new DPI, the popups measured anew.
  const int height_before = State(0)->height;
  monitors[0].scale = 1.5;
  ASSERT_TRUE(win::SetDesktopMonitors(monitors));
  Run(600);
  win::GetObjectW(host_->stack().title_font(), sizeof(font), &font);
  EXPECT_EQ(font.lfHeight, -21);
  EXPECT_GT(State(0)->height, height_before);
  // The gap grows with the DPI: 20 * 144 / 96 = 30.
  EXPECT_EQ(Bounds(Visible()[0].window).bottom, 1080 - 30);
}

TEST_F(PopupTest, ADeletedNotificationsPopupStaysAndItsClickReportsNothing) {
  RecordingPopupSink& sink = Sink();
  base::WeakLink<DesktopNotification> link = Show(&sink, u"Gone soon");
  Run(600);
  const win::HWND window = Visible()[0].window;
  link->Destroy();
  EXPECT_EQ(sink.seen, (Seen{"destroyed"}));
  Run(100);
  EXPECT_TRUE(win::IsWindowVisible(window));
  const win::RECT bounds = Bounds(window);
  // The record still names its stack, so the click reaches OnPopupClicked; there the lookup by
  // record finds no notification, and the popup just fades out.
  Click(bounds.left + 20, bounds.bottom - 5);
  Run(300);
  EXPECT_TRUE(Visible().empty());
  EXPECT_EQ(sink.seen, (Seen{"destroyed"}));
}

TEST_F(PopupTest, TheCloseGlyphGivesClosedAndElsewhereClicked) {
  RecordingPopupSink& glyph_sink = Sink();
  RecordingPopupSink& body_sink = Sink();
  Show(&glyph_sink, u"Glyph");
  Show(&body_sink, u"Body");
  Run(600);
  const win::RECT glyph_popup = Bounds(Visible()[0].window);
  // The close rectangle is relative to the window, so the popup's corner is added to its midpoint
  // to get the screen position.
  const win::RECT close = State(0)->close;
  const win::RECT body_popup = Bounds(Visible()[1].window);
  Click(glyph_popup.left + (close.left + close.right) / 2,
        glyph_popup.top + (close.top + close.bottom) / 2);
  Click(body_popup.left + 20, body_popup.bottom - 5);
  // Checked before the clock moves: both reports are made by the click itself, not at the end of
  // the fade.
  EXPECT_EQ(glyph_sink.seen, (Seen{"closed", "destroyed"}));
  EXPECT_EQ(body_sink.seen, (Seen{"clicked", "destroyed"}));
  // Either fades out in 120 ms.
  Run(200);
  EXPECT_TRUE(Visible().empty());
}

TEST_F(PopupTest, HoverDuringTheFadeOutRestoresTheOpacityAndLeavingRestartsTheCountdown) {
  RecordingPopupSink& sink = Sink();
  Show(&sink, u"Fading");
  // Faded in after 510 ms (the first timer step at or past 500), then the message duration:
  // 60 ms into the 120 ms fade-out.
  Run(510 + 5000 + 60);
  PopupWindowState* state = State(0);
  ASSERT_NE(state, nullptr);
  ASSERT_TRUE(state->fading_out);
  // About half of the 120 ms fade-out has run, so the opacity must lie strictly between its two
  // ends.
  std::uint8_t alpha = 0;
  win::GetLayeredWindowAttributes(state->window, nullptr, &alpha, nullptr);
  EXPECT_LT(alpha, 255);
  EXPECT_GT(alpha, 0);
  const win::RECT bounds = Bounds(state->window);
  MoveMouse(bounds.left + 20, bounds.bottom - 5);
  EXPECT_FALSE(state->fading_out);
  win::GetLayeredWindowAttributes(state->window, nullptr, &alpha, nullptr);
  EXPECT_EQ(alpha, 255);
  Run(6000);
  EXPECT_TRUE(win::IsWindowVisible(state->window)) << "no countdown while hovered";
  MoveMouse(5, 5);
  // 4900 ms is under the 5000 ms countdown that began when the pointer left; 400 more make 5300,
  // past the countdown, the 120 ms fade-out and a 15 ms timer step.
  Run(4900);
  ASSERT_EQ(Visible().size(), 1u);
  EXPECT_TRUE(win::IsWindowVisible(Visible()[0].window));
  Run(400);
  EXPECT_TRUE(Visible().empty());
  EXPECT_EQ(sink.seen, (Seen{"closed", "destroyed"}));
}

TEST_F(PopupTest, TheFadesEndExactlyOnTime) {
  RecordingPopupSink& sink = Sink();
  Show(&sink, u"Timing");
  PopupWindowState* state = State(0);
  ASSERT_NE(state, nullptr);
  const uint32_t start = state->fade_in_start;
  // Only the clock moves here and no message is dispatched, so the progress functions are tested
  // apart from the timer and Relayout.
  win::AdvanceVirtualClock(499);
  EXPECT_LT(FadeInProgress(state), 1.0f);
  win::AdvanceVirtualClock(1);
  EXPECT_EQ(win::GetTickCount() - start, 500u);
  EXPECT_EQ(FadeInProgress(state), 1.0f);
  StartPopupFadeOut(state);
  win::AdvanceVirtualClock(119);
  EXPECT_LT(FadeOutProgress(state), 1.0f);
  win::AdvanceVirtualClock(1);
  EXPECT_EQ(FadeOutProgress(state), 1.0f);
}

TEST_F(PopupTest, TheHeightFollowsTheBodyAndImagesFitIntoEightyPixels) {
  struct Case {
    const char16_t* body;
    int image_width;
    int image_height;
    double scale;
    int scaled_width;
    int scaled_height;
  };
  const Case cases[] = {
      {u"", 0, 0, 1.0, 0, 0},
      {u"A body long enough to need more than three lines in a popup of this width, so that "
       u"it must end with an ellipsis where the third line runs out of room to show it all",
       0, 0, 1.0, 0, 0},
      {u"", 200, 100, 1.0, 80, 40},
      {u"", 200, 100, 1.5, 120, 60},
      {u"", 40, 30, 1.0, 40, 30},
  };
  // A 200 by 100 picture is limited to 80 pixels in width: 200 * 0.4 = 80 and 100 * 0.4 = 40. At
  // scale 1.5 the limit is 120, which gives 120 by 60. A 40 by 30 picture fits already and is not
  // enlarged.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.image_width << " at " << c.scale);
    std::vector<win::MonitorDescription> monitors = win::DefaultMonitors();
    monitors[0].scale = c.scale;
    ASSERT_TRUE(win::SetDesktopMonitors(monitors));
    // A new host for each case gives an empty stack and fonts made at this case's scale.
    host_ = std::make_unique<PopupNotificationHost>();
    RecordingPopupSink& sink = Sink();
    Show(&sink, u"Title", c.body, "",
         c.image_width > 0 ? Picture(c.image_width, c.image_height) : gfx2d::Bitmap());
    Run(600);
    PopupWindowState* state = State(0);
    ASSERT_NE(state, nullptr);
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    win::TEXTMETRICW title = {};
    win::TEXTMETRICW body = {};
    win::SelectObject(dc, host_->stack().title_font());
    win::GetTextMetricsW(dc, &title);
    win::SelectObject(dc, host_->stack().body_font());
    win::GetTextMetricsW(dc, &body);
    win::DeleteDC(dc);
    // With a body the height is one title line, three body lines and margins above, between and
    // below; an empty body leaves the title and two margins.
    int height = *c.body != 0 ? title.tmHeight + 3 * body.tmHeight + 3 * state->margin_y
                              : title.tmHeight + 2 * state->margin_y;
    if (c.image_width > 0) {
      win::BITMAP scaled = {};
      ASSERT_EQ(win::GetObjectW(state->scaled, sizeof(scaled), &scaled),
                static_cast<int>(sizeof(scaled)));
      EXPECT_EQ(scaled.bmWidth, c.scaled_width);
      EXPECT_EQ(scaled.bmHeight, c.scaled_height);
      // 36 average title characters make the text width; a picture adds its own width and one
      // margin.
      EXPECT_EQ(state->width, 36 * title.tmAveCharWidth + c.scaled_width + state->margin_x);
      height = std::max(height, c.scaled_height + 2 * state->margin_y);
    } else {
      EXPECT_EQ(state->scaled, nullptr);
      EXPECT_EQ(state->width, 36 * title.tmAveCharWidth);
    }
    EXPECT_EQ(state->height, height);
  }
}

TEST_F(PopupTest, AWindowThatCannotBeMadeReportsFailed) {
  // This uses up the one-time registration first; otherwise Show could register the class again
  // after its removal, and the window would be made after all.
  const win::HINSTANCE instance = RegisterPopupWindowClasses();
  ASSERT_TRUE(win::UnregisterClassW(kPopupWindowClassName, instance));
  RecordingPopupSink& sink = Sink();
  base::WeakLink<DesktopNotification> link = Show(&sink, u"Nowhere");
  // RegisterPopupWindowClasses does not repeat its registration, so the class is put back directly
  // for the tests that follow.
  RegisterPopupWindowClass(instance);
  // The failure arrives while Show is still running and deletes the notification, so the weak link
  // is empty on return.
  EXPECT_FALSE(link);
  EXPECT_EQ(sink.seen, (Seen{"failed", "destroyed"}));
  EXPECT_TRUE(Visible().empty());
  EXPECT_TRUE(host_->live_notifications().empty());
}

TEST_F(PopupTest, AClickOnAFinishedPopupReportsNothing) {
  // A stack that records its client calls.
  struct Recording final : PopupStack {
    void OnPopupClicked(const PopupHandle&) override { ++clicks; }
    // Both kinds of click count, so it does not matter which part of the popup the point (5, 5)
    // hits.
    void OnPopupCloseClicked(const PopupHandle&) override { ++clicks; }
    int clicks = 0;
  } stack;
  PopupHandle handle = stack.Add(u"Alone", u"", nullptr);
  ASSERT_EQ(stack.visible().size(), 1u);
  const win::HWND window = stack.visible()[0].window;
  handle->stack = nullptr;  // finished: the record no longer names a stack
  win::SendMessageW(window, 0x0201, 0, win::MakeLparam(5, 5));
  EXPECT_EQ(stack.clicks, 0);
  // With the pointer put back the same message counts, which shows that the cleared pointer alone
  // silenced the first one.
  handle->stack = &stack;
  win::SendMessageW(window, 0x0201, 0, win::MakeLparam(5, 5));
  EXPECT_EQ(stack.clicks, 1);
}

TEST(PopupColorsTest, TextColoursStayWithinTheirRange) {
  struct Case {
    // A COLORREF keeps red in the lowest byte and blue in the third, 0x00BBGGRR, so 0x0000FFFF is
    // yellow.
    win::COLORREF background;
    win::COLORREF title;
    win::COLORREF body;
  };
  // Dark backgrounds get light text, light ones dark text; a channel past 255 or below 0 is
  // kept at the end of the range instead of wrapping round.
  const Case cases[] = {
      {0x00AA0000, 0x00FFCCCC, 0x00FAA5A5},  // bright blue: the blue channel would wrap
      {0x00000000, 0x00CCCCCC, 0x00A5A5A5},
      {0x00FFFFFF, 0x003F3F3F, 0x00666666},
      {0x0000FFFF, 0x00003F3F, 0x00006666},  // yellow: light, its blue would go below 0
  };
  for (const Case& c : cases) {
    win::COLORREF title = 0;
    win::COLORREF body = 0;
    PopupTextColors(c.background, &title, &body);
    EXPECT_EQ(title, c.title) << std::hex << c.background;
    EXPECT_EQ(body, c.body) << std::hex << c.background;
  }
  EXPECT_EQ(PopupBackground(0x00FFFFFF, false), 0x00AAAAAAu);
  EXPECT_EQ(PopupBackground(0x00FFFFFF, true), 0x00B6B6B6u);
}

// The popups as the desktop shows them, against the PNGs under tests/desktop/notifications.
// KILN_REBASELINE=1 (tools/rebaseline-notification-goldens) writes them anew.
std::string GoldenPath(const std::string& name) {
  // The path the compiler gives for this source must end with the suffix; what precedes it is the
  // source root. A root that is not absolute is resolved from the folder of the executable, so the
  // working directory does not matter.
  std::string here = __FILE__;
  const std::string suffix = "app/services/notifications/popup_notification_test.cc";
  std::string root = here.substr(0, here.size() - suffix.size());
  if (root.empty() || root[0] != '/') {
    char executable[4096];
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    // readlink writes no terminating zero, so the length bounds the string. On failure "." has no
    // slash, the folder comes out empty and the path stays relative.
    std::string folder = length > 0 ? std::string(executable, length) : std::string(".");
    root = folder.substr(0, folder.rfind('/') + 1) + root;
  }
  return root + "tests/desktop/notifications/" + name + ".png";
}

TEST_F(PopupTest, PopupsMatchTheirGoldenPictures) {
  for (double scale : {1.0, 1.5}) {
    std::vector<win::MonitorDescription> monitors = win::DefaultMonitors();
    monitors[0].scale = scale;
    ASSERT_TRUE(win::SetDesktopMonitors(monitors));
    host_ = std::make_unique<PopupNotificationHost>();
    std::vector<RecordingPopupSink*> sinks = Sinks(2);
    Show(sinks[0], u"Backup finished",
         u"Every file was copied to the archive drive; the next backup runs tonight at "
         u"eleven, unless the drive is missing then, in which case it waits for it",
         "", Picture(200, 100));
    Show(sinks[1], u"A title far too long to fit on the one line a popup gives its title");
    Run(600);
    const std::string scale_name = scale == 1.0 ? "1x" : "1.5x";
    for (size_t i = 0; i < 2; ++i) {
      win::SurfaceImage image;
      ASSERT_TRUE(win::RenderWindowImage(Visible()[i].window, &image));
      const std::string path = GoldenPath("popup" + std::to_string(i + 1) + "-" + scale_name);
      std::string error;
      if (std::getenv("KILN_REBASELINE") != nullptr) {
        ASSERT_TRUE(win::WritePngFile(path, image, &error)) << error;
        continue;
      }
      win::SurfaceImage golden;
      ASSERT_TRUE(win::ReadPngFile(path, &golden, &error)) << path << ": " << error;
      ASSERT_EQ(image.width, golden.width) << path;
      ASSERT_EQ(image.height, golden.height) << path;
      // The comparison sits inside EXPECT_TRUE, so a mismatch prints the path and not the pixel
      // values.
      EXPECT_TRUE(image.pixels == golden.pixels) << path << " differs";
    }
  }
}

}  // namespace
}  // namespace app
