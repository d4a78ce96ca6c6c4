#include "engine/css/media/parsed_media_query_list.h"

#include <new>
#include <utility>

#include "engine/css/properties/style_tokenizer.h"
#include "engine/heap/string_accumulator.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {

namespace {

bool IsMediaQueryKeyword(const StyleToken& token) {
  return token.type() == kIdentToken &&
         (token.TextEqualsIgnoringCase("not") || token.TextEqualsIgnoringCase("and") ||
          token.TextEqualsIgnoringCase("or") || token.TextEqualsIgnoringCase("only"));
}

// The query under construction: what the states have read of it so far.
class PendingMediaQuery {
 public:
  PendingMediaQuery() { Reset(); }

  MediaQueryRestrictor restrictor() const { return restrictor_; }
  void set_restrictor(MediaQueryRestrictor restrictor) { restrictor_ = restrictor; }
  void SetMediaType(const StyleToken& token) {
    media_type_ = token.TextString();
    media_type_set_ = true;
  }
  void SetFeatureName(const StyleToken& token) { feature_name_ = token.TextString(); }
  // Whether anything was read that makes a query of its own at the end of the input.
  bool HasContent() const {
    return restrictor_ != kMediaRestrictorNone || media_type_set_ || expressions_.size() > 0;
  }

  // Takes a value token of the expression being read; other kinds of token are refused.
  bool AppendValueToken(StyleTokenType type, const StyleToken& token) {
    if (type != kIdentToken && (type < kDelimiterToken || type > kDimensionToken)) return false;
    value_tokens_.Append(token);
    return true;
  }

  // Ends the expression being read and keeps it whatever its validity (an invalid one leaves
  // with the query when the machine recovers); answers whether it is valid.
  bool CloseExpression() {
    MediaFeatureExpression expression =
        MediaFeatureExpression::Create(feature_name_, value_tokens_.data(), value_tokens_.size());
    value_tokens_.Clear();
    bool valid = expression.IsValid();
    expressions_.Append(std::move(expression));
    return valid;
  }

  // The query read so far, which is then forgotten.
  MediaQuery* Finish() {
    MediaQuery* query = MediaQuery::Create(restrictor_, media_type_, std::move(expressions_));
    Reset();
    return query;
  }

  void Reset() {
    restrictor_ = kMediaRestrictorNone;
    MakeRefString(&media_type_, "all");
    media_type_set_ = false;
    feature_name_ = RefString();
    value_tokens_.Clear();
    expressions_ = BufferVector<MediaFeatureExpression>();
  }

 private:
  MediaQueryRestrictor restrictor_;
  RefString media_type_;
  BufferVector<MediaFeatureExpression> expressions_;
  RefString feature_name_;
  InlineVector<StyleToken, 4> value_tokens_;
  bool media_type_set_;
};

// The state machine over the tokens of one list or condition. Each state is a routine taking
// the next token that is not whitespace; the run tracks block nesting, so a block where none
// may stand sends the machine to the end of that block and then to the next top-level comma.
class MediaQueryListParser {
 public:
  enum Mode { kQueryList = 0, kSingleCondition = 1 };

  explicit MediaQueryListParser(Mode mode)
      : state_(mode == kQueryList ? &MediaQueryListParser::ExpectQueryStart
                                  : &MediaQueryListParser::ExpectConditionStart),
        mode_(mode),
        list_(ParsedMediaQueryList::Create()) {}
  virtual ~MediaQueryListParser() { ParsedMediaQueryList::Release(list_); }

  // The list of the range, with one reference for the caller.
  ParsedMediaQueryList* Run(StyleTokenRange range) {
    while (!range.AtEnd()) {
      const StyleToken& token = range.Consume();
      bool opens = token.block_kind() == kTokenBlockStart;
      if (opens && (token.type() != kLeftParenthesisToken || block_level_ != 0)) {
        state_ = &MediaQueryListParser::SkipToBlockEnd;
      }
      if (opens) ++block_level_;
      if (token.block_kind() == kTokenBlockEnd) --block_level_;
      if (token.type() != kWhitespaceToken && token.type() != kCommentToken) {
        (this->*state_)(token.type(), token);
      }
    }
    if (mode_ == kQueryList) {
      const StyleToken& end = StyleTokenRange::EndOfFile();
      (this->*state_)(end.type(), end);
    }
    // Input that ends inside a query makes it "not all"; a query read whole is kept.
    if (state_ != &MediaQueryListParser::ExpectAndOrComma &&
        state_ != &MediaQueryListParser::ExpectQueryStart &&
        state_ != &MediaQueryListParser::Finished &&
        state_ != &MediaQueryListParser::ExpectConditionStart) {
      list_->Append(MediaQuery::CreateNotAll());
    } else if (pending_.HasContent()) {
      list_->Append(pending_.Finish());
    }
    ParsedMediaQueryList::AddReference(list_);
    return list_;
  }

 private:
  using State = void (MediaQueryListParser::*)(StyleTokenType, const StyleToken&);

  void Skip() { state_ = &MediaQueryListParser::SkipToTopLevelComma; }

  // The start of a query, where "not" and "only" may still come.
  void ExpectQueryStart(StyleTokenType type, const StyleToken& token) {
    ReadMediaType(type, token, true);
  }
  // After "not" or "only": a media type, or a parenthesis that makes the query invalid.
  void ExpectMediaType(StyleTokenType type, const StyleToken& token) {
    ReadMediaType(type, token, false);
  }

  void ReadMediaType(StyleTokenType type, const StyleToken& token, bool at_start) {
    if (type == kLeftParenthesisToken) {
      if (pending_.restrictor() != kMediaRestrictorNone) return Skip();
      state_ = &MediaQueryListParser::ExpectFeatureName;
      return;
    }
    if (type == kIdentToken && at_start && token.TextEqualsIgnoringCase("not")) {
      pending_.set_restrictor(kMediaRestrictorNot);
      state_ = &MediaQueryListParser::ExpectMediaType;
      return;
    }
    if (type == kIdentToken && at_start && token.TextEqualsIgnoringCase("only")) {
      pending_.set_restrictor(kMediaRestrictorOnly);
      state_ = &MediaQueryListParser::ExpectMediaType;
      return;
    }
    if (type == kIdentToken) {
      if (pending_.restrictor() != kMediaRestrictorNone && IsMediaQueryKeyword(token)) {
        return Skip();
      }
      pending_.SetMediaType(token);
      state_ = &MediaQueryListParser::ExpectAndOrComma;
      return;
    }
    if (type == kEndOfFileToken) {
      // A list that ends after a comma ends in an empty, invalid query.
      if (list_->size() > 0 && at_start) return Skip();
      state_ = &MediaQueryListParser::Finished;
      return;
    }
    Skip();
    // The comma that ends an empty query is that query's end too.
    if (type == kCommaToken) SkipToTopLevelComma(type, token);
  }

  // The start of a single condition: "not" or a parenthesis.
  void ExpectConditionStart(StyleTokenType type, const StyleToken& token) {
    if (type == kIdentToken && token.TextEqualsIgnoringCase("not")) {
      pending_.set_restrictor(kMediaRestrictorNot);
      state_ = &MediaQueryListParser::ExpectOpenParenthesis;
    } else if (type == kLeftParenthesisToken) {
      state_ = &MediaQueryListParser::ExpectFeatureName;
    } else {
      Skip();
    }
  }

  // After a media type or an expression: "and", the comma ending the query, or the end.
  void ExpectAndOrComma(StyleTokenType type, const StyleToken& token) {
    if (type == kIdentToken && token.TextEqualsIgnoringCase("and")) {
      state_ = &MediaQueryListParser::ExpectOpenParenthesis;
    } else if (type == kCommaToken && mode_ == kQueryList) {
      list_->Append(pending_.Finish());
      state_ = &MediaQueryListParser::ExpectQueryStart;
    } else if (type == kEndOfFileToken) {
      state_ = &MediaQueryListParser::Finished;
    } else {
      Skip();
    }
  }

  void ExpectOpenParenthesis(StyleTokenType type, const StyleToken&) {
    if (type != kLeftParenthesisToken) return Skip();
    state_ = &MediaQueryListParser::ExpectFeatureName;
  }

  void ExpectFeatureName(StyleTokenType type, const StyleToken& token) {
    if (type != kIdentToken) return Skip();
    pending_.SetFeatureName(token);
    state_ = &MediaQueryListParser::ExpectColonOrClose;
  }

  void ExpectColonOrClose(StyleTokenType type, const StyleToken&) {
    if (type == kColonToken) {
      state_ = &MediaQueryListParser::ExpectValueToken;
    } else if (type == kRightParenthesisToken || type == kEndOfFileToken) {
      CloseExpression();
    } else {
      state_ = &MediaQueryListParser::SkipToBlockEnd;
    }
  }

  void ExpectValueToken(StyleTokenType type, const StyleToken& token) {
    // A dimension in a unit of no meaning makes the query invalid.
    if (type == kDimensionToken && token.unit() == 0) return Skip();
    if (pending_.AppendValueToken(type, token)) {
      state_ = &MediaQueryListParser::ExpectCloseOrSlash;
    } else {
      state_ = &MediaQueryListParser::SkipToBlockEnd;
    }
  }

  void ExpectCloseOrSlash(StyleTokenType type, const StyleToken& token) {
    if (type == kRightParenthesisToken || type == kEndOfFileToken) {
      CloseExpression();
    } else if (token.IsDelimiter('/')) {
      // A ratio: the solidus and the number after it join the value.
      (void)pending_.AppendValueToken(type, token);
      state_ = &MediaQueryListParser::ExpectValueToken;
    } else {
      state_ = &MediaQueryListParser::SkipToBlockEnd;
    }
  }

  void CloseExpression() {
    if (!pending_.CloseExpression()) return Skip();
    state_ = &MediaQueryListParser::ExpectAndOrComma;
  }

  // Recovery: the invalid query becomes "not all" at the next comma outside any block.
  void SkipToTopLevelComma(StyleTokenType type, const StyleToken&) {
    if ((type != kCommaToken || block_level_ != 0) && type != kEndOfFileToken) return;
    state_ = &MediaQueryListParser::ExpectQueryStart;
    pending_.Reset();
    list_->Append(MediaQuery::CreateNotAll());
  }

  void SkipToBlockEnd(StyleTokenType, const StyleToken& token) {
    if (token.block_kind() == kTokenBlockEnd && block_level_ == 0) Skip();
  }

  void Finished(StyleTokenType, const StyleToken&) {}

  State state_;
  Mode mode_;
  PendingMediaQuery pending_;
  ParsedMediaQueryList* list_;  // one reference, dropped with the parser
  int32_t block_level_ = 0;
};

}  // namespace

ParsedMediaQueryList* ParsedMediaQueryList::Create() {
  void* memory = runtime_base::PartitionedAllocator::Allocate(sizeof(ParsedMediaQueryList),
                                                              "ParsedMediaQueryList");
  return new (memory) ParsedMediaQueryList();
}

ParsedMediaQueryList* ParsedMediaQueryList::ParseText(const RefString& text) {
  StyleTokenizer tokenizer(text);
  return Parse(tokenizer.Range());
}

ParsedMediaQueryList* ParsedMediaQueryList::Parse(StyleTokenRange range) {
  return MediaQueryListParser(MediaQueryListParser::kQueryList).Run(range);
}

ParsedMediaQueryList* ParsedMediaQueryList::ParseCondition(StyleTokenRange range) {
  return MediaQueryListParser(MediaQueryListParser::kSingleCondition).Run(range);
}

ParsedMediaQueryList* ParsedMediaQueryList::Copy(const ParsedMediaQueryList& source) {
  ParsedMediaQueryList* list = Create();
  list->queries_.ReserveCapacity(source.queries_.size());
  for (uint32_t i = 0; i < source.queries_.size(); ++i) {
    list->queries_.Append(MediaQuery::Copy(*source.queries_[i]));
  }
  return list;
}

void ParsedMediaQueryList::Release(ParsedMediaQueryList* list) {
  if (list == nullptr || --list->count_ > 0) return;
  list->~ParsedMediaQueryList();
  runtime_base::PartitionedAllocator::Free(list);
}

ParsedMediaQueryList::~ParsedMediaQueryList() { DestroyQueries(); }

void ParsedMediaQueryList::DestroyQueries() {
  for (uint32_t i = 0; i < queries_.size(); ++i) MediaQuery::Destroy(queries_[i]);
  queries_.Clear();
}

void ParsedMediaQueryList::RemoveAt(uint32_t index) {
  MediaQuery::Destroy(queries_[index]);
  queries_.RemoveAt(index);
}

void ParsedMediaQueryList::Set(const RefString& text) {
  ParsedMediaQueryList* parsed = text.IsEmpty() ? Create() : ParseText(text);
  DestroyQueries();
  for (uint32_t i = 0; i < parsed->queries_.size(); ++i) queries_.Append(parsed->queries_[i]);
  parsed->queries_.Clear();
  Release(parsed);
}

void ParsedMediaQueryList::Add(const RefString& text) {
  ParsedMediaQueryList* parsed = ParseText(text);
  if (parsed->queries_.size() == 1) {
    MediaQuery* query = parsed->queries_[0];
    parsed->queries_.Clear();
    RefString query_text = query->ToText();
    bool present = false;
    for (uint32_t i = 0; i < queries_.size() && !present; ++i) {
      present = queries_[i]->ToText() == query_text;
    }
    if (present) {
      MediaQuery::Destroy(query);
    } else {
      queries_.Append(query);
    }
  }
  Release(parsed);
}

bool ParsedMediaQueryList::Remove(const RefString& text) {
  ParsedMediaQueryList* parsed = ParseText(text);
  if (parsed->queries_.size() != 1) {
    Release(parsed);
    return true;
  }
  RefString query_text = parsed->queries_[0]->ToText();
  bool removed = false;
  for (uint32_t i = 0; i < queries_.size();) {
    if (queries_[i]->ToText() == query_text) {
      RemoveAt(i);
      removed = true;
    } else {
      ++i;
    }
  }
  Release(parsed);
  return removed;
}

RefString ParsedMediaQueryList::ToText() const {
  StringAccumulator out;
  for (uint32_t i = 0; i < queries_.size(); ++i) {
    if (i > 0) out.AppendCString(", ");
    out.AppendSpan(RefStringSpan::FromRefString(queries_[i]->ToText()));
  }
  RefString text;
  out.ToString(&text);
  if (text.IsNull()) MakeRefString(&text, "");
  return text;
}

}  // namespace engine
