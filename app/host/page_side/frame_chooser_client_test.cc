#include "app/host/page_side/frame_chooser_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/host/test/page_side_fixture.h"
#include "base/files/file_operations.h"
#include "base/path/file_path.h"
#include "runtime_base/page/text_page.h"

namespace app {
namespace {

constexpr int32_t kRoute = 12;

// What a control would have been handed: each answer's paths, and whether the reply went.
struct ReplyLog {
  std::vector<std::vector<std::u16string>> answers;
  int destroyed = 0;
};

class RecordingReply final : public engine::FileChooserReply {
 public:
  explicit RecordingReply(ReplyLog* log) : log_(log) {}
  ~RecordingReply() override { ++log_->destroyed; }
  void FilesChosen(const std::vector<engine::ChosenFileInfo>& files) override {
    std::vector<std::u16string> paths;
    for (const engine::ChosenFileInfo& file : files) paths.push_back(file.path);
    log_->answers.push_back(paths);
  }

 private:
  ReplyLog* log_;
};

// What a colour well would have been handed: the colours, then "end".
class RecordingColorReply final : public engine::ColorChooserReply {
 public:
  explicit RecordingColorReply(std::vector<std::string>* log) : log_(log) {}
  void ColorChosen(uint32_t argb) override { log_->push_back(std::to_string(argb)); }
  void ChooserEnded() override { log_->push_back("end"); }

 private:
  std::vector<std::string>* log_;
};

engine::FileChooserRequest Request(bool multiple, bool directory) {
  engine::FileChooserRequest request;
  request.multiple = multiple;
  request.directory = directory;
  request.accepted_mime_types = {u"image/png"};
  request.accepted_extensions = {u".txt"};
  return request;
}

class FrameChooserClientTest : public PageSideTest {
 protected:
  void SetUp() override {
    PageSideTest::SetUp();
    view_ = runtime_base::TextView::CreateText(nullptr);
    page_frame_ =
        std::make_unique<runtime_base::PageFrame>(kRoute, view_->CreateTextMainFrame(nullptr));
    client_ = std::make_unique<FrameChooserClient>(page_frame_.get(), nullptr);
  }
  void TearDown() override {
    RunUntilIdle();
    client_.reset();
    page_frame_.reset();
    view_->Close();
    PageSideTest::TearDown();
  }

  std::unique_ptr<engine::FileChooserReply> Reply() {
    return std::make_unique<RecordingReply>(&log_);
  }
  bool Answer(int32_t mode, std::vector<std::u16string> paths) {
    return client_->OnMessageReceived(FileChooserDoneMessage(kRoute, mode, std::move(paths)));
  }
  bool Listed(int32_t request_id, std::vector<std::u16string> entries) {
    return client_->OnMessageReceived(FolderListedMessage(kRoute, request_id, std::move(entries)));
  }
  // The folder listings asked for since the last call: (request id, folder).
  std::vector<std::pair<int32_t, std::u16string>> Listings() {
    std::vector<std::pair<int32_t, std::u16string>> listings;
    for (const auto& message : TakeSent()) {
      if (message->type() != ListFolderMessage::kType) continue;
      ListFolderMessage::Params fields;
      EXPECT_TRUE(ListFolderMessage::Read(*message, &fields));
      listings.emplace_back(std::get<0>(fields), std::get<1>(fields));
    }
    return listings;
  }

  runtime_base::TextView* view_ = nullptr;
  std::unique_ptr<runtime_base::PageFrame> page_frame_;
  std::unique_ptr<FrameChooserClient> client_;
  ReplyLog log_;
};

TEST_F(FrameChooserClientTest, RequestsCarryTheModeAndTheAcceptedTypes) {
  struct Case {
    const char* name;
    bool multiple;
    bool directory;
    int32_t mode;
  };
  const Case cases[] = {
      {"one file", false, false, 0},
      {"several files", true, false, 1},
      {"a folder", true, true, 2},
      {"a folder without multiple", false, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(client_->RunChooser(Request(c.multiple, c.directory), Reply()));
    std::vector<std::unique_ptr<runtime_base::HostMessage>> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->routing_id(), kRoute);
    RunFileChooserMessage::Params fields;
    ASSERT_TRUE(RunFileChooserMessage::Read(*sent[0], &fields));
    const auto& [mode, title, default_name, accept] = fields;
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(title, u"");
    EXPECT_EQ(default_name, u"");
    EXPECT_EQ(accept, (std::vector<std::u16string>{u"image/png", u".txt"}));
    // A cancel ends it, so the next case may ask.
    ASSERT_TRUE(Answer(mode, {}));
    EXPECT_FALSE(client_->busy());
  }
  EXPECT_TRUE(log_.answers.empty());
}

TEST_F(FrameChooserClientTest, ChosenFilesReachTheControlOnce) {
  ASSERT_TRUE(client_->RunChooser(Request(true, false), Reply()));
  // Empty paths in the answer are left out.
  ASSERT_TRUE(Answer(1, {u"/d/a.txt", u"", u"/d/b.txt"}));
  ASSERT_EQ(log_.answers.size(), 1u);
  EXPECT_EQ(log_.answers[0], (std::vector<std::u16string>{u"/d/a.txt", u"/d/b.txt"}));
  EXPECT_EQ(log_.destroyed, 1);
  // A second answer finds nobody waiting.
  EXPECT_TRUE(Answer(1, {u"/d/c.txt"}));
  EXPECT_EQ(log_.answers.size(), 1u);
}

TEST_F(FrameChooserClientTest, AOneFileChooserKeepsTheFirstPathOnly) {
  ASSERT_TRUE(client_->RunChooser(Request(false, false), Reply()));
  ASSERT_TRUE(Answer(0, {u"/d/a.txt", u"/d/b.txt"}));
  ASSERT_EQ(log_.answers.size(), 1u);
  EXPECT_EQ(log_.answers[0], (std::vector<std::u16string>{u"/d/a.txt"}));
}

TEST_F(FrameChooserClientTest, ARequestWhileOneIsOpenIsRefused) {
  ASSERT_TRUE(client_->RunChooser(Request(false, false), Reply()));
  (void)TakeSent();
  EXPECT_FALSE(client_->RunChooser(Request(false, false), Reply()));
  engine::FileChooserRequest listing = Request(true, true);
  listing.selected_paths = {u"/d"};
  EXPECT_FALSE(client_->ListFiles(listing, Reply()));
  // Nothing went out for them, and their replies are gone unanswered.
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_EQ(log_.destroyed, 2);
  // The first request still gets its answer.
  ASSERT_TRUE(Answer(0, {u"/d/a.txt"}));
  ASSERT_EQ(log_.answers.size(), 1u);
  EXPECT_EQ(log_.answers[0], (std::vector<std::u16string>{u"/d/a.txt"}));
}

TEST_F(FrameChooserClientTest, ACancelLeavesTheControlAlone) {
  ASSERT_TRUE(client_->RunChooser(Request(false, false), Reply()));
  ASSERT_TRUE(Answer(0, {}));
  EXPECT_TRUE(log_.answers.empty());
  EXPECT_EQ(log_.destroyed, 1);
  EXPECT_FALSE(client_->busy());
}

TEST_F(FrameChooserClientTest, UnreadableAndForeignMessages) {
  ASSERT_TRUE(client_->RunChooser(Request(false, false), Reply()));
  // A chooser answer whose fields do not read is taken and dropped; the chooser stays open.
  runtime_base::HostMessage bad(kRoute, FileChooserDoneMessage::kType);
  bad.WriteInt32(0);
  EXPECT_TRUE(client_->OnMessageReceived(bad));
  EXPECT_TRUE(client_->busy());
  // Another frame message is not this client's.
  EXPECT_FALSE(client_->OnMessageReceived(EndColorChooserMessage(kRoute)));
  // A listing nobody asked for changes nothing.
  EXPECT_TRUE(Listed(99, {u"/d/a.txt"}));
  EXPECT_TRUE(log_.answers.empty());
  EXPECT_TRUE(client_->busy());
}

TEST_F(FrameChooserClientTest, AFrameThatGoesDropsWhatItWaitsFor) {
  ASSERT_TRUE(client_->RunChooser(Request(false, false), Reply()));
  client_.reset();
  EXPECT_EQ(log_.destroyed, 1);
  EXPECT_TRUE(log_.answers.empty());
  client_ = std::make_unique<FrameChooserClient>(page_frame_.get(), nullptr);
}

TEST_F(FrameChooserClientTest, AColourChooserHandsOverEachColourThenItsEnd) {
  std::vector<std::string> colours;
  ASSERT_TRUE(
      client_->RunColorChooser(0xFF102030u, std::make_unique<RecordingColorReply>(&colours)));
  std::vector<std::unique_ptr<runtime_base::HostMessage>> sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]->routing_id(), kRoute);
  OpenColorChooserMessage::Params fields;
  ASSERT_TRUE(OpenColorChooserMessage::Read(*sent[0], &fields));
  EXPECT_EQ(std::get<0>(fields), 0xFF102030u);
  // One colour chooser per frame; the file chooser is apart from it.
  std::vector<std::string> refused;
  EXPECT_FALSE(client_->RunColorChooser(0, std::make_unique<RecordingColorReply>(&refused)));
  EXPECT_TRUE(client_->RunChooser(Request(false, false), Reply()));
  EXPECT_TRUE(client_->OnMessageReceived(ColorChosenMessage(kRoute, 1)));
  EXPECT_TRUE(client_->OnMessageReceived(ColorChosenMessage(kRoute, 2)));
  EXPECT_TRUE(client_->OnMessageReceived(ColorChooserEndedMessage(kRoute)));
  EXPECT_EQ(colours, (std::vector<std::string>{"1", "2", "end"}));
  EXPECT_TRUE(refused.empty());
  EXPECT_FALSE(client_->color_chooser_open());
  // Answers after the end reach nobody.
  EXPECT_TRUE(client_->OnMessageReceived(ColorChosenMessage(kRoute, 3)));
  EXPECT_TRUE(client_->OnMessageReceived(ColorChooserEndedMessage(kRoute)));
  EXPECT_EQ(colours.size(), 3u);
  // And the next chooser may open.
  EXPECT_TRUE(client_->RunColorChooser(0, std::make_unique<RecordingColorReply>(&colours)));
}

class FrameChooserFolderTest : public FrameChooserClientTest {
 protected:
  void SetUp() override {
    FrameChooserClientTest::SetUp();
    ASSERT_TRUE(base::MakeTempDirectory(u"chooser", &root_));
    sub_ = root_.Text() + u"/sub";
    ASSERT_TRUE(base::MakeDirectory(base::FilePath(sub_)));
  }
  void TearDown() override {
    (void)base::DeletePath(root_, /*recursive=*/true);
    FrameChooserClientTest::TearDown();
  }

  base::FilePath root_;
  std::u16string sub_;
};

TEST_F(FrameChooserFolderTest, AChosenFolderGivesEveryFileBelowItSorted) {
  const std::u16string root = root_.Text();
  ASSERT_TRUE(client_->RunChooser(Request(true, true), Reply()));
  (void)TakeSent();
  ASSERT_TRUE(Answer(2, {root}));
  auto listings = Listings();
  ASSERT_EQ(listings.size(), 1u);
  EXPECT_EQ(listings[0].second, root);
  // The entries that are no folders here count as files; the sub-folder is listed in turn.
  ASSERT_TRUE(Listed(listings[0].first, {root + u"/z.txt", sub_, root + u"/a.txt"}));
  EXPECT_TRUE(log_.answers.empty());
  auto deeper = Listings();
  ASSERT_EQ(deeper.size(), 1u);
  EXPECT_EQ(deeper[0].second, sub_);
  ASSERT_TRUE(Listed(deeper[0].first, {sub_ + u"/m.txt"}));
  ASSERT_EQ(log_.answers.size(), 1u);
  EXPECT_EQ(log_.answers[0],
            (std::vector<std::u16string>{root + u"/a.txt", sub_ + u"/m.txt", root + u"/z.txt"}));
  EXPECT_FALSE(client_->busy());
}

TEST_F(FrameChooserFolderTest, ADroppedFolderIsListedAndAnEmptyOneGivesNoFiles) {
  engine::FileChooserRequest request = Request(true, true);
  EXPECT_FALSE(client_->ListFiles(request, Reply()));  // no path to list
  request.selected_paths = {sub_};
  ASSERT_TRUE(client_->ListFiles(request, Reply()));
  auto listings = Listings();
  ASSERT_EQ(listings.size(), 1u);
  ASSERT_TRUE(Listed(listings[0].first, {}));
  ASSERT_EQ(log_.answers.size(), 1u);
  EXPECT_TRUE(log_.answers[0].empty());
}

TEST_F(FrameChooserFolderTest, AFolderThatHoldsItselfIsListedAsFarAsTheLimit) {
  engine::FileChooserRequest request = Request(true, true);
  request.selected_paths = {sub_};
  ASSERT_TRUE(client_->ListFiles(request, Reply()));
  size_t asked = 0;
  // Every listing names the folder again, as a link back to it would.
  for (auto listings = Listings(); !listings.empty(); listings = Listings()) {
    for (const auto& [id, folder] : listings) {
      ++asked;
      ASSERT_TRUE(Listed(id, {sub_, sub_ + u"/f.txt"}));
    }
  }
  EXPECT_EQ(asked, kMaxListedFolders);
  // The file each listing named is there once.
  ASSERT_EQ(log_.answers.size(), 1u);
  EXPECT_EQ(log_.answers[0], (std::vector<std::u16string>{sub_ + u"/f.txt"}));
}

}  // namespace
}  // namespace app
