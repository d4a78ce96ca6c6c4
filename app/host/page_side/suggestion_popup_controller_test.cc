#include "app/host/page_side/suggestion_popup_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/host/test/page_side_fixture.h"
#include "runtime_base/page/text_page.h"

namespace app {
namespace {

constexpr int32_t kPopupRoute = 8;

std::vector<runtime_base::EngineListOption> Options(int count) {
  std::vector<runtime_base::EngineListOption> options;
  for (int i = 0; i < count; ++i) {
    std::u16string value = u"v" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
    options.push_back({value, i % 2 == 0 ? value : u"label"});
  }
  return options;
}

class SuggestionPopupTest : public PageSideTest {
 protected:
  void SetUp() override {
    PageSideTest::SetUp();
    view_ = runtime_base::TextView::CreateText(nullptr);
    engine_frame_ = view_->CreateTextMainFrame(nullptr);
    page_frame_ = std::make_unique<runtime_base::PageFrame>(kPopupRoute, engine_frame_);
    controller_ = std::make_unique<SuggestionPopupController>(page_frame_.get());
    input_.SetOptions(Options(2));
    input_.SetBounds({10, 20, 200, 24});
    input_.SetFocused(true);
    engine_frame_->SetFocusedElement(&input_);
  }
  void TearDown() override {
    RunUntilIdle();
    controller_.reset();
    page_frame_.reset();
    view_->Close();
    PageSideTest::TearDown();
  }

  runtime_base::EngineSuggestionClient* client() { return engine_frame_->suggestion_client(); }

  // The popups shown since the last call: their values and labels; hides count as empty entries
  // with `hidden` set.
  struct Popup {
    bool hidden = false;
    HostRect bounds;
    std::vector<std::u16string> values;
    std::vector<std::u16string> labels;
  };
  std::vector<Popup> Popups() {
    std::vector<Popup> popups;
    for (const auto& message : TakeSent()) {
      EXPECT_EQ(message->routing_id(), kPopupRoute);
      Popup popup;
      if (message->type() == FrameSignalMessage::kType) {
        popup.hidden = true;
      } else {
        FrameTextListsMessage::Params fields;
        EXPECT_TRUE(FrameTextListsMessage::Read(*message, &fields));
        std::tie(popup.bounds, popup.values, popup.labels) = fields;
      }
      popups.push_back(popup);
    }
    return popups;
  }

  runtime_base::TextView* view_ = nullptr;
  runtime_base::TextFrame* engine_frame_ = nullptr;
  std::unique_ptr<runtime_base::PageFrame> page_frame_;
  std::unique_ptr<SuggestionPopupController> controller_;
  runtime_base::TextInputElement input_;
};

TEST_F(SuggestionPopupTest, TheControllerIsTheFramesSuggestionClient) {
  EXPECT_EQ(client(), controller_.get());
  controller_.reset();
  EXPECT_EQ(client(), nullptr);
  controller_ = std::make_unique<SuggestionPopupController>(page_frame_.get());
}

TEST_F(SuggestionPopupTest, WhatTheValueAndCaretAllow) {
  struct Case {
    const char* name;
    std::u16string value;
    int32_t selection_start;  // -1: caret at the end
    SuggestionOptions options;
    bool shown;
  };
  const std::u16string longest(1024, u'x');
  const Case cases[] = {
      {"1024 units", longest, -1, {false, true}, true},
      {"1025 units", longest + u"x", -1, {false, true}, false},
      {"empty, not wanted", u"", -1, {false, true}, false},
      {"empty, wanted", u"", -1, {true, true}, true},
      {"caret not at the end", u"abc", 1, {false, true}, false},
      {"caret anywhere allowed", u"abc", 1, {false, false}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    input_.SetValue(c.value);
    if (c.selection_start >= 0) input_.SetSelection(c.selection_start, c.selection_start);
    controller_->ShowSuggestions(&input_, c.options);
    std::vector<Popup> popups = Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(!popups[0].hidden, c.shown);
  }
}

TEST_F(SuggestionPopupTest, ListsAreTrimmedAndLabelsEqualToValuesSentEmpty) {
  input_.SetValue(u"v");
  input_.SetOptions(Options(600));
  controller_->ShowSuggestions(&input_, {false, true});
  std::vector<Popup> popups = Popups();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].values.size(), 512u);
  EXPECT_EQ(popups[0].labels.size(), 512u);
  EXPECT_EQ(popups[0].values[0], u"va");
  EXPECT_EQ(popups[0].labels[0], u"");
  EXPECT_EQ(popups[0].labels[1], u"label");
  EXPECT_EQ(popups[0].bounds, (HostRect{10, 20, 200, 24}));

  std::vector<std::u16string> list = {std::u16string(2000, u'y')};
  TrimSuggestionList(&list);
  EXPECT_EQ(list[0].size(), 1024u);
}

TEST_F(SuggestionPopupTest, NotEditableOrNotATextFieldShowsNothing) {
  input_.SetValue(u"a");
  input_.SetEditable(false);
  controller_->ShowSuggestions(&input_, {true, false});
  input_.SetEditable(true);
  input_.SetTextField(false);
  controller_->ShowSuggestions(&input_, {true, false});
  EXPECT_TRUE(Popups().empty());
}

TEST_F(SuggestionPopupTest, TextChangesRunOneDeferredTask) {
  input_.SetValue(u"ab");
  // A change that is no user's typing does nothing.
  client()->TextChanged(&input_);
  RunUntilIdle();
  EXPECT_TRUE(Popups().empty());

  engine_frame_->SetProcessingUserGesture(true);
  for (int i = 0; i < 3; ++i) client()->TextChanged(&input_);
  EXPECT_TRUE(Popups().empty());  // deferred
  RunUntilIdle();
  std::vector<Popup> popups = Popups();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_FALSE(popups[0].hidden);

  // A change that empties the input hides the popup.
  input_.SetValue(u"");
  client()->TextChanged(&input_);
  RunUntilIdle();
  popups = Popups();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_TRUE(popups[0].hidden);
}

TEST_F(SuggestionPopupTest, EngineNotificationsShowOrHide) {
  struct Case {
    const char* name;
    void (*notify)(runtime_base::EngineSuggestionClient*, runtime_base::TextInputElement*);
    std::vector<bool> hidden;  // per message sent
  };
  const Case cases[] = {
      {"arrow down in an empty input",
       [](auto* c, auto* input) { c->KeyDownInInput(input, kVirtualKeyDown); },
       {false}},
      {"arrow up", [](auto* c, auto* input) { c->KeyDownInInput(input, kVirtualKeyUp); }, {false}},
      {"another key", [](auto* c, auto* input) { c->KeyDownInInput(input, 37); }, {}},
      {"list chooser", [](auto* c, auto* input) { c->OpenListChooser(input); }, {false}},
      {"options changed, empty",
       [](auto* c, auto* input) { c->ListOptionsChanged(input); },
       {true}},
      {"scrolling", [](auto* c, auto*) { c->ScrollOffsetChanged(); }, {true}},
      {"editing ended", [](auto* c, auto*) { c->TextFieldEditingEnded(); }, {true}},
      {"focused node changed", [](auto* c, auto*) { c->FocusedNodeChanged(); }, {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    input_.SetValue(u"");
    c.notify(client(), &input_);
    std::vector<bool> hidden;
    for (const Popup& popup : Popups()) hidden.push_back(popup.hidden);
    EXPECT_EQ(hidden, c.hidden);
  }
}

TEST_F(SuggestionPopupTest, AClickThatFocusesShowsOnTheSecondFocusChange) {
  input_.SetValue(u"");
  client()->MouseDownOrTap(&input_);
  client()->FocusChangeCompleted();  // the first focus change in the frame: nothing yet
  EXPECT_TRUE(Popups().empty());
  client()->MouseDownOrTap(&input_);
  client()->FocusChangeCompleted();
  std::vector<Popup> popups = Popups();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_FALSE(popups[0].hidden);
  client()->FocusChangeCompleted();  // the click was used up
  EXPECT_TRUE(Popups().empty());
}

TEST_F(SuggestionPopupTest, AnAcceptedSuggestionFillsTheFocusedFormControl) {
  auto accept = [&](const char16_t* text) {
    auto message = std::make_unique<AcceptSuggestionMessage>(kPopupRoute, text);
    EXPECT_TRUE(page_frame_->OnMessageReceived(*message));
  };
  input_.SetValue(u"a");
  accept(u"apple");
  EXPECT_EQ(input_.EditingValue(), u"apple");

  input_.SetFormControl(false);
  accept(u"banana");
  EXPECT_EQ(input_.EditingValue(), u"apple");

  engine_frame_->SetFocusedElement(nullptr);
  accept(u"cherry");
  EXPECT_EQ(input_.EditingValue(), u"apple");
}

}  // namespace
}  // namespace app
