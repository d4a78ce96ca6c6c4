// DocumentTimingMarks: when the main steps of a document's loading happened: the start of
// parsing (dom loading), the document becoming interactive, the content-loaded dispatch's start
// and end, the document becoming complete and its first layout with no sheet pending. Each mark
// is set once; setting one emits a trace mark (when the document-timing category records) and
// tells the loader client of the frame showing the document, as the parser's record does.
//
//   document->timing_marks().MarkDomInteractive();       // a second call changes nothing
//   double at = document->timing_marks().dom_interactive();   // seconds, 0 while unset
//
// A part of its Document; times are seconds of the monotonic clock. Main thread only.

#ifndef ENGINE_DOM_NODES_DOCUMENT_TIMING_MARKS_H_
#define ENGINE_DOM_NODES_DOCUMENT_TIMING_MARKS_H_

#include <stdint.h>

namespace engine {

class Document;
class InProcessFrame;

// The trace category of the marks.
inline constexpr char kDocumentTimingTraceCategory[] = "kiln.document_timing";

class DocumentTimingMarks {
 public:
  enum Mark : uint32_t {
    kDomLoading,
    kDomInteractive,
    kContentLoadedStart,
    kContentLoadedEnd,
    kDomComplete,
    kFirstLayout,
    kMarkCount,
  };

  explicit DocumentTimingMarks(Document* document) : document_(document) {}
  DocumentTimingMarks(const DocumentTimingMarks&) = delete;
  DocumentTimingMarks& operator=(const DocumentTimingMarks&) = delete;

  // Each sets its mark to now, unless it is set already.
  void MarkDomLoading() { SetMark(kDomLoading); }
  void MarkDomInteractive() { SetMark(kDomInteractive); }
  void MarkContentLoadedStart() { SetMark(kContentLoadedStart); }
  void MarkContentLoadedEnd() { SetMark(kContentLoadedEnd); }
  void MarkDomComplete() { SetMark(kDomComplete); }
  void MarkFirstLayout() { SetMark(kFirstLayout); }

  // The mark in seconds, 0 while unset.
  double Get(Mark mark) const { return marks_[mark]; }
  double dom_loading() const { return marks_[kDomLoading]; }
  double dom_interactive() const { return marks_[kDomInteractive]; }
  double content_loaded_start() const { return marks_[kContentLoadedStart]; }
  double content_loaded_end() const { return marks_[kContentLoadedEnd]; }
  double dom_complete() const { return marks_[kDomComplete]; }
  double first_layout() const { return marks_[kFirstLayout]; }

  // The owning document's frame, or null.
  InProcessFrame* Frame() const;
  // Tells the loader client of the frame showing the document that its timing changed.
  void NotifyChanged() const;

 private:
  void SetMark(Mark mark);

  double marks_[kMarkCount] = {};
  Document* document_;
};

// Whether a timing change of `document` reaches its frame's loader client: the frame shows the
// document and has committed a load (it is not showing its first empty document).
bool DocumentTimingIsReported(const Document& document);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_DOCUMENT_TIMING_MARKS_H_
