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

}  // namespace
}  // namespace app
