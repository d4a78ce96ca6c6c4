#include "engine/css/rules/style_sheet_resource.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/text/text_codec.h"
#include "runtime_base/text/text_encoding.h"

namespace engine {

namespace {
StyleSheetFetcher* g_fetcher = nullptr;

// The label of an `@charset "label";` rule that opens the bytes exactly so (the only form the
// rule has any effect in), or empty. Only the first 1024 bytes are looked at.
std::string_view CharsetRuleLabel(const std::string& bytes) {
  constexpr std::string_view kOpening = "@charset \"";
  if (bytes.compare(0, kOpening.size(), kOpening) != 0) return {};
  size_t limit = std::min<size_t>(bytes.size(), 1024);
  for (size_t i = kOpening.size(); i + 1 < limit; ++i) {
    char c = bytes[i];
    if (c == '"') {
      if (bytes[i + 1] != ';') return {};
      return std::string_view(bytes).substr(kOpening.size(), i - kOpening.size());
    }
    // The label is plain ASCII; anything else means this is no such rule.
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) return {};
  }
  return {};
}

}  // namespace

RefString DecodeStyleSheetBytes(const std::string& bytes, std::string_view response_charset,
                                const RefString& fallback, RefString* used) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t length = bytes.size();
  size_t skip = 0;
  runtime_base::TextEncoding encoding;
  // A byte-order mark overrides every label.
  if (length >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    encoding = runtime_base::Utf8Encoding();
    skip = 3;
  } else if (length >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
    encoding = runtime_base::Utf16BeEncoding();
    skip = 2;
  } else if (length >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    encoding = runtime_base::Utf16LeEncoding();
    skip = 2;
  }
  if (!encoding.IsValid() && !response_charset.empty()) {
    encoding = runtime_base::FindTextEncoding(response_charset);
  }
  if (!encoding.IsValid()) {
    std::string_view label = CharsetRuleLabel(bytes);
    if (!label.empty()) {
      encoding = runtime_base::FindTextEncoding(label);
      if (encoding.IsValid() && (encoding.kind() == runtime_base::TextCodecKind::kUtf16Le ||
                                 encoding.kind() == runtime_base::TextCodecKind::kUtf16Be)) {
        encoding = runtime_base::Utf8Encoding();
      }
    }
  }
  if (!encoding.IsValid() && !fallback.IsNull() && !fallback.IsEmpty()) {
    encoding = runtime_base::FindTextEncoding(RefStringToUtf8(fallback));
  }
  if (!encoding.IsValid()) encoding = runtime_base::Utf8Encoding();
  if (used != nullptr) MakeRefString(used, encoding.name());
  std::unique_ptr<runtime_base::TextCodec> codec = runtime_base::MakeTextCodec(encoding);
  std::u16string text;
  bool saw_error = false;
  codec->Decode(data + skip, length - skip, /*flush=*/true, /*stop_on_error=*/false, &saw_error,
                &text);
  // A string holds at most 2^32 - 1 units; text past that is not kept.
  size_t count = std::min<size_t>(text.size(), UINT32_MAX);
  return MakeRefString16(text.data(), static_cast<uint32_t>(count));
}

StyleSheetResource::StyleSheetResource(runtime_base::ParsedUrl url, RefString url_text)
    : url_(url), url_text_(std::move(url_text)), response_url_(std::move(url)) {}

void StyleSheetResource::Finish(int32_t status, RefString text) {
  status_ = status;
  text_ = std::move(text);
  // A client may remove itself or others while being told: each is told only while it is
  // still registered.
  std::vector<StyleSheetResourceClient*> clients = clients_;
  for (StyleSheetResourceClient* client : clients) {
    if (HasClient(client)) Tell(client);
  }
}

ParsedStyleSheet* StyleSheetResource::CachedSheetFor(const StyleParserContext& context) const {
  if (cached_sheet_ == nullptr || cached_sheet_->context() == nullptr) return nullptr;
  if (!StyleParserContext::Equals(*cached_sheet_->context(), context)) return nullptr;
  // A sheet changed by script since, or one whose imports began loading, is no longer the
  // text's parse.
  return cached_sheet_->IsCacheable() ? cached_sheet_ : nullptr;
}

void StyleSheetResource::SetCachedSheet(ParsedStyleSheet* sheet) {
  cached_sheet_ = sheet != nullptr && sheet->IsCacheable() ? sheet : nullptr;
}

void StyleSheetResource::Trace(GcTracer* tracer) const {
  // The parse is kept while a sheet uses it: the resource alone does not keep it, nor through
  // it the documents of the sheets that took it.
  tracer->TraceWeakMember(&cached_sheet_);
}

void StyleSheetResource::AddClient(StyleSheetResourceClient* client) {
  clients_.push_back(client);
  if (IsFinished()) Tell(client);
}

void StyleSheetResource::RemoveClient(StyleSheetResourceClient* client) {
  auto found = std::find(clients_.begin(), clients_.end(), client);
  if (found != clients_.end()) clients_.erase(found);
}

bool StyleSheetResource::HasClient(const StyleSheetResourceClient* client) const {
  return std::find(clients_.begin(), clients_.end(), client) != clients_.end();
}

void StyleSheetResource::Tell(StyleSheetResourceClient* client) {
  client->OnSheetFinished(url_text_, response_url_, referrer_policy_, charset_, this);
}

void SetStyleSheetFetcher(StyleSheetFetcher* fetcher) { g_fetcher = fetcher; }

StyleSheetFetcher* GetStyleSheetFetcher() { return g_fetcher; }

}  // namespace engine
