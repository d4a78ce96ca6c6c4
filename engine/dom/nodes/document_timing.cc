// The document's timing marks and its parser's timing record: setting them, their trace marks and
// the notice to the loader client of the frame that shows the document.

#include <math.h>

#include <limits>

#include "base/time/time_values.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_recorder.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/parser_timing_record.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_timing_marks.h"

namespace engine {
namespace {

// The trace names of the marks, in the order of DocumentTimingMarks::Mark.
constexpr const char* kMarkNames[] = {
    "domLoading",  "domInteractive", "domContentLoadedEventStart", "domContentLoadedEventEnd",
    "domComplete", "firstLayout",
};
static_assert(std::size(kMarkNames) == DocumentTimingMarks::kMarkCount);

// Events that carry their own timestamp.
constexpr uint32_t kExplicitTimestampFlag = 0x20;

double NowSeconds() {
  return static_cast<double>(base::MonotonicTime::Now().ToMicroseconds()) / 1e6;
}

// Seconds as whole microseconds, clamped to the 64-bit range (NaN gives 0).
int64_t SecondsToMicroseconds(double seconds) {
  const double micros = seconds * 1e6;
  if (!(micros == micros)) return 0;
  if (micros >= static_cast<double>(std::numeric_limits<int64_t>::max())) {
    return std::numeric_limits<int64_t>::max();
  }
  if (micros <= static_cast<double>(std::numeric_limits<int64_t>::min())) {
    return std::numeric_limits<int64_t>::min();
  }
  return static_cast<int64_t>(micros);
}

void TellLoaderClient(const Document* document) {
  if (document == nullptr || !DocumentTimingIsReported(*document)) return;
  DomServices::Current().frame->DidChangeDocumentTiming(document->frame());
}

}  // namespace

bool DocumentTimingIsReported(const Document& document) {
  InProcessFrame* frame = document.frame();
  if (frame == nullptr) return false;
  DomFrameHooks* frames = DomServices::Current().frame;
  return frames->DocumentOfFrame(frame) == &document && frames->LoaderState(frame) >= 2;
}

InProcessFrame* DocumentTimingMarks::Frame() const {
  return document_ != nullptr ? document_->frame() : nullptr;
}

void DocumentTimingMarks::NotifyChanged() const { TellLoaderClient(document_); }

void DocumentTimingMarks::SetMark(Mark mark) {
  if (marks_[mark] != 0) return;
  marks_[mark] = NowSeconds();
  static const base::TraceCategory* const category =
      base::GetCategoryEnabled(kDocumentTimingTraceCategory);
  if (category->IsEnabledForScope()) {
    const char* names[] = {"frame"};
    uint8_t types[] = {base::kTraceArgPointer};
    base::TraceArgumentValue values[] = {base::TraceArgumentValue::FromPointer(Frame())};
    base::GetTraceRecorder()->AddTraceEvent('R', category, kMarkNames[mark], nullptr, 0, 0,
                                            base::CurrentTraceThreadId(),
                                            SecondsToMicroseconds(marks_[mark]), 1, names, types,
                                            values, nullptr, kExplicitTimestampFlag);
  }
  NotifyChanged();
}

ParserTimingRecord& ParserTimingRecord::ForDocument(Document& document) {
  return document.EnsureParserTimingRecord();
}

void ParserTimingRecord::MarkParserStart(double now) {
  if (detached_ || parser_start_ > 0) return;
  parser_start_ = now;
  NotifyChanged();
}

void ParserTimingRecord::MarkParserStop(double now) {
  if (detached_ || parser_start_ == 0 || parser_stop_ > 0) return;
  parser_stop_ = now;
  NotifyChanged();
}

void ParserTimingRecord::AddBlockedTime(double seconds, bool flagged) {
  if (detached_ || parser_start_ == 0 || parser_stop_ > 0) return;
  // Note: only a real duration counts; a negative or NaN one from a broken clock is dropped.
  if (!(seconds >= 0) || isinf(seconds)) return;
  blocked_time_ += seconds;
  if (flagged) flagged_blocked_time_ += seconds;
  NotifyChanged();
}

void ParserTimingRecord::NotifyChanged() {
  ++change_count_;
  TellLoaderClient(document_);
}

}  // namespace engine
