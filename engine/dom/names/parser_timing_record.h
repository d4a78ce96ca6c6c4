// ParserTimingRecord: when the parser of a document started and stopped and how long it was
// blocked, read by the page's load timing. The start is taken when the document first makes a
// parser; the stop when the content-loaded dispatch begins, unless the parser was cut off
// (detached) before it finished: then the parse has no stop time, and nothing changes after.
//
//   const engine::ParserTimingRecord& timing = engine::ParserTimingRecord::ForDocument(*document);
//   double took = timing.parser_stop() - timing.parser_start();   // seconds
//
// Times are seconds of the monotonic clock, 0 while unset. Each change counts (change_count) and
// is told to the loader client of the frame showing the document (NotifyChanged). Main thread
// only.

#ifndef ENGINE_DOM_NAMES_PARSER_TIMING_RECORD_H_
#define ENGINE_DOM_NAMES_PARSER_TIMING_RECORD_H_

#include <stdint.h>

namespace engine {

class Document;

class ParserTimingRecord {
 public:
  explicit ParserTimingRecord(Document* document) : document_(document) {}

  // The document's record, made on first use.
  static ParserTimingRecord& ForDocument(Document& document);

  // Records the start once (a later parser of the document keeps the first start), unless the
  // parser was detached.
  void MarkParserStart(double now);
  // Records the stop when the parse started, has no stop yet and was not cut off.
  void MarkParserStop(double now);
  // The parser went away before parsing finished: no value changes from now on.
  void MarkParserDetached() { detached_ = true; }
  // Adds `seconds` of time the parser spent blocked (to the flagged total too when `flagged`);
  // only while the parse runs: before the start, after the stop and once detached it is
  // dropped.
  void AddBlockedTime(double seconds, bool flagged);
  // Counts a change and tells the loader client of the frame that shows the document (not a
  // frame that moved on to another document, nor one still showing its first empty document).
  void NotifyChanged();

  double parser_start() const { return parser_start_; }
  double parser_stop() const { return parser_stop_; }
  double blocked_time() const { return blocked_time_; }
  double flagged_blocked_time() const { return flagged_blocked_time_; }
  bool detached() const { return detached_; }
  uint32_t change_count() const { return change_count_; }

 private:
  Document* document_;
  double parser_start_ = 0;
  double parser_stop_ = 0;
  double blocked_time_ = 0;
  double flagged_blocked_time_ = 0;
  bool detached_ = false;
  uint32_t change_count_ = 0;
};

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_PARSER_TIMING_RECORD_H_
