// Helpers over a style sheet's source text that the inspection agents share: the value of a
// trailing comment directive ("/*# name=value */") and the table that turns character offsets into
// lines and columns and back.
//
//   RefString url = ExtractCommentDirectiveValue(text, kSourceUrlDirective);
//   LineEndTable lines(text);
//   uint32_t line, column;
//   lines.LineColumnOfOffset(offset, &line, &column);

#ifndef ENGINE_INSPECTOR_STYLE_SHEET_TEXT_H_
#define ENGINE_INSPECTOR_STYLE_SHEET_TEXT_H_

#include <stdint.h>

#include <vector>

#include "engine/heap/ref_string.h"

namespace engine {

// The directive names: the source URL's is also the name of the source-URL member on the wire.
inline constexpr char kSourceUrlDirective[] = "sourceURL";
inline constexpr char kSourceMapDirective[] = "sourceMappingURL";

// The value of the last comment in `text` of the form "/*# name=value */" (an at sign may stand
// for '#', a TAB for the space). The value ends at the first line feed and is stripped of white
// space; empty when there is no such comment or the value holds a quote, an angle bracket or
// white space.
RefString ExtractCommentDirectiveValue(const RefString& text, const char* name);

// One entry per line: the offset of the line feed that ends it, the last entry being the text's
// length. Lines and columns count from 0.
class LineEndTable {
 public:
  explicit LineEndTable(const RefString& text);

  // False when the line does not exist or the column lies beyond the line's end (the position
  // right after its last character is allowed).
  bool OffsetOfLineColumn(uint32_t line, uint32_t column, uint32_t* offset) const;
  void LineColumnOfOffset(uint32_t offset, uint32_t* line, uint32_t* column) const;
  const std::vector<uint32_t>& ends() const { return ends_; }

 private:
  std::vector<uint32_t> ends_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_STYLE_SHEET_TEXT_H_
