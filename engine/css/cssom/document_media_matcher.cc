#include "engine/css/cssom/document_media_matcher.h"

#include <algorithm>

#include "engine/css/cssom/document_style_objects_state.h"
#include "engine/css/cssom/media_query_list.h"
#include "engine/css/cssom/media_query_list_event.h"
#include "engine/css/media/media_query_evaluator.h"
#include "engine/css/media/parsed_media_query_list.h"
#include "engine/dom/events/event.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

DocumentMediaMatcher* DocumentMediaMatcher::For(Document& document) {
  DocumentStyleObjectsState* state = DocumentStyleObjectsState::Of(document);
  return state != nullptr ? state->EnsureMediaMatcher() : nullptr;
}

DocumentMediaMatcher* EnsureMediaQueryListRegistry(Document& document) {
  return DocumentMediaMatcher::For(document);
}

DocumentMediaMatcher::DocumentMediaMatcher(Document* document) : document_(document) {}

DocumentMediaMatcher::~DocumentMediaMatcher() = default;

const MediaEvaluator& DocumentMediaMatcher::Evaluator() {
  if (test_evaluator_ != nullptr) return *test_evaluator_;
  DocumentStyleObjectsState* state =
      document_ != nullptr ? DocumentStyleObjectsState::Of(*document_) : nullptr;
  if (state != nullptr) return state->EnsureMediaQueryEvaluator();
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
  if (document_ == nullptr) return nullptr;
  // An empty text gives an empty set, which matches.
  ParsedMediaQueryList* queries = ParsedMediaQueryList::ParseText(text);
  MediaQueryList* list = MediaQueryList::Create(document_, this, queries);
  ParsedMediaQueryList::Release(queries);
  return list;
}

void DocumentMediaMatcher::AddList(MediaQueryList* list) { lists_.Add(list); }

void DocumentMediaMatcher::AddViewportListener(ViewportChangeListener* listener) {
  if (listener != nullptr) viewport_listeners_.Add(listener);
}

void DocumentMediaMatcher::RemoveViewportListener(ViewportChangeListener* listener) {
  if (document_ == nullptr) return;
  viewport_listeners_.Remove(viewport_listeners_.Find(listener));
}

void DocumentMediaMatcher::MediaFeaturesChanged() {
  if (document_ == nullptr) return;
  // Every list is evaluated now; what their flips call for waits for the next frame, where a
  // listener queued by several flips before it is called once.
  std::vector<MediaQueryListListener*> legacy;
  // Rooted for the walk: making events allocates, and a collection then must not take a list
  // that is still being walked.
  std::vector<GcRootHandle<MediaQueryList>> lists(lists_.begin(), lists_.end());
  AnimationFrameQueue* queue = document_->EnsureAnimationFrameQueue();
  for (const GcRootHandle<MediaQueryList>& list : lists) {
    bool wants_event = list->MediaStateChanged(&legacy);
    if (!wants_event) continue;
    Event* event = MediaQueryListEvent::Create(list.Get());
    // A second change before the frame finds this list's event waiting and adds none.
    queue->QueueEventOncePerFrame(event);
  }
  if (legacy.empty()) return;
  queue->QueueMediaQueryListeners(
      std::vector<MediaQueryChangeListener*>(legacy.begin(), legacy.end()));
}

void DocumentMediaMatcher::QueueListenerNotifications() {
  if (document_ == nullptr || viewport_listeners_.IsEmpty() || viewport_notification_queued_) {
    return;
  }
  viewport_notification_queued_ = true;
  // The task holds no roots: listeners keep their elements, and roots held by a task of the
  // document's own queue would keep the whole document alive for as long as no frame comes. The
  // matcher lives as long as the document that keeps it, and so as long as the document's queue
  // and its tasks. The listeners told are those registered when the frame runs.
  document_->EnsureAnimationFrameQueue()->QueueFrameTask(
      [matcher = this] { matcher->NotifyViewportListeners(); });
}

void DocumentMediaMatcher::NotifyViewportListeners() {
  viewport_notification_queued_ = false;
  // Rooted for the walk: a listener's work may collect, and may add or remove listeners.
  std::vector<GcRootHandle<ViewportChangeListener>> listeners(viewport_listeners_.begin(),
                                                              viewport_listeners_.end());
  for (const auto& listener : listeners) listener->NotifyViewportChanged();
}

void DocumentMediaMatcher::Trace(GcTracer* tracer) const {
  tracer->TraceMember(document_);
  // Note: a list that nothing but this registry reaches and that has no listener can never be
  // observed again, so the registry holds it weakly; lists with listeners are kept, so that
  // their listeners still hear changes.
  for (MediaQueryList* list : lists_) {
    if (list->HasPendingActivity()) tracer->TraceMember(list);
  }
  lists_.Trace(tracer);
  viewport_listeners_.Trace(tracer);
}

}  // namespace engine
