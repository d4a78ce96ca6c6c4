// TextInsertionEvent: the engine's own event that editing dispatches at the editing root before
// it inserts typed or pasted text, so a text control can shorten the text to what its length
// limit allows. It does not bubble, is cancelable and not composed; its text may be replaced by a
// listener or a default handler, and the edit inserts what the event holds after dispatch.
//
//   auto* event = engine::TextInsertionEvent::Create(text);
//   engine::DispatchEventOrQueue(editor, event->CreateDispatchRecord());
//   insert(event->text());
//
// Collected heap; main thread only.

#ifndef ENGINE_HTML_FORMS_TEXT_INSERTION_EVENT_H_
#define ENGINE_HTML_FORMS_TEXT_INSERTION_EVENT_H_

#include "engine/dom/events/event.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string.h"
#include "engine/html/forms/form_names.h"

namespace engine {

class TextInsertionEvent final : public Event {
 public:
  static TextInsertionEvent* Create(const RefString& text) {
    return MakeGarbageCollected<TextInsertionEvent>(text);
  }
  explicit TextInsertionEvent(const RefString& text)
      : Event(GetFormNames().before_text_inserted_event.string(), false, true, false,
              EventTimeNow()),
        text_(text) {
    SetTrusted();
  }

  const char* InterfaceName() const override { return "TextInsertionEvent"; }
  const RefString& text() const { return text_; }
  void SetText(const RefString& text) { text_ = text; }

 private:
  RefString text_;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_TEXT_INSERTION_EVENT_H_
