// ProgressEvent and ResourceProgressEvent: the progress events of loads: whether the total is
// known, how much of how much has loaded, and for a resource its URL.
//
//   auto* event = engine::MakeGarbageCollected<engine::ProgressEvent>(type, true, 50, 100);
//
// Both are made not bubbling, not cancelable and not composed, stamped now; the empty one is
// document.createEvent's. Script makes progress events with the ProgressEvent constructor, whose
// dictionary adds lengthComputable, loaded and total to the event's flags; a resource's progress
// event shows the ProgressEvent interface too. Collected; main thread only.

#ifndef ENGINE_DOM_EVENTS_PROGRESS_EVENT_H_
#define ENGINE_DOM_EVENTS_PROGRESS_EVENT_H_

#include <stdint.h>

#include <string>

#include "engine/dom/events/event.h"

namespace engine {

class ProgressEvent : public Event {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // The empty event of document.createEvent.
  ProgressEvent() = default;
  // Not bubbling, not cancelable, not composed, stamped now.
  ProgressEvent(const RefString& type, bool length_computable, uint64_t loaded, uint64_t total);
  static ProgressEvent* Create(const RefString& type, bool length_computable, uint64_t loaded,
                               uint64_t total);
  // The script constructor's event: the dictionary's flags and progress, stamped now.
  ProgressEvent(const RefString& type, const EventInit& init, bool length_computable,
                uint64_t loaded, uint64_t total);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "ProgressEvent"; }

  bool length_computable() const { return length_computable_; }
  uint64_t loaded() const { return loaded_; }
  uint64_t total() const { return total_; }

 private:
  bool length_computable_ = false;
  uint64_t loaded_ = 0;
  uint64_t total_ = 0;
};

// A progress event of a resource's load, with the resource's URL.
class ResourceProgressEvent final : public ProgressEvent {
 public:
  ResourceProgressEvent(const RefString& type, bool length_computable, uint64_t loaded,
                        uint64_t total, std::string url);

  const char* InterfaceName() const override { return "ResourceProgressEvent"; }
  const std::string& url() const { return url_; }

 private:
  std::string url_;
};

v8::Local<v8::FunctionTemplate> ProgressEventTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_PROGRESS_EVENT_H_
