// StyleTimingRecord: how long a document spent parsing style sheets and updating style before its
// first paint, for performance reporting. The sheet parser and style recalculation add their own
// durations; once the document's paint timing has a first-paint time, the sums stop growing.
// PaintTimingRecord: when the document was first painted (0 until then), set by the frame's paint.
//
//   StyleTimingRecord* timing = StyleTimingRecord::From(document);   // made on first use
//   timing->AddParseTime(0.002);
//   PaintTimingRecord::From(document)->MarkFirstPaint(StyleTimingNow());
//
// Both live with the document's style record and are null for a document without one. Main
// thread only.

#ifndef ENGINE_CSS_RULES_STYLE_TIMING_RECORD_H_
#define ENGINE_CSS_RULES_STYLE_TIMING_RECORD_H_

namespace engine {

class Document;

class PaintTimingRecord {
 public:
  static PaintTimingRecord* From(Document& document);
  // Seconds on the StyleTimingNow clock; 0 before the first paint.
  double first_paint() const { return first_paint_; }
  // Only the first paint counts; later paints leave the time as it is.
  void MarkFirstPaint(double seconds);

 private:
  double first_paint_ = 0;
};

class StyleTimingRecord {
 public:
  static StyleTimingRecord* From(Document& document);
  StyleTimingRecord(Document* document, PaintTimingRecord* paint_timing)
      : document_(document), paint_timing_(paint_timing) {}

  // Add `seconds` while the document has not been painted yet.
  void AddParseTime(double seconds);
  void AddUpdateTime(double seconds);

  Document* document() const { return document_; }
  double parse_time_before_first_paint() const { return parse_time_; }
  double update_time_before_first_paint() const { return update_time_; }

 private:
  bool BeforeFirstPaint() const { return paint_timing_->first_paint() == 0; }

  Document* document_;
  PaintTimingRecord* paint_timing_;
  double parse_time_ = 0;
  double update_time_ = 0;
};

// A monotonic clock in seconds for the durations above.
double StyleTimingNow();

}  // namespace engine

#endif  // ENGINE_CSS_RULES_STYLE_TIMING_RECORD_H_
