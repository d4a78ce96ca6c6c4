/*
 * Runs the desktop queries against the windowing layer and compares their answers with what that
 * layer or the dynamic loader reports independently. State that outlives a test, such as the
 * process's DPI awareness and the kept answer, is reset by the test that touches it. The last test
 * checks abort routing in a child process, since success there means dying.
 */
#include "base/windows/desktop_queries.h"

#include <link.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "base/check/test/signal_death.h"
#include "base/windows/abort_routing.h"
#include "win/desktop/dpi_awareness.h"
#include "win/desktop/test/shared_library_module.h"
#include "win/desktop/window_properties.h"

namespace base {
namespace {

win::LRESULT Procedure(win::HWND window, win::UINT message, win::WPARAM wparam,
                       win::LPARAM lparam) {
  return win::DefWindowProcW(window, message, wparam, lparam);
}

TEST(DesktopQueriesTest, PenGesturesAreAWindowProperty) {
  win::WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &Procedure;
  window_class.lpszClassName = u"PenGestureTestWindow";
  const win::ATOM atom = win::RegisterClassExW(&window_class);
  ASSERT_NE(atom, 0);
  // A message-only window is enough to carry a property and never appears on a screen.
  win::HWND window = win::CreateWindowExW(0, win::MakeIntAtom(atom), nullptr, 0, 0, 0, 0, 0,
                                          win::kHwndMessage, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  SuppressPenGestures(window);
  EXPECT_EQ(win::GetPropW(window, kPenGesturesProperty), 0x110000);
  AllowPenGestures(window);
  // A property that is not there reads as 0, so this shows the removal.
  EXPECT_EQ(win::GetPropW(window, kPenGesturesProperty), 0);
  win::DestroyWindow(window);
  // The window has to be destroyed first, because a class with live windows cannot be
  // unregistered.
  win::UnregisterClassW(u"PenGestureTestWindow", nullptr);
}

TEST(DesktopQueriesTest, DpiAwarenessIsRecordedAndAnswered) {
  // Two separate states are cleared: the awareness recorded for the process and the answer kept by
  // the query. Clearing only the first would let an earlier answer show through.
  win::ResetProcessDpiAwarenessForTesting();
  ResetDpiAwarenessAnswerForTesting();
  EXPECT_FALSE(IsPerMonitorDpiAware());
  ASSERT_EQ(win::SetProcessDpiAwareness(win::kProcessPerMonitorDpiAware), win::kSOk);
  EXPECT_FALSE(IsPerMonitorDpiAware());  // the first answer is kept
  ResetDpiAwarenessAnswerForTesting();
  EXPECT_TRUE(IsPerMonitorDpiAware());
  win::ResetProcessDpiAwarenessForTesting();
  ResetDpiAwarenessAnswerForTesting();
}

TEST(DesktopQueriesTest, WindowingCallsAndMetrics) {
  EXPECT_TRUE(AreWindowingSystemCallsAllowed());
  win::NONCLIENTMETRICSW metrics = {};
  ASSERT_TRUE(ReadNonClientMetrics(&metrics));
  // The structure started zeroed, so the 500 was filled in by the function and not by the caller.
  EXPECT_EQ(metrics.cbSize, 500u);
  EXPECT_GT(metrics.iScrollWidth, 0);
  EXPECT_NE(metrics.lfMessageFont.lfFaceName[0], u'\0');
}

TEST(DesktopQueriesTest, LoadedModulesAreListed) {
  std::vector<win::HMODULE> modules;
  ASSERT_TRUE(ListLoadedModules(win::GetCurrentProcess(), &modules));
  int named = 0;
  dl_iterate_phdr(
      [](struct dl_phdr_info* info, size_t, void* count) {
        // The loader reports the main executable with an empty name, so it is not counted here and
        // the comparison below adds it back as one. The total travels through the void pointer
        // because a plain C callback cannot capture.
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') ++*static_cast<int*>(count);
        return 0;
      },
      &named);
  EXPECT_EQ(modules.size(), static_cast<size_t>(named) + 1);  // the executable comes first
  EXPECT_EQ(modules.front(), win::GetModuleHandleW(nullptr));
  win::HMODULE library = win::test::SharedLibraryModule(nullptr);
  ASSERT_NE(library, nullptr);
  EXPECT_NE(std::find(modules.begin(), modules.end(), library), modules.end());
  EXPECT_FALSE(ListLoadedModules(12345, &modules));  // not a process of ours
}

TEST(AbortRoutingDeathTest, AbortEndsWithAnAccessViolation) {
  // The handler is installed inside the child only. There abort raises SIGABRT, the handler writes
  // to address 0, and the child must end by SIGSEGV instead.
  EXPECT_EXIT(
      {
        RouteAbortToCrash();
        abort();
      },
      base::test::DiedOfSignal(SIGSEGV), "");
}

}  // namespace
}  // namespace base
