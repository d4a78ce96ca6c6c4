#include "runtime_base/ui/menu_items_model.h"

#include <memory>

#include <gtest/gtest.h>

#include "runtime_base/ui/test/recording_menu_delegate.h"

namespace runtime_base {
namespace {

using test::RecordingMenuDelegate;

TEST(MenuItemsModelTest, ItemsAnswerThroughTheDelegate) {
  RecordingMenuDelegate delegate;
  delegate.checked = {2, 3};
  delegate.disabled = {1};
  delegate.hidden = {4};
  MenuItemsModel model(&delegate);
  ASSERT_TRUE(model.InsertItemAt(0, 1, u"Plain"));
  ASSERT_TRUE(model.InsertCheckItemAt(1, 2, u"Check"));
  ASSERT_TRUE(model.InsertRadioItemAt(2, 3, u"Radio", 9));
  ASSERT_TRUE(model.InsertSeparatorAt(3, 0));
  ASSERT_TRUE(model.InsertItemAt(4, 4, u"Hidden"));
  ASSERT_TRUE(model.InsertCheckItemAt(0, 3, u"Same id"));  // an earlier item of id 3

  struct Expected {
    MenuItemType type;
    int32_t command_id;
    bool checked, enabled, visible;
  };
  const Expected expected[] = {
      {MenuItemType::kCheck, 3, true, true, true},
      {MenuItemType::kCommand, 1, false, false, true},
      {MenuItemType::kCheck, 2, true, true, true},
      {MenuItemType::kRadio, 3, true, true, true},
      {MenuItemType::kSeparator, -1, false, false, true},
      {MenuItemType::kCommand, 4, false, true, false},
  };
  ASSERT_EQ(model.GetItemCount(), 6);
  for (int32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(model.GetTypeAt(i), expected[i].type);
    EXPECT_EQ(model.GetCommandIdAt(i), expected[i].command_id);
    EXPECT_EQ(model.IsItemCheckedAt(i), expected[i].checked);
    EXPECT_EQ(model.IsEnabledAt(i), expected[i].enabled);
    EXPECT_EQ(model.IsVisibleAt(i), expected[i].visible);
  }
  EXPECT_EQ(model.GetGroupIdAt(3), 9);
  EXPECT_EQ(model.GetIndexOfCommandId(3), 0);
  EXPECT_EQ(model.GetIndexOfCommandId(-1), -1) << "separators have no command";

  model.ActivatedAt(2, 6);
  model.ActivatedAt(4, 0);  // a separator runs nothing
  EXPECT_EQ(delegate.executed, (std::vector<std::pair<int32_t, int32_t>>{{2, 6}}));
}

TEST(MenuItemsModelTest, EveryIndexIsCheckedAgainstTheItems) {
  RecordingMenuDelegate delegate;
  MenuItemsModel model(&delegate);
  ASSERT_TRUE(model.InsertItemAt(0, 1, u"One"));
  // Insertions take 0..count; everything else 0..count-1.
  EXPECT_FALSE(model.InsertItemAt(2, 2, u"Far"));
  EXPECT_FALSE(model.InsertSeparatorAt(-1, 0));
  EXPECT_FALSE(model.InsertSubmenuAt(3, 3, u"Sub", nullptr));
  EXPECT_FALSE(model.SetSublabelAt(1, u"x"));
  EXPECT_FALSE(model.SetIconAt(-1, ImageValue()));
  EXPECT_EQ(model.GetItemCount(), 1);
  for (int32_t index : {-1, 1, 1000}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(model.GetCommandIdAt(index), -1);
    EXPECT_EQ(model.GetLabelAt(index), u"");
    EXPECT_EQ(model.GetSublabelAt(index), u"");
    EXPECT_FALSE(model.IsEnabledAt(index));
    EXPECT_FALSE(model.IsVisibleAt(index));
    EXPECT_FALSE(model.IsItemCheckedAt(index));
    EXPECT_EQ(model.GetSubmenuModelAt(index), nullptr);
    KeyboardAccelerator accelerator;
    EXPECT_FALSE(model.GetAcceleratorAt(index, false, &accelerator));
    model.ActivatedAt(index, 0);
  }
  EXPECT_TRUE(delegate.executed.empty());
  EXPECT_TRUE(model.InsertItemAt(1, 2, u"End"));
}

TEST(MenuItemsModelTest, ASubmenuItemOutlivesItsSubmenuWithoutReachingIt) {
  RecordingMenuDelegate delegate;
  MenuItemsModel model(&delegate);
  auto submenu = std::make_unique<MenuItemsModel>(&delegate);
  ASSERT_TRUE(submenu->InsertItemAt(0, 5, u"Inner"));
  ASSERT_TRUE(model.InsertSubmenuAt(0, 4, u"More", submenu.get()));
  EXPECT_EQ(model.GetSubmenuModelAt(0), submenu.get());
  EXPECT_TRUE(model.Contains(submenu.get()));
  EXPECT_FALSE(submenu->Contains(&model));
  model.ActivatedAt(0, 0);  // a submenu item runs nothing itself
  EXPECT_TRUE(delegate.executed.empty());

  submenu.reset();
  EXPECT_EQ(model.GetItemCount(), 1);
  EXPECT_EQ(model.GetTypeAt(0), MenuItemType::kSubmenu);
  EXPECT_EQ(model.GetSubmenuModelAt(0), nullptr);
}

TEST(MenuItemsModelTest, WithoutADelegateNothingIsEnabledOrRun) {
  MenuItemsModel model(nullptr);
  ASSERT_TRUE(model.InsertItemAt(0, 1, u"One"));
  EXPECT_FALSE(model.IsEnabledAt(0));
  model.ActivatedAt(0, 0);
  model.MenuWillShow();
}

}  // namespace
}  // namespace runtime_base
