// MediaQueryListEvent: the change event a media query list gets after its result flipped. It
// carries the list's media text and its result at the change, so a listener reads what the
// change was even when the list has moved on by the time the event is dispatched.
//
//   MediaQueryListEvent* event = MediaQueryListEvent::Create(list);   // media, matches now
//   event->matches();
//
// Made not bubbling, not cancelable, stamped now, of the list's change type. Collected; main
// thread only.

#ifndef ENGINE_CSS_CSSOM_MEDIA_QUERY_LIST_EVENT_H_
#define ENGINE_CSS_CSSOM_MEDIA_QUERY_LIST_EVENT_H_

#include "engine/dom/events/event.h"
#include "engine/heap/ref_string.h"

namespace engine {

class MediaQueryList;

class MediaQueryListEvent final : public Event {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  // An event for `list`, its target set to the list.
  static MediaQueryListEvent* Create(MediaQueryList* list);
  MediaQueryListEvent(MediaQueryList* list, const RefString& media, bool matches);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "MediaQueryListEvent"; }
  void Trace(GcTracer* tracer) const override;

  MediaQueryList* list() const { return list_; }
  const RefString& media() const { return media_; }
  bool matches() const { return matches_ != 0; }

 private:
  MediaQueryList* list_;
  RefString media_;
  uint8_t matches_;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_MEDIA_QUERY_LIST_EVENT_H_
