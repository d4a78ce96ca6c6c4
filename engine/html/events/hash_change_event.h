// HashChangeEvent: the event a window hears when its document's URL changes only in its fragment
// (a fragment link, location.hash, a move through the session history), carrying the URL before
// and after; with its script interface ("HashChangeEvent": oldURL, newURL, and a constructor
// taking {oldURL, newURL} beside the event members).
//
//   window->DispatchTrustedEvent(engine::HashChangeEvent::Create(old_url, new_url));
//
// document.createEvent("HashChangeEvent") makes one with empty URLs. Collected; main thread only.

#ifndef ENGINE_HTML_EVENTS_HASH_CHANGE_EVENT_H_
#define ENGINE_HTML_EVENTS_HASH_CHANGE_EVENT_H_

#include <string>

#include "engine/dom/events/event.h"

namespace engine {

class HashChangeEvent final : public Event {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // A "hashchange" event: neither bubbling nor cancelable, stamped now.
  static HashChangeEvent* Create(const std::string& old_url, const std::string& new_url);
  HashChangeEvent() = default;
  HashChangeEvent(const RefString& type, const EventInit& init, RefString old_url,
                  RefString new_url);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "HashChangeEvent"; }

  // Null texts read as the empty string.
  const RefString& old_url() const { return old_url_; }
  const RefString& new_url() const { return new_url_; }

 private:
  RefString old_url_;
  RefString new_url_;
};

// Installs the creator of document.createEvent("HashChangeEvent") (start-up).
void InstallHashChangeEventCreator();

}  // namespace engine

#endif  // ENGINE_HTML_EVENTS_HASH_CHANGE_EVENT_H_
