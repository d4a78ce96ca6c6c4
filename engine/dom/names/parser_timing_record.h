// ParserTimingRecord: when the parser of a document started and stopped, read by the page's load
// timing. The start is taken when the document first makes a parser; the stop when parsing
// finishes, unless the parser was cut off (detached) before it finished: then the parse has no
// stop time.
//
//   const engine::ParserTimingRecord& timing = engine::ParserTimingRecord::ForDocument(*document);
//   double took = timing.parser_stop() - timing.parser_start();   // seconds
//
// Times are seconds of the monotonic clock, 0 while unset. Each recorded time counts as a change
// (change_count), so a reader knows whether to look again. Main thread only.

#ifndef ENGINE_DOM_NAMES_PARSER_TIMING_RECORD_H_
#define ENGINE_DOM_NAMES_PARSER_TIMING_RECORD_H_

#include <stdint.h>

namespace engine {

class Document;

class ParserTimingRecord {
 public:
  // The document's record, made on first use.
  static ParserTimingRecord& ForDocument(Document& document);

  // Records the start once (a later parser of the document keeps the first start).
  void MarkParserStart(double now);
  // Records the stop when the parse started, has no stop yet and was not cut off.
  void MarkParserStop(double now);
  // The parser went away before parsing finished.
  void MarkParserDetached() { detached_ = true; }
  void NotifyChanged() { ++change_count_; }

  double parser_start() const { return parser_start_; }
  double parser_stop() const { return parser_stop_; }
  bool detached() const { return detached_; }
  uint32_t change_count() const { return change_count_; }

 private:
  double parser_start_ = 0;
  double parser_stop_ = 0;
  bool detached_ = false;
  uint32_t change_count_ = 0;
};

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_PARSER_TIMING_RECORD_H_
