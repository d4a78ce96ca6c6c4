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
      add(kClipboardFormatHtml, base::ConvertWideToUtf8(markup.substr(start, end - start)));
    }
  }
  if (auto rtf = content.find(Clipboard::RtfFormat()); rtf != content.end()) {
    add(kClipboardFormatRtf, rtf->second);
  }
  return !request->formats.empty();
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
