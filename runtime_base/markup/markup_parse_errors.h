// MarkupParseErrors: the parse errors of one parse, counted, with the first few kept with the
// line and column where they arose. Markup is never refused: an error is noted and parsing goes
// on as the HTML Standard says.
//
//   errors.Record("eof-in-tag", line, column);
//   errors.count();                          // every error
//   errors.first()[0].name;                  // "eof-in-tag"
//
// Names are the HTML Standard's error codes for tokenizer errors and short texts of our own for
// tree-construction errors; they are static strings. One parser's, on its thread.

#ifndef RUNTIME_BASE_MARKUP_MARKUP_PARSE_ERRORS_H_
#define RUNTIME_BASE_MARKUP_MARKUP_PARSE_ERRORS_H_

#include <stdint.h>

#include <vector>

namespace runtime_base {

struct MarkupParseError {
  const char* name;
  uint32_t line;    // from 0
  uint32_t column;  // from 0
};

class MarkupParseErrors {
 public:
  static constexpr size_t kKept = 64;

  void Record(const char* name, uint32_t line, uint32_t column) {
    ++count_;
    if (first_.size() < kKept) first_.push_back(MarkupParseError{name, line, column});
  }
  uint64_t count() const { return count_; }
  const std::vector<MarkupParseError>& first() const { return first_; }

 private:
  uint64_t count_ = 0;
  std::vector<MarkupParseError> first_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_MARKUP_MARKUP_PARSE_ERRORS_H_
