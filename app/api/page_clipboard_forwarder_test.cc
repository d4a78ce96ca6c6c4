#include "app/api/page_clipboard_forwarder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/host/clipboard_message_filter.h"
#include "runtime_base/ui/clipboard.h"

namespace app {
namespace {

using runtime_base::Clipboard;
using runtime_base::ClipboardWriteBatch;
using runtime_base::kClipboardBufferStandard;

// Keeps the write requests a forwarder sends.
class RequestRecorder final : public runtime_base::HostMessageSender {
 public:
  bool Send(std::unique_ptr<runtime_base::HostMessage> message) override {
    WriteClipboardMessage::Params fields;
    EXPECT_EQ(message->routing_id(), runtime_base::kControlRoutingId);
    EXPECT_TRUE(WriteClipboardMessage::Read(*message, &fields));
    requests.push_back(std::get<0>(fields));
    return true;
  }
  std::vector<ClipboardWriteRequest> requests;
};

TEST(PageClipboardForwarderTest, EachWriteOfTheEngineReachesTheMainSideAsOneRequest) {
  RequestRecorder parent;
  PageClipboardForwarder forwarder(&parent);
  runtime_base::SetClipboardWriteForwarder(&forwarder);
  {
    ClipboardWriteBatch writer(kClipboardBufferStandard);
    writer.WriteText(u"caf\u00e9");
    writer.WriteHtml(u"<b>x</b>", "https://a.example/");
    writer.WriteRtf("{\\rtf1 x}");
  }
  // The page process's own store still holds it.
  std::u16string text;
  EXPECT_TRUE(Clipboard::ReadText(kClipboardBufferStandard, &text));
  EXPECT_EQ(text, u"caf\u00e9");
  Clipboard::Clear(kClipboardBufferStandard);
  {
    // Nothing the main side's write carries: not sent, so the desktop keeps its content.
    ClipboardWriteBatch writer(kClipboardBufferStandard);
    writer.WriteBookmark(u"title", "https://a.example/");
  }
  {
    // The selection buffer is this process's own.
    ClipboardWriteBatch writer(runtime_base::kClipboardBufferSelection);
    writer.WriteText(u"selected");
  }
  // Other tests of this program read the selection buffer: leave it empty as found.
  Clipboard::Clear(runtime_base::kClipboardBufferSelection);
  runtime_base::SetClipboardWriteForwarder(nullptr);
  {
    ClipboardWriteBatch writer(kClipboardBufferStandard);
    writer.WriteText(u"not forwarded");
  }
  ASSERT_EQ(parent.requests.size(), 2u);
  EXPECT_EQ(parent.requests[0].buffer, kClipboardBufferStandard);
  EXPECT_EQ(
      parent.requests[0].formats,
      (std::vector<uint32_t>{kClipboardFormatText, kClipboardFormatHtml, kClipboardFormatRtf}));
  EXPECT_EQ(parent.requests[0].data,
            (std::vector<std::string>{"caf\xc3\xa9", "<b>x</b>", "{\\rtf1 x}"}));
  // A clear empties the desktop's clipboard too.
  EXPECT_TRUE(parent.requests[1].formats.empty());
  EXPECT_TRUE(parent.requests[1].data.empty());
}

TEST(PageClipboardForwarderTest, OnlyTheHtmlFragmentAndTheWideTextGoToTheMainSide) {
  struct Case {
    const char* name;
    std::map<uint32_t, std::string> content;
    bool carried;
    std::vector<uint32_t> formats;
    std::vector<std::string> data;
  };
  const std::u16string wide = u"wide";
  const std::string wide_bytes(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
  const std::u16string huge(kMaximumClipboardItemSize + 1, u'x');
  const Case kCases[] = {
      {"wide text before narrow text",
       {{Clipboard::UnicodeTextFormat(), wide_bytes}, {Clipboard::PlainTextFormat(), "narrow"}},
       true,
       {kClipboardFormatText},
       {"wide"}},
      {"narrow text alone",
       {{Clipboard::PlainTextFormat(), "narrow"}},
       true,
       {kClipboardFormatText},
       {"narrow"}},
      {"an HTML record's fragment",
       {{Clipboard::HtmlFormat(), runtime_base::EncodeClipboardHtml(u"<p>ab</p>", "", 3, 5)}},
       true,
       {kClipboardFormatHtml},
       {"ab"}},
      {"an HTML record that does not read", {{Clipboard::HtmlFormat(), "xy"}}, false, {}, {}},
      {"markup larger than the main side takes, with its text",
       {{Clipboard::UnicodeTextFormat(), wide_bytes},
        {Clipboard::HtmlFormat(),
         runtime_base::EncodeClipboardHtml(huge, "", 0, static_cast<uint32_t>(huge.size()))}},
       true,
       {kClipboardFormatText},
       {"wide"}},
      {"an image only", {{Clipboard::PngFormat(), "\x89PNG"}}, false, {}, {}},
      {"nothing: a clear", {}, true, {}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ClipboardWriteRequest request;
    EXPECT_EQ(MakeClipboardWriteRequest(c.content, &request), c.carried);
    EXPECT_EQ(request.formats, c.formats);
    EXPECT_EQ(request.data, c.data);
  }
}

// A main side that answers the page's clipboard questions from its own content: its sequence
// number and each format it holds (an error reply for the others); it records the writes.
class MainSideAnswers final : public runtime_base::HostMessageSender {
 public:
  bool Send(std::unique_ptr<runtime_base::HostMessage> message) override {
    std::unique_ptr<runtime_base::HostMessage> reply;
    if (message->type() == ClipboardSequenceNumberMessage::kType) {
      ++questions;
      reply = runtime_base::MakeUint64Reply(*message, sequence);
    } else if (message->type() == ReadClipboardFormatMessage::kType) {
      ReadClipboardFormatMessage::Params fields;
      EXPECT_TRUE(ReadClipboardFormatMessage::Read(*message, &fields));
      ++reads;
      auto found = formats.find(static_cast<uint32_t>(std::get<1>(fields)));
      if (found == formats.end()) return false;
      reply = runtime_base::MakeBytesReply(*message, found->second);
    } else {
      // The desktop's clipboard takes the write.
      WriteClipboardMessage::Params fields;
      EXPECT_TRUE(WriteClipboardMessage::Read(*message, &fields));
      const ClipboardWriteRequest& request = std::get<0>(fields);
      formats.clear();
      for (size_t i = 0; i < request.formats.size(); ++i) {
        formats[request.formats[i]] = request.data[i];
      }
      ++sequence;
      ++writes;
      return true;
    }
    return static_cast<runtime_base::SyncHostMessage&>(*message).reply_reader()->ReadReply(*reply);
  }
  uint64_t sequence = 1;
  std::map<uint32_t, std::string> formats;
  int questions = 0;
  int reads = 0;
  int writes = 0;
};

// The page's reads of the standard clipboard see the main side's content once it changed there;
// what the page wrote itself reads back as the main side keeps it.
TEST(PageClipboardForwarderTest, ThePagesReadsAreAnsweredByTheMainSide) {
  MainSideAnswers main_side;
  main_side.formats = {{kClipboardFormatText, "from the app \xc3\xa9"},
                       {kClipboardFormatHtml, "<b>app</b>"}};
  PageClipboardForwarder forwarder(&main_side);
  {
    ClipboardWriteBatch writer(kClipboardBufferStandard);
    writer.WriteText(u"stale");
  }
  runtime_base::SetClipboardWriteForwarder(&forwarder);
  runtime_base::SetClipboardReadSource(&forwarder);
  std::u16string text;
  EXPECT_TRUE(Clipboard::ReadText(kClipboardBufferStandard, &text));
  EXPECT_EQ(text, u"from the app \u00e9");
  std::u16string markup;
  std::string source;
  uint32_t start = 0;
  uint32_t end = 0;
  EXPECT_TRUE(Clipboard::ReadHtml(kClipboardBufferStandard, &markup, &source, &start, &end));
  EXPECT_EQ(markup.substr(start, end - start), u"<b>app</b>");
  EXPECT_FALSE(Clipboard::ReadRtf(kClipboardBufferStandard, &source)) << "the main side has none";
  EXPECT_EQ(main_side.reads, 3) << "the content is fetched once while the number stays";
  // The page's own write of text and a bookmark: the main side keeps the text only.
  {
    ClipboardWriteBatch writer(kClipboardBufferStandard);
    writer.WriteText(u"page");
    writer.WriteBookmark(u"title", "https://a.example/");
  }
  EXPECT_EQ(main_side.writes, 1);
  EXPECT_TRUE(Clipboard::ReadText(kClipboardBufferStandard, &text));
  EXPECT_EQ(text, u"page");
  std::u16string title;
  EXPECT_FALSE(Clipboard::ReadBookmark(&title, &source));
  // The application writes: the page sees it.
  main_side.sequence = 9;
  main_side.formats = {{kClipboardFormatText, "app again"}};
  EXPECT_TRUE(Clipboard::ReadText(kClipboardBufferStandard, &text));
  EXPECT_EQ(text, u"app again");
  EXPECT_FALSE(Clipboard::ReadHtml(kClipboardBufferStandard, &markup, &source, &start, &end));
  runtime_base::SetClipboardReadSource(nullptr);
  runtime_base::SetClipboardWriteForwarder(nullptr);
  const int questions = main_side.questions;
  EXPECT_TRUE(Clipboard::ReadText(kClipboardBufferStandard, &text));
  EXPECT_EQ(main_side.questions, questions) << "uninstalled: no more questions";
}

}  // namespace
}  // namespace app
