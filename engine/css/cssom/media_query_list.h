// MediaQueryList: the object a script gets for a media query text (matchMedia) and that elements
// with a media attribute use: a parsed query set, whether it matches now, and, when the
// document's media features change, whether that result flipped, so that the document's matcher
// fires a change event at it and calls its legacy listeners (addListener).
//
//   MediaQueryList* list = matcher->MatchMedia(text);   // registered with the matcher
//   bool now = list->Matches();                          // evaluated afresh
//   list->AddListener(listener);                         // kept once, in insertion order
//
// An empty query set matches every medium, as a media attribute without queries does. The list
// is an event target (its change event and onchange), follows its execution context (at its
// destruction it drops every listener) and holds the matcher and its query set (one reference).
// Collected; main thread only.

#ifndef ENGINE_CSS_CSSOM_MEDIA_QUERY_LIST_H_
#define ENGINE_CSS_CSSOM_MEDIA_QUERY_LIST_H_

#include <stdint.h>

#include <vector>

#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/heap/ref_string.h"

namespace engine {

class DocumentMediaMatcher;
class MediaQueryList;
class ParsedMediaQueryList;

// A legacy listener: called with the list after its result flipped, at the next animation frame
// (once however often the result flipped before it). A listener belongs to the list it was kept
// by. Collected; subclasses trace their own members in TraceListener.
class MediaQueryListListener : public MediaQueryChangeListener {
 public:
  virtual void Call(MediaQueryList* list) = 0;
  // Whether this listener stands for the same callback as `other` (adding it twice keeps one).
  virtual bool SameAs(const MediaQueryListListener* other) const { return this == other; }
  virtual void TraceListener(GcTracer* tracer) const {}

  // Calls the listener with its list unless the list no longer keeps it (removed before the
  // frame, or its context went).
  void NotifyMediaQueryChanged() final;
  void Trace(GcTracer* tracer) const final;
  MediaQueryList* list() const { return list_; }
  void set_list(MediaQueryList* list) { list_ = list; }

 private:
  MediaQueryList* list_ = nullptr;
};

class MediaQueryList final : public EventTargetWithStore, public LifecycleObserver {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // A list over `queries` (a reference is taken; null is an empty set) for `context` (may be
  // null), added to the matcher's lists and evaluated once.
  static MediaQueryList* Create(ExecutionContext* context, DocumentMediaMatcher* matcher,
                                ParsedMediaQueryList* queries);
  MediaQueryList(DocumentMediaMatcher* matcher, ParsedMediaQueryList* queries);
  ~MediaQueryList() override;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "MediaQueryList"; }
  ExecutionContext* GetExecutionContext() const override { return context(); }
  void Trace(GcTracer* tracer) const override;

  // The queries' text ("screen and (min-width: 100px)"); the empty text for an empty set.
  RefString Media() const;
  // Evaluates again; true when the result changed.
  bool UpdateMatches();
  // The result now (evaluated afresh).
  bool Matches();
  bool matches_dirty() const { return matches_dirty_ != 0; }

  // Null is ignored; a listener already kept keeps its place. A kept listener belongs to this list.
  void AddListener(MediaQueryListListener* listener);
  // Null and listeners never added are ignored.
  void RemoveListener(MediaQueryListListener* listener);
  const std::vector<MediaQueryListListener*>& listeners() const { return listeners_; }

  // Told by the matcher when media features changed: when the result flipped, appends the
  // legacy listeners to `to_notify` and answers whether change event listeners want the event;
  // false without appending when nothing changed.
  bool MediaStateChanged(std::vector<MediaQueryListListener*>* to_notify);
  // Whether the list must stay alive for its listeners: never once its context is gone.
  bool HasPendingActivity() const override;
  void OnContextDestroyed() override;

 private:
  DocumentMediaMatcher* matcher_;
  ParsedMediaQueryList* queries_;
  std::vector<MediaQueryListListener*> listeners_;
  uint8_t matches_dirty_ = 1;
  uint8_t matches_ = 0;
};

// The name of the list's change event ("change").
const RefString& MediaQueryListChangeEventType();

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_MEDIA_QUERY_LIST_H_
