// BeforeTextInsertedEvent: the engine's own event that editing dispatches at the editable root
// before it inserts typed or pasted text, so a text control can shorten the text to what its
// length limit allows. It does not bubble and cannot be cancelled; its text may be replaced by a
// default handler, and the edit inserts what the event holds after dispatch.
//
//   auto* event = engine::BeforeTextInsertedEvent::Create(text);
//   engine::DispatchEventOrQueue(editor, event->CreateDispatchRecord());
//   insert(event->text());
//
// Collected heap; main thread only.

#ifndef ENGINE_HTML_FORMS_BEFORE_TEXT_INSERTED_EVENT_H_
#define ENGINE_HTML_FORMS_BEFORE_TEXT_INSERTED_EVENT_H_

#include "engine/dom/events/event.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string.h"
#include "engine/html/forms/form_names.h"

namespace engine {

class BeforeTextInsertedEvent final : public Event {
 public:
  static BeforeTextInsertedEvent* Create(const RefString& text) {
    return MakeGarbageCollected<BeforeTextInsertedEvent>(text);
  }
  explicit BeforeTextInsertedEvent(const RefString& text)
      : Event(GetFormNames().before_text_inserted_event.string(), false, false, false,
              EventTimeNow()),
        text_(text) {
    SetTrusted();
  }

  const char* InterfaceName() const override { return "BeforeTextInsertedEvent"; }
  const RefString& text() const { return text_; }
  void SetText(const RefString& text) { text_ = text; }

 private:
  RefString text_;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_BEFORE_TEXT_INSERTED_EVENT_H_
