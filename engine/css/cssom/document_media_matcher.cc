#include "engine/css/cssom/document_media_matcher.h"

#include <algorithm>

#include "engine/css/cssom/media_query_list.h"
#include "engine/css/media/media_query_evaluator.h"
#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/document.h"
#include "engine/dom/events/event.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

DocumentMediaMatcher* DocumentMediaMatcher::For(Document& document) {
  StyleEngineState* state = document.style_engine();
  return state != nullptr ? state->EnsureMediaMatcher() : nullptr;
}

DocumentMediaMatcher::DocumentMediaMatcher(Document* document) : document_(document) {}

DocumentMediaMatcher::~DocumentMediaMatcher() = default;

const MediaEvaluator& DocumentMediaMatcher::Evaluator() {
  if (test_evaluator_ != nullptr) return *test_evaluator_;
  if (document_ != nullptr && document_->style_engine() != nullptr) {
    return document_->style_engine()->EnsureMediaQueryEvaluator();
  }
  // Without a document: the screen medium and no feature values (every expression matches).
  RefString screen;
  MakeRefString(&screen, "screen");
  test_evaluator_ = std::make_unique<MediaEvaluator>(screen, nullptr);
  return *test_evaluator_;
}

void DocumentMediaMatcher::SetEnvironmentForTesting(const MediaEnvironment* environment) {
  if (environment == nullptr) {
    test_evaluator_.reset();
    return;
  }
  test_evaluator_ = std::make_unique<MediaEvaluator>(RefString(), environment);
}

MediaQueryList* DocumentMediaMatcher::MatchMedia(const RefString& text) {
  // An empty text gives an empty set, which matches.
  ParsedMediaQueryList* queries = ParsedMediaQueryList::ParseText(text);
  MediaQueryList* list = MediaQueryList::Create(document_, this, queries);
  ParsedMediaQueryList::Release(queries);
  return list;
}

void DocumentMediaMatcher::AddList(MediaQueryList* list) {
  DropCollectedLists();
  if (std::find(lists_.begin(), lists_.end(), list) == lists_.end()) lists_.push_back(list);
}

void DocumentMediaMatcher::DropCollectedLists() {
  lists_.erase(std::remove(lists_.begin(), lists_.end(), nullptr), lists_.end());
}

void DocumentMediaMatcher::RemoveList(MediaQueryList* list) {
  lists_.erase(std::remove(lists_.begin(), lists_.end(), list), lists_.end());
}

void DocumentMediaMatcher::MediaFeaturesChanged() {
  // Evaluate every list first, so that listeners see all results settled; each legacy listener
  // is remembered with the list that collected it.
  std::vector<MediaQueryListListener*> legacy;
  std::vector<MediaQueryList*> legacy_lists;
  std::vector<MediaQueryList*> with_events;
  DropCollectedLists();
  // Rooted for the walk: listeners run script, and a collection then must not take a list that
  // lost its listeners on the way.
  std::vector<GcRootHandle<MediaQueryList>> lists(lists_.begin(), lists_.end());
  for (const GcRootHandle<MediaQueryList>& list : lists) {
    if (list->MediaStateChanged(&legacy)) with_events.push_back(list.Get());
    legacy_lists.resize(legacy.size(), list.Get());
  }
  for (MediaQueryList* list : with_events) {
    list->DispatchTrustedEvent(
        Event::CreateWithCurrentTime(MediaQueryListChangeEventType(), false, false));
  }
  // A listener removed by an earlier one is no longer called (nor kept alive by this walk).
  for (size_t i = 0; i < legacy.size(); ++i) {
    const auto& kept = legacy_lists[i]->listeners();
    if (std::find(kept.begin(), kept.end(), legacy[i]) != kept.end()) {
      legacy[i]->Call(legacy_lists[i]);
    }
  }
}

void DocumentMediaMatcher::Trace(GcTracer* tracer) const {
  tracer->TraceMember(document_);
  // Note: a list that nothing but this registry reaches and that has no listener can never be
  // observed again, so it is held weakly (its slot is cleared when it is collected); lists with
  // listeners are kept, so that their listeners still hear changes.
  for (MediaQueryList* const& list : lists_) {
    if (list == nullptr) continue;
    if (list->HasPendingActivity()) {
      tracer->TraceMember(list);
    } else {
      tracer->TraceWeakMember(&list);
    }
  }
}

}  // namespace engine
