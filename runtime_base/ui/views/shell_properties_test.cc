#include "runtime_base/ui/views/shell_properties.h"

#include <gtest/gtest.h>

#include <string>

#include "base/values/json_writer.h"
#include "base/values/value.h"
#include "runtime_base/ui/desktop_dump.h"
#include "runtime_base/ui/views/accelerated_drawing.h"
#include "runtime_base/ui/views/test/widget_test_support.h"

namespace runtime_base {
namespace {

class ShellPropertiesTest : public test::WidgetTestBase {};

TEST_F(ShellPropertiesTest, PropertiesAreKeptPerLiveWindow) {
  test::TestDelegate first_delegate, second_delegate;
  auto first = test::MakeWidget(&first_delegate, {0, 0, 100, 100});
  auto second = test::MakeWidget(&second_delegate, {0, 0, 100, 100});
  win::HWND first_window = first->GetNativeView();
  SetWindowAppId(first_window, u"Example.First");
  SetWindowRelaunchDetails(first_window, u"kiln --app first", u"first.ico", u"First");
  EXPECT_EQ(GetWindowAppId(first_window), u"Example.First");
  EXPECT_EQ(GetWindowRelaunchDetails(first_window),
            (RelaunchDetails{u"kiln --app first", u"first.ico", u"First"}));
  EXPECT_EQ(GetWindowAppId(second->GetNativeView()), u"");
  // The desktop's record shows them.
  std::string json;
  ASSERT_TRUE(base::JsonWriter::WriteDefault(*MakeDesktopRecord({}), &json));
  const std::string window_number = std::to_string(reinterpret_cast<std::uintptr_t>(first_window));
  EXPECT_NE(json.find(R"("shellProperties":[{"appId":"Example.First",)"
                      R"("relaunchCommand":"kiln --app first","relaunchDisplayName":"First",)"
                      R"("relaunchIcon":"first.ico","window":)" +
                      window_number + "}]"),
            std::string::npos)
      << json;
  SetWindowAppId(first_window, u"");
  EXPECT_EQ(GetWindowAppId(first_window), u"");

  // A window that went keeps nothing, and a handle that never was a window takes nothing.
  SetWindowAppId(first_window, u"Example.First");
  first->CloseNow();
  EXPECT_EQ(GetWindowAppId(first_window), u"");
  EXPECT_EQ(GetWindowRelaunchDetails(first_window), RelaunchDetails());
  win::HWND never = reinterpret_cast<win::HWND>(std::intptr_t{0x7777});
  SetWindowAppId(never, u"Nobody");
  EXPECT_EQ(GetWindowAppId(never), u"");
}

TEST(AcceleratedDrawingTest, OffByDefaultAndSwitchable) {
  EXPECT_FALSE(IsAcceleratedDrawingEnabled());
  SetAcceleratedDrawingEnabled(true);
  EXPECT_TRUE(IsAcceleratedDrawingEnabled());
  SetAcceleratedDrawingEnabled(false);
  EXPECT_FALSE(IsAcceleratedDrawingEnabled());
}

}  // namespace
}  // namespace runtime_base
