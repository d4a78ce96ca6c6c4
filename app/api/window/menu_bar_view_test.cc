// The menu bar: one button per top-level item with its access key, laid out left to right in the
// bar, access-key marks kept as state, and an item's submenu opened through the menu runner.

#include "app/api/window/menu_bar_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gfx2d/bitmap.h"
#include "gfx2d/raster_canvas.h"
#include "runtime_base/ui/menu_runner.h"
#include "runtime_base/ui/test/recording_menu_delegate.h"
#include "runtime_base/ui/views/test/widget_test_support.h"
#include "runtime_base/ui/views/widget.h"
#include "win/desktop/desktop_text.h"
#include "win/desktop/monitors.h"
#include "win/desktop/system_colors.h"

namespace app {
namespace {

using runtime_base::MenuItemsModel;

TEST(MenuBarViewTest, AccessKeysOfLabels) {
  struct Case {
    std::u16string label;
    uint16_t key;
  };
  const Case kCases[] = {
      {u"&File", 'F'},         {u"&edit", 'E'},   {u"He&lp", 'L'}, {u"Help", 0},
      {u"Save && &Quit", 'Q'}, {u"&&Literal", 0}, {u"Tools&", 0},  {u"&1 Recent", '1'},
      {u"&\u00e9t\u00e9", 0},  {u"", 0},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(std::string(test.label.begin(), test.label.end()));
    EXPECT_EQ(MenuBarView::AccessKeyOfLabel(test.label), test.key);
  }
}

// The bar's model holds pointers to the two submenu models, so they are declared before it.
// Members are destroyed in reverse order: the top-level model goes first, then its submenus, then
// the delegate they all use.
class MenuBarViewItemsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Popup records and queued answers are reached through free functions, not through the
    // fixture, so they are cleared both before and after each test. Otherwise the popup counts
    // below would include another test's popups.
    runtime_base::ResetMenuPopups();
    ASSERT_TRUE(file_.InsertItemAt(0, 11, u"Open"));
    ASSERT_TRUE(file_.InsertItemAt(1, 12, u"Quit"));
    ASSERT_TRUE(edit_.InsertItemAt(0, 21, u"Copy"));
    ASSERT_TRUE(model_.InsertSubmenuAt(0, 1, u"&File", &file_));
    ASSERT_TRUE(model_.InsertSubmenuAt(1, 2, u"&Edit", &edit_));
    ASSERT_TRUE(model_.InsertItemAt(2, 3, u"Help"));
  }
  void TearDown() override { runtime_base::ResetMenuPopups(); }

  runtime_base::test::RecordingMenuDelegate delegate_;
  MenuItemsModel file_{&delegate_};
  MenuItemsModel edit_{&delegate_};
  MenuItemsModel model_{&delegate_};
};

TEST_F(MenuBarViewItemsTest, ButtonsKeysAndMarks) {
  MenuBarView bar(nullptr);
  // Set before the bar has any buttons: the bar has to remember the state and hand it to the
  // buttons SetMenu makes later, which the loop below checks.
  bar.ShowAccessKeys(true);
  bar.SetMenu(&model_);
  ASSERT_EQ(bar.buttons().size(), 3u);
  EXPECT_EQ(bar.children().size(), 3u);
  // Every label here shows four characters, and 40 agrees with 4 * kCharacterWidth (7) +
  // kButtonPadding (12). The '&' marks take no width, so "&File" is as wide as "Help".
  EXPECT_EQ(bar.GetPreferredSize(), (runtime_base::UiSize{40 + 40 + 40, MenuBarView::kHeight}));
  // Far wider than the 120 pixels the buttons need, to show that they keep their preferred widths
  // and are not stretched over the bar.
  bar.SetBoundsRect({0, 0, 800, MenuBarView::kHeight});
  bar.Layout();
  const runtime_base::UiRect kBounds[] = {{0, 0, 40, 20}, {40, 0, 40, 20}, {80, 0, 40, 20}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(bar.buttons()[i]->bounds(), kBounds[i]) << i;
    EXPECT_TRUE(bar.buttons()[i]->access_key_shown()) << i;
  }

  EXPECT_EQ(bar.GetItemIndexForAccessKey('F'), 0);
  EXPECT_EQ(bar.GetItemIndexForAccessKey('E'), 1);
  EXPECT_EQ(bar.GetItemIndexForAccessKey('H'), -1);  // "Help" has no access key
  // A button without an access key stores 0, so a plain comparison would match "Help" here. The
  // lookup has to treat 0 as no key at all.
  EXPECT_EQ(bar.GetItemIndexForAccessKey(0), -1);

  bar.ShowAccessKeys(false);
  EXPECT_FALSE(bar.access_keys_shown());
  EXPECT_FALSE(bar.buttons()[1]->access_key_shown());

  // A new menu replaces the buttons; null leaves none.
  MenuItemsModel other(&delegate_);
  ASSERT_TRUE(other.InsertSubmenuAt(0, 5, u"&View", &edit_));
  bar.SetMenu(&other);
  // Two buttons fewer than before: SetMenu drops the old buttons from both the button list and the
  // view's children. The two must agree, because the button list holds plain pointers to those
  // children.
  ASSERT_EQ(bar.buttons().size(), 1u);
  EXPECT_EQ(bar.children().size(), 1u);
  EXPECT_EQ(bar.GetItemIndexForAccessKey('F'), -1);
  EXPECT_EQ(bar.GetItemIndexForAccessKey('V'), 0);
  bar.SetMenu(nullptr);
  EXPECT_TRUE(bar.buttons().empty());
  EXPECT_TRUE(bar.children().empty());
  EXPECT_FALSE(bar.OpenItem(0));
}

// The darkest red channel of the bitmap's pixels in columns [left, right) (labels are black).
uint32_t Darkest(const gfx2d::Bitmap& bitmap, int left, int right, int top, int bottom) {
  // An empty range returns this starting value, the brightest possible. For a pixel of the bar's
  // background, 0xFFF0F0F0, the shift and mask below give 0xF0, which is 240.
  uint32_t darkest = 255;
  for (int y = top; y < bottom; ++y) {
    const uint32_t* row = bitmap.GetRow32(y);
    for (int x = left; x < right; ++x) darkest = std::min(darkest, (row[x] >> 16) & 0xFF);
  }
  return darkest;
}

TEST_F(MenuBarViewItemsTest, EachButtonShowsItsLabelWithTheAccessKeyUnderlinedWhenShown) {
  MenuBarView bar(nullptr);
  bar.SetMenu(&model_);
  bar.SetBoundsRect({0, 0, 200, MenuBarView::kHeight});
  // Each call paints into a bitmap of its own, so the picture without marks is still there to be
  // compared pixel by pixel with the later one.
  const auto paint = [&bar]() {
    gfx2d::Bitmap bitmap;
    EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(200, MenuBarView::kHeight)));
    gfx2d::RasterCanvas canvas(&bitmap);
    bar.Paint(&canvas);
    return bitmap;
  };
  const gfx2d::Bitmap plain = paint();
  // Ink inside each of the three buttons (40 pixels each), none after them.
  for (int button = 0; button < 3; ++button) {
    SCOPED_TRACE(button);
    // The background's red is 240 and the labels are black, so a value under 100 can only come
    // from the ink of a label inside that button's own 40 columns.
    EXPECT_LT(Darkest(plain, button * 40, button * 40 + 40, 0, MenuBarView::kHeight), 100u);
  }
  EXPECT_EQ(Darkest(plain, 120, 200, 0, MenuBarView::kHeight),
            (MenuBarView::kBackgroundColor >> 16) & 0xFF);
  // With the marks shown, "&File" and "&Edit" get a line under their first letter; "Help" has no
  // access key and stays as it was.
  bar.ShowAccessKeys(true);
  const gfx2d::Bitmap marked = paint();
  // Counts the pixels in columns [left, right) that changed between the two pictures; each
  // comparison adds 0 or 1.
  const auto rows_differ = [&](int left, int right) {
    int differ = 0;
    for (int y = 0; y < MenuBarView::kHeight; ++y) {
      for (int x = left; x < right; ++x) differ += plain.GetRow32(y)[x] != marked.GetRow32(y)[x];
    }
    return differ;
  };
  // The lower bound proves a line was drawn without tying the test to its exact width or row,
  // which depend on the desktop's face.
  EXPECT_GT(rows_differ(0, 40), 3);
  EXPECT_GT(rows_differ(40, 80), 3);
  // Exactly zero: showing the marks must not shift or redraw differently a label that has no
  // mnemonic.
  EXPECT_EQ(rows_differ(80, 120), 0);
}

TEST_F(MenuBarViewItemsTest, OpeningAnItemRunsItsSubmenuBelowItsButton) {
  MenuBarView bar(nullptr);
  bar.SetMenu(&model_);
  bar.SetBoundsRect({0, 0, 800, MenuBarView::kHeight});
  bar.Layout();

  // Queued before the menu opens, because OpenItem runs the popup at once: the records are read
  // straight afterwards, without running a loop.
  runtime_base::AddMenuAnswer({.command_id = 21, .event_flags = 0});
  EXPECT_TRUE(bar.OpenItem(1));
  std::vector<runtime_base::MenuPopupRecord> popups = runtime_base::GetMenuPopupRecords();
  ASSERT_EQ(popups.size(), 1u);
  // The popup's corner is the button's bottom left: button 1 starts at x = 40, after the first
  // 40-pixel button, and ends at y = 20. The bar is in no widget, so nothing is added for a
  // window's position.
  EXPECT_EQ(popups[0].point.x, 40);
  EXPECT_EQ(popups[0].point.y, MenuBarView::kHeight);
  ASSERT_EQ(popups[0].items.size(), 1u);
  EXPECT_EQ(popups[0].items[0].label, u"Copy");
  EXPECT_EQ(popups[0].chosen_command, 21);

  // No submenu, no item, or a model that is gone: nothing opens.
  EXPECT_FALSE(bar.OpenItem(2));
  EXPECT_FALSE(bar.OpenItem(3));
  EXPECT_FALSE(bar.OpenItem(-1));
  {
    MenuItemsModel short_lived(&delegate_);
    ASSERT_TRUE(short_lived.InsertSubmenuAt(0, 7, u"&Go", &file_));
    bar.SetMenu(&short_lived);
    // No answer is queued for this popup, yet the result is true: it says that the submenu was
    // popped up, not that something was chosen.
    EXPECT_TRUE(bar.OpenItem(0));
  }
  // The model died at the closing brace while its button is still in the bar. The bar holds the
  // model through a weak link, so it finds it gone and returns false.
  EXPECT_FALSE(bar.OpenItem(0));
  // One popup for "&Edit" and one for "&Go"; none of the refused calls left a record.
  EXPECT_EQ(runtime_base::GetMenuPopupRecords().size(), 2u);
}

class MenuBarViewInAWidgetTest : public runtime_base::test::WidgetTestBase {};

// In a window, a submenu pops up over the window's handle, below the button in screen pixels of
// the window's monitor.
TEST_F(MenuBarViewInAWidgetTest, SubmenusPopUpInScreenPixels) {
  // The scale is set and the display provider refreshed before the widget is made, so that the
  // window is placed and its popups are converted at 1.5 from the start.
  ASSERT_TRUE(win::SetDesktopMonitors(runtime_base::test::OneMonitor(1.5)));
  runtime_base::DisplayProvider::Get()->Refresh();
  runtime_base::ResetMenuPopups();
  runtime_base::test::RecordingMenuDelegate menu_delegate;
  MenuItemsModel file(&menu_delegate);
  MenuItemsModel edit(&menu_delegate);
  MenuItemsModel model(&menu_delegate);
  ASSERT_TRUE(edit.InsertItemAt(0, 21, u"Copy"));
  ASSERT_TRUE(model.InsertSubmenuAt(0, 1, u"&File", &file));
  ASSERT_TRUE(model.InsertSubmenuAt(1, 2, u"&Edit", &edit));

  runtime_base::test::TestDelegate delegate;
  runtime_base::Widget widget;
  delegate.widget = &widget;
  runtime_base::WidgetInitParams params;
  params.delegate = &delegate;
  params.bounds = {100, 100, 400, 300};
  // Without a standard frame the contents start at the window's own corner. The points expected
  // below rely on this, as they add only the window's origin to the button's.
  params.remove_standard_frame = true;
  widget.Init(std::move(params));
  auto* bar = new MenuBarView(nullptr);
  delegate.GetContentsView()->AddChildView(bar);
  bar->SetMenu(&model);
  bar->SetBoundsRect({0, 0, 400, MenuBarView::kHeight});
  widget.Show();

  runtime_base::AddMenuAnswer({.dismiss = true});
  EXPECT_TRUE(bar->OpenItem(1));
  std::vector<runtime_base::MenuPopupRecord> popups = runtime_base::GetMenuPopupRecords();
  ASSERT_EQ(popups.size(), 1u);
  // The bar was given a null WindowBase, so the handle recorded here was found through the widget
  // the bar sits in.
  EXPECT_EQ(popups[0].window, reinterpret_cast<uintptr_t>(widget.GetNativeWindow()));
  // DIP (100 + 40, 100 + 20) at scale 1.5.
  EXPECT_EQ(popups[0].point.x, 210);
  EXPECT_EQ(popups[0].point.y, 180);
  EXPECT_FALSE(popups[0].chosen_command.has_value());
  widget.CloseNow();
  runtime_base::ResetMenuPopups();
}

}  // namespace
}  // namespace app

namespace app {
namespace {

using runtime_base::test::RunUntilIdle;

TEST(MenuBarButtonTest, MarksBecomeTheShownTextAndAnUpperCaseMnemonic) {
  struct Case {
    std::u16string label;
    std::u16string text;
    char16_t mnemonic;
  };
  const Case kCases[] = {
      {u"&x", u"x", u'X'},
      {u"E&xit", u"Exit", u'X'},
      {u"Help", u"Help", 0},
      {u"A && B", u"A & B", 0},
      {u"&1st", u"1st", u'1'},
      {u"Tools&", u"Tools", 0},
      {u"&\u00e9t\u00e9", u"\u00e9t\u00e9", u'\u00e9'},  // only 'a' to 'z' are upper-cased
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(std::string(test.label.begin(), test.label.end()));
    MenuBarButton button(0, test.label, nullptr, MenuBarView::kBackgroundColor);
    EXPECT_EQ(button.text(), test.text);
    EXPECT_EQ(button.mnemonic(), test.mnemonic);
    EXPECT_FALSE(button.underline_shown());
    // A mnemonic has an underline of some width; none has none.
    EXPECT_EQ(button.underline_end() > button.underline_start(), test.mnemonic != 0);
  }
  // "E&xit": the underline starts where "E" ends.
  MenuBarButton exit(0, u"E&xit", nullptr, MenuBarView::kBackgroundColor);
  // The underline's ends are the widths of the text before and through the marked character, so
  // the line is as wide as "Ex" minus "E". Measuring here with the desktop's own function keeps
  // the test independent of the face's actual widths.
  EXPECT_EQ(exit.underline_start(), win::MeasureDesktopText(u"E", win::kDesktopTextSize));
  EXPECT_EQ(exit.underline_end(), win::MeasureDesktopText(u"Ex", win::kDesktopTextSize));
}

// A bar with three submenus and a plain item, in a window on the UI loop.
class MenuBarPressTest : public runtime_base::test::WidgetTestBase {
 protected:
  void SetUp() override {
    WidgetTestBase::SetUp();
    runtime_base::ResetMenuPopups();
    ASSERT_TRUE(file_.InsertItemAt(0, 11, u"Open"));
    ASSERT_TRUE(edit_.InsertItemAt(0, 21, u"Copy"));
    ASSERT_TRUE(view_.InsertItemAt(0, 31, u"Zoom"));
    ASSERT_TRUE(model_.InsertSubmenuAt(0, 1, u"&File", &file_));
    ASSERT_TRUE(model_.InsertSubmenuAt(1, 2, u"&edit", &edit_));
    ASSERT_TRUE(model_.InsertSubmenuAt(2, 3, u"&View", &view_));
    ASSERT_TRUE(model_.InsertItemAt(3, 4, u"Help"));
    delegate_.widget = &widget_;
    runtime_base::WidgetInitParams params;
    params.delegate = &delegate_;
    params.bounds = {100, 100, 400, 300};
    params.remove_standard_frame = true;
    widget_.Init(std::move(params));
    bar_ = new MenuBarView(nullptr);
    delegate_.GetContentsView()->AddChildView(bar_);
    bar_->SetMenu(&model_);
    bar_->SetBoundsRect({0, 0, 400, MenuBarView::kHeight});
    widget_.Show();
  }
  // Undoes SetUp in reverse: the widget closes while the base's environment still stands, and the
  // base is torn down last.
  void TearDown() override {
    widget_.CloseNow();
    runtime_base::ResetMenuPopups();
    WidgetTestBase::TearDown();
  }
  // The centre of button `index` in screen pixels (scale 1).
  win::POINT Over(size_t index) const {
    // For example, button 1 lies at (140, 100) and is 40 by 20, so its centre is (160, 110): the
    // window's origin (100, 100) plus 40 + 20 across and 10 down.
    const runtime_base::UiRect bounds = bar_->buttons()[index]->GetBoundsInScreen();
    return {bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
  }
  // Names each popup by its first command, in the order shown: 11 is the File submenu, 21 edit, 31
  // View. A popup without items gives -1, so it still counts.
  std::vector<int32_t> FirstCommands() const {
    std::vector<int32_t> commands;
    for (const auto& popup : runtime_base::GetMenuPopupRecords()) {
      commands.push_back(popup.items.empty() ? -1 : popup.items[0].command_id);
    }
    return commands;
  }

  runtime_base::test::RecordingMenuDelegate menu_delegate_;
  MenuItemsModel file_{&menu_delegate_};
  MenuItemsModel edit_{&menu_delegate_};
  MenuItemsModel view_{&menu_delegate_};
  MenuItemsModel model_{&menu_delegate_};
  runtime_base::test::TestDelegate delegate_;
  runtime_base::Widget widget_;
  // Owned by the view tree, not by the fixture; a test that deletes the bar sets this to null.
  MenuBarView* bar_ = nullptr;
};

TEST_F(MenuBarPressTest, MnemonicsAreFoundUpperCaseAndShownUntilAPress) {
  EXPECT_EQ(bar_->FindMnemonic(u'E'), 1);
  EXPECT_EQ(bar_->FindMnemonic(u'e'), -1) << "stored upper-cased";
  EXPECT_EQ(bar_->FindMnemonic(u'X'), -1);
  EXPECT_EQ(bar_->FindMnemonic(0), -1) << "Help has none";
  bar_->ShowMnemonics(true);
  for (const MenuBarButton* button : bar_->buttons()) EXPECT_TRUE(button->underline_shown());
  EXPECT_EQ(bar_->buttons()[0]->underline_color(), 0xFF6D6D6Du) << "the grey-text colour";
  runtime_base::AddMenuAnswer({.dismiss = true});
  bar_->ButtonPressed(bar_->buttons()[0]);
  RunUntilIdle();
  // Read only after the loop is idle and the drop-down dismissed, so the test holds whether the
  // marks go at the press or at the close.
  for (const MenuBarButton* button : bar_->buttons()) EXPECT_FALSE(button->underline_shown());
}

TEST_F(MenuBarPressTest, APlainItemRunsWithNoFlagsAndOpensNothing) {
  bar_->ButtonPressed(bar_->buttons()[3]);
  RunUntilIdle();
  // Each pair is a command and its event flags: "Help" is command 4, run with flags 0 by the press
  // itself, with no menu in between.
  EXPECT_EQ(menu_delegate_.executed, (std::vector<std::pair<int32_t, int32_t>>{{4, 0}}));
  EXPECT_TRUE(runtime_base::GetMenuPopupRecords().empty());
  EXPECT_EQ(bar_->open_menu(), nullptr);
}

TEST_F(MenuBarPressTest, APressDropsTheSubmenuDownAndItsChoiceRuns) {
  runtime_base::AddMenuAnswer({.command_id = 21, .event_flags = 4});
  bar_->ButtonPressed(bar_->buttons()[1]);
  // The run is asynchronous: ButtonPressed returns with the menu still open, and the queued answer
  // plays only once the loop runs.
  ASSERT_NE(bar_->open_menu(), nullptr) << "open until its answer plays";
  RunUntilIdle();
  EXPECT_EQ(bar_->open_menu(), nullptr);
  const std::vector<runtime_base::MenuPopupRecord> popups = runtime_base::GetMenuPopupRecords();
  ASSERT_EQ(popups.size(), 1u);
  const runtime_base::UiRect edit = bar_->buttons()[1]->GetBoundsInScreen();
  EXPECT_EQ(popups[0].point.x, edit.x);
  EXPECT_EQ(popups[0].point.y, edit.y + edit.height);
  EXPECT_EQ(popups[0].run_flags, MenuBarMenu::kRunFlags);
  // The answer's flags, 4, reach the delegate unchanged, unlike a plain item's press, which passes
  // 0.
  EXPECT_EQ(menu_delegate_.executed, (std::vector<std::pair<int32_t, int32_t>>{{21, 4}}));
}

// The pointer moving along the bar while a drop-down is open.
TEST_F(MenuBarPressTest, ThePointerOverAnotherSubmenuButtonMovesTheDropDownThere) {
  struct Case {
    const char* what;
    std::vector<size_t> over;
    // The first command of each popup shown, in order.
    std::vector<int32_t> popups;
  };
  // A move over another submenu button records it as pending and posts the close. With {1, 2} the
  // second move replaces the pending button before the close runs, so View (31) opens and edit
  // never does. With {1, 0} the move back over File, the menu's own button, does not cancel the
  // pending one, so edit (21) still opens.
  const Case kCases[] = {
      {"its own button: nothing", {0}, {11}},
      {"another submenu: that one opens", {1}, {11, 21}},
      {"the plain item: nothing", {3}, {11}},
      {"several before the close: the last", {1, 2}, {11, 31}},
      {"back over its own after another: the other", {1, 0}, {11, 21}},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.what);
    runtime_base::ResetMenuPopups();
    // The first answer plays the pointer's moves over the File popup and dismisses it if none of
    // them closed it. The second, queued below, is for the popup that may open in its place.
    runtime_base::MenuAnswer moves{.dismiss = true};
    for (size_t index : test.over) moves.pointer.push_back(Over(index));
    runtime_base::AddMenuAnswer(moves);
    runtime_base::AddMenuAnswer({.dismiss = true});
    bar_->ButtonPressed(bar_->buttons()[0]);
    RunUntilIdle();
    EXPECT_EQ(FirstCommands(), test.popups);
    EXPECT_EQ(bar_->open_menu(), nullptr);
    // The pointer's answer goes with the popup it closed; otherwise it dismissed that popup.
    const size_t unused = test.popups.size() == 1 ? 1 : 0;
    // With popups {11} the second answer is never asked for and 1 is left; with {11, 31} both
    // popups took theirs and 0 are left.
    EXPECT_EQ(runtime_base::GetUnusedMenuAnswers().size(), unused);
  }
  EXPECT_TRUE(menu_delegate_.executed.empty());
}

TEST_F(MenuBarPressTest, ABarDestroyedWhileItsMenuIsOpenLeavesNothingBehind) {
  // This answer would run command 11 if the menu lived to receive it, so the empty list at the end
  // proves the choice was dropped with the bar.
  runtime_base::AddMenuAnswer({.command_id = 11});
  bar_->ButtonPressed(bar_->buttons()[0]);
  ASSERT_NE(bar_->open_menu(), nullptr);
  delete bar_;
  bar_ = nullptr;
  // The menu's posted work runs only now, after the bar is gone, and must not reach back into it.
  RunUntilIdle();
  EXPECT_TRUE(menu_delegate_.executed.empty());
}

TEST_F(MenuBarPressTest, TheBackgroundFollowsTheDesktopsMenuBarColour) {
  EXPECT_EQ(bar_->background_color(), MenuBarView::kBackgroundColor);
  // A system colour keeps red in its lowest byte, the bar's colour keeps blue there. So 0x00332211
  // has red 0x11, green 0x22 and blue 0x33, and becomes 0xFF112233 with full opacity.
  ASSERT_TRUE(win::SetDesktopSystemColor(win::kColorMenuBar, 0x00332211));
  bar_->OnSystemColorsChanged();
  EXPECT_EQ(bar_->background_color(), 0xFF112233u);
  // A bar that watches hears the desktop's setting notice.
  bar_->WatchSystemColors();
  ASSERT_TRUE(win::SetDesktopSystemColor(win::kColorMenuBar, 0x00445566));
  win::NotifyDesktopSettingChange();
  // The notice reaches the watching bar through the loop, so the colour is compared only once the
  // loop is idle.
  RunUntilIdle();
  EXPECT_EQ(bar_->background_color(), 0xFF665544u);
  // The desktop's colours are shared by the whole process; left changed, they would alter the
  // background other tests expect.
  win::ResetSystemColorsForTesting();
}

TEST(MenuBarModelAdapterTest, ACommandRunsInTheSubmenuThatHoldsIt) {
  runtime_base::test::RecordingMenuDelegate delegate;
  MenuItemsModel inner(&delegate);
  MenuItemsModel outer(&delegate);
  ASSERT_TRUE(inner.InsertItemAt(0, 7, u"Deep"));
  ASSERT_TRUE(outer.InsertItemAt(0, 5, u"Top"));
  ASSERT_TRUE(outer.InsertSubmenuAt(1, 6, u"More", &inner));
  MenuBarModelAdapter adapter(&outer);
  // Command 7 is only in the inner model, so the adapter, which was given the outer one, has to
  // search through the submenu item to find it.
  EXPECT_TRUE(adapter.ExecuteCommand(7, 2));
  EXPECT_TRUE(adapter.ExecuteCommand(5, 0));
  // An unknown command gives false and runs nothing, which the list below confirms by holding just
  // the two earlier commands, in the order they were run.
  EXPECT_FALSE(adapter.ExecuteCommand(99, 0));
  EXPECT_EQ(delegate.executed, (std::vector<std::pair<int32_t, int32_t>>{{7, 2}, {5, 0}}));
}

}  // namespace
}  // namespace app
