// DocumentMediaMatcher: a document's registry of media query lists and viewport listeners, and
// the evaluator the lists share. It makes the lists scripts ask for (matchMedia) and, when the
// document's media features change (a viewport resize, a new device scale), re-evaluates every
// list, oldest first, and queues for the document's next animation frame a change event at each
// list whose result flipped and that has change listeners (one per list per frame, however many
// changes come before it), and the legacy listeners those lists collected, in the same order and
// each once per frame; the frame dispatches the events before it notifies the listeners.
// After a viewport change the viewport listeners are called at the next frame, oldest first.
//
//   DocumentMediaMatcher* matcher = DocumentMediaMatcher::For(*document);
//   MediaQueryList* list = matcher->MatchMedia(text);      // "" gives an empty set: matches
//   matcher->MediaFeaturesChanged();                        // queued: nothing runs yet
//   document->EnsureAnimationFrameQueue()->ServiceAnimationFrame();   // events, then listeners
//
// The lists are held weakly, in creation order, except those with listeners (so their listeners
// keep working while the document lives); lists nobody can observe any more go with the next
// collection. The matcher is kept by the document's style record. The evaluator is the
// document's (the frame's live values) unless a test gives an environment. Collected; main thread
// only.

#ifndef ENGINE_CSS_CSSOM_DOCUMENT_MEDIA_MATCHER_H_
#define ENGINE_CSS_CSSOM_DOCUMENT_MEDIA_MATCHER_H_

#include <memory>
#include <vector>

#include "engine/heap/linked_hash_set.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;
class MediaEnvironment;
class MediaEvaluator;
class MediaQueryList;

using runtime_base::GcTracer;

// Told at the next animation frame after the document's viewport changed. Collected.
class ViewportChangeListener {
 public:
  virtual ~ViewportChangeListener() = default;
  virtual void NotifyViewportChanged() = 0;
  virtual void Trace(GcTracer* tracer) const {}
};

class DocumentMediaMatcher {
 public:
  // The document's matcher, made on first use (null for a document without a style record).
  static DocumentMediaMatcher* For(Document& document);
  explicit DocumentMediaMatcher(Document* document);
  ~DocumentMediaMatcher();

  Document* document() const { return document_; }
  // The evaluator the lists use, made on first use.
  const MediaEvaluator& Evaluator();
  // Evaluates against `environment` from now on (tests); null returns to the document's.
  void SetEnvironmentForTesting(const MediaEnvironment* environment);

  // A new list for a media query text, registered here; null without a document.
  MediaQueryList* MatchMedia(const RefString& text);
  void AddList(MediaQueryList* list);
  // The registered lists, oldest first; collected ones leave at the collection.
  const WeakLinkedHashSet<MediaQueryList>& lists() const { return lists_; }

  // Listeners are kept once each, in the order they were first added.
  void AddViewportListener(ViewportChangeListener* listener);
  // Unregistered listeners (and null) are ignored.
  void RemoveViewportListener(ViewportChangeListener* listener);
  const LinkedHashSet<ViewportChangeListener>& viewport_listeners() const {
    return viewport_listeners_;
  }

  // Re-evaluates every list after a media feature changed and queues the notifications; see the
  // top of the file. Nothing without a document.
  void MediaFeaturesChanged();
  // The viewport changed: queues the viewport listeners' calls for the next frame (the document
  // tells it from its viewport-dependent styles' change). Nothing without a document.
  void QueueListenerNotifications();
  // The frame's part: every viewport listener registered now is told, oldest first.
  void NotifyViewportListeners();

  void Trace(GcTracer* tracer) const;

 private:
  Document* document_;
  WeakLinkedHashSet<MediaQueryList> lists_;
  LinkedHashSet<ViewportChangeListener> viewport_listeners_;
  // A frame task that tells the viewport listeners waits (one per frame however many changes).
  bool viewport_notification_queued_ = false;
  std::unique_ptr<MediaEvaluator> test_evaluator_;
};

// The document's media query list registry (its matcher), made on first use; null for a document
// without a style record. Elements that keep media query lists or viewport listeners of their own
// (an image's width-described candidates, a picture source's media condition) register here.
DocumentMediaMatcher* EnsureMediaQueryListRegistry(Document& document);

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_DOCUMENT_MEDIA_MATCHER_H_
