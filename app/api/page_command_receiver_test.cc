/*
 * Sends host messages through the main frame's dispatch and checks what the receiver leaves
 * behind: the engine's selection and text, the answers sent back and the lines logged. The base
 * fixture builds an engine page with one committed paragraph and discards the traffic of that
 * set-up before a test starts. The derived fixture repeats this with frame editors installed,
 * which typing needs, and commits its own editable document. Delivery reports true for refused
 * commands as well, so refusals are read from the log capture and from state that stays unchanged.
 */
#include "app/api/page_command_receiver.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/host/test/page_side_fixture.h"
#include "app/messages/host_message_kinds.h"
#include "base/test/log_capture.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/page/page_document_engine.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/page/document_page.h"
#include "runtime_base/page/page_messages.h"
#include "runtime_base/page/page_script_engine.h"

namespace app {
namespace {

// A page of the engine whose main frame has the receiver, as the page-process client attaches it.
class PageCommandReceiverTest : public PageSideTest {
 protected:
  // Order matters: frames pick up their selection owner and editor when they are made, so the
  // engine and both installers come before the message that creates the page. WithEditors() is
  // asked here rather than in a constructor, where a derived override would not yet be in effect.
  void SetUp() override {
    PageSideTest::SetUp();
    engine_.emplace();
    engine::InstallFrameSelectionOwners();
    if (WithEditors()) engine::InstallFrameEditors();
    runtime_base::PageScriptEngine::AdoptInstance(engine_->isolate());
    pages_ = std::make_unique<runtime_base::DocumentPages>(thread());
    // The create message goes to the control route and carries 1, the id under which the main
    // frame is then found and to which the tests address their messages.
    ASSERT_TRUE(pages_->OnControlMessageReceived(
        runtime_base::CreatePageMessage(runtime_base::kControlRoutingId, 1)));
    main_ = pages_->FindFrame(1);
    ASSERT_NE(main_, nullptr);
    // The frame takes ownership, so the receiver lives until pages_ is reset.
    main_->AttachObserver(std::make_unique<PageCommandReceiver>(main_));
    main_->CommitDocument(runtime_base::ParsedUrl("https://a.example/"), "<p>one two one</p>");
    RunUntilIdle();
    // Drops whatever the commit sent, so that a test's first look at the sent messages starts from
    // nothing.
    TakeSent();
  }
  // Undoes SetUp backwards: the frames go while their engine still exists, and the script engine's
  // pointer to the isolate is cleared before the engine that owns it is destroyed.
  void TearDown() override {
    pages_.reset();
    runtime_base::PageScriptEngine::AdoptInstance(nullptr);
    if (WithEditors()) engine::UninstallFrameEditors();
    engine::UninstallFrameSelectionOwners();
    engine_.reset();
    PageSideTest::TearDown();
  }
  virtual bool WithEditors() const { return false; }
  // True means that an observer took the message, not that the command ran.
  bool Deliver(const runtime_base::HostMessage& message) {
    return main_->page_frame()->OnMessageReceived(message);
  }
  // The answers to searches sent since the last call: "number count ordinal".
  std::vector<std::string> Answers() {
    // Taking the messages empties the record, so a second call sees later answers only. Messages
    // of other types are dropped, and the result's third field is left out of the string.
    std::vector<std::string> answers;
    for (const auto& message : TakeSent()) {
      TextQueryResultMessage::Params fields;
      if (message->type() != TextQueryResultMessage::kType) continue;
      EXPECT_EQ(message->routing_id(), 1);
      EXPECT_TRUE(TextQueryResultMessage::Read(*message, &fields));
      EXPECT_TRUE(std::get<4>(fields)) << "every answer is the search's last";
      answers.push_back(std::to_string(std::get<0>(fields)) + " " +
                        std::to_string(std::get<1>(fields)) + " " +
                        std::to_string(std::get<3>(fields)));
    }
    return answers;
  }
  engine::SelectionOwner& Owner() {
    auto* frame = static_cast<engine::EnginePageFrame*>(main_->engine_frame());
    return *engine::SelectionOwner::Of(*frame->in_process_frame());
  }

  std::optional<engine::PageDocumentEngine> engine_;
  std::unique_ptr<runtime_base::DocumentPages> pages_;
  // Owned by pages_; not valid after TearDown resets that.
  runtime_base::DocumentFrame* main_ = nullptr;
};

TEST_F(PageCommandReceiverTest, CommandsActOnTheFrameAndOutsideValuesAreRefused) {
  base::test::LogCapture log;
  EXPECT_TRUE(Deliver(
      PageEditCommandMessage(1, static_cast<int32_t>(runtime_base::PageEditCommand::kSelectAll))));
  EXPECT_TRUE(Owner().DisplaySelectionAfterUpdate().IsRange());
  EXPECT_TRUE(log.messages().empty());
  // Values that are no command, and commands the page does not run, change nothing.
  for (int32_t value :
       {-1, 9, 1 << 30, static_cast<int32_t>(runtime_base::PageEditCommand::kRemove)}) {
    SCOPED_TRACE(value);
    // Cleared for each value, so that the count of one below belongs to this value alone.
    log.Clear();
    EXPECT_TRUE(Deliver(PageEditCommandMessage(1, value)));
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_NE(log.messages()[0].second.find("refused"), std::string::npos);
    // The range made by select-all is still there, which shows that the refused value did not
    // touch the selection.
    EXPECT_TRUE(Owner().DisplaySelectionAfterUpdate().IsRange());
  }
  EXPECT_TRUE(Deliver(
      PageEditCommandMessage(1, static_cast<int32_t>(runtime_base::PageEditCommand::kDeselect))));
  EXPECT_TRUE(Owner().DisplaySelectionAfterUpdate().IsNone());
  // A payload that does not read reaches no handler.
  runtime_base::HostMessage unreadable(1, PageEditCommandMessage::kType);
  // The message has the edit command's type but no payload: it still counts as taken, and the
  // failed read shows in dispatch_error().
  EXPECT_TRUE(Deliver(unreadable));
  EXPECT_TRUE(unreadable.dispatch_error());
  EXPECT_FALSE(Deliver(runtime_base::HostMessage(1, ChannelNoPayloadRequestMessage::kType)))
      << "other messages are left to the frame's other observers";
}

TEST_F(PageCommandReceiverTest, EachSearchIsAnsweredOnceUnderItsNumber) {
  // The paragraph "one two one" holds two matches, and a fresh search makes the first active: "4 2
  // 1".
  EXPECT_TRUE(Deliver(TextQueryMessage(1, 4, u"one", true, false, false, false, false)));
  // The repeated flag makes the search go on from the active match of request 4, hence ordinal 2.
  // This relies on the receiver keeping one finder across messages.
  EXPECT_TRUE(Deliver(TextQueryMessage(1, 5, u"one", true, false, true, false, false)));
  EXPECT_TRUE(Deliver(TextQueryMessage(1, 6, u"absent", true, false, false, false, false)));
  // Empty text is answered too, with no matches, so the asker is not left waiting.
  EXPECT_TRUE(Deliver(TextQueryMessage(1, 7, u"", true, false, false, false, false)));
  // Word heads: "ne" starts no word; "tw" starts one.
  EXPECT_TRUE(Deliver(TextQueryMessage(1, 8, u"ne", true, false, false, false, false)));
  // The same text found twice inside "one" by request 8 finds nothing once matches must start a
  // word.
  EXPECT_TRUE(Deliver(TextQueryMessage(1, 9, u"ne", true, false, false, true, false)));
  EXPECT_TRUE(Deliver(TextQueryMessage(1, 10, u"tw", true, false, false, true, false)));
  EXPECT_EQ(Answers(), (std::vector<std::string>{"4 2 1", "5 2 2", "6 0 0", "7 0 0", "8 2 1",
                                                 "9 0 0", "10 1 1"}));
}

// The page view's text commands reach the focused frame's typing edit: put text goes in at the
// caret (one undo entry with the typing before it), replace current word types over the word the
// caret stands in; values that are no text command and selections outside editable content
// change nothing.
class PageTextCommandTest : public PageCommandReceiverTest {
 protected:
  // Read by the base's SetUp and TearDown, so the editors are both installed and removed for these
  // tests.
  bool WithEditors() const override { return true; }
  engine::InProcessFrame* Frame() {
    return static_cast<engine::EnginePageFrame*>(main_->engine_frame())->in_process_frame();
  }
  std::string Text() {
    engine::Element* e = Frame()->document()->GetElementById(engine::InternedString("e"));
    return e != nullptr ? engine::RefStringToUtf8(e->TextContent()) : "none";
  }
  // Puts a collapsed selection into the element's first child; base and extent are the same
  // position. The element must exist and have a child, as neither is checked.
  void CaretAt(int32_t offset) {
    engine::Element* e = Frame()->document()->GetElementById(engine::InternedString("e"));
    engine::SelectionEndpoints endpoints;
    endpoints.base = endpoints.extent = engine::Position::Make(e->firstChild(), offset);
    Owner().SetSelection(endpoints, engine::SelectionOptions::Programmatic, 0, 0);
  }
  bool Send(runtime_base::PageTextCommand command, const std::u16string& text) {
    return Deliver(PageTextCommandMessage(1, static_cast<int32_t>(command), text));
  }
};

TEST_F(PageTextCommandTest, TextCommandsTypeIntoTheFocusedFrame) {
  // Replaces the fixture's paragraph in the same frame, so the receiver attached in SetUp now acts
  // on the new document.
  main_->CommitDocument(runtime_base::ParsedUrl("https://a.example/"),
                        "<div id=e contenteditable>one two</div>");
  RunUntilIdle();
  base::test::LogCapture log;
  CaretAt(3);
  EXPECT_TRUE(Send(runtime_base::PageTextCommand::kPutText, u"!"));
  EXPECT_TRUE(Send(runtime_base::PageTextCommand::kPutText, u"?"));
  // The caret moves along with the typing: from offset 3, "!" lands after "one" and "?" after the
  // "!".
  EXPECT_EQ(Text(), "one!? two");
  engine::FrameEditor* editor = engine::FrameEditor::Of(*Frame());
  ASSERT_NE(editor, nullptr);
  // The two puts have merged into a single undo entry.
  EXPECT_EQ(editor->undo_history().undo_size(), 1u);
  // The caret inside "two": the word goes, the text takes its place.
  CaretAt(7);
  // In "one!? two" the word "two" starts at offset 6, so offset 7 lies between its "t" and "w";
  // the whole word is replaced, not just the part after the caret.
  EXPECT_TRUE(Send(runtime_base::PageTextCommand::kReplaceCurrentWord, u"six"));
  EXPECT_EQ(Text(), "one!? six");
  EXPECT_TRUE(log.messages().empty());
  // No text command, and no editable selection: nothing changes, with a line in the log.
  for (int32_t value : {-1, 2, 1 << 30}) {
    log.Clear();
    EXPECT_TRUE(Deliver(PageTextCommandMessage(1, value, u"x")));
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_NE(log.messages()[0].second.find("refused"), std::string::npos);
  }
  // With no selection, even a valid command has nowhere to type; it logs one line and leaves the
  // text alone.
  Owner().Clear();
  log.Clear();
  EXPECT_TRUE(Send(runtime_base::PageTextCommand::kPutText, u"x"));
  EXPECT_EQ(log.messages().size(), 1u);
  EXPECT_EQ(Text(), "one!? six");
}

}  // namespace
}  // namespace app
