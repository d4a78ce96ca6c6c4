// MarkupTokenizer: the HTML Standard's tokenizer, which reads a MarkupInputString and fills one
// MarkupToken at a time; the tree builder switches its state (RCDATA, RAWTEXT, script data,
// PLAINTEXT) after the start tags that need it.
//
//   runtime_base::MarkupTokenizer tokenizer(options, &errors);
//   runtime_base::MarkupToken token;
//   while (tokenizer.NextToken(&input, &token)) { ...; token.Clear(); }
//   // false: no complete token in the input yet (more may come), or the end was given out
//
// Consecutive characters make one character token. When the input runs out in the middle of a
// token, the tokenizer keeps its state (and the partial token) and continues with the next call;
// the end of the input is the input being closed and read to its end, after which the end-of-file
// token comes once. Parse errors go to the error list with the input's line and column. One
// parser's, on its thread.

#ifndef RUNTIME_BASE_MARKUP_MARKUP_TOKENIZER_H_
#define RUNTIME_BASE_MARKUP_MARKUP_TOKENIZER_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "runtime_base/markup/markup_input_string.h"
#include "runtime_base/markup/markup_parse_errors.h"
#include "runtime_base/markup/markup_token.h"

namespace runtime_base {

// The tokenizer's states; the first ones carry the numbers the parser's context rules use.
enum class MarkupTokenizerState : int32_t {
  kData = 0,
  kCharacterReference = 1,
  kRcdata = 2,
  kNamedCharacterReference = 3,
  kRawtext = 4,
  kScriptData = 5,
  kPlaintext = 6,
  kTagOpen,
  kEndTagOpen,
  kTagName,
  kRcdataLessThanSign,
  kRcdataEndTagOpen,
  kRcdataEndTagName,
  kRawtextLessThanSign,
  kRawtextEndTagOpen,
  kRawtextEndTagName,
  kScriptDataLessThanSign,
  kScriptDataEndTagOpen,
  kScriptDataEndTagName,
  kScriptDataEscapeStart,
  kScriptDataEscapeStartDash,
  kScriptDataEscaped,
  kScriptDataEscapedDash,
  kScriptDataEscapedDashDash,
  kScriptDataEscapedLessThanSign,
  kScriptDataEscapedEndTagOpen,
  kScriptDataEscapedEndTagName,
  kScriptDataDoubleEscapeStart,
  kScriptDataDoubleEscaped,
  kScriptDataDoubleEscapedDash,
  kScriptDataDoubleEscapedDashDash,
  kScriptDataDoubleEscapedLessThanSign,
  kScriptDataDoubleEscapeEnd,
  kBeforeAttributeName,
  kAttributeName,
  kAfterAttributeName,
  kBeforeAttributeValue,
  kAttributeValueDoubleQuoted,
  kAttributeValueSingleQuoted,
  kAttributeValueUnquoted,
  kAfterAttributeValueQuoted,
  kSelfClosingStartTag,
  kBogusComment,
  kMarkupDeclarationOpen,
  kCommentStart,
  kCommentStartDash,
  kComment,
  kCommentLessThanSign,
  kCommentLessThanSignBang,
  kCommentLessThanSignBangDash,
  kCommentLessThanSignBangDashDash,
  kCommentEndDash,
  kCommentEnd,
  kCommentEndBang,
  kDoctype,
  kBeforeDoctypeName,
  kDoctypeName,
  kAfterDoctypeName,
  kAfterDoctypePublicKeyword,
  kBeforeDoctypePublicIdentifier,
  kDoctypePublicIdentifierDoubleQuoted,
  kDoctypePublicIdentifierSingleQuoted,
  kAfterDoctypePublicIdentifier,
  kBetweenDoctypePublicAndSystemIdentifiers,
  kAfterDoctypeSystemKeyword,
  kBeforeDoctypeSystemIdentifier,
  kDoctypeSystemIdentifierDoubleQuoted,
  kDoctypeSystemIdentifierSingleQuoted,
  kAfterDoctypeSystemIdentifier,
  kBogusDoctype,
  kCdataSection,
  kCdataSectionBracket,
  kCdataSectionEnd,
  kAmbiguousAmpersand,
  kNumericCharacterReference,
  kHexadecimalCharacterReferenceStart,
  kDecimalCharacterReferenceStart,
  kHexadecimalCharacterReference,
  kDecimalCharacterReference,
  kNumericCharacterReferenceEnd,
};

struct MarkupParserOptions {
  bool scripting_enabled = false;
  bool plugins_enabled = false;
};

class MarkupTokenizer {
 public:
  MarkupTokenizer(MarkupParserOptions options, MarkupParseErrors* errors);
  static std::unique_ptr<MarkupTokenizer> Create(MarkupParserOptions options,
                                                 MarkupParseErrors* errors) {
    return std::make_unique<MarkupTokenizer>(options, errors);
  }
  MarkupTokenizer(const MarkupTokenizer&) = delete;
  MarkupTokenizer& operator=(const MarkupTokenizer&) = delete;

  // Fills `token` (which must be clear, or hold the partial token of the last call) with the next
  // token; true when one is complete.
  [[nodiscard]] bool NextToken(MarkupInputString* input, MarkupToken* token);

  MarkupTokenizerState state() const { return state_; }
  void set_state(MarkupTokenizerState state) { state_ = state; }
  // Whether CDATA sections are read (the adjusted current node is foreign); the tree builder
  // keeps it up to date.
  void set_allow_cdata(bool allow) { allow_cdata_ = allow; }
  bool allow_cdata() const { return allow_cdata_; }
  const MarkupParserOptions& options() const { return options_; }
  // Where parse errors are recorded from now on (a tokenizer handed to another parser).
  void set_errors(MarkupParseErrors* errors) { errors_ = errors; }

 private:
  bool Step(MarkupInputString* input, MarkupToken* token, bool* emitted);
  void Error(const char* name);
  // True when the token holds characters that must be given out before a new token starts.
  static bool HasPendingCharacters(const MarkupToken* token) {
    return token->type() == kCharacterToken;
  }
  void EmitCharacter(MarkupToken* token, char16_t c);
  void EmitCodePoint(MarkupToken* token, uint32_t c);
  void AppendToAttributeOrEmit(MarkupToken* token, uint32_t c);
  bool ReturnStateIsAttribute() const;
  void StartTag(MarkupToken* token, MarkupTokenType type);
  void StartAttribute(MarkupToken* token);
  bool IsAppropriateEndTag() const;
  // The raw-text end tag states shared by RCDATA, RAWTEXT and script data.
  bool StepEndTagName(MarkupInputString* input, MarkupToken* token, bool* emitted,
                      MarkupTokenizerState text_state, char16_t c);
  bool StepScriptDataEscaped(MarkupInputString* input, MarkupToken* token, bool double_escaped,
                             char16_t c);
  bool StepNamedCharacterReference(MarkupInputString* input, MarkupToken* token);
  bool LookAheadIs(MarkupInputString* input, const char* text, bool ignore_case,
                   bool* incomplete) const;
  void SkipCharacters(MarkupInputString* input, uint32_t count);
  void FlushTemporaryBuffer(MarkupToken* token);

  MarkupParserOptions options_;
  MarkupParseErrors* errors_;
  MarkupTokenizerState state_ = MarkupTokenizerState::kData;
  MarkupTokenizerState return_state_ = MarkupTokenizerState::kData;
  bool allow_cdata_ = false;
  bool eof_emitted_ = false;
  uint32_t line_ = 0;
  uint32_t column_ = 0;
  uint32_t character_reference_code_ = 0;
  std::u16string temporary_buffer_;
  std::u16string end_tag_name_;
  // The name of the last start tag, for the appropriate end tag check. Optimization: it is kept
  // for every start tag, so names up to kKeptStartTagUnits (every tag that switches to a text
  // state among them) are copied into place, longer ones into last_start_tag_long_.
  static constexpr uint32_t kKeptStartTagUnits = 16;
  char16_t last_start_tag_units_[kKeptStartTagUnits] = {};
  uint32_t last_start_tag_length_ = 0;
  std::u16string last_start_tag_long_;
};

// The state a fragment parser's tokenizer starts in for its context element (an HTML tag): RCDATA
// for title and textarea; PLAINTEXT for style, xmp, iframe, noframes, script and plaintext, for
// noembed when plugins are enabled and for noscript when scripting is; else the data state. The
// raw-text elements start in PLAINTEXT so that a fragment under one is taken whole as text.
MarkupTokenizerState TokenizerStateForContextElement(HtmlTag context, MarkupParserOptions options);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_MARKUP_MARKUP_TOKENIZER_H_
