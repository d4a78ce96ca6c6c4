/*
 * Feeds decoded text to the tokenizer and hands each finished token to the sink with its slice of
 * the source and the filter's verdict. Append() adds the same characters to source_ and to the
 * tokenizer's input, and RunTokenizer() takes the difference of the two lengths as the reading
 * position, so the two must stay in step. After a start tag the loop sets the tokenizer's state
 * before it reads on. Finish() closes the input, so that the tokenizer can give out the rest and
 * the end-of-file token.
 */
#include "engine/dom/parser/source_listing_parser.h"

#include <string>
#include <unordered_map>
#include <utility>

#include "runtime_base/markup/html_names.h"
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

// The tokenizer is given the address of errors_. That member is declared before tokenizer_, so it
// is constructed earlier and destroyed later; keep that order.
SourceListingParser::SourceListingParser(SourceListingSink* sink, std::string_view mime_type,
                                         runtime_base::MarkupParserOptions options)
    : sink_(sink),
      options_(options),
      tokenizer_(runtime_base::MarkupTokenizer::Create(options, &errors_)) {
  input_.Init(nullptr);
  // The comparison is exact: a type with parameters or upper-case letters, such as "text/html;
  // charset=utf-8", is read as plain text.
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
  // Drops the reference this function holds; the record is freed here only if that was the last
  // one.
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
  // The sink is asked for the request once, at the first run, so a request text that changes later
  // is not seen.
  if (!filter_ready_ && state_ != kDetached) {
    filter_.Init(sink_->RequestText());
    filter_ready_ = true;
  }
  for (;;) {
    // Tested before each token, because the sink may detach the parser from within AddSource().
    if (state_ == kDetached) return;
    if (!tokenizer_->NextToken(&input_, &token_)) return;
    // What the input has given out since the last token is this token's source, but for the
    // lookahead of a character token: the tokenizer gives one out once it has read the "<" (and
    // in raw text the end tag's name) of the tag after it, which belongs to that tag.
    uint64_t end = source_.size() - input_.Length();
    // In "<p class=a>x<script>" the "x" is at 11. If the tokenizer has read the "<" at 12, end is
    // 13 and the last unit read is not "x", so end moves back to 12 and the "<" starts the next
    // token's source.
    if (token_.type() == runtime_base::kCharacterToken && end > token_start_ &&
        !token_.characters().empty() && source_[end - 1] != token_.characters().back()) {
      const size_t tag = source_.rfind(u'<', static_cast<size_t>(end - 1));
      if (tag != std::u16string::npos && tag > token_start_) end = tag;
    }
    const std::u16string source =
        source_.substr(static_cast<size_t>(token_start_), static_cast<size_t>(end - token_start_));
    // An offset into everything appended so far, so source_ cannot be trimmed without adjusting
    // it.
    token_start_ = end;
    const bool in_script_data = after_script_tag_ && token_.type() == runtime_base::kCharacterToken;
    const bool flagged = filter_.Filter(token_, source, in_script_data).has_value();
    sink_->AddSource(source, token_, flagged);
    // Set after the filter has used the old value: it describes the token before the one being
    // read.
    after_script_tag_ =
        token_.type() == runtime_base::kStartTagToken && token_.characters() == u"script";
    // Must run before Clear(), as it reads the token's characters, and before the next
    // NextToken(), which depends on the state.
    if (token_.type() == runtime_base::kStartTagToken) UpdateStateForTag(token_.characters());
    const bool at_end = token_.type() == runtime_base::kEndOfFileToken;
    token_.Clear();
    if (at_end) return;
  }
}

namespace {

using runtime_base::HtmlTag;

// The known tag whose name is exactly `characters` (tag names arrive lower-cased), else
// kUnknownTag. The table holds the known names' texts, so a listing full of made-up tags interns
// none of them.
HtmlTag LookupKnownTagName(std::u16string_view characters) {
  static const auto* const known = [] {
    auto* table = new std::unordered_map<std::u16string, HtmlTag>();
    for (uint16_t i = 1; i < static_cast<uint16_t>(HtmlTag::kTagCount); ++i) {
      const auto tag = static_cast<HtmlTag>(i);
      runtime_base::MarkupName name = runtime_base::HtmlTagName(tag);
      std::u16string text =
          name->Is8Bit() ? std::u16string(name->Characters8(), name->Characters8() + name->length)
                         : std::u16string(name->Characters16(), name->length);
      table->emplace(std::move(text), tag);
    }
    return table;
  }();
  auto found = known->find(std::u16string(characters));
  return found == known->end() ? HtmlTag::kUnknownTag : found->second;
}

}  // namespace

void SourceListingParser::UpdateStateForTag(std::u16string_view name) {
  // Only whole names count: "titles" is not "title" and leaves the state alone, as does every tag
  // not listed here.
  switch (LookupKnownTagName(name)) {
    case HtmlTag::kTitle:
    case HtmlTag::kTextarea:
      tokenizer_->set_state(MarkupTokenizerState::kRcdata);
      return;
    case HtmlTag::kPlaintext:
      tokenizer_->set_state(MarkupTokenizerState::kPlaintext);
      return;
    case HtmlTag::kScript:
      tokenizer_->set_state(MarkupTokenizerState::kScriptData);
      return;
    case HtmlTag::kStyle:
    case HtmlTag::kIframe:
    case HtmlTag::kXmp:
    case HtmlTag::kNoframes:
      tokenizer_->set_state(MarkupTokenizerState::kRawtext);
      return;
    case HtmlTag::kNoembed:
      if (options_.plugins_enabled) tokenizer_->set_state(MarkupTokenizerState::kRawtext);
      return;
    case HtmlTag::kNoscript:
      // With scripting off the content of noscript is ordinary markup, so its tags are listed as
      // tags.
      if (options_.scripting_enabled) tokenizer_->set_state(MarkupTokenizerState::kRawtext);
      return;
    default:
      return;
  }
}

}  // namespace engine
