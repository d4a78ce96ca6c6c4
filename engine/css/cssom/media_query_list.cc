/*
 * Evaluates a query set against the matcher's environment and remembers the last result, so that a
 * later evaluation can tell whether it flipped. Create registers the list and takes the first
 * result; MediaStateChanged then compares with it and hands out the legacy listeners. Those
 * listeners check back with their list when they are finally notified.
 */
#include "engine/css/cssom/media_query_list.h"

#include <algorithm>

#include "engine/css/cssom/document_media_matcher.h"
#include "engine/css/media/parsed_media_query_list.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

const RefString& MediaQueryListChangeEventType() {
  // Allocated once and never deleted, so the returned reference stays valid for the life of the
  // process.
  static const RefString* type = [] {
    auto* text = new RefString();
    MakeRefString(text, "change");
    return text;
  }();
  return *type;
}

MediaQueryList* MediaQueryList::Create(ExecutionContext* context, DocumentMediaMatcher* matcher,
                                       ParsedMediaQueryList* queries) {
  auto* list = MakeGarbageCollected<MediaQueryList>(matcher, queries);
  list->SetContext(context);
  if (matcher != nullptr && matcher->document() != nullptr) matcher->AddList(list);
  // Sets the baseline for flips: matches_ starts at 0, so without this a list that matches from
  // the start would report a flip at its first media change.
  list->UpdateMatches();
  return list;
}

MediaQueryList::MediaQueryList(DocumentMediaMatcher* matcher, ParsedMediaQueryList* queries)
    : matcher_(matcher), queries_(queries) {
  ParsedMediaQueryList::AddReference(queries_);
}

MediaQueryList::~MediaQueryList() { ParsedMediaQueryList::Release(queries_); }

void MediaQueryList::Trace(GcTracer* tracer) const {
  tracer->TraceMember(matcher_);
  for (MediaQueryListListener* listener : listeners_) tracer->TraceMember(listener);
  EventTargetWithStore::Trace(tracer);
}

RefString MediaQueryList::Media() const {
  if (queries_ != nullptr) return queries_->ToText();
  RefString empty;
  MakeRefString(&empty, "");
  return empty;
}

bool MediaQueryList::UpdateMatches() {
  matches_dirty_ = 0;
  // Note: an empty set (or none) matches every medium, as media queries define it.
  bool result = true;
  if (queries_ != nullptr && queries_->size() != 0 && matcher_ != nullptr) {
    result = queries_->Evaluate(matcher_->Evaluator());
  }
  if (result == (matches_ != 0)) return false;
  matches_ = result ? 1 : 0;
  return true;
}

bool MediaQueryList::Matches() {
  UpdateMatches();
  return matches_ != 0;
}

void MediaQueryList::AddListener(MediaQueryListListener* listener) {
  if (listener == nullptr) return;
  for (MediaQueryListListener* kept : listeners_) {
    if (kept->SameAs(listener)) return;
  }
  // Only a listener that is really kept gets its list; a duplicate returns above, untouched.
  listener->set_list(this);
  listeners_.push_back(listener);
}

void MediaQueryListListener::NotifyMediaQueryChanged() {
  if (list_ == nullptr) return;
  const std::vector<MediaQueryListListener*>& kept = list_->listeners();
  // Compares pointers, not SameAs: if a callback was removed and added again as a new listener
  // object, the old queued object stays silent.
  if (std::find(kept.begin(), kept.end(), this) == kept.end()) return;
  Call(list_);
}

void MediaQueryListListener::Trace(GcTracer* tracer) const {
  tracer->TraceMember(list_);
  TraceListener(tracer);
}

void MediaQueryList::RemoveListener(MediaQueryListListener* listener) {
  if (listener == nullptr) return;
  auto found =
      std::find_if(listeners_.begin(), listeners_.end(),
                   [listener](MediaQueryListListener* kept) { return kept->SameAs(listener); });
  if (found != listeners_.end()) listeners_.erase(found);
}

bool MediaQueryList::MediaStateChanged(std::vector<MediaQueryListListener*>* to_notify) {
  matches_dirty_ = 1;
  if (!UpdateMatches()) return false;
  // Appended even when the answer below is false: the return value speaks only for change event
  // listeners.
  to_notify->insert(to_notify->end(), listeners_.begin(), listeners_.end());
  return HasEventListeners(InternedString(MediaQueryListChangeEventType()));
}

bool MediaQueryList::HasPendingActivity() const {
  // Checked before the listeners, so a list without a context can be collected whatever it still
  // holds.
  if (context() == nullptr) return false;
  if (!listeners_.empty()) return true;
  return HasEventListeners(InternedString(MediaQueryListChangeEventType()));
}

void MediaQueryList::OnContextDestroyed() {
  // Swapping with an empty vector also frees the buffer, which clear() would keep.
  std::vector<MediaQueryListListener*>().swap(listeners_);
  RemoveAllListeners();
}

}  // namespace engine
