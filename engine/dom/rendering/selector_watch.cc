/*
 * Keeps a count of matching elements per selector text and turns moves between zero and non-zero
 * into two pending sets, reported to the frame in batches. UpdateSelectorMatches changes the
 * counts and sets and arms a zero-delay timer; TimerFired lets one firing pass without changes,
 * then sends and clears both sets. A text is in at most one set, because entering one first tries
 * to cancel its entry in the other.
 */
#include "engine/dom/rendering/selector_watch.h"

#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// The address that keys the watch among the document's supplements.
const char kSelectorWatchKey = 0;

std::vector<RefString> TextsOf(InternedStringSet& set) {
  std::vector<RefString> texts;
  texts.reserve(set.size());
  set.ForEach([&](auto& bucket) { texts.push_back(RefString(bucket.key)); });
  return texts;
}

}  // namespace

SelectorWatch::SelectorWatch(Document* document) : document_(document) {
  // The frame's runner while the document has a frame; otherwise the thread's own.
  report_timer_.Bind([this] { TimerFired(); },
                     [this]() -> base::RefPtr<base::TaskRunner> {
                       if (document_->frame() == nullptr) return nullptr;
                       return DomServices::Current().html->TaskRunnerFor(*document_, 2);
                     });
}

SelectorWatch::~SelectorWatch() {
  // Stopped first because its bound operation captures this watch.
  report_timer_.Stop();
  removed_.Clear();
  added_.Clear();
  match_counts_.Clear();
}

SelectorWatch* SelectorWatch::From(Document* document) {
  if (SelectorWatch* existing = FromIfExists(document)) return existing;
  auto* watch = MakeGarbageCollected<SelectorWatch>(document);
  document->ProvideSupplement(&kSelectorWatchKey, watch);
  return watch;
}

SelectorWatch* SelectorWatch::FromIfExists(const Document* document) {
  return static_cast<SelectorWatch*>(document->Supplement(&kSelectorWatchKey));
}

void SelectorWatch::UpdateSelectorMatches(const std::vector<RefString>& removed,
                                          const std::vector<RefString>& added) {
  bool changed = false;
  for (const RefString& text : removed) {
    if (text.IsNull()) continue;
    auto* entry = match_counts_.Find(text.record());
    if (entry == nullptr) continue;
    changed = true;
    if (entry->value > 1) {
      --entry->value;
      continue;
    }
    // Entries are dropped at one rather than kept at zero, so a new entry in the loop below means
    // a first match.
    match_counts_.Remove(entry);
    // A selector that gained and lost its match between two reports is told neither way.
    if (!added_.RemoveKey(text.record())) removed_.Add(text.record());
  }
  // Removals run first, so a text with count 1 in both lists leaves and re-enters, and the pending
  // sets end as they were.
  for (const RefString& text : added) {
    if (text.IsNull()) continue;
    auto [entry, is_new] = match_counts_.Add(text.record(), 0);
    ++entry->value;
    changed = true;
    if (!is_new) continue;
    if (!removed_.RemoveKey(text.record())) added_.Add(text.record());
  }
  if (!changed) return;
  if (added_.size() != 0 || removed_.size() != 0) {
    // Every change restarts the wait for a quiet turn.
    settle_count_ = 0;
    // A timer already running is left alone; the zeroed count makes its next firing wait once
    // more.
    if (!report_timer_.IsActive()) report_timer_.Start(base::Duration(), KILN_FROM_HERE);
    return;
  }
  // Everything cancelled out: nothing is left to report.
  if (report_timer_.IsActive()) {
    settle_count_ = 0;
    report_timer_.Stop();
  }
}

void SelectorWatch::TimerFired() {
  // A change starts the timer at count 0: the first firing sets it to 1 and starts again, the
  // second reports. A change between the two puts it back to 0, so one more firing passes first.
  if (settle_count_ < 1) {
    ++settle_count_;
    report_timer_.Start(base::Duration(), KILN_FROM_HERE);
    return;
  }
  if (InProcessFrame* frame = document_->frame()) {
    std::vector<RefString> added = TextsOf(added_);
    std::vector<RefString> removed = TextsOf(removed_);
    DomServices::Current().frame->SelectorMatchesChanged(frame, added, removed);
  }
  // Cleared even without a frame, so those changes are not reported later; the match counts stay.
  added_.Clear();
  removed_.Clear();
  settle_count_ = 0;
}

void SelectorWatch::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(document_);
  // With no watched rules the style hooks are not looked up at all.
  if (watched_rules_.empty()) return;
  DomStyleHooks& hooks = *DomServices::Current().style;
  for (const StyleRule* rule : watched_rules_) {
    if (rule != nullptr) hooks.TraceStyleRule(rule, tracer);
  }
}

int32_t SelectorWatch::MatchCount(const RefString& text) const {
  if (text.IsNull()) return 0;
  auto* entry = match_counts_.Find(text.record());
  return entry == nullptr ? 0 : entry->value;
}

}  // namespace engine
