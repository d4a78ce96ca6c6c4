/*
 * Turns markup input into tokens with the HTML Standard's state machine, in steps that can stop
 * and resume when input arrives in pieces. NextToken loops over Step, which switches on state_ and
 * consumes input, changes state while leaving the character for the next step, or hands out the
 * caller's token. Text gathers in that token across steps; before a tag, comment or doctype takes
 * it over, the text is handed out and the same step runs again, so the caller must clear the token
 * between calls. Character references pass through temporary_buffer_ and continue in
 * return_state_.
 */
#include "runtime_base/markup/markup_tokenizer.h"

#include <string.h>

#include <vector>

#include "base/check/check.h"
#include "runtime_base/markup/character_references.h"
#include "runtime_base/text/text_codec.h"

namespace runtime_base {
namespace {

using State = MarkupTokenizerState;

// Stands in for a NUL in names, attribute values, comments, doctypes and raw text. The data state
// and CDATA sections pass a NUL on as it is, since the HTML Standard leaves that case to tree
// construction.
constexpr char16_t kReplacementCharacter = 0xFFFD;

// Carriage return is not in the set: the HTML Standard normalises newlines before tokenization, so
// a CR that does get here counts as an ordinary character.
bool IsWhitespace(char16_t c) { return c == '\t' || c == '\n' || c == '\f' || c == ' '; }
bool IsUpper(char16_t c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char16_t c) { return c >= 'a' && c <= 'z'; }
bool IsAlpha(char16_t c) { return IsUpper(c) || IsLower(c); }
bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool IsAlphanumeric(char16_t c) { return IsAlpha(c) || IsDigit(c); }
bool IsHexDigit(char16_t c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Lowers ASCII letters and leaves other units alone, so 'A' (0x41) becomes 'a' (0x61) while
// accented capitals keep their case, as the HTML Standard wants for names.
char16_t ToLower(char16_t c) { return IsUpper(c) ? static_cast<char16_t>(c + 0x20) : c; }

// The named references most text writes, each with its closing semicolon, and their entries in
// the table. No longer name starts with one of them (a semicolon ends every name that has one),
// so input that spells one is that reference without a walk of the table.
struct CommonReference {
  // Spelled without the '&' and compared with case, so "AMP;" does not match here and goes through
  // the table walk instead.
  const char* name;
  uint32_t length;
  // The entry's first is the code point the name stands for; second is a further code point, or 0
  // when there is none.
  const NamedCharacterReference* entry;
};

// Built on first use and kept for the life of the process: the list is allocated and not freed, so
// no destructor runs at exit. The language makes the initialisation of a local static happen once
// even with several threads.
const std::vector<CommonReference>& CommonReferences() {
  static const std::vector<CommonReference>* const references = [] {
    auto* list = new std::vector<CommonReference>();
    for (const char* name : {"amp;", "lt;", "gt;", "quot;", "nbsp;", "mdash;", "ndash;", "copy;",
                             "hellip;", "rsquo;", "lsquo;", "ldquo;", "rdquo;", "apos;"}) {
      CharacterReferenceMatcher matcher;
      bool known = true;
      // Walks the real table, so the entries cannot disagree with it. A name the table lacks is
      // left out of the list, and such a reference simply takes the slower path.
      for (const char* c = name; *c != 0 && known; ++c) known = matcher.Advance(*c);
      if (known && matcher.exact() != nullptr) {
        list->push_back({name, static_cast<uint32_t>(strlen(name)), matcher.exact()});
      }
    }
    return list;
  }();
  return *references;
}

// The common reference the input starts with, or null (also when the input ends first).
const CommonReference* CommonReferenceAt(const MarkupInputString& input) {
  char16_t first;
  if (!input.PeekAt(0, &first)) return nullptr;
  for (const CommonReference& reference : CommonReferences()) {
    // Comparing the first character before anything else makes a miss cheap, which matters as this
    // runs for each named reference.
    if (static_cast<char16_t>(reference.name[0]) != first) continue;
    uint32_t i = 1;
    char16_t c;
    while (i < reference.length && input.PeekAt(i, &c) &&
           c == static_cast<char16_t>(reference.name[i])) {
      ++i;
    }
    // A partial match at the end of the input falls through to null. StepNamedCharacterReference
    // then walks the table and decides there whether to wait for more input.
    if (i == reference.length) return &reference;
  }
  return nullptr;
}

}  // namespace

MarkupTokenizer::MarkupTokenizer(MarkupParserOptions options, MarkupParseErrors* errors)
    : options_(options), errors_(errors) {}

// The position is the one Step noted for the character it is looking at, so an error found by
// looking ahead is placed at the first character of the lookahead.
void MarkupTokenizer::Error(const char* name) { errors_->Record(name, line_, column_); }

// Adds to the pending text and hands nothing out; the text leaves when a later step sets *emitted.
// It may not be called while a tag, comment or doctype is being built in the token.
void MarkupTokenizer::EmitCharacter(MarkupToken* token, char16_t c) {
  KILN_DCHECK(token->type() == kUninitializedToken || token->type() == kCharacterToken,
              "characters given out into another token");
  // The type has to be set before the append: AppendCharacter looks at it to decide whether the
  // unit may be held in 8 bits.
  token->set_type(kCharacterToken);
  token->AppendCharacter(c);
}

void MarkupTokenizer::EmitCodePoint(MarkupToken* token, uint32_t c) {
  // Single UTF-16 units also arrive here from FlushTemporaryBuffer, and a surrogate half is below
  // 0x10000, so both halves of a pair go out unchanged and in order.
  if (c < 0x10000) {
    EmitCharacter(token, static_cast<char16_t>(c));
    return;
  }
  // For U+1F600, c becomes 0xF600; the high unit is 0xD800 + 0x3D = 0xD83D and the low unit is
  // 0xDC00 + 0x200 = 0xDE00.
  c -= 0x10000;
  EmitCharacter(token, static_cast<char16_t>(0xD800 + (c >> 10)));
  EmitCharacter(token, static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

// Tells whether the reference being read sits in an attribute value, which decides both where its
// characters go and whether the legacy rule for names without a semicolon applies.
bool MarkupTokenizer::ReturnStateIsAttribute() const {
  return return_state_ == State::kAttributeValueDoubleQuoted ||
         return_state_ == State::kAttributeValueSingleQuoted ||
         return_state_ == State::kAttributeValueUnquoted;
}

void MarkupTokenizer::AppendToAttributeOrEmit(MarkupToken* token, uint32_t c) {
  if (!ReturnStateIsAttribute()) {
    EmitCodePoint(token, c);
    return;
  }
  // An attribute exists here: return_state_ names a value state only after that state saw the '&',
  // and a value state is reached through StartAttribute.
  MarkupTokenAttribute* attribute = token->current_attribute();
  attribute->value.AppendCodePoint(c);
}

// Sends the buffer, unit by unit, to the place the reference came from. The buffer keeps its
// contents; kCharacterReference resets it when the next reference begins.
void MarkupTokenizer::FlushTemporaryBuffer(MarkupToken* token) {
  for (char16_t c : temporary_buffer_) AppendToAttributeOrEmit(token, c);
}

// Serves comments and doctypes as well as tags. The clear would drop gathered text, so callers
// hand out pending characters before they get here.
void MarkupTokenizer::StartTag(MarkupToken* token, MarkupTokenType type) {
  token->Clear();
  token->set_type(type);
}

// Notes the line of the step that sees the name's first character, which is why attributes are
// started before that character is taken.
void MarkupTokenizer::StartAttribute(MarkupToken* token) { token->AddAttribute()->line = line_; }

// Inside a title, "</b>" is text and "</title>" is an end tag; the name of the last start tag
// handed out makes the difference. With no start tag yet the length is 0 and nothing matches.
bool MarkupTokenizer::IsAppropriateEndTag() const {
  uint32_t length = last_start_tag_length_;
  if (length == 0 || end_tag_name_.size() != length) return false;
  // The same length test picks the buffer in NextToken; the two must agree or a stale name would
  // be compared.
  const char16_t* kept =
      length <= kKeptStartTagUnits ? last_start_tag_units_ : last_start_tag_long_.data();
  // A plain memory comparison is enough to ignore case, because both names were lower-cased as
  // they were read. It covers length units of two bytes each.
  return memcmp(end_tag_name_.data(), kept, length * sizeof(char16_t)) == 0;
}

// Callers have already peeked at all of these characters, so the count does not run past the
// input.
void MarkupTokenizer::SkipCharacters(MarkupInputString* input, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) input->Advance();
}

// Compares without consuming. A false answer means either a mismatch or, with *incomplete set,
// that the input ended while still matching, and then the caller has to wait before it may decide.
bool MarkupTokenizer::LookAheadIs(MarkupInputString* input, const char* text, bool ignore_case,
                                  bool* incomplete) const {
  *incomplete = false;
  for (uint32_t i = 0; text[i] != 0; ++i) {
    char16_t c;
    if (!input->PeekAt(i, &c)) {
      // The rest may still arrive, unless the input is closed.
      *incomplete = !input->IsClosed();
      return false;
    }
    // The input alone is lowered, so the text must be given in lower case when case is ignored.
    if (ignore_case) c = ToLower(c);
    if (c != static_cast<char16_t>(text[i])) return false;
  }
  return true;
}

// Reads the name after "</" in an element that holds text. Until the name proves to be the
// element's own, it is kept aside in two buffers and the token goes on holding the text before it.
bool MarkupTokenizer::StepEndTagName(MarkupInputString* input, MarkupToken* token, bool* emitted,
                                     State text_state, char16_t c) {
  bool eof = input->AtEnd();
  // A matching name still needs a terminator: in a title, "</titles>" reaches the 's' with the
  // name "title", takes it as one more letter, and no longer matches at the '>'.
  if (!eof && (IsWhitespace(c) || c == '/' || c == '>') && IsAppropriateEndTag()) {
    // The tag is real: characters before it go first, then the end tag is made.
    if (HasPendingCharacters(token)) {
      *emitted = true;
      return true;
    }
    // Reached with no text pending. When there was some, the step returned above without consuming
    // c or touching the buffers, so the next call comes back here with the same character.
    StartTag(token, kEndTagToken);
    token->AppendCharacters(end_tag_name_.data(), end_tag_name_.size());
    input->Advance();
    if (c == '>') {
      state_ = State::kData;
      *emitted = true;
    } else {
      // An end tag may carry attributes or a slash too, so it continues through the ordinary tag
      // states.
      state_ = c == '/' ? State::kSelfClosingStartTag : State::kBeforeAttributeName;
    }
    return true;
  }
  if (!eof && IsAlpha(c)) {
    // One buffer holds the lowered name for the comparison, the other the letters as written, so
    // that text which turns out not to be a tag keeps its case.
    end_tag_name_.push_back(ToLower(c));
    temporary_buffer_.push_back(c);
    input->Advance();
    return true;
  }
  // Not an end tag of the element: the characters read so far are text.
  EmitCharacter(token, '<');
  // In a title, "</B>" gives "</B" back here; the '>' was not consumed and is read next as text in
  // text_state.
  EmitCharacter(token, '/');
  for (char16_t b : temporary_buffer_) EmitCharacter(token, b);
  state_ = text_state;
  return true;
}

// Entered with "&" in temporary_buffer_ and the input at the first character of the name. It
// either consumes a whole reference or, when it must wait, nothing at all, so a retry starts from
// the same place.
bool MarkupTokenizer::StepNamedCharacterReference(MarkupInputString* input, MarkupToken* token) {
  // Optimization: a common reference is known from its own characters.
  if (const CommonReference* common = CommonReferenceAt(*input)) {
    SkipCharacters(input, common->length);
    // The buffer changes from the source spelling to the decoded characters; flushing it without
    // this clear would put the '&' in front of them.
    temporary_buffer_.clear();
    AppendCodePointAsUtf16(&temporary_buffer_, common->entry->first);
    if (common->entry->second != 0) {
      AppendCodePointAsUtf16(&temporary_buffer_, common->entry->second);
    }
    FlushTemporaryBuffer(token);
    state_ = return_state_;
    return true;
  }
  // The longest name the input starts with; nothing is consumed until the answer is known.
  CharacterReferenceMatcher matcher;
  // The walk goes on past a match in search of a longer one. For "notit;" the match is "not" with
  // length 3, "noti" still leads to "notin;", and "notit" fails, so the walk ends at offset 4 and
  // falls back to length 3.
  const NamedCharacterReference* match = nullptr;
  uint32_t match_length = 0;
  uint32_t offset = 0;
  char16_t c;
  while (true) {
    if (!input->PeekAt(offset, &c)) {
      if (!input->IsClosed()) return false;  // wait for more input and look again
      break;
    }
    // No name continues with this character, so the last match found is final.
    if (!matcher.Advance(c)) break;
    ++offset;
    if (matcher.exact() != nullptr) {
      match = matcher.exact();
      match_length = offset;
    }
  }
  if (match == nullptr) {
    // Not a reference: the '&' is text, and the characters after it are read as usual.
    FlushTemporaryBuffer(token);
    // Letters and digits that follow still belong to the unknown reference, and that state reports
    // it if a ';' comes after them.
    state_ = State::kAmbiguousAmpersand;
    return true;
  }
  // Peeked before the name is skipped, because offsets count from the current character. At the
  // end of closed input there is no such character and has_after is false.
  char16_t after = 0;
  bool has_after = input->PeekAt(match_length, &after);
  bool ends_with_semicolon = match->name[match_length - 1] == ';';
  SkipCharacters(input, match_length);
  // Rebuilds the source text, "&" plus the name, in case it has to stay as it was written.
  for (uint32_t i = 0; i < match_length; ++i) {
    temporary_buffer_.push_back(static_cast<char16_t>(match->name[i]));
  }
  if (ReturnStateIsAttribute() && !ends_with_semicolon && has_after &&
      (after == '=' || IsAlphanumeric(after))) {
    // Legacy attribute values like href="?a=1&copy=2" keep their text.
    FlushTemporaryBuffer(token);
    state_ = return_state_;
    return true;
  }
  // Comes after the legacy case, which is not an error.
  if (!ends_with_semicolon) Error("missing-semicolon-after-character-reference");
  temporary_buffer_.clear();
  AppendCodePointAsUtf16(&temporary_buffer_, match->first);
  // Some names stand for two code points, and both must reach the text.
  if (match->second != 0) AppendCodePointAsUtf16(&temporary_buffer_, match->second);
  FlushTemporaryBuffer(token);
  state_ = return_state_;
  return true;
}

// The escaped and double-escaped script data states: comment-like text inside a script, where
// dashes, '<' and '>' move between the states and everything is given out as text.
bool MarkupTokenizer::StepScriptDataEscaped(MarkupInputString* input, MarkupToken* token,
                                            bool double_escaped, char16_t c) {
  // Choosing the three states by the flag lets one body serve both families. The dash states count
  // the dashes just seen, and the test for "-->" rests on that count.
  State plain = double_escaped ? State::kScriptDataDoubleEscaped : State::kScriptDataEscaped;
  State dash = double_escaped ? State::kScriptDataDoubleEscapedDash : State::kScriptDataEscapedDash;
  State dash_dash =
      double_escaped ? State::kScriptDataDoubleEscapedDashDash : State::kScriptDataEscapedDashDash;
  // Step has already dealt with input that is empty but still open, so empty here means the end.
  // The data state then gives out the text and the end-of-file token.
  if (input->IsEmpty()) {
    Error("eof-in-script-html-comment-like-text");
    state_ = State::kData;
    return true;
  }
  input->Advance();
  if (c == '-') {
    // The first dash leads from plain to dash and the second to dash_dash, where further dashes
    // stay, so "--->" closes as "-->" does.
    state_ = state_ == plain ? dash : dash_dash;
    EmitCharacter(token, '-');
  } else if (c == '<') {
    if (double_escaped) {
      // Here the '<' can be given out at once, as no end tag can close the script from the
      // double-escaped states.
      state_ = State::kScriptDataDoubleEscapedLessThanSign;
      EmitCharacter(token, '<');
    } else {
      // The '<' is held back, since "</script" may follow and end the element; the next state
      // gives it out if that does not happen.
      state_ = State::kScriptDataEscapedLessThanSign;
    }
  } else if (c == '>' && state_ == dash_dash) {
    // The comment-like text is over, but the script element is not: reading goes on in the
    // ordinary script state.
    state_ = State::kScriptData;
    EmitCharacter(token, '>');
  } else if (c == 0) {
    Error("unexpected-null-character");
    state_ = plain;
    EmitCharacter(token, kReplacementCharacter);
  } else {
    state_ = plain;
    EmitCharacter(token, c);
  }
  return true;
}

// One step of the state machine: consumes at most a few characters (or a run), may give out a
// token (*emitted) and answers false when the input has run out before the end.
// Optimization: it is inlined into NextToken's loop, so that a step costs no call of its own.
[[gnu::always_inline]] inline bool MarkupTokenizer::Step(MarkupInputString* input,
                                                         MarkupToken* token, bool* emitted) {
  // With this guard, empty input inside the switch means the true end, so the cases may treat it
  // as final.
  if (input->IsEmpty() && !input->IsClosed()) {
    // Characters read so far are complete: later text makes a token of its own.
    if (HasPendingCharacters(token)) {
      *emitted = true;
      return true;
    }
    return false;
  }
  const bool eof = input->IsEmpty();
  // At the end c is 0, the same value as a real NUL, so the cases must test eof before they act on
  // a zero.
  char16_t c = eof ? 0 : input->CurrentChar();
  // Error reads these members, so they have to be set before any case runs.
  line_ = input->CurrentLine();
  column_ = input->CurrentColumn();
  // Optimization: after a run, the character that ended it is handled in the same step, as the
  // next step would (it sees the input as this one does: not at its end, the same position);
  // false when the run took what there was and the next step must look.
  auto continue_after_run = [&] {
    // Input that is empty after a run is left to the next step, which decides between waiting and
    // the end.
    if (input->IsEmpty()) return false;
    c = input->CurrentChar();
    line_ = input->CurrentLine();
    column_ = input->CurrentColumn();
    return true;
  };

  // The end of the input in a state that gives out what it has and then the end-of-file token.
  auto emit_eof = [&] {
    // Text goes first and the state stays as it is, so the next call, with the token cleared,
    // arrives here again and gives out the end.
    if (HasPendingCharacters(token)) {
      *emitted = true;
      return true;
    }
    token->Clear();
    token->set_type(kEndOfFileToken);
    // From now on NextToken answers false without looking at the input.
    eof_emitted_ = true;
    *emitted = true;
    return true;
  };
  // The end of the input inside a doctype or a comment gives out what was read, then the end.
  auto eof_in = [&](const char* error, bool doctype_quirks) {
    if (error != nullptr) Error(error);
    if (doctype_quirks) token->EnsureDoctypeData()->force_quirks = true;
    *emitted = true;
    // The data state meets the end of the input again on the next call and produces the
    // end-of-file token.
    state_ = State::kData;
    return true;
  };
  // Inside a tag: the tag is dropped.
  auto eof_in_tag = [&] {
    // Clearing first also means that emit_eof finds no pending characters and gives the
    // end-of-file token straight away.
    Error("eof-in-tag");
    token->Clear();
    return emit_eof();
  };
  // Hands out the tag, comment or doctype as built. After a start tag whose element holds text,
  // the state has to be changed from outside before the next call.
  auto emit_current = [&] {
    state_ = State::kData;
    *emitted = true;
    return true;
  };
  auto doctype = [&] { return token->EnsureDoctypeData(); };
  auto attribute = [&] { return token->current_attribute(); };
  auto append_value = [&](char16_t ch) { attribute()->value.push_back(ch); };

  switch (state_) {
    case State::kData:
      if (eof) return emit_eof();
      if (c == '&') {
        return_state_ = State::kData;
        // The '&' is consumed but is not in the token yet; kCharacterReference puts it in the
        // temporary buffer so that a failed reference can give it back.
        state_ = State::kCharacterReference;
        input->Advance();
        return true;
      }
      if (c == '<') {
        // The '<' is also held back: the tag states add it to the text if no markup follows it.
        state_ = State::kTagOpen;
        input->Advance();
        return true;
      }
      if (c == 0) {
        Error("unexpected-null-character");
        EmitCharacter(token, 0);
        input->Advance();
        return true;
      }
      // Optimization: plain text runs to the next character that means something, taken in
      // runs from the input where it can.
      token->set_type(kCharacterToken);
      // The token's type is already set here, so units appended directly can stay in 8 bits.
      while (!input->IsEmpty()) {
        input->ConsumeRunUntil<'&', '<', '\0'>(
            [token](const auto* units, uint32_t n) { token->AppendUnits(units, n, false); });
        char16_t d = input->CurrentChar();
        if (d == '&' || d == '<' || d == 0) break;
        token->AppendCharacter(d);
        input->Advance();
      }
      return true;

    case State::kRcdata:
    case State::kRawtext:
    case State::kScriptData:
    case State::kPlaintext:
      if (eof) return emit_eof();
      // References are decoded in RCDATA (title, textarea) and stay plain text in the other three
      // states.
      if (c == '&' && state_ == State::kRcdata) {
        return_state_ = State::kRcdata;
        state_ = State::kCharacterReference;
        input->Advance();
        return true;
      }
      // Plaintext has no way out, so there '<' is text like any other character.
      if (c == '<' && state_ != State::kPlaintext) {
        state_ = state_ == State::kRcdata    ? State::kRcdataLessThanSign
                 : state_ == State::kRawtext ? State::kRawtextLessThanSign
                                             : State::kScriptDataLessThanSign;
        input->Advance();
        return true;
      }
      if (c == 0) {
        Error("unexpected-null-character");
        EmitCharacter(token, kReplacementCharacter);
        input->Advance();
        return true;
      }
      // Optimization: text up to the next '<', '&' or NUL is taken as one run.
      token->set_type(kCharacterToken);
      // The run stops at all three characters whatever the state is; those that mean nothing in
      // the current state are given out singly below.
      if (input->ConsumeRunUntil<'<', '&', '\0'>([token](const auto* units, uint32_t n) {
            token->AppendUnits(units, n, false);
          }) != 0) {
        return true;
      }
      // For example '&' in raw text or '<' in plaintext, at which a run takes nothing.
      EmitCharacter(token, c);
      input->Advance();
      return true;

    case State::kTagOpen:
      if (!eof && c == '!') {
        state_ = State::kMarkupDeclarationOpen;
        input->Advance();
        return true;
      }
      if (!eof && c == '/') {
        state_ = State::kEndTagOpen;
        input->Advance();
        return true;
      }
      if (!eof && IsAlpha(c)) {
        if (HasPendingCharacters(token)) {
          *emitted = true;
          return true;
        }
        // The letter is not consumed, so the tag name state reads the whole name, first letter
        // included, and lower-cases it.
        StartTag(token, kStartTagToken);
        state_ = State::kTagName;
        return true;
      }
      if (!eof && c == '?') {
        if (HasPendingCharacters(token)) {
          *emitted = true;
          return true;
        }
        // Recorded after the check for pending text. Before it, the error would be recorded twice,
        // as the step runs again once the text has gone out.
        Error("unexpected-question-mark-instead-of-tag-name");
        StartTag(token, kCommentToken);
        state_ = State::kBogusComment;
        return true;
      }
      // In "a < b" the '<' becomes text and the space is read again in the data state.
      Error(eof ? "eof-before-tag-name" : "invalid-first-character-of-tag-name");
      EmitCharacter(token, '<');
      state_ = State::kData;
      return true;

    case State::kEndTagOpen:
      if (!eof && IsAlpha(c)) {
        if (HasPendingCharacters(token)) {
          *emitted = true;
          return true;
        }
        StartTag(token, kEndTagToken);
        state_ = State::kTagName;
        return true;
      }
      if (!eof && c == '>') {
        // "</>" leaves no trace in the output: both held-back characters are dropped along with
        // the '>'.
        Error("missing-end-tag-name");
        state_ = State::kData;
        input->Advance();
        return true;
      }
      if (eof) {
        Error("eof-before-tag-name");
        EmitCharacter(token, '<');
        EmitCharacter(token, '/');
        state_ = State::kData;  // which gives out the end
        return true;
      }
      if (HasPendingCharacters(token)) {
        *emitted = true;
        return true;
      }
      Error("invalid-first-character-of-tag-name");
      // Something like "</ x>" becomes a comment. The character is not consumed, so the comment's
      // text begins with it.
      StartTag(token, kCommentToken);
      state_ = State::kBogusComment;
      return true;

    case State::kTagName:
      if (eof) return eof_in_tag();
      // Optimization: the name's ordinary characters go in one run, lower-cased.
      if (input->ConsumeRun(
              [](char16_t d) { return IsWhitespace(d) || d == '/' || d == '>' || d == 0; },
              [token](const auto* units, uint32_t n) { token->AppendUnits(units, n, true); }) !=
              0 &&
          !continue_after_run()) {
        return true;
      }
      // c is now the character that stopped the run, or the one the step began with if the run
      // took nothing.
      input->Advance();
      if (IsWhitespace(c)) {
        state_ = State::kBeforeAttributeName;
      } else if (c == '/') {
        state_ = State::kSelfClosingStartTag;
      } else if (c == '>') {
        return emit_current();
      } else if (c == 0) {
        Error("unexpected-null-character");
        token->AppendCharacter(kReplacementCharacter);
      } else {
        token->AppendCharacter(ToLower(c));
      }
      return true;

    case State::kRcdataLessThanSign:
    case State::kRawtextLessThanSign:
      if (!eof && c == '/') {
        // StepEndTagName only appends to these buffers, so both must be emptied before a name is
        // read; otherwise the letters of an earlier attempt would be part of this one.
        temporary_buffer_.clear();
        end_tag_name_.clear();
        state_ = state_ == State::kRcdataLessThanSign ? State::kRcdataEndTagOpen
                                                      : State::kRawtextEndTagOpen;
        input->Advance();
        return true;
      }
      // The character after the '<' is not consumed and is read again as text, where it may itself
      // be a '<' that starts an end tag.
      EmitCharacter(token, '<');
      state_ = state_ == State::kRcdataLessThanSign ? State::kRcdata : State::kRawtext;
      return true;

    case State::kRcdataEndTagOpen:
    case State::kRawtextEndTagOpen:
    case State::kScriptDataEndTagOpen:
    case State::kScriptDataEscapedEndTagOpen: {
      // The four states differ only in where they go: on to reading the name, or back to the text
      // they came from.
      State name_state = state_ == State::kRcdataEndTagOpen    ? State::kRcdataEndTagName
                         : state_ == State::kRawtextEndTagOpen ? State::kRawtextEndTagName
                         : state_ == State::kScriptDataEndTagOpen
                             ? State::kScriptDataEndTagName
                             : State::kScriptDataEscapedEndTagName;
      State text_state = state_ == State::kRcdataEndTagOpen       ? State::kRcdata
                         : state_ == State::kRawtextEndTagOpen    ? State::kRawtext
                         : state_ == State::kScriptDataEndTagOpen ? State::kScriptData
                                                                  : State::kScriptDataEscaped;
      if (!eof && IsAlpha(c)) {
        // The end tag is made only once it proves to be the element's (StepEndTagName).
        state_ = name_state;
        return true;
      }
      // Both characters were held back on the way here and turn out to be text.
      EmitCharacter(token, '<');
      EmitCharacter(token, '/');
      state_ = text_state;
      return true;
    }

    case State::kRcdataEndTagName:
      return StepEndTagName(input, token, emitted, State::kRcdata, c);
    case State::kRawtextEndTagName:
      return StepEndTagName(input, token, emitted, State::kRawtext, c);
    case State::kScriptDataEndTagName:
      return StepEndTagName(input, token, emitted, State::kScriptData, c);
    case State::kScriptDataEscapedEndTagName:
      return StepEndTagName(input, token, emitted, State::kScriptDataEscaped, c);

    case State::kScriptDataLessThanSign:
      if (!eof && c == '/') {
        temporary_buffer_.clear();
        end_tag_name_.clear();
        state_ = State::kScriptDataEndTagOpen;
        input->Advance();
        return true;
      }
      if (!eof && c == '!') {
        // Script text keeps "<!" and is read on in states that follow comment-like text, because
        // an inner "<script>" changes which "</script>" ends the element.
        state_ = State::kScriptDataEscapeStart;
        EmitCharacter(token, '<');
        EmitCharacter(token, '!');
        input->Advance();
        return true;
      }
      EmitCharacter(token, '<');
      state_ = State::kScriptData;
      return true;

    case State::kScriptDataEscapeStart:
    case State::kScriptDataEscapeStartDash:
      // "<!--" ends in the dash-dash state rather than the plain escaped one, so a '>' right after
      // it closes the comment-like text at once.
      if (!eof && c == '-') {
        state_ = state_ == State::kScriptDataEscapeStart ? State::kScriptDataEscapeStartDash
                                                         : State::kScriptDataEscapedDashDash;
        EmitCharacter(token, '-');
        input->Advance();
        return true;
      }
      state_ = State::kScriptData;
      return true;

    case State::kScriptDataEscaped:
    case State::kScriptDataEscapedDash:
    case State::kScriptDataEscapedDashDash:
      return StepScriptDataEscaped(input, token, false, c);
    case State::kScriptDataEscapedLessThanSign:
      if (!eof && c == '/') {
        temporary_buffer_.clear();
        end_tag_name_.clear();
        state_ = State::kScriptDataEscapedEndTagOpen;
        input->Advance();
        return true;
      }
      if (!eof && IsAlpha(c)) {
        // The buffer now collects the name after '<', to be compared with "script". The letter is
        // left for the next state, which gives it out and records it.
        temporary_buffer_.clear();
        EmitCharacter(token, '<');
        state_ = State::kScriptDataDoubleEscapeStart;
        return true;
      }
      EmitCharacter(token, '<');
      state_ = State::kScriptDataEscaped;
      return true;

    case State::kScriptDataDoubleEscapeStart:
    case State::kScriptDataDoubleEscapeEnd: {
      bool start = state_ == State::kScriptDataDoubleEscapeStart;
      if (!eof && (IsWhitespace(c) || c == '/' || c == '>')) {
        // The letters were lowered as they were stored, so "SCRIPT" matches too. In "<!--<script>"
        // this enters the double-escaped states, where the next "</script>" leads back to the
        // escaped state instead of ending the element.
        bool is_script = temporary_buffer_ == u"script";
        if (start) {
          state_ = is_script ? State::kScriptDataDoubleEscaped : State::kScriptDataEscaped;
        } else {
          state_ = is_script ? State::kScriptDataEscaped : State::kScriptDataDoubleEscaped;
        }
        EmitCharacter(token, c);
        input->Advance();
        return true;
      }
      if (!eof && IsAlpha(c)) {
        temporary_buffer_.push_back(ToLower(c));
        EmitCharacter(token, c);
        input->Advance();
        return true;
      }
      // The name ended in another way, so the nesting does not change; the character is read again
      // in the state chosen here.
      state_ = start ? State::kScriptDataEscaped : State::kScriptDataDoubleEscaped;
      return true;
    }

    case State::kScriptDataDoubleEscaped:
    case State::kScriptDataDoubleEscapedDash:
    case State::kScriptDataDoubleEscapedDashDash:
      return StepScriptDataEscaped(input, token, true, c);
    case State::kScriptDataDoubleEscapedLessThanSign:
      if (!eof && c == '/') {
        // The '<' has been given out already, so just the '/' follows, and the name after it is
        // gathered from empty.
        temporary_buffer_.clear();
        state_ = State::kScriptDataDoubleEscapeEnd;
        EmitCharacter(token, '/');
        input->Advance();
        return true;
      }
      state_ = State::kScriptDataDoubleEscaped;
      return true;

    case State::kBeforeAttributeName:
      if (!eof && IsWhitespace(c)) {
        input->Advance();
        return true;
      }
      // The next state handles all three and the end of the input, so their treatment is written
      // once.
      if (eof || c == '/' || c == '>') {
        state_ = State::kAfterAttributeName;
        return true;
      }
      if (c == '=') {
        Error("unexpected-equals-sign-before-attribute-name");
        StartAttribute(token);
        // A leading '=' becomes part of the name: "<a =b>" has one attribute named "=b". Left
        // unconsumed, it would be taken as the sign before a value.
        attribute()->name.push_back(c);
        state_ = State::kAttributeName;
        input->Advance();
        return true;
      }
      StartAttribute(token);
      state_ = State::kAttributeName;
      return true;

    case State::kAttributeName:
      if (eof || IsWhitespace(c) || c == '/' || c == '>') {
        state_ = State::kAfterAttributeName;
        return true;
      }
      // Optimization: ordinary name characters go in one run, lower-cased.
      if (input->ConsumeRun(
              [](char16_t d) {
                return IsWhitespace(d) || d == '/' || d == '>' || d == '=' || d == 0 || d == '"' ||
                       d == '\'' || d == '<';
              },
              [token](const auto* units, uint32_t n) {
                token->current_attribute()->name.Append(units, n, true);
              }) != 0) {
        if (!continue_after_run()) return true;
        // The test at the top saw the character before the run; this is the one after it. It stays
        // unconsumed for the next state, as it does there.
        if (IsWhitespace(c) || c == '/' || c == '>') {
          state_ = State::kAfterAttributeName;
          return true;
        }
      }
      input->Advance();
      if (c == '=') {
        state_ = State::kBeforeAttributeValue;
      } else if (c == 0) {
        Error("unexpected-null-character");
        attribute()->name.push_back(kReplacementCharacter);
      } else {
        // The character is reported and still becomes part of the name.
        if (c == '"' || c == '\'' || c == '<') Error("unexpected-character-in-attribute-name");
        attribute()->name.push_back(ToLower(c));
      }
      return true;

    case State::kAfterAttributeName:
      if (eof) return eof_in_tag();
      if (IsWhitespace(c)) {
        input->Advance();
        return true;
      }
      if (c == '/' || c == '=' || c == '>') {
        input->Advance();
        if (c == '>') return emit_current();
        state_ = c == '/' ? State::kSelfClosingStartTag : State::kBeforeAttributeValue;
        return true;
      }
      // A new name begins, so the attribute before it keeps its empty value, as "disabled" does in
      // "<input disabled name=x>".
      StartAttribute(token);
      state_ = State::kAttributeName;
      return true;

    case State::kBeforeAttributeValue:
      if (!eof && IsWhitespace(c)) {
        input->Advance();
        return true;
      }
      if (!eof && (c == '"' || c == '\'')) {
        state_ = c == '"' ? State::kAttributeValueDoubleQuoted : State::kAttributeValueSingleQuoted;
        input->Advance();
        return true;
      }
      if (!eof && c == '>') {
        // "<a href=>" still yields the tag, with an empty value for the attribute.
        Error("missing-attribute-value");
        input->Advance();
        return emit_current();
      }
      // The character is read again as the first of the value; the end of the input is also
      // reported there, as inside a tag.
      state_ = State::kAttributeValueUnquoted;
      return true;

    case State::kAttributeValueDoubleQuoted:
    case State::kAttributeValueSingleQuoted: {
      if (eof) return eof_in_tag();
      char16_t quote = state_ == State::kAttributeValueDoubleQuoted ? '"' : '\'';
      // Optimization: the value up to the quote, a reference or NUL goes in one run.
      auto take = [token](const auto* units, uint32_t n) {
        token->current_attribute()->value.Append(units, n);
      };
      if ((quote == '"' ? input->ConsumeRunUntil<'"', '&', '\0'>(take)
                        : input->ConsumeRunUntil<'\'', '&', '\0'>(take)) != 0 &&
          !continue_after_run()) {
        return true;
      }
      input->Advance();
      if (c == quote) {
        state_ = State::kAfterAttributeValueQuoted;
      } else if (c == '&') {
        // Remembers which quote is open, so the value continues under the same closing character
        // once the reference is done.
        return_state_ = state_;
        state_ = State::kCharacterReference;
      } else if (c == 0) {
        Error("unexpected-null-character");
        append_value(kReplacementCharacter);
      } else {
        append_value(c);
      }
      return true;
    }

    case State::kAttributeValueUnquoted:
      if (eof) return eof_in_tag();
      // Optimization: ordinary value characters go in one run.
      if (input->ConsumeRun(
              [](char16_t d) {
                return IsWhitespace(d) || d == '&' || d == '>' || d == 0 || d == '"' || d == '\'' ||
                       d == '<' || d == '=' || d == '`';
              },
              [token](const auto* units, uint32_t n) {
                token->current_attribute()->value.Append(units, n);
              }) != 0 &&
          !continue_after_run()) {
        return true;
      }
      input->Advance();
      if (IsWhitespace(c)) {
        state_ = State::kBeforeAttributeName;
      } else if (c == '&') {
        return_state_ = State::kAttributeValueUnquoted;
        state_ = State::kCharacterReference;
      } else if (c == '>') {
        return emit_current();
      } else if (c == 0) {
        Error("unexpected-null-character");
        append_value(kReplacementCharacter);
      } else {
        // These usually point to a missing quote or space, but the value takes them as written.
        if (c == '"' || c == '\'' || c == '<' || c == '=' || c == '`') {
          Error("unexpected-character-in-unquoted-attribute-value");
        }
        append_value(c);
      }
      return true;

    case State::kAfterAttributeValueQuoted:
      if (eof) return eof_in_tag();
      if (IsWhitespace(c)) {
        state_ = State::kBeforeAttributeName;
        input->Advance();
        return true;
      }
      if (c == '/') {
        state_ = State::kSelfClosingStartTag;
        input->Advance();
        return true;
      }
      if (c == '>') {
        input->Advance();
        return emit_current();
      }
      // In a="1"b="2" the 'b' is not consumed, so the second attribute is read as if a space stood
      // before it.
      Error("missing-whitespace-between-attributes");
      state_ = State::kBeforeAttributeName;
      return true;

    case State::kSelfClosingStartTag:
      if (eof) return eof_in_tag();
      if (c == '>') {
        token->set_self_closing();
        input->Advance();
        return emit_current();
      }
      // In "<a/b>" the slash is dropped and 'b' starts an attribute; a slash closes the tag only
      // when '>' follows it directly.
      Error("unexpected-solidus-in-tag");
      state_ = State::kBeforeAttributeName;
      return true;

    case State::kBogusComment:
      if (eof) return eof_in(nullptr, false);
      input->Advance();
      if (c == '>') return emit_current();
      token->AppendCharacter(c == 0 ? kReplacementCharacter : c);
      return true;

    case State::kMarkupDeclarationOpen: {
      bool incomplete = false;
      bool incomplete_doctype = false;
      bool incomplete_cdata = false;
      // Each lookahead gets a flag of its own because LookAheadIs resets the one it is given. With
      // "<!do" in open input, the dashes mismatch, "doctype" is incomplete and the step has to
      // wait.
      bool dashes = LookAheadIs(input, "--", false, &incomplete);
      bool is_doctype = !dashes && LookAheadIs(input, "doctype", true, &incomplete_doctype);
      bool is_cdata =
          !dashes && !is_doctype && LookAheadIs(input, "[CDATA[", false, &incomplete_cdata);
      if (!dashes && !is_doctype && !is_cdata &&
          (incomplete || incomplete_doctype || incomplete_cdata)) {
        return false;  // wait: the keyword may still be completed
      }
      // An allowed CDATA section is plain text and continues the token that is already gathering,
      // so text around it stays in one token.
      if (HasPendingCharacters(token) && !(is_cdata && allow_cdata_)) {
        *emitted = true;
        return true;
      }
      if (dashes) {
        SkipCharacters(input, 2);
        StartTag(token, kCommentToken);
        state_ = State::kCommentStart;
      } else if (is_doctype) {
        SkipCharacters(input, 7);
        state_ = State::kDoctype;
      } else if (is_cdata && allow_cdata_) {
        SkipCharacters(input, 7);
        state_ = State::kCdataSection;
      } else {
        // For "<!x>" nothing more is consumed and the comment's text is "x".
        Error(is_cdata ? "cdata-in-html-content" : "incorrectly-opened-comment");
        StartTag(token, kCommentToken);
        if (is_cdata) {
          // The text "[CDATA[" becomes the bogus comment's start.
          token->AppendCharacters(u"[CDATA[", 7);
          SkipCharacters(input, 7);
        }
        state_ = State::kBogusComment;
      }
      return true;
    }

    case State::kCommentStart:
      if (!eof && c == '-') {
        state_ = State::kCommentStartDash;
        input->Advance();
        return true;
      }
      if (!eof && c == '>') {
        // "<!-->" is a complete, empty comment.
        Error("abrupt-closing-of-empty-comment");
        input->Advance();
        return emit_current();
      }
      state_ = State::kComment;
      return true;

    case State::kCommentStartDash:
      if (eof) return eof_in("eof-in-comment", false);
      if (c == '-') {
        state_ = State::kCommentEnd;
        input->Advance();
        return true;
      }
      if (c == '>') {
        Error("abrupt-closing-of-empty-comment");
        input->Advance();
        return emit_current();
      }
      // The dash was held back because it might have belonged to the closing "-->"; now it is
      // text, and the current character is read again.
      token->AppendCharacter('-');
      state_ = State::kComment;
      return true;

    case State::kComment:
      if (eof) return eof_in("eof-in-comment", false);
      // Optimization: comment text up to the next '<', '-' or NUL goes in one run.
      if (input->ConsumeRun([](char16_t d) { return d == '<' || d == '-' || d == 0; },
                            [token](const auto* units, uint32_t n) {
                              token->AppendUnits(units, n, false);
                            }) != 0) {
        return true;
      }
      input->Advance();
      if (c == '<') {
        // The '<' is part of the text whatever follows; the states after it exist to notice a
        // nested "<!--".
        token->AppendCharacter(c);
        state_ = State::kCommentLessThanSign;
      } else if (c == '-') {
        // The dash is not stored yet, since it may begin the closing sequence.
        state_ = State::kCommentEndDash;
      } else if (c == 0) {
        Error("unexpected-null-character");
        token->AppendCharacter(kReplacementCharacter);
      } else {
        token->AppendCharacter(c);
      }
      return true;

    case State::kCommentLessThanSign:
      if (!eof && c == '!') {
        token->AppendCharacter(c);
        state_ = State::kCommentLessThanSignBang;
        input->Advance();
        return true;
      }
      if (!eof && c == '<') {
        token->AppendCharacter(c);
        input->Advance();
        return true;
      }
      state_ = State::kComment;
      return true;

    case State::kCommentLessThanSignBang:
      if (!eof && c == '-') {
        state_ = State::kCommentLessThanSignBangDash;
        input->Advance();
        return true;
      }
      state_ = State::kComment;
      return true;

    case State::kCommentLessThanSignBangDash:
      if (!eof && c == '-') {
        state_ = State::kCommentLessThanSignBangDashDash;
        input->Advance();
        return true;
      }
      // One dash has been seen and not stored, which is just what kCommentEndDash expects, so that
      // state can store it or close.
      state_ = State::kCommentEndDash;
      return true;

    case State::kCommentLessThanSignBangDashDash:
      // In "<!--<!-- a -->" the space after the inner "<!--" triggers this. The two held-back
      // dashes are then restored by kCommentEnd, and the text comes to "<!-- a ".
      if (!eof && c != '>') Error("nested-comment");
      state_ = State::kCommentEnd;
      return true;

    case State::kCommentEndDash:
      if (eof) return eof_in("eof-in-comment", false);
      if (c == '-') {
        state_ = State::kCommentEnd;
        input->Advance();
        return true;
      }
      token->AppendCharacter('-');
      state_ = State::kComment;
      return true;

    case State::kCommentEnd:
      if (eof) return eof_in("eof-in-comment", false);
      if (c == '>') {
        input->Advance();
        return emit_current();
      }
      if (c == '!') {
        state_ = State::kCommentEndBang;
        input->Advance();
        return true;
      }
      if (c == '-') {
        // A third dash pushes the first one into the text while two stay held back, so "<!--x--->"
        // holds "x-".
        token->AppendCharacter('-');
        input->Advance();
        return true;
      }
      token->AppendCharacters(u"--", 2);
      state_ = State::kComment;
      return true;

    case State::kCommentEndBang:
      if (eof) return eof_in("eof-in-comment", false);
      if (c == '-') {
        // "--!" did not close the comment and becomes text, while the new dash is held back as the
        // possible start of another closing sequence.
        token->AppendCharacters(u"--!", 3);
        state_ = State::kCommentEndDash;
        input->Advance();
        return true;
      }
      if (c == '>') {
        // "--!>" closes the comment despite the error, and none of its characters enter the text.
        Error("incorrectly-closed-comment");
        input->Advance();
        return emit_current();
      }
      token->AppendCharacters(u"--!", 3);
      state_ = State::kComment;
      return true;

    case State::kDoctype:
      if (eof) {
        Error("eof-in-doctype");
        StartTag(token, kDoctypeToken);
        doctype()->force_quirks = true;
        *emitted = true;
        state_ = State::kData;
        return true;
      }
      if (IsWhitespace(c)) {
        input->Advance();
      } else if (c != '>') {
        // The character is not consumed, so "<!doctypehtml>" is read as a doctype named "html".
        Error("missing-whitespace-before-doctype-name");
      }
      state_ = State::kBeforeDoctypeName;
      return true;

    case State::kBeforeDoctypeName:
      if (!eof && IsWhitespace(c)) {
        input->Advance();
        return true;
      }
      StartTag(token, kDoctypeToken);
      // Creates the data even if no identifier follows, so a doctype from this state carries it.
      doctype();
      if (eof) return eof_in("eof-in-doctype", true);
      input->Advance();
      if (c == '>') {
        Error("missing-doctype-name");
        doctype()->force_quirks = true;
        return emit_current();
      }
      token->AppendCharacter(c == 0 ? kReplacementCharacter : ToLower(c));
      if (c == 0) Error("unexpected-null-character");
      state_ = State::kDoctypeName;
      return true;

    case State::kDoctypeName:
      if (eof) return eof_in("eof-in-doctype", true);
      input->Advance();
      if (IsWhitespace(c)) {
        state_ = State::kAfterDoctypeName;
      } else if (c == '>') {
        return emit_current();
      } else if (c == 0) {
        Error("unexpected-null-character");
        token->AppendCharacter(kReplacementCharacter);
      } else {
        token->AppendCharacter(ToLower(c));
      }
      return true;

    case State::kAfterDoctypeName: {
      if (eof) return eof_in("eof-in-doctype", true);
      if (IsWhitespace(c)) {
        input->Advance();
        return true;
      }
      if (c == '>') {
        input->Advance();
        return emit_current();
      }
      bool incomplete_public = false;
      bool incomplete_system = false;
      // The keyword is looked for from the current, unconsumed character on and in either case, so
      // "PUBLIC" matches.
      bool is_public = LookAheadIs(input, "public", true, &incomplete_public);
      bool is_system = !is_public && LookAheadIs(input, "system", true, &incomplete_system);
      if (!is_public && !is_system && (incomplete_public || incomplete_system)) return false;
      if (is_public || is_system) {
        SkipCharacters(input, 6);
        state_ = is_public ? State::kAfterDoctypePublicKeyword : State::kAfterDoctypeSystemKeyword;
        return true;
      }
      Error("invalid-character-sequence-after-doctype-name");
      // Asks the tree builder for quirks mode; the rest, up to the '>', is then skipped as a bogus
      // doctype.
      doctype()->force_quirks = true;
      state_ = State::kBogusDoctype;
      return true;
    }

    case State::kAfterDoctypePublicKeyword:
    case State::kAfterDoctypeSystemKeyword:
    case State::kBeforeDoctypePublicIdentifier:
    case State::kBeforeDoctypeSystemIdentifier: {
      bool is_public = state_ == State::kAfterDoctypePublicKeyword ||
                       state_ == State::kBeforeDoctypePublicIdentifier;
      // Directly after the keyword a quote is accepted but reported, as in PUBLIC"x"; after
      // whitespace it is in order.
      bool after_keyword = state_ == State::kAfterDoctypePublicKeyword ||
                           state_ == State::kAfterDoctypeSystemKeyword;
      if (eof) return eof_in("eof-in-doctype", true);
      if (IsWhitespace(c)) {
        input->Advance();
        if (after_keyword) {
          state_ = is_public ? State::kBeforeDoctypePublicIdentifier
                             : State::kBeforeDoctypeSystemIdentifier;
        }
        return true;
      }
      if (c == '"' || c == '\'') {
        if (after_keyword) {
          Error(is_public ? "missing-whitespace-after-doctype-public-keyword"
                          : "missing-whitespace-after-doctype-system-keyword");
        }
        if (is_public) {
          // The flag keeps a missing identifier apart from an empty one: PUBLIC "" sets it and
          // leaves the string empty.
          doctype()->has_public_identifier = true;
          doctype()->public_identifier.clear();
          state_ = c == '"' ? State::kDoctypePublicIdentifierDoubleQuoted
                            : State::kDoctypePublicIdentifierSingleQuoted;
        } else {
          doctype()->has_system_identifier = true;
          doctype()->system_identifier.clear();
          state_ = c == '"' ? State::kDoctypeSystemIdentifierDoubleQuoted
                            : State::kDoctypeSystemIdentifierSingleQuoted;
        }
        input->Advance();
        return true;
      }
      if (c == '>') {
        Error(is_public ? "missing-doctype-public-identifier"
                        : "missing-doctype-system-identifier");
        doctype()->force_quirks = true;
        input->Advance();
        return emit_current();
      }
      Error(is_public ? "missing-quote-before-doctype-public-identifier"
                      : "missing-quote-before-doctype-system-identifier");
      doctype()->force_quirks = true;
      state_ = State::kBogusDoctype;
      return true;
    }

    case State::kDoctypePublicIdentifierDoubleQuoted:
    case State::kDoctypePublicIdentifierSingleQuoted:
    case State::kDoctypeSystemIdentifierDoubleQuoted:
    case State::kDoctypeSystemIdentifierSingleQuoted: {
      bool is_public = state_ == State::kDoctypePublicIdentifierDoubleQuoted ||
                       state_ == State::kDoctypePublicIdentifierSingleQuoted;
      char16_t quote = (state_ == State::kDoctypePublicIdentifierDoubleQuoted ||
                        state_ == State::kDoctypeSystemIdentifierDoubleQuoted)
                           ? '"'
                           : '\'';
      std::u16string* identifier =
          is_public ? &doctype()->public_identifier : &doctype()->system_identifier;
      if (eof) return eof_in("eof-in-doctype", true);
      input->Advance();
      if (c == quote) {
        state_ =
            is_public ? State::kAfterDoctypePublicIdentifier : State::kAfterDoctypeSystemIdentifier;
      } else if (c == '>') {
        Error(is_public ? "abrupt-doctype-public-identifier" : "abrupt-doctype-system-identifier");
        // A '>' ends the doctype even inside the quotes, so an unclosed identifier cannot swallow
        // the document. The part read so far stays in the token.
        doctype()->force_quirks = true;
        return emit_current();
      } else if (c == 0) {
        Error("unexpected-null-character");
        identifier->push_back(kReplacementCharacter);
      } else {
        identifier->push_back(c);
      }
      return true;
    }

    case State::kAfterDoctypePublicIdentifier:
    case State::kBetweenDoctypePublicAndSystemIdentifiers: {
      bool after = state_ == State::kAfterDoctypePublicIdentifier;
      if (eof) return eof_in("eof-in-doctype", true);
      if (IsWhitespace(c)) {
        input->Advance();
        state_ = State::kBetweenDoctypePublicAndSystemIdentifiers;
        return true;
      }
      if (c == '>') {
        input->Advance();
        return emit_current();
      }
      if (c == '"' || c == '\'') {
        // An error only when the two identifiers touch; once whitespace was seen, the state is the
        // one between them.
        if (after) Error("missing-whitespace-between-doctype-public-and-system-identifiers");
        doctype()->has_system_identifier = true;
        doctype()->system_identifier.clear();
        state_ = c == '"' ? State::kDoctypeSystemIdentifierDoubleQuoted
                          : State::kDoctypeSystemIdentifierSingleQuoted;
        input->Advance();
        return true;
      }
      Error("missing-quote-before-doctype-system-identifier");
      doctype()->force_quirks = true;
      state_ = State::kBogusDoctype;
      return true;
    }

    case State::kAfterDoctypeSystemIdentifier:
      if (eof) return eof_in("eof-in-doctype", true);
      if (IsWhitespace(c)) {
        input->Advance();
        return true;
      }
      if (c == '>') {
        input->Advance();
        return emit_current();
      }
      // Unlike the other errors here, this one does not force quirks.
      Error("unexpected-character-after-doctype-system-identifier");
      state_ = State::kBogusDoctype;
      return true;

    case State::kBogusDoctype:
      // Whatever led here has been reported and has settled force_quirks, so the end of the input
      // changes neither.
      if (eof) return eof_in(nullptr, false);
      input->Advance();
      if (c == '>') return emit_current();
      if (c == 0) Error("unexpected-null-character");
      return true;

    case State::kCdataSection:
      if (eof) {
        Error("eof-in-cdata");
        state_ = State::kData;
        return true;
      }
      input->Advance();
      if (c == ']') {
        state_ = State::kCdataSectionBracket;
      } else {
        // References and '<' have no meaning here, and a NUL goes through unchanged.
        EmitCharacter(token, c);
      }
      return true;

    case State::kCdataSectionBracket:
      if (!eof && c == ']') {
        state_ = State::kCdataSectionEnd;
        input->Advance();
        return true;
      }
      // A single ']' was text after all; the character after it is read again.
      EmitCharacter(token, ']');
      state_ = State::kCdataSection;
      return true;

    case State::kCdataSectionEnd:
      if (!eof && c == ']') {
        // Of three brackets the first becomes text and two stay held back, so "]]]>" ends the
        // section with one ']' in the text.
        EmitCharacter(token, ']');
        input->Advance();
        return true;
      }
      if (!eof && c == '>') {
        state_ = State::kData;
        input->Advance();
        return true;
      }
      EmitCharacter(token, ']');
      EmitCharacter(token, ']');
      state_ = State::kCdataSection;
      return true;

    case State::kCharacterReference:
      // Starts the record of the source text with the '&' that the previous state consumed.
      temporary_buffer_.assign(1, '&');
      if (!eof && IsAlphanumeric(c)) {
        state_ = State::kNamedCharacterReference;
        return true;
      }
      if (!eof && c == '#') {
        temporary_buffer_.push_back(c);
        state_ = State::kNumericCharacterReference;
        input->Advance();
        return true;
      }
      // A lone '&', as in "a & b", is text and not an error.
      FlushTemporaryBuffer(token);
      state_ = return_state_;
      return true;

    case State::kNamedCharacterReference:
      return StepNamedCharacterReference(input, token);

    case State::kAmbiguousAmpersand:
      if (!eof && IsAlphanumeric(c)) {
        AppendToAttributeOrEmit(token, c);
        input->Advance();
        return true;
      }
      // The ';' is not consumed: the return state reads it as ordinary text.
      if (!eof && c == ';') Error("unknown-named-character-reference");
      state_ = return_state_;
      return true;

    case State::kNumericCharacterReference:
      // Reset here, as the digit states only add to the value.
      character_reference_code_ = 0;
      if (!eof && (c == 'x' || c == 'X')) {
        // Kept as written, so that "&#X" without digits gives back the same letters.
        temporary_buffer_.push_back(c);
        state_ = State::kHexadecimalCharacterReferenceStart;
        input->Advance();
        return true;
      }
      state_ = State::kDecimalCharacterReferenceStart;
      return true;

    case State::kHexadecimalCharacterReferenceStart:
    case State::kDecimalCharacterReferenceStart: {
      bool hex = state_ == State::kHexadecimalCharacterReferenceStart;
      if (!eof && (hex ? IsHexDigit(c) : IsDigit(c))) {
        state_ = hex ? State::kHexadecimalCharacterReference : State::kDecimalCharacterReference;
        return true;
      }
      Error("absence-of-digits-in-numeric-character-reference");
      FlushTemporaryBuffer(token);
      state_ = return_state_;
      return true;
    }

    case State::kHexadecimalCharacterReference:
    case State::kDecimalCharacterReference: {
      bool hex = state_ == State::kHexadecimalCharacterReference;
      if (!eof && (hex ? IsHexDigit(c) : IsDigit(c))) {
        // For "&#x41;" the value goes from 0 to 4 and then to 4 * 16 + 1 = 65, the letter 'A'.
        uint32_t digit = IsDigit(c) ? c - '0' : (ToLower(c) - 'a' + 10);
        // Values past the last code point are all the same error: stop growing there.
        if (character_reference_code_ <= 0x10FFFF) {
          // The largest value that can still grow is 0x10FFFF, and 0x10FFFF * 16 + 15 fits 32
          // bits, so the product cannot wrap round to a valid code point. Further digits are still
          // consumed.
          character_reference_code_ = character_reference_code_ * (hex ? 16 : 10) + digit;
        }
        input->Advance();
        return true;
      }
      if (!eof && c == ';') {
        input->Advance();
      } else {
        Error("missing-semicolon-after-character-reference");
      }
      state_ = State::kNumericCharacterReferenceEnd;
      return true;
    }

    case State::kNumericCharacterReferenceEnd: {
      uint32_t code = character_reference_code_;
      // The chain records at most one error and does not change the code;
      // NumericCharacterReferenceValue supplies the character to use. The mask in the noncharacter
      // test finds the last two code points of each plane, such as 0x1FFFE and 0x1FFFF.
      if (code == 0) {
        Error("null-character-reference");
      } else if (code > 0x10FFFF) {
        Error("character-reference-outside-unicode-range");
      } else if (code >= 0xD800 && code <= 0xDFFF) {
        Error("surrogate-character-reference");
      } else if ((code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE) {
        Error("noncharacter-character-reference");
      } else if (code == 0x0D || ((code < 0x20 || (code >= 0x7F && code <= 0x9F)) &&
                                  !IsWhitespace(static_cast<char16_t>(code)))) {
        Error("control-character-reference");
      }
      temporary_buffer_.clear();
      // Replaces the source characters gathered so far, "&#" and perhaps an 'x', with the decoded
      // text.
      AppendCodePointAsUtf16(&temporary_buffer_, NumericCharacterReferenceValue(code));
      FlushTemporaryBuffer(token);
      state_ = return_state_;
      return true;
    }
  }
  KILN_NOTREACHED("unknown tokenizer state");
}

// Answers true with a finished token, and false when more input is needed or the end-of-file token
// has already been given. After a false, the token may hold a half-built tag or gathered text, so
// the caller must pass the same one again, uncleared.
bool MarkupTokenizer::NextToken(MarkupInputString* input, MarkupToken* token) {
  if (eof_emitted_) return false;
  while (true) {
    bool emitted = false;
    if (!Step(input, token, &emitted)) return false;
    if (emitted) {
      // The name is copied because the token is cleared before the matching end tag is read. End
      // tags do not replace it.
      if (token->type() == kStartTagToken && token->HoldsCharacters8()) {
        // A name held in 8 bits is widened here, and stays 8-bit in the token.
        const uint8_t* name = token->characters8().data();
        size_t length = token->characters8().size();
        last_start_tag_length_ = static_cast<uint32_t>(length);
        if (length <= kKeptStartTagUnits) {
          // Widened unit by unit, since IsAppropriateEndTag compares it with 16-bit units.
          for (size_t i = 0; i < length; ++i) last_start_tag_units_[i] = name[i];
        } else {
          last_start_tag_long_.assign(name, name + length);
        }
      } else if (token->type() == kStartTagToken) {
        std::u16string_view name = token->characters();
        last_start_tag_length_ = static_cast<uint32_t>(name.size());
        if (name.size() <= kKeptStartTagUnits) {
          memcpy(last_start_tag_units_, name.data(), name.size() * sizeof(char16_t));
        } else {
          last_start_tag_long_.assign(name);
        }
      }
      return true;
    }
  }
}

// Picks the starting state for parsing a fragment as the content of the given element.
MarkupTokenizerState TokenizerStateForContextElement(HtmlTag context, MarkupParserOptions options) {
  switch (context) {
    case HtmlTag::kTitle:
    case HtmlTag::kTextarea:
      return State::kRcdata;
    case HtmlTag::kStyle:
    case HtmlTag::kXmp:
    case HtmlTag::kIframe:
    case HtmlTag::kNoframes:
    case HtmlTag::kScript:
    case HtmlTag::kPlaintext:
      // With no start tag handed out yet, IsAppropriateEndTag answers false and no end tag could
      // close such content. Apart from error reports, the plaintext state therefore gives the same
      // text as the raw text and script states, with fewer steps.
      return State::kPlaintext;
    case HtmlTag::kNoembed:
      // The content is raw text when plugins are enabled; otherwise it is parsed as ordinary
      // markup.
      return options.plugins_enabled ? State::kPlaintext : State::kData;
    case HtmlTag::kNoscript:
      return options.scripting_enabled ? State::kPlaintext : State::kData;
    default:
      return State::kData;
  }
}

}  // namespace runtime_base
