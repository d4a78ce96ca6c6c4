#include "app/host/clipboard_message_filter.h"

#include <string.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/text/utf_conversion.h"
#include "base/values/message_reader.h"
#include "gtest/gtest.h"
#include "runtime_base/ipc/test/channel_pair.h"
#include "runtime_base/threads/host_threads.h"
#include "runtime_base/ui/custom_data_map.h"
#include "win/desktop/clipboard.h"

namespace app {
namespace {

using runtime_base::Clipboard;
using runtime_base::HostMessage;

// Keeps the replies a handler sends.
class Replies final : public runtime_base::HostMessageSender {
 public:
  bool Send(std::unique_ptr<HostMessage> message) override {
    sent.push_back(std::move(message));
    return true;
  }
  std::string LastBytes() const {
    std::string bytes;
    base::MessageReader reader(*sent.back());
    EXPECT_TRUE(reader.NextString8(&bytes));
    return bytes;
  }
  std::vector<std::unique_ptr<HostMessage>> sent;
};

class ClipboardFilterTest : public testing::Test {
 protected:
  void SetUp() override {
    Clipboard::Clear(runtime_base::kClipboardBufferStandard);
    filter_ = base::MakeRefCounted<ClipboardMessageFilter>();
  }

  int32_t Write(std::vector<uint32_t> formats, std::vector<std::string> data, int32_t buffer = 0) {
    return filter_->OnMessageReceived(
        WriteClipboardMessage(runtime_base::kControlRoutingId,
                              ClipboardWriteRequest{buffer, std::move(formats), std::move(data)}),
        &replies_);
  }
  int32_t Read(uint32_t format, std::string* bytes, int32_t buffer = 0) {
    std::string ignored;
    const int32_t result = filter_->OnMessageReceived(
        ReadClipboardFormatMessage(runtime_base::kControlRoutingId, buffer,
                                   static_cast<int32_t>(format), &ignored),
        &replies_);
    if (result == 0) *bytes = replies_.LastBytes();
    return result;
  }
  int32_t Available(uint32_t format, int32_t buffer = 0) {
    return filter_->OnMessageReceived(
        IsClipboardFormatAvailableMessage(runtime_base::kControlRoutingId, buffer,
                                          static_cast<int32_t>(format)),
        &replies_);
  }
  uint32_t Register(const std::string& name) {
    int32_t ignored;
    if (filter_->OnMessageReceived(
            RegisterClipboardFormatMessage(runtime_base::kControlRoutingId, name, &ignored),
            &replies_) != 0) {
      return 0;
    }
    base::MessageReader reader(*replies_.sent.back());
    int32_t id = 0;
    EXPECT_TRUE(reader.NextInt32(&id));
    return static_cast<uint32_t>(id);
  }
  uint64_t Sequence() { return Clipboard::GetSequenceNumber(0); }

  base::RefPtr<ClipboardMessageFilter> filter_;
  Replies replies_;
};

TEST_F(ClipboardFilterTest, WritesAndTheirLimits) {
  const uint32_t board = Register("app/x-board");
  ASSERT_GE(board, 4u);
  EXPECT_EQ(Register("app/x-board"), board);
  EXPECT_EQ(Register(""), 0u);

  EXPECT_EQ(Write({kClipboardFormatText}, {std::string(1000000, 'a')}), 0);
  std::string text;
  ASSERT_EQ(Read(kClipboardFormatText, &text), 0);
  EXPECT_EQ(text.size(), 1000000u);

  struct Case {
    const char* name;
    std::vector<uint32_t> formats;
    std::vector<std::string> data;
    int32_t result;
  };
  const Case refused[] = {
      {"an item of 1,000,001 bytes", {kClipboardFormatText}, {std::string(1000001, 'b')}, -9},
      {"a large item after a valid one",
       {kClipboardFormatRtf, board},
       {"{\\rtf1}", std::string(1000001, 'c')},
       -9},
      {"format 0", {kClipboardFormatNone}, {"x"}, -4},
      {"an unregistered custom format after valid pairs",
       {kClipboardFormatText, board, 0x7777},
       {"t", "b", "u"},
       -4},
      {"counts that differ", {kClipboardFormatText, kClipboardFormatRtf}, {"t"}, -2},
      {"another buffer", {kClipboardFormatText}, {"t"}, -2},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    const uint64_t before = Sequence();
    EXPECT_EQ(Write(c.formats, c.data, std::string(c.name) == "another buffer" ? 1 : 0), c.result);
    EXPECT_EQ(Sequence(), before) << "the clipboard changed";
    ASSERT_EQ(Read(kClipboardFormatText, &text), 0);
    EXPECT_EQ(text.size(), 1000000u);
    EXPECT_EQ(Available(board), -2);
  }

  // No pairs clears.
  EXPECT_EQ(Write({}, {}), 0);
  EXPECT_EQ(Available(kClipboardFormatText), -2);
  EXPECT_EQ(Read(kClipboardFormatText, &text), -2);
}

TEST_F(ClipboardFilterTest, CustomFormatsShareOneBlobInKeyOrder) {
  const uint32_t second = Register("b/second");
  const uint32_t first = Register("a/first");
  ASSERT_EQ(
      Write({second, first, kClipboardFormatHtml, second}, {"old", "one", "<i>markup</i>", "two"}),
      0);
  std::string value;
  ASSERT_EQ(Read(first, &value), 0);
  EXPECT_EQ(value, "one");
  ASSERT_EQ(Read(second, &value), 0);
  EXPECT_EQ(value, "two") << "a later pair with the same format replaces an earlier one";
  EXPECT_EQ(Available(first), 0);
  ASSERT_EQ(Read(kClipboardFormatHtml, &value), 0);
  EXPECT_EQ(value, "<i>markup</i>");
  EXPECT_EQ(Read(Register("c/absent"), &value), -2);

  std::string blob;
  ASSERT_TRUE(Clipboard::ReadData(Clipboard::CustomDataFormat(), &blob));
  base::MessageBuffer view(blob.data(), static_cast<int32_t>(blob.size()));
  base::MessageReader reader(view);
  int32_t count = 0;
  std::u16string key;
  ASSERT_TRUE(reader.NextInt32(&count) && reader.NextString16(&key));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(key, u"a/first");

  // A blob whose header size is not a multiple of 4 reads as empty.
  std::string broken = blob + "xx";
  win::OpenClipboard();
  win::SetClipboardData(Clipboard::CustomDataFormat(), broken);
  win::CloseClipboard();
  EXPECT_EQ(Available(first), -2);
  EXPECT_EQ(Read(first, &value), -2);
  EXPECT_EQ(
      runtime_base::ReadCustomDataValue(
          u"a/first", base::MessageBuffer(broken.data(), static_cast<int32_t>(broken.size()))),
      "");
}

TEST_F(ClipboardFilterTest, ReadsTextAndHtmlAndRefuseOtherBuffers) {
  const std::u16string wide = u"wide \u00e9";
  win::OpenClipboard();
  win::EmptyClipboard();
  win::SetClipboardData(win::kClipboardText, "narrow");
  win::SetClipboardData(win::kClipboardUnicodeText,
                        std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2));
  // The fragment's offsets lie beyond the markup: they are clamped to it.
  win::SetClipboardData(Clipboard::HtmlFormat(),
                        runtime_base::EncodeClipboardHtml(u"<p>abc</p>", "", 3, 99));
  win::CloseClipboard();
  std::string text;
  ASSERT_EQ(Read(kClipboardFormatText, &text), 0);
  EXPECT_EQ(text, base::ConvertWideToUtf8(wide));
  ASSERT_EQ(Read(kClipboardFormatHtml, &text), 0);
  EXPECT_EQ(text, "abc</p>");

  win::OpenClipboard();
  win::SetClipboardData(win::kClipboardUnicodeText, "");
  win::SetClipboardData(Clipboard::HtmlFormat(),
                        runtime_base::EncodeClipboardHtml(u"<p>abc</p>", "", 8, 2));
  win::CloseClipboard();
  ASSERT_EQ(Read(kClipboardFormatText, &text), 0);
  EXPECT_EQ(text, "narrow") << "an empty UTF-16 text falls back to the 8-bit one";
  ASSERT_EQ(Read(kClipboardFormatHtml, &text), 0);
  EXPECT_EQ(text, "") << "an end before the start is the start";

  EXPECT_EQ(Available(kClipboardFormatNone), -2);
  EXPECT_EQ(Read(kClipboardFormatNone, &text), -2);
  EXPECT_EQ(Read(kClipboardFormatRtf, &text), -2);
  EXPECT_EQ(Available(kClipboardFormatText, 1), -2);
  EXPECT_EQ(Read(kClipboardFormatText, &text, 1), -2);
  uint64_t ignored;
  EXPECT_EQ(
      filter_->OnMessageReceived(
          ClipboardSequenceNumberMessage(runtime_base::kControlRoutingId, 1, &ignored), &replies_),
      -2);
  // A type the filter does not know, and a payload that does not read.
  EXPECT_EQ(
      filter_->OnMessageReceived(HostMessage(runtime_base::kControlRoutingId, 0xe0999), &replies_),
      -2);
  HostMessage short_read(runtime_base::kControlRoutingId, ReadClipboardFormatMessage::kType);
  short_read.WriteInt32(0);
  EXPECT_EQ(filter_->OnMessageReceived(short_read, &replies_), -2);
  EXPECT_FALSE(short_read.dispatch_error());
}

// A filter that notes the thread each request ran on.
class ThreadNotingFilter final : public ClipboardMessageFilter {
 public:
  int32_t OnMessageReceived(const HostMessage& message,
                            runtime_base::HostMessageSender* reply_channel) override {
    {
      std::lock_guard<std::mutex> hold(lock);
      on_main.push_back(
          {message.type(), runtime_base::IsOnHostThread(runtime_base::kHostThreadMain)});
      on_io.push_back({message.type(), runtime_base::IsOnHostThread(runtime_base::kHostThreadIo)});
    }
    return ClipboardMessageFilter::OnMessageReceived(message, reply_channel);
  }
  std::mutex lock;
  std::vector<std::pair<uint32_t, bool>> on_main;
  std::vector<std::pair<uint32_t, bool>> on_io;
};

// The main side's listener hands every request to the filter, as a page process's host does.
class FilterListener final : public runtime_base::Channel::Listener {
 public:
  explicit FilterListener(base::RefPtr<ThreadNotingFilter> filter) : filter_(std::move(filter)) {}
  void set_channel(runtime_base::Channel* channel) { channel_ = channel; }
  void OnChannelMessage(std::unique_ptr<HostMessage> message) override {
    runtime_base::PostToMessageFilter(filter_, std::move(message),
                                      base::RefPtr<runtime_base::Channel>(channel_));
  }
  void OnChannelClosed() override {}

 private:
  base::RefPtr<ThreadNotingFilter> filter_;
  runtime_base::Channel* channel_ = nullptr;
};

class Silent final : public runtime_base::Channel::Listener {
  void OnChannelMessage(std::unique_ptr<HostMessage>) override {}
  void OnChannelClosed() override {}
};

TEST(ClipboardFilterThreadTest, EachRequestRunsOnItsChosenThreadAndAnswersThePage) {
  runtime_base::HostThreads threads;
  ASSERT_TRUE(threads.Start());
  auto filter = base::MakeRefCounted<ThreadNotingFilter>();
  Silent page;
  FilterListener main_side(filter);
  runtime_base::ChannelPair pair(
      &page, runtime_base::GetHostThreadRunner(runtime_base::kHostThreadService), &main_side,
      runtime_base::GetHostThreadRunner(runtime_base::kHostThreadMain));
  main_side.set_channel(pair.right());

  base::LoopRun run;
  int32_t id = 0;
  std::string read;
  uint64_t sequence = 0;
  bool all_answered = false;
  bool read_answered = true;
  runtime_base::Channel* left = pair.left();
  const int32_t control = runtime_base::kControlRoutingId;
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadService, KILN_FROM_HERE, base::BindOnce([&] {
        bool answered = left->Send(std::make_unique<RegisterClipboardFormatMessage>(
            control, std::string("app/x-thread"), &id));
        left->Send(std::make_unique<WriteClipboardMessage>(
            control, ClipboardWriteRequest{0, {static_cast<uint32_t>(id)}, {"threaded"}}));
        left->Send(std::make_unique<IsClipboardFormatAvailableMessage>(control, 0, id));
        answered &=
            left->Send(std::make_unique<ClipboardSequenceNumberMessage>(control, 0, &sequence));
        // No text is on the clipboard: the read is answered with an error reply.
        read_answered =
            left->Send(std::make_unique<ReadClipboardFormatMessage>(control, 0, 1, &read));
        all_answered = answered;
        runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                       run.QuitCallback());
      }));
  run.Run();
  EXPECT_TRUE(all_answered);
  EXPECT_FALSE(read_answered);
  EXPECT_EQ(read, "");
  EXPECT_GE(id, 4);
  std::lock_guard<std::mutex> hold(filter->lock);
  ASSERT_EQ(filter->on_main.size(), 5u);
  for (size_t i = 0; i < filter->on_main.size(); ++i) {
    const bool is_write = filter->on_main[i].first == WriteClipboardMessage::kType;
    EXPECT_EQ(filter->on_main[i].second, is_write) << std::hex << filter->on_main[i].first;
    EXPECT_EQ(filter->on_io[i].second, !is_write) << std::hex << filter->on_io[i].first;
  }
}

}  // namespace
}  // namespace app
