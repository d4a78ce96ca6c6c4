// SourceListingParser: the parser of a page shown as its source text. It does not build a node
// tree: it tokenizes the decoded markup and hands each token, with the exact source text it came
// from, to a SourceListingSink (the source-view document, which builds the coloured listing),
// flagging the tokens in which the reflected-script filter finds script repeated from the request.
// After a start tag the tokenizer switches state as a tree builder would switch it, so the text
// of a script or a style element is one character token. A resource that is neither HTML nor XML
// is read in the PLAINTEXT state: all of it is characters.
//
//   engine::SourceListingParser parser(&sink, "text/plain", options);
//   parser.Append(u"<script>x</script>");   // the sink hears one character token
//   parser.Finish();                         // the rest, then DidFinishParsing
//
// The sink is not owned and outlives the parser. One parser's, on the main thread.

#ifndef ENGINE_DOM_PARSER_SOURCE_LISTING_PARSER_H_
#define ENGINE_DOM_PARSER_SOURCE_LISTING_PARSER_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/dom/parser/reflected_script_filter.h"
#include "runtime_base/markup/markup_input_string.h"
#include "runtime_base/markup/markup_parse_errors.h"
#include "runtime_base/markup/markup_token.h"
#include "runtime_base/markup/markup_tokenizer.h"

namespace engine {

// Where the listing goes. The source-view document implements it; it comes with the document
// classes of the viewer.
class SourceListingSink {
 public:
  virtual ~SourceListingSink() = default;
  // One token and the source text it was read from; `flagged` when the reflected-script filter
  // found the token to repeat script from the request.
  virtual void AddSource(const std::u16string& source, const runtime_base::MarkupToken& token,
                         bool flagged) = 0;
  virtual void DidFinishParsing() = 0;
  // The text of the request that loaded the document (its address), which the reflected-script
  // filter compares tokens with; empty flags nothing.
  virtual std::u16string RequestText() const { return std::u16string(); }
};

class SourceListingParser {
 public:
  enum State : int32_t { kParsing = 0, kDetached = 3 };

  SourceListingParser(SourceListingSink* sink, std::string_view mime_type,
                      runtime_base::MarkupParserOptions options);

  // Appends decoded text to the input and hands on every token now complete.
  void Append(std::u16string_view text);
  // Marks the end of the input; unless detached, hands on the rest and reports the end.
  void Finish();
  // The sink goes away: nothing more is handed to it.
  void Detach() { state_ = kDetached; }

  State state() const { return state_; }
  runtime_base::MarkupTokenizerState tokenizer_state() const { return tokenizer_->state(); }

  // Whether `mime_type` is an XML type: text/xml, application/xml or a type ending in "+xml".
  static bool IsXmlMimeType(std::string_view mime_type);

 private:
  void RunTokenizer();
  // The state a tree builder would put the tokenizer in after the start tag `name`.
  void UpdateStateForTag(std::u16string_view name);

  SourceListingSink* sink_;
  State state_ = kParsing;
  runtime_base::MarkupParserOptions options_;
  runtime_base::MarkupParseErrors errors_;
  runtime_base::MarkupInputString input_;
  runtime_base::MarkupToken token_;
  // The source tracker: every character appended, and how many of them the tokenizer has read.
  std::u16string source_;
  uint64_t token_start_ = 0;
  std::unique_ptr<runtime_base::MarkupTokenizer> tokenizer_;
  ReflectedScriptFilter filter_;
  bool filter_ready_ = false;
  // The last token was a script start tag: a character token now is the script's text.
  bool after_script_tag_ = false;
};

}  // namespace engine

#endif  // ENGINE_DOM_PARSER_SOURCE_LISTING_PARSER_H_
