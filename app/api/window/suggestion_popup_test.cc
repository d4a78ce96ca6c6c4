// The suggestion popup keeps what it was last asked and records each call in order.

#include "app/api/window/suggestion_popup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace app {
namespace {

TEST(WindowSuggestionPopupTest, KeepsAndRecordsWhatItIsAsked) {
  const auto native_view = reinterpret_cast<win::HWND>(uintptr_t{0x40});
  SuggestionPopup popup(native_view);
  EXPECT_EQ(popup.native_view(), native_view);
  EXPECT_FALSE(popup.visible());

  const int frame = 0;
  popup.Show(&frame, true, nullptr, {10, 40, 200, 24});
  // More values than labels: the missing labels are empty; extra labels are dropped.
  popup.SetItems({u"one", u"two", u"three"}, {u"First"});
  popup.Layout(20);
  EXPECT_TRUE(popup.visible());
  EXPECT_TRUE(popup.flag());
  EXPECT_EQ(popup.frame_host(), &frame);
  EXPECT_EQ(popup.labels(), (std::vector<std::u16string>{u"First", u"", u""}));
  EXPECT_EQ(popup.vertical_adjustment(), 20);
  popup.SetItems({u"only"}, {u"One", u"Two"});
  EXPECT_EQ(popup.labels(), std::vector<std::u16string>{u"One"});

  popup.Hide();
  popup.Show(nullptr, false, nullptr, {0, 0, 0, 0});
  popup.Layout(0);
  EXPECT_EQ(popup.calls(), (std::vector<std::string>{
                               "Show frame flag=true no-widget bounds=10,40,200,24", "SetItems 3",
                               "Layout 20", "SetItems 1", "Hide",
                               "Show no-frame flag=false no-widget bounds=0,0,0,0", "Layout 0"}));
  EXPECT_TRUE(popup.visible());
  EXPECT_EQ(popup.values(), std::vector<std::u16string>{u"only"});
}

TEST(WindowSuggestionPopupTest, TheNewestPopupOfAViewServesIt) {
  const auto view = reinterpret_cast<win::HWND>(uintptr_t{0x80});
  EXPECT_EQ(SuggestionPopup::ForNativeView(view), nullptr);
  EXPECT_EQ(SuggestionPopup::ForNativeView(nullptr), nullptr);
  auto first = std::make_unique<SuggestionPopup>(view);
  EXPECT_EQ(SuggestionPopup::ForNativeView(view), first.get());
  // A replacement made before the old one goes keeps its place when the old one is deleted.
  auto second = std::make_unique<SuggestionPopup>(view);
  first.reset();
  EXPECT_EQ(SuggestionPopup::ForNativeView(view), second.get());
  SuggestionPopup without_view(nullptr);
  EXPECT_EQ(SuggestionPopup::ForNativeView(nullptr), nullptr);

  // Cancelling closes a shown popup once, recorded apart from Hide.
  second->Cancel();
  second->Show(nullptr, false, nullptr, {1, 2, 3, 4});
  second->Cancel();
  second->Cancel();
  EXPECT_FALSE(second->visible());
  EXPECT_EQ(second->calls(), (std::vector<std::string>{
                                 "Show no-frame flag=false no-widget bounds=1,2,3,4", "Cancel"}));
  second.reset();
  EXPECT_EQ(SuggestionPopup::ForNativeView(view), nullptr);
}

}  // namespace
}  // namespace app
