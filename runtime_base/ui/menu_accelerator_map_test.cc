#include "runtime_base/ui/menu_accelerator_map.h"

#include <gtest/gtest.h>

#include "runtime_base/ui/test/recording_menu_delegate.h"

namespace runtime_base {
namespace {

using test::RecordingMenuDelegate;

KeyboardAccelerator Parsed(const char* text) {
  KeyboardAccelerator accelerator;
  EXPECT_TRUE(ParseAccelerator(text, &accelerator)) << text;
  return accelerator;
}

// A tree: top (1 Open, 2 More -> [3 Save, 4 Close], 5 Quit), with the submenu's own delegate.
class MenuAcceleratorMapTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(top_.InsertItemAt(0, 1, u"Open"));
    ASSERT_TRUE(top_.InsertSubmenuAt(1, 2, u"More", &sub_));
    ASSERT_TRUE(top_.InsertItemAt(2, 5, u"Quit"));
    ASSERT_TRUE(sub_.InsertItemAt(0, 3, u"Save"));
    ASSERT_TRUE(sub_.InsertItemAt(1, 4, u"Close"));
  }

  RecordingMenuDelegate top_delegate_;
  RecordingMenuDelegate sub_delegate_;
  MenuItemsModel top_{&top_delegate_};
  MenuItemsModel sub_{&sub_delegate_};
};

TEST_F(MenuAcceleratorMapTest, TheTreeAcceleratorsTriggerTheirItems) {
  top_delegate_.accelerators[1] = Parsed("Ctrl+O");
  sub_delegate_.accelerators[3] = Parsed("Ctrl+S");
  MenuAcceleratorMap table;
  BuildAcceleratorTable(&table, &top_);
  EXPECT_EQ(table.size(), 2u);
  for (bool flag : top_delegate_.accelerator_flags) EXPECT_TRUE(flag) << "asked for the table";

  const KeyboardAccelerator shifted = Parsed("Ctrl+Shift+S");
  struct Case {
    KeyboardAccelerator pressed;
    bool handled;
    int32_t top_runs, sub_runs;
  };
  const Case cases[] = {
      {Parsed("Ctrl+O"), true, 1, 0},
      {Parsed("Ctrl+S"), true, 1, 1},
      {shifted, false, 1, 1},  // other modifiers are another accelerator
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TriggerAccelerator(table, c.pressed), c.handled);
    EXPECT_EQ(top_delegate_.executed.size(), static_cast<size_t>(c.top_runs));
    EXPECT_EQ(sub_delegate_.executed.size(), static_cast<size_t>(c.sub_runs));
  }
  EXPECT_EQ(sub_delegate_.executed[0].first, 3);
}

TEST_F(MenuAcceleratorMapTest, TheLaterDuplicateWinsAndADisabledItemIsNotHandled) {
  // Open (top), Close (submenu) and Quit (top, last) share one accelerator.
  const KeyboardAccelerator shared = Parsed("Alt+F4");
  top_delegate_.accelerators[1] = shared;
  sub_delegate_.accelerators[4] = shared;
  top_delegate_.accelerators[5] = shared;
  MenuAcceleratorMap table;
  BuildAcceleratorTable(&table, &top_);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[shared].model, &top_);
  EXPECT_EQ(table[shared].index, 2);

  // Without Quit, Close in the submenu comes after Open depth-first.
  top_delegate_.accelerators.erase(5);
  table.clear();
  BuildAcceleratorTable(&table, &top_);
  EXPECT_TRUE(TriggerAccelerator(table, shared));
  EXPECT_EQ(sub_delegate_.executed,
            (std::vector<std::pair<int32_t, int32_t>>{{4, kAcceleratorAlt}}));
  EXPECT_TRUE(top_delegate_.executed.empty());

  sub_delegate_.disabled.insert(4);
  EXPECT_FALSE(TriggerAccelerator(table, shared)) << "the key press goes on as input";
  EXPECT_EQ(sub_delegate_.executed.size(), 1u);
}

}  // namespace
}  // namespace runtime_base
