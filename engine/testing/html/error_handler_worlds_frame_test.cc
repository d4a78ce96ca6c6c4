// The window's error handler hears only the error events of its own script world: an error
// event that an isolated world's script makes and dispatches at the window runs the isolated
// world's listeners, never the page's onerror.

#include <gtest/gtest.h>

#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

using ErrorHandlerWorldsFrameTest = RenderedFrameTest;

TEST_F(ErrorHandlerWorldsFrameTest, AnotherWorldsErrorEventSkipsThePagesErrorHandler) {
  ShowPage(
      "<!doctype html><script>"
      "var heard = [];"
      "window.onerror = (message, source, line, column, error) => {"
      "  heard.push(message + ' ' + (error === null));"
      "};"
      "</script>");
  constexpr char kDispatch[] =
      "let listened = 0;"
      "window.addEventListener('error', () => ++listened);"
      "window.dispatchEvent(new ErrorEvent('error', {message: 'from a world'}));"
      "listened";
  EXPECT_EQ(RunInIsolatedWorld(frame_, 7, kDispatch), "1");
  EXPECT_EQ(Run("heard.join()"), "");
  EXPECT_EQ(Run(kDispatch), "1");
  EXPECT_EQ(Run("heard.join()"), "from a world true");
}

}  // namespace
}  // namespace engine
