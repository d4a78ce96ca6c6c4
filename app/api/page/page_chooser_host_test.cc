// A frame's chooser requests as its page process sends them: the colour dialog's answers and end
// reach the asking frame, a second chooser ends at once, a frame's file chooser hears the chosen
// paths, and a folder is listed only once the user chose it for the frame's process.

#include "app/api/page/page_chooser_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/api/page/page_host.h"
#include "app/api/page/picked_folder_registry.h"
#include "app/messages/host_message_kinds.h"
#include "app/test/host_threads_fixture.h"
#include "base/files/file_operations.h"
#include "base/files/whole_file_io.h"
#include "base/tasks/task_loop.h"
#include "base/text/utf_conversion.h"
#include "win/dialogs/dialog_responder.h"

namespace app {
namespace {

// A frame of a page process that keeps what is sent to it (the page process would read it).
class RecordingFrame final : public runtime_base::HostedFrame, runtime_base::PageProcessHost {
 public:
  RecordingFrame(int32_t process_id, int32_t routing_id)
      : process_id_(process_id), routing_id_(routing_id) {}
  runtime_base::PageProcessHost* GetProcessHost() override { return this; }
  runtime_base::HostedPage* GetPage() override { return nullptr; }
  int32_t GetRoutingId() override { return routing_id_; }
  int32_t GetId() const override { return process_id_; }
  bool Send(std::unique_ptr<runtime_base::HostMessage> message) override {
    EXPECT_EQ(message->routing_id(), routing_id_);
    sent.push_back(std::move(message));
    return true;
  }
  // The kinds of the messages sent so far, by name.
  std::vector<std::string> Kinds() const {
    std::vector<std::string> kinds;
    for (const auto& message : sent) {
      switch (message->type()) {
        case ColorChosenMessage::kType: {
          ColorChosenMessage::Params fields;
          EXPECT_TRUE(ColorChosenMessage::Read(*message, &fields));
          char text[16];
          snprintf(text, sizeof(text), "%08X", std::get<0>(fields));
          kinds.push_back(std::string("colour ") + text);
          break;
        }
        case ColorChooserEndedMessage::kType:
          kinds.push_back("ended");
          break;
        default:
          kinds.push_back("other");
      }
    }
    return kinds;
  }
  std::vector<std::unique_ptr<runtime_base::HostMessage>> sent;

 private:
  int32_t process_id_;
  int32_t routing_id_;
};

class PageChooserHostTest : public HostThreadsTest {
 protected:
  void SetUp() override {
    HostThreadsTest::SetUp();
    win::DialogResponder::Get().Reset();
    FolderAccessGrants::Get().Reset();
    std::array<uint32_t, kCustomColorCount> white;
    white.fill(0x00FFFFFF);
    NativeColorDialog::SetCustomColors(white);
    ASSERT_TRUE(base::MakeTempDirectory(u"kiln-page-choosers", &root_));
    session_ = GetOrCreateSessionContext("page-choosers", /*in_memory=*/true, base::Value());
    host_ = std::make_unique<PageHost>(session_, nullptr);
    choosers_ = std::make_unique<PageChooserHost>(host_.get(), [this](int32_t id) {
      auto found = frames_.find(id);
      return found == frames_.end() ? nullptr : found->second.get();
    });
  }
  void TearDown() override {
    choosers_.reset();
    host_.reset();
    session_ = BrowsingContextUse<SessionContext>();
    win::DialogResponder::Get().Reset();
    FolderAccessGrants::Get().Reset();
    base::DeletePath(root_, true);
  }
  RecordingFrame* AddFrame(int32_t process_id, int32_t routing_id) {
    frames_[routing_id] = std::make_unique<RecordingFrame>(process_id, routing_id);
    return frames_[routing_id].get();
  }
  static void AnswerColor(uint32_t color_ref) {
    win::DialogAnswer answer;
    answer.kind = win::DialogKind::kColor;
    answer.color = color_ref;
    win::DialogResponder::Get().AddAnswer(answer);
  }
  // Runs the main loop until `condition` holds: the dialogs answer from threads of their own.
  static void Spin(const std::function<bool()>& condition) {
    while (!condition()) {
      base::LoopRun run;
      run.StopWhenIdle();
      run.Run();
      if (!condition()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The message, as a page process would send it, through its bytes.
  void Receive(const runtime_base::HostMessage& message) {
    std::unique_ptr<runtime_base::HostMessage> read =
        runtime_base::HostMessage::FromBytes(message.header(), message.total_size());
    ASSERT_NE(read, nullptr);
    choosers_->OnFrameMessage(*read);
  }
  // The paths of the frame's last message of kind T (a file chooser's or a listing's answer).
  template <typename T>
  std::vector<std::u16string> LastPaths(RecordingFrame* frame, int32_t* first = nullptr) {
    for (auto it = frame->sent.rbegin(); it != frame->sent.rend(); ++it) {
      typename T::Params fields;
      if ((*it)->type() != T::kType || !T::Read(**it, &fields)) continue;
      if (first != nullptr) *first = std::get<0>(fields);
      return std::get<1>(fields);
    }
    ADD_FAILURE() << "no answer";
    return {};
  }

  base::FilePath root_;
  BrowsingContextUse<SessionContext> session_;
  std::unique_ptr<PageHost> host_;
  std::map<int32_t, std::unique_ptr<RecordingFrame>> frames_;
  std::unique_ptr<PageChooserHost> choosers_;
};

// The asking frame hears the colour (opaque, from the dialog's byte order) and then the end; a
// second request while the dialog is open ends at once; afterwards a new one opens.
TEST_F(PageChooserHostTest, TheAskingFrameHearsTheColourThenTheEndAndASecondGetsNone) {
  RecordingFrame* asking = AddFrame(3, 11);
  RecordingFrame* other = AddFrame(3, 12);
  AnswerColor(0x0000FF00);
  Receive(OpenColorChooserMessage(11, 0x80FF0000));
  EXPECT_EQ(choosers_->color_chooser_frame(), 11);
  Receive(OpenColorChooserMessage(12, 0xFF0000FF));
  EXPECT_EQ(other->Kinds(), std::vector<std::string>{"ended"}) << "one chooser at a time";
  Spin([&] { return asking->sent.size() >= 2; });
  EXPECT_EQ(asking->Kinds(), (std::vector<std::string>{"colour FF00FF00", "ended"}));
  EXPECT_EQ(choosers_->color_chooser_frame(), 0);
  const std::vector<win::DialogRecord> asked = win::DialogResponder::Get().Asked();
  ASSERT_EQ(asked.size(), 1u);

  AnswerColor(0x000000FF);
  Receive(OpenColorChooserMessage(12, 0xFF0000FF));
  Spin([&] { return other->sent.size() >= 3; });
  EXPECT_EQ(other->Kinds(), (std::vector<std::string>{"ended", "colour FFFF0000", "ended"}));
}

// A frame that goes while the dialog is open hears nothing; nor does one after the host went, and
// a frame cannot end another frame's chooser.
TEST_F(PageChooserHostTest, NothingReachesAFrameOrHostThatWent) {
  AddFrame(3, 11);
  RecordingFrame* other = AddFrame(3, 12);
  AnswerColor(0x0000FF00);
  Receive(OpenColorChooserMessage(11, 0xFFFFFFFF));
  Receive(EndColorChooserMessage(12));
  EXPECT_EQ(choosers_->color_chooser_frame(), 11) << "only its own frame ends it";
  frames_.erase(11);
  Spin([&] { return PageColorChooser::current() == nullptr; });
  EXPECT_TRUE(other->sent.empty());

  // The host goes with the dialog open: the colour is dropped, and the chooser still ends.
  AnswerColor(0x0000FF00);
  Receive(OpenColorChooserMessage(12, 0xFFFFFFFF));
  ASSERT_NE(PageColorChooser::current(), nullptr);
  choosers_.reset();
  Spin([&] { return PageColorChooser::current() == nullptr; });
  EXPECT_TRUE(other->sent.empty());
}

// The frame's own end closes its chooser at once.
TEST_F(PageChooserHostTest, TheFrameEndsItsChooser) {
  RecordingFrame* frame = AddFrame(3, 11);
  AnswerColor(0x0000FF00);
  Receive(OpenColorChooserMessage(11, 0xFFFFFFFF));
  Receive(EndColorChooserMessage(11));
  EXPECT_EQ(PageColorChooser::current(), nullptr);
  EXPECT_EQ(frame->Kinds(), std::vector<std::string>{"ended"});
  Spin([] { return !win::DialogResponder::Get().Asked().empty(); });
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
  EXPECT_EQ(frame->Kinds(), std::vector<std::string>{"ended"}) << "the dialog's colour is dropped";
}

// A folder is listed, entry by entry, only once the user chose it (or a folder above it) in a
// file chooser of the frame's process; another process, a folder beside it or a climbing path
// list nothing.
TEST_F(PageChooserHostTest, OnlyAChosenFolderIsListedAndOnlyForItsProcess) {
  const base::FilePath chosen = root_.AddComponent(u"chosen");
  const base::FilePath beside = root_.AddComponent(u"beside");
  base::FileError error;
  ASSERT_TRUE(base::CreateDirectoryTree(chosen.AddComponent(u"inner"), &error));
  ASSERT_TRUE(base::CreateDirectoryTree(beside, &error));
  ASSERT_EQ(base::WriteWholeFile(chosen.AddComponent(u"a.txt"), "a", 1), 1);
  ASSERT_EQ(base::WriteWholeFile(chosen.AddComponent(u"b.txt"), "b", 1), 1);
  ASSERT_EQ(base::WriteWholeFile(beside.AddComponent(u"secret.txt"), "s", 1), 1);
  RecordingFrame* frame = AddFrame(3, 11);
  RecordingFrame* stranger = AddFrame(4, 21);

  Receive(ListFolderMessage(11, 1, chosen.Text()));
  int32_t request = 0;
  EXPECT_TRUE(LastPaths<FolderListedMessage>(frame, &request).empty()) << "not chosen yet";
  EXPECT_EQ(request, 1);

  win::DialogAnswer answer;
  answer.kind = win::DialogKind::kPickFolder;
  answer.paths = {chosen.Text()};
  win::DialogResponder::Get().AddAnswer(answer);
  Receive(RunFileChooserMessage(11, FileChooserRequest::kUploadFolder, u"Pick a folder", u"",
                                std::vector<std::u16string>{}));
  Spin([&] { return frame->sent.size() >= 2; });
  int32_t mode = -1;
  EXPECT_EQ(LastPaths<FileChooserDoneMessage>(frame, &mode),
            std::vector<std::u16string>{chosen.Text()});
  EXPECT_EQ(mode, FileChooserRequest::kUploadFolder);

  Receive(ListFolderMessage(11, 2, chosen.Text()));
  std::vector<std::u16string> listed = LastPaths<FolderListedMessage>(frame, &request);
  EXPECT_EQ(request, 2);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::u16string>{chosen.AddComponent(u"a.txt").Text(),
                                                 chosen.AddComponent(u"b.txt").Text(),
                                                 chosen.AddComponent(u"inner").Text()}))
      << "direct entries only";
  Receive(ListFolderMessage(11, 3, chosen.AddComponent(u"inner").Text()));
  EXPECT_TRUE(LastPaths<FolderListedMessage>(frame).empty()) << "an empty folder inside";
  EXPECT_EQ(frame->sent.size(), 4u);

  const std::u16string kRefused[] = {beside.Text(), chosen.Text() + u"/../beside", u"", u"/"};
  for (const std::u16string& folder : kRefused) {
    SCOPED_TRACE(base::ConvertWideToUtf8(folder));
    Receive(ListFolderMessage(11, 4, folder));
    EXPECT_TRUE(LastPaths<FolderListedMessage>(frame).empty());
  }
  Receive(ListFolderMessage(21, 5, chosen.Text()));
  EXPECT_TRUE(LastPaths<FolderListedMessage>(stranger).empty()) << "another process";
}

// A cancelled chooser answers the mode and no paths; a request the page cannot have meant, or one
// from a frame the page does not have, is dropped.
TEST_F(PageChooserHostTest, ACancelAnswersNoPathsAndUnreadableRequestsAreDropped) {
  RecordingFrame* frame = AddFrame(3, 11);
  Receive(RunFileChooserMessage(11, FileChooserRequest::kOpenMultiple, u"", u"notes.txt",
                                std::vector<std::u16string>{u".txt"}));
  Spin([&] { return !frame->sent.empty(); });
  int32_t mode = -1;
  EXPECT_TRUE(LastPaths<FileChooserDoneMessage>(frame, &mode).empty());
  EXPECT_EQ(mode, FileChooserRequest::kOpenMultiple);

  runtime_base::HostMessage short_request(11, OpenColorChooserMessage::kType,
                                          runtime_base::kHostMessagePriority);
  Receive(short_request);
  Receive(ListFolderMessage(99, 1, root_.Text()));
  EXPECT_EQ(PageColorChooser::current(), nullptr);
  EXPECT_EQ(frame->sent.size(), 1u);
}

}  // namespace
}  // namespace app
