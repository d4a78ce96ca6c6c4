// Event-handler content attributes: the table from an attribute name (onclick, onload, ...) to
// its event type, and the listener an attribute installs. The listener keeps the attribute's
// text and compiles it, on first use, as a function of one parameter `event` in the element's
// scope chain (the document, then the element, in front of the window) in the main world of the
// element's frame; it runs as event_handler_invocation.h tells (a false result cancels the
// event). The window's error handler set through the body's attribute is compiled with the five
// parameters of the error form (event, source, lineno, colno, error). One attribute installs one
// listener per event type: setting it again replaces it, removing it removes it.
//
//   const engine::InternedString& type = engine::EventTypeForHandlerAttribute(*name);  // or null
//   engine::SetEventHandlerAttribute(element, type, value);    // null value: removes
//
// Names with a namespace are never handler attributes. Main thread only.

#ifndef ENGINE_HTML_EVENT_HANDLER_ATTRIBUTES_H_
#define ENGINE_HTML_EVENT_HANDLER_ATTRIBUTES_H_

#include <stddef.h>

#include <span>

#include "engine/dom/names/qualified_name.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Element;
class EventTarget;

// One handler of the tables: its name (onclick) and event type (click).
struct HandlerAttributeEntry {
  InternedString name;
  InternedString type;
};

// The number of handler attributes the table knows.
size_t HandlerAttributeCount();
// The handler attributes of every HTML element, in table order (HandlerAttributeCount() of them).
std::span<const HandlerAttributeEntry> HandlerAttributes();
// The event type of a handler attribute, or the null string.
const InternedString& EventTypeForHandlerAttribute(const QualifiedName& name);
// The window's own handlers (onpopstate, onmessage, onhashchange, ...): properties of the window,
// and of the body and frameset elements, which forward them to their window, as the attributes of
// those two elements do. None of them is in the table above.
std::span<const HandlerAttributeEntry> WindowOnlyHandlers();
// Whether `element` is a body or frameset element, whose window handlers are its window's.
bool ForwardsWindowHandlers(const Element& element);
// The event type of one of the window's own handlers by its attribute name, or the null string.
const InternedString& EventTypeForWindowOnlyHandler(const QualifiedName& name);
// Whether `type` is the event type of one of the window's own handlers.
bool IsWindowOnlyHandler(const InternedString& type);
// Whether the body element's handler of `type` is the window's (blur, error, focus, load, resize,
// scroll).
bool IsWindowReflectingHandler(const InternedString& type);
// The name of the one parameter of a compiled handler attribute ("event"), made on first use and
// kept for the process; AttributeEventParameterName is its interned form.
const RefString& EventHandlerParameterName();
const InternedString& AttributeEventParameterName();
// Installs the listener of `value` for `type` on `target`, replacing the one an attribute
// installed before; a null value only removes it. `element` gives the scope chain and the
// document (it is `target` for element attributes; the body's attributes may target the window).
// `line` is the zero-based line of the document the attribute was parsed from (-1 when script
// set it): the handler's lines, in its errors too, count from there.
void SetEventHandlerAttribute(Element& element, const InternedString& type, const RefString& value,
                              EventTarget* target = nullptr, int32_t line = -1);

}  // namespace engine

#endif  // ENGINE_HTML_EVENT_HANDLER_ATTRIBUTES_H_
