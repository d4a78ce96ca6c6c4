/*
 * Implements the page and window doubles so that tests can check what the window core asked for.
 * The page contents append to a log string and pass their events on to the registered observers;
 * the window writes its calls to a list as text, and some of them also continue into WindowBase.
 * Closing ends in Destroy on the page side, and in NotifyClosed or RequestClose on the window
 * side.
 */
#include "app/host/test/test_windows.h"

#include <algorithm>

#include "base/text/format_string.h"

namespace app::test {
namespace {

const char* Text(bool value) { return value ? "true" : "false"; }

}  // namespace

void TestPageView::Show(uint32_t background_color) { shown_with.push_back(background_color); }

// Observers still registered hear of the end even if the test never closed the page; after an
// earlier Destroy this does nothing.
TestPageContents::~TestPageContents() { Destroy(); }

void TestPageContents::AddObserver(runtime_base::PageContentsObserver* observer) {
  observers.push_back(observer);
}

void TestPageContents::RemoveObserver(runtime_base::PageContentsObserver* observer) {
  std::erase(observers, observer);
}

void TestPageContents::DispatchUnloadHandlers() {
  log += "unload ";
  if (!unload_keeps_page) Destroy();
}

void TestPageContents::Close() {
  log += "close ";
  Destroy();
}

void TestPageContents::Destroy() {
  if (destroyed) return;
  // Set before the observers are told, so an observer that closes the page again from its callback
  // does not start a second round.
  destroyed = true;
  // Walks a copy, because an observer may remove itself during the callback and that would
  // invalidate iterators into `observers`. The two report methods do the same.
  for (runtime_base::PageContentsObserver* observer : std::vector(observers)) {
    observer->OnContentsDestroyed();
  }
}

void TestPageContents::ReportUnresponsive() {
  for (runtime_base::PageContentsObserver* observer : std::vector(observers)) {
    observer->OnContentsUnresponsive();
  }
}

void TestPageContents::ReportResponsive() {
  for (runtime_base::PageContentsObserver* observer : std::vector(observers)) {
    observer->OnContentsResponsive();
  }
}

void RecordingWindow::Close() {
  Log("Close");
  if (close_at_once) {
    NotifyClosed();
  } else {
    RequestClose();
  }
}

void RecordingWindow::CloseWithoutAsking() {
  Log("CloseWithoutAsking");
  NotifyClosed();
}

void RecordingWindow::ForceClose(bool ask_page) {
  Log(std::string("ForceClose ") + Text(ask_page));
  // `ask_page` is only logged; the window closes at once with either value.
  NotifyClosed();
}

void RecordingWindow::SetFullScreen(bool full_screen) {
  // Like most platform setters here, this logs the call and changes no state, so a test checks the
  // request and not an effect.
  Log(std::string("SetFullScreen ") + Text(full_screen));
}

void RecordingWindow::SetPosition(WindowPoint position, bool animate) {
  Log(base::FormatString("SetPosition %d %d %s", position.x, position.y, Text(animate)));
  WindowBase::SetPosition(position, animate);
}

void RecordingWindow::SetSizeConstraints(const WindowSizeConstraints& constraints) {
  Log("SetSizeConstraints " + Describe(constraints));
  // While the count is above zero Log drops its entries, so setters that the base calls from here
  // do not appear as calls of their own. The entry above is logged first for that reason.
  ++nested_;
  WindowBase::SetSizeConstraints(constraints);
  --nested_;
}

void RecordingWindow::SetContentSizeConstraints(const WindowSizeConstraints& constraints) {
  Log("SetContentSizeConstraints " + Describe(constraints));
  WindowBase::SetContentSizeConstraints(constraints);
}

void RecordingWindow::SetMovable(bool movable) { Log(std::string("SetMovable ") + Text(movable)); }

void RecordingWindow::SetFullScreenAllowed(bool allowed) {
  Log(std::string("SetFullScreenAllowed ") + Text(allowed));
}

void RecordingWindow::SetClosable(bool closable) {
  Log(std::string("SetClosable ") + Text(closable));
}

void RecordingWindow::SetTopmost(bool on_top, const std::string& level, int32_t relative_level,
                                 std::string* error) {
  // Only whether the caller passed a place for error text is logged; nothing is written to it.
  Log(base::FormatString("SetTopmost %s %s %d %s", Text(on_top), level.c_str(), relative_level,
                         error == nullptr ? "no-error-text" : "error-text"));
}

void RecordingWindow::SetHiddenFromTaskbar(bool hidden) {
  Log(std::string("SetHiddenFromTaskbar ") + Text(hidden));
}

void RecordingWindow::SetLockedFullScreen(bool locked) {
  Log(std::string("SetLockedFullScreen ") + Text(locked));
}

void RecordingWindow::SetBackgroundColor(const std::string& color) {
  Log("SetBackgroundColor " + color);
}

void RecordingWindow::SetShadowEnabled(bool enabled) {
  Log(std::string("SetShadowEnabled ") + Text(enabled));
}

void RecordingWindow::SetOpacity(double opacity) {
  // %g drops trailing zeros: 0.5 is logged as "SetOpacity 0.5" and 1.0 as "SetOpacity 1".
  Log(base::FormatString("SetOpacity %g", opacity));
}

WindowRect RecordingWindow::ContentBoundsToWindowBounds(const WindowRect& bounds) const {
  // With `frame` 10, content {100, 100, 200, 150} becomes window {90, 90, 220, 170}.
  return {bounds.x - frame, bounds.y - frame, bounds.width + 2 * frame, bounds.height + 2 * frame};
}

WindowRect RecordingWindow::WindowBoundsToContentBounds(const WindowRect& bounds) const {
  // The size stops at zero: with `frame` 10, a window 15 wide has content width 0, not -5.
  // Converting such a small window back therefore gives 20, not 15.
  return {bounds.x + frame, bounds.y + frame, std::max(bounds.width - 2 * frame, 0),
          std::max(bounds.height - 2 * frame, 0)};
}

std::string Describe(const WindowSizeConstraints& constraints) {
  // Tests compare this text inside logged calls, so a change of format changes the expected
  // entries too.
  return base::FormatString("min %d %d max %d %d", constraints.minimum_width,
                            constraints.minimum_height, constraints.maximum_width,
                            constraints.maximum_height);
}

}  // namespace app::test
