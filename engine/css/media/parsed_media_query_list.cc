#include "engine/css/media/parsed_media_query_list.h"

#include <new>
#include <utility>

#include "engine/css/parser/style_tokenizer.h"
#include "engine/heap/string_accumulator.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {

namespace {

bool IsMediaQueryKeyword(const StyleToken& token) {
  return token.type() == kIdentToken &&
         (token.TextEqualsIgnoringCase("not") || token.TextEqualsIgnoringCase("and") ||
          token.TextEqualsIgnoringCase("or") || token.TextEqualsIgnoringCase("only"));
}

RefString AllText() {
  RefString all;
  MakeRefString(&all, "all");
  return all;
}

// The state machine over the tokens of one list or condition.
class MediaQueryListParser {
 public:
  enum class State {
    kExpectQueryStart,
    kExpectMediaType,
    kExpectConditionStart,
    kExpectAndOrComma,
    kExpectOpenParenthesis,
    kExpectFeatureName,
    kExpectColonOrClose,
    kExpectValueToken,
    kExpectCloseOrSlash,
    kSkipToTopLevelComma,
    kSkipToBlockEnd,
    kFinished,
  };

  explicit MediaQueryListParser(bool condition)
      : condition_(condition),
        state_(condition ? State::kExpectConditionStart : State::kExpectQueryStart),
        list_(ParsedMediaQueryList::Create()) {
    Reset();
  }
  ~MediaQueryListParser() { ParsedMediaQueryList::Release(list_); }

  ParsedMediaQueryList* Run(StyleTokenRange range) {
    while (!range.AtEnd()) {
      const StyleToken& token = range.Consume();
      bool opens = token.block_kind() == kTokenBlockStart;
      if (opens && (token.type() != kLeftParenthesisToken || block_level_ != 0)) {
        state_ = State::kSkipToBlockEnd;
      }
      if (opens) ++block_level_;
      if (token.block_kind() == kTokenBlockEnd) --block_level_;
      if (token.type() != kWhitespaceToken && token.type() != kCommentToken) Step(token);
    }
    if (!condition_) Step(StyleTokenRange::EndOfFile());
    if (state_ != State::kExpectAndOrComma && state_ != State::kExpectQueryStart &&
        state_ != State::kFinished && state_ != State::kExpectConditionStart) {
      list_->Append(MediaQuery::CreateNotAll());
    } else if (restrictor_ != kMediaRestrictorNone || type_set_ || expressions_.size() > 0) {
      Finish();
    }
    return std::exchange(list_, nullptr);
  }

 private:
  void Skip() { state_ = State::kSkipToTopLevelComma; }

  void Reset() {
    restrictor_ = kMediaRestrictorNone;
    media_type_ = AllText();
    type_set_ = false;
    feature_ = RefString();
    values_.Clear();
    expressions_.Clear();
  }

  void Finish() {
    list_->Append(MediaQuery::Create(restrictor_, media_type_, std::move(expressions_)));
    expressions_ = BufferVector<MediaFeatureExpression>();
    Reset();
  }

  // Ends an expression; false when it is invalid.
  bool CloseExpression() {
    MediaFeatureExpression e =
        MediaFeatureExpression::Create(feature_, values_.data(), values_.size());
    values_.Clear();
    bool valid = e.IsValid();
    expressions_.Append(std::move(e));
    return valid;
  }

  void Step(const StyleToken& token) {
    StyleTokenType type = token.type();
    switch (state_) {
      case State::kExpectQueryStart:
      case State::kExpectMediaType:
        if (type == kLeftParenthesisToken) {
          if (restrictor_ == kMediaRestrictorNone) {
            state_ = State::kExpectFeatureName;
          } else {
            Skip();
          }
        } else if (type == kIdentToken && state_ == State::kExpectQueryStart &&
                   token.TextEqualsIgnoringCase("not")) {
          restrictor_ = kMediaRestrictorNot;
          state_ = State::kExpectMediaType;
        } else if (type == kIdentToken && state_ == State::kExpectQueryStart &&
                   token.TextEqualsIgnoringCase("only")) {
          restrictor_ = kMediaRestrictorOnly;
          state_ = State::kExpectMediaType;
        } else if (type == kIdentToken && restrictor_ != kMediaRestrictorNone &&
                   IsMediaQueryKeyword(token)) {
          Skip();
        } else if (type == kIdentToken) {
          media_type_ = token.TextString();
          type_set_ = true;
          state_ = State::kExpectAndOrComma;
        } else if (type == kEndOfFileToken) {
          if (list_->size() > 0 && state_ == State::kExpectQueryStart) {
            Skip();
          } else {
            state_ = State::kFinished;
          }
        } else {
          Skip();
          if (type == kCommaToken) Step(token);
        }
        return;
      case State::kExpectConditionStart:
        if (type == kIdentToken && token.TextEqualsIgnoringCase("not")) {
          restrictor_ = kMediaRestrictorNot;
          state_ = State::kExpectOpenParenthesis;
        } else if (type == kLeftParenthesisToken) {
          state_ = State::kExpectFeatureName;
        } else {
          Skip();
        }
        return;
      case State::kExpectAndOrComma:
        if (type == kIdentToken && token.TextEqualsIgnoringCase("and")) {
          state_ = State::kExpectOpenParenthesis;
        } else if (type == kCommaToken && !condition_) {
          Finish();
          state_ = State::kExpectQueryStart;
        } else if (type == kEndOfFileToken) {
          state_ = State::kFinished;
        } else {
          Skip();
        }
        return;
      case State::kExpectOpenParenthesis:
        if (type == kLeftParenthesisToken) {
          state_ = State::kExpectFeatureName;
        } else {
          Skip();
        }
        return;
      case State::kExpectFeatureName:
        if (type == kIdentToken) {
          feature_ = token.TextString();
          state_ = State::kExpectColonOrClose;
        } else {
          Skip();
        }
        return;
      case State::kExpectColonOrClose:
        if (type == kColonToken) {
          state_ = State::kExpectValueToken;
        } else if (type == kRightParenthesisToken || type == kEndOfFileToken) {
          if (CloseExpression()) {
            state_ = State::kExpectAndOrComma;
          } else {
            Skip();
          }
        } else {
          state_ = State::kSkipToBlockEnd;
        }
        return;
      case State::kExpectValueToken:
        if (type == kDimensionToken && token.unit() == 0) {
          Skip();
        } else if (type == kIdentToken || type == kDelimiterToken || type == kNumberToken ||
                   type == kPercentageToken || type == kDimensionToken) {
          values_.Append(token);
          state_ = State::kExpectCloseOrSlash;
        } else {
          state_ = State::kSkipToBlockEnd;
        }
        return;
      case State::kExpectCloseOrSlash:
        if (type == kRightParenthesisToken || type == kEndOfFileToken) {
          if (CloseExpression()) {
            state_ = State::kExpectAndOrComma;
          } else {
            Skip();
          }
        } else if (token.IsDelimiter('/')) {
          values_.Append(token);
          state_ = State::kExpectValueToken;
        } else {
          state_ = State::kSkipToBlockEnd;
        }
        return;
      case State::kSkipToTopLevelComma:
        if ((type == kCommaToken && block_level_ == 0) || type == kEndOfFileToken) {
          state_ = State::kExpectQueryStart;
          Reset();
          list_->Append(MediaQuery::CreateNotAll());
        }
        return;
      case State::kSkipToBlockEnd:
        if (token.block_kind() == kTokenBlockEnd && block_level_ == 0) Skip();
        return;
      case State::kFinished:
        return;
    }
  }

  bool condition_;
  State state_;
  ParsedMediaQueryList* list_;
  int32_t block_level_ = 0;
  int32_t restrictor_ = kMediaRestrictorNone;
  RefString media_type_;
  bool type_set_ = false;
  RefString feature_;
  InlineVector<StyleToken, 4> values_;
  BufferVector<MediaFeatureExpression> expressions_;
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
  return MediaQueryListParser(false).Run(range);
}

ParsedMediaQueryList* ParsedMediaQueryList::ParseCondition(StyleTokenRange range) {
  return MediaQueryListParser(true).Run(range);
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

ParsedMediaQueryList::~ParsedMediaQueryList() {
  for (uint32_t i = 0; i < queries_.size(); ++i) MediaQuery::Destroy(queries_[i]);
}

void ParsedMediaQueryList::RemoveAt(uint32_t index) {
  MediaQuery::Destroy(queries_[index]);
  queries_.RemoveAt(index);
}

void ParsedMediaQueryList::Set(const RefString& text) {
  ParsedMediaQueryList* parsed = text.IsEmpty() ? Create() : ParseText(text);
  for (uint32_t i = 0; i < queries_.size(); ++i) MediaQuery::Destroy(queries_[i]);
  queries_.Clear();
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
