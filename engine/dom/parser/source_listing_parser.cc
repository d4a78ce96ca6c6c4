#include "engine/dom/parser/source_listing_parser.h"

#include "runtime_base/markup/markup_text.h"
#include "runtime_base/strings/string_storage.h"

namespace engine {
namespace {

using runtime_base::MarkupTokenizerState;

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

bool SourceListingParser::IsXmlMimeType(std::string_view mime_type) {
  return mime_type == "text/xml" || mime_type == "application/xml" || EndsWith(mime_type, "+xml");
}

SourceListingParser::SourceListingParser(SourceListingSink* sink, std::string_view mime_type,
                                         runtime_base::MarkupParserOptions options)
    : sink_(sink),
      options_(options),
      tokenizer_(runtime_base::MarkupTokenizer::Create(options, &errors_)) {
  input_.Init(nullptr);
  if (mime_type != "text/html" && !IsXmlMimeType(mime_type)) {
    tokenizer_->set_state(MarkupTokenizerState::kPlaintext);
  }
}

void SourceListingParser::Append(std::u16string_view text) {
  if (state_ == kDetached || text.empty()) return;
  source_.append(text);
  runtime_base::RefStringRecord* record =
      runtime_base::MakeMarkupRecordFromUtf16(text.data(), static_cast<uint32_t>(text.size()));
  runtime_base::MarkupInputString more;
  more.Init(record);
  if (record->count-- == 1) runtime_base::FreeStringRecord(record);
  input_.Append(more);
  RunTokenizer();
}

void SourceListingParser::Finish() {
  if (!input_.IsClosed()) input_.Close();
  if (state_ == kDetached) return;
  RunTokenizer();
  sink_->DidFinishParsing();
}

void SourceListingParser::RunTokenizer() {
  // FIXME: the reflected-script filter (which flags tokens that repeat script from the request)
  // is not built yet; no token is flagged.
  for (;;) {
    if (state_ == kDetached) return;
    if (!tokenizer_->NextToken(&input_, &token_)) return;
    // What the input has given out since the last token is this token's source, but for the
    // lookahead of a character token: the tokenizer gives one out once it has read the "<" (and
    // in raw text the end tag's name) of the tag after it, which belongs to that tag.
    uint64_t end = source_.size() - input_.Length();
    if (token_.type() == runtime_base::kCharacterToken && end > token_start_ &&
        !token_.characters().empty() && source_[end - 1] != token_.characters().back()) {
      const size_t tag = source_.rfind(u'<', static_cast<size_t>(end - 1));
      if (tag != std::u16string::npos && tag > token_start_) end = tag;
    }
    const std::u16string source =
        source_.substr(static_cast<size_t>(token_start_), static_cast<size_t>(end - token_start_));
    token_start_ = end;
    sink_->AddSource(source, token_, /*flagged=*/false);
    if (token_.type() == runtime_base::kStartTagToken) UpdateStateForTag(token_.characters());
    const bool at_end = token_.type() == runtime_base::kEndOfFileToken;
    token_.Clear();
    if (at_end) return;
  }
}

void SourceListingParser::UpdateStateForTag(std::u16string_view name) {
  if (name == u"title" || name == u"textarea") {
    tokenizer_->set_state(MarkupTokenizerState::kRcdata);
  } else if (name == u"plaintext") {
    tokenizer_->set_state(MarkupTokenizerState::kPlaintext);
  } else if (name == u"script") {
    tokenizer_->set_state(MarkupTokenizerState::kScriptData);
  } else if (name == u"style" || name == u"iframe" || name == u"xmp" || name == u"noframes" ||
             (name == u"noembed" && options_.plugins_enabled) ||
             (name == u"noscript" && options_.scripting_enabled)) {
    tokenizer_->set_state(MarkupTokenizerState::kRawtext);
  }
}

}  // namespace engine
