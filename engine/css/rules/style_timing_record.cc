/*
 * Finds a document's two timing records through its DocumentRulesState, and adds durations to the
 * sums only while the first-paint time is still 0, a value it leaves once and does not return to.
 */
#include "engine/css/rules/style_timing_record.h"

#include <chrono>

#include "engine/css/rules/document_rules_state.h"
#include "engine/dom/nodes/document.h"

namespace engine {

PaintTimingRecord* PaintTimingRecord::From(Document& document) {
  DocumentRulesState* state = DocumentRulesState::Of(document);
  return state != nullptr ? state->EnsurePaintTiming() : nullptr;
}

void PaintTimingRecord::MarkFirstPaint(double seconds) {
  // A clock reading of exactly 0 would read as "not painted": keep the smallest later time.
  if (first_paint_ == 0) first_paint_ = seconds > 0 ? seconds : 1e-9;
}

StyleTimingRecord* StyleTimingRecord::From(Document& document) {
  DocumentRulesState* state = DocumentRulesState::Of(document);
  return state != nullptr ? state->EnsureStyleTiming() : nullptr;
}

void StyleTimingRecord::AddParseTime(double seconds) {
  if (BeforeFirstPaint()) parse_time_ += seconds;
}

void StyleTimingRecord::AddUpdateTime(double seconds) {
  if (BeforeFirstPaint()) update_time_ += seconds;
}

double StyleTimingNow() {
  using Clock = std::chrono::steady_clock;
  // The epoch of steady_clock is unspecified, so a reading means something only when set against
  // another reading of the same clock.
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

}  // namespace engine
