// TextEvent: the event of the `textInput` type that editing dispatches before it inserts text
// typed, composed, pasted or dropped: the text (or, for a paste of markup, the fragment), where it
// came from (its input type: 3 for a paste; typing passes its own) and how a paste is to be
// inserted (smart replace, matching the surrounding style). Script interface "TextEvent" (data).
//
//   engine::TextEvent* event = engine::TextEvent::Create(window, text, /*input_type=*/0);
//   event->SetTrusted();   // callers mark what they dispatch
//
// Every event but the empty one bubbles, is cancelable and composed, stamped with the current
// time. Collected heap; main thread only.

#ifndef ENGINE_HTML_EVENTS_TEXT_EVENT_H_
#define ENGINE_HTML_EVENTS_TEXT_EVENT_H_

#include <stdint.h>
#include <v8.h>

#include "engine/dom/events/ui_event.h"

namespace engine {

class DocumentFragment;

// The input type of a text event made for a paste.
inline constexpr int32_t kTextEventInputTypePaste = 3;

class TextEvent final : public UIEvent {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // The empty event of document.createEvent: no type, neither bubbling nor cancelable.
  TextEvent() = default;
  TextEvent(const RefString& type, const UIEventInit& init, int64_t time_stamp)
      : UIEvent(type, init, time_stamp) {}

  static TextEvent* CreateEmpty();
  // Typed text in `view` (may be null).
  static TextEvent* Create(EventTarget* view, const RefString& data, int32_t input_type);
  // A paste of plain text: input type 3, no fragment, the style not matched.
  static TextEvent* CreateForPlainTextPaste(EventTarget* view, const RefString& data,
                                            bool should_smart_replace);
  // A paste of markup: input type 3, the fragment, the empty text as its data.
  static TextEvent* CreateForFragmentPaste(EventTarget* view, DocumentFragment* fragment,
                                           bool should_smart_replace, bool should_match_style);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "TextEvent"; }
  void Trace(GcTracer* tracer) const override;

  int32_t input_type() const { return input_type_; }
  const RefString& data() const { return data_; }
  DocumentFragment* pasting_fragment() const { return pasting_fragment_; }
  bool should_smart_replace() const { return should_smart_replace_; }
  bool should_match_style() const { return should_match_style_; }
  // Whether the text's source already sent the before-input for it (an input method's committed
  // text, which the page is told of with a before-input it cannot cancel): the default handling
  // then sends none of its own.
  bool before_input_sent() const { return before_input_sent_; }
  void set_before_input_sent() { before_input_sent_ = true; }

 private:
  static TextEvent* CreateBubbling(EventTarget* view);

  int32_t input_type_ = 0;
  RefString data_;
  DocumentFragment* pasting_fragment_ = nullptr;
  bool should_smart_replace_ = false;
  bool should_match_style_ = false;
  bool before_input_sent_ = false;
};

v8::Local<v8::FunctionTemplate> TextEventTemplate(v8::Isolate* isolate, const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_HTML_EVENTS_TEXT_EVENT_H_
