#include "app/api/page_clipboard_forwarder.h"

#include <string.h>

#include <memory>
#include <utility>

#include "app/host/clipboard_message_filter.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"

namespace app {

namespace {

using runtime_base::Clipboard;

std::u16string UnitsOf(const std::string& bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  if (!units.empty()) memcpy(units.data(), bytes.data(), units.size() * 2);
  return units;
}

}  // namespace

bool MakeClipboardWriteRequest(const std::map<uint32_t, std::string>& content,
                               ClipboardWriteRequest* request) {
  request->buffer = runtime_base::kClipboardBufferStandard;
  request->formats.clear();
  request->data.clear();
  if (content.empty()) return true;
  auto add = [request](uint32_t format, std::string data) {
    request->formats.push_back(format);
    request->data.push_back(std::move(data));
  };
  if (auto wide = content.find(Clipboard::UnicodeTextFormat()); wide != content.end()) {
    add(kClipboardFormatText, base::ConvertWideToUtf8(UnitsOf(wide->second)));
  } else if (auto narrow = content.find(Clipboard::PlainTextFormat()); narrow != content.end()) {
    add(kClipboardFormatText, narrow->second);
  }
  if (auto html = content.find(Clipboard::HtmlFormat()); html != content.end()) {
    std::u16string markup;
    std::string source;
    uint32_t start = 0;
    uint32_t end = 0;
    if (runtime_base::DecodeClipboardHtml(html->second, &markup, &source, &start, &end)) {
      std::string utf8 = base::ConvertWideToUtf8(markup.substr(start, end - start));
      // Markup beyond what the main side takes for one item stays behind, so that the text of
      // a large copy still reaches the clipboard.
      if (utf8.size() <= kMaximumClipboardItemSize) add(kClipboardFormatHtml, std::move(utf8));
    }
  }
  if (auto rtf = content.find(Clipboard::RtfFormat()); rtf != content.end()) {
    add(kClipboardFormatRtf, rtf->second);
  }
  return !request->formats.empty();
}

std::map<uint32_t, std::string> ContentFromMainSide(const std::string* text,
                                                    const std::string* html,
                                                    const std::string* rtf) {
  std::map<uint32_t, std::string> content;
  if (text != nullptr) {
    const std::u16string wide = base::ConvertUtf8ToWide(*text);
    content[Clipboard::UnicodeTextFormat()] =
        std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
  }
  if (html != nullptr) {
    const std::u16string markup = base::ConvertUtf8ToWide(*html);
    content[Clipboard::HtmlFormat()] = runtime_base::EncodeClipboardHtml(
        markup, std::string(), 0, static_cast<uint32_t>(markup.size()));
  }
  if (rtf != nullptr) content[Clipboard::RtfFormat()] = *rtf;
  return content;
}

bool PageClipboardForwarder::ReadSequenceNumber(uint64_t* sequence) {
  return parent_->Send(std::make_unique<ClipboardSequenceNumberMessage>(
      runtime_base::kControlRoutingId, runtime_base::kClipboardBufferStandard, sequence));
}

bool PageClipboardForwarder::ReadContent(std::map<uint32_t, std::string>* content) {
  std::string data[3];
  bool present[3] = {false, false, false};
  const uint32_t formats[3] = {kClipboardFormatText, kClipboardFormatHtml, kClipboardFormatRtf};
  for (int i = 0; i < 3; ++i) {
    present[i] = parent_->Send(std::make_unique<ReadClipboardFormatMessage>(
        runtime_base::kControlRoutingId, runtime_base::kClipboardBufferStandard,
        static_cast<int32_t>(formats[i]), &data[i]));
  }
  *content = ContentFromMainSide(present[0] ? &data[0] : nullptr, present[1] ? &data[1] : nullptr,
                                 present[2] ? &data[2] : nullptr);
  return true;
}

void PageClipboardForwarder::ForwardContent(const std::map<uint32_t, std::string>& content) {
  ClipboardWriteRequest request;
  if (!MakeClipboardWriteRequest(content, &request)) {
    KILN_LOG(base::kLogError) << "a clipboard write of the page holds no text, markup or rich "
                                 "text; the desktop's clipboard keeps its content";
    return;
  }
  parent_->Send(
      std::make_unique<WriteClipboardMessage>(runtime_base::kControlRoutingId, std::move(request)));
}

}  // namespace app
