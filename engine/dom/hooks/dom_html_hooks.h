// DomHtmlHooks: what the node tree asks of the HTML element classes and of the vector-graphics
// element classes, declared here and implemented by those layers at start-up: the element
// factories by local name, the attributes every HTML element shares (direction, language, event
// handlers, presentation) and what follows the end of a document's parsing (its load).
//
//   engine::Element* element = engine::DomServices::Current().html->CreateHtmlElement(
//       *tag, *document, engine::kCreatedByParser);
//
// Without them the inert hooks make no element, and the document makes a generic element of the
// namespace (an HTML element with flags 0xE101C, any other with 0xE100C). Main thread only.

#ifndef ENGINE_DOM_HOOKS_DOM_HTML_HOOKS_H_
#define ENGINE_DOM_HOOKS_DOM_HTML_HOOKS_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "engine/dom/names/console_message.h"

namespace v8 {
class Isolate;
class TryCatch;
}  // namespace v8

namespace engine {

class CustomElementRegistry;
class Document;
class EventTarget;
class ExecutionContext;
class Element;
class Event;
class HtmlElement;
class MutablePropertySet;
class PropertySet;
class QualifiedName;
class RefString;
class ScriptTimerRegistry;
struct AttributeChange;

// What a link element's rel, sizes and type declare, as the document's icon and manifest
// queries read it: the icon kind (0 none, else one of 1, 2 and 4), the rel flags (bit 0x4: a
// manifest) and the sizes the icon is offered in.
struct LinkDeclaration {
  int32_t icon_kind = 0;
  uint8_t rel_flags = 0;
  std::vector<int32_t> icon_sizes;
};

// Creation flags of element creation.
inline constexpr int32_t kCreatedByScript = 0;
inline constexpr int32_t kCreatedByParser = 1;
inline constexpr int32_t kCreatedByCloning = 2;

class DomHtmlHooks {
 public:
  virtual ~DomHtmlHooks() = default;

  // The element of an element class for the tag, or null when no class takes the name.
  virtual Element* CreateHtmlElement(QualifiedName* tag, Document& document, int32_t flags) = 0;
  virtual Element* CreateSvgElement(QualifiedName* tag, Document& document, int32_t flags) = 0;

  // The document parser appended `element` to its document (not a fragment's root).
  virtual void ElementInsertedByParser(Element& element) {}
  // The shared attribute handler of HTML elements, after the element's own bookkeeping.
  virtual void HtmlAttributeChanged(HtmlElement& element, const AttributeChange& change) {}
  // An HTML element's children changed (after the node tree's own steps).
  virtual void HtmlChildrenChanged(HtmlElement& element) {}
  // The presentation attributes every HTML element shares.
  virtual bool IsSharedPresentationAttribute(const HtmlElement& element,
                                             const QualifiedName* name) {
    return false;
  }
  virtual void ApplySharedPresentationAttributeStyle(HtmlElement& element,
                                                     const QualifiedName* name,
                                                     const RefString& value,
                                                     MutablePropertySet* style) {}
  // The style of the element's presentation attributes (shared between elements with the same
  // tag and presentation attributes); none without an HTML layer.
  virtual const PropertySet* BuildPresentationStyle(Element& element) { return nullptr; }
  // Whether the element's direction comes from its content, and that direction (1 left to
  // right, 0 right to left).
  virtual bool HasDirAuto(const Element& element) { return false; }
  // Whether the element is an editing host (its contenteditable attribute says it is, or it is
  // the root element of a document in design mode); editing hosts take the focus.
  virtual bool IsEditingHost(const Element& element) { return false; }
  virtual int32_t AutoDirectionality(const Element& element) { return 1; }
  // The document dispatched DOMContentLoaded; without an HTML layer it is complete at once.
  virtual void DocumentFinishedParsing(Document& document);
  // A script opened the document again (document.open()): once the new parse finishes, its
  // window completes the document and fires its load event again.
  virtual void DocumentOpenedByScript(Document& document) {}
  // The custom element registry of the document's window (made on first request), or null when
  // the document has no window.
  virtual CustomElementRegistry* CustomElementRegistryOf(Document& document) { return nullptr; }
  // The document's load-event delay timer fired (its delay count fell to 0 on an earlier
  // task): the window checks whether loading completed.
  virtual void LoadEventDelayTimerFired(Document& document) {}
  // A message for the console of the document's window; dropped without an HTML layer.
  virtual void AddConsoleMessage(Document& document, const ConsoleMessage& message) {}
  // The runner of the document's tasks of `type` (its window's); null: the thread's current one.
  virtual base::RefPtr<base::TaskRunner> TaskRunnerFor(Document& document, int32_t type) {
    return nullptr;
  }
  // The parser's look-ahead found a resource the document will ask for (`kind`: the preload
  // kinds of runtime_base/markup/tokenized_chunk.h; `url` resolved); nothing without an HTML
  // layer.
  virtual void PreloadResource(Document& document, const std::string& url, int32_t kind) {}
  // Parsing finished: what was fetched ahead and not taken by an element is let go.
  virtual void ClearPreloads(Document& document) {}
  // The document's window (the view of the user-interface events made for its nodes), or null.
  virtual EventTarget* WindowOf(Document& document) { return nullptr; }
  // The visual viewport object of the document's window (made on first request), or null.
  virtual EventTarget* VisualViewportOf(Document& document) { return nullptr; }
  // Dispatches `event` trusted at the listeners of the document's window with the document as
  // its target (before-unload); true when dispatched. False without an HTML layer, and the
  // caller then dispatches it at the window itself.
  virtual bool DispatchEventAt(Document& document, Event* event) { return false; }
  // The script timers of the document's window (made on first request), or null without one.
  virtual ScriptTimerRegistry* TimersOf(Document& document) { return nullptr; }
  // The clock of the document's window (its performance timeline, in milliseconds) into `now`;
  // false when the document has no window.
  virtual bool WindowClockNow(Document& document, double* now) { return false; }
  // A script callback the node tree called for the document's page (a mutation observer's)
  // threw what `try_catch` caught: reported as the page's other uncaught script errors are;
  // dropped without an HTML layer.
  virtual void ReportCallbackException(Document& document, v8::Isolate* isolate,
                                       const v8::TryCatch& try_catch) {}

  // Declared links: what the HTML link element `link` declares. Without an HTML layer a link
  // declares nothing.
  virtual LinkDeclaration DescribeLink(Element& link) { return LinkDeclaration(); }
  // The document's tasks paused (or resumed): the scripts its script runner holds wait (or
  // run again). Nothing without an HTML layer.
  virtual void SetScriptRunnerPaused(Document& document, bool paused) {}
};

// What `try_catch` caught from a script callback of `owner`, reported through the HTML layer's
// ReportCallbackException when `owner` is a document; dropped otherwise.
void ReportDocumentCallbackException(ExecutionContext* owner, v8::Isolate* isolate,
                                     const v8::TryCatch& try_catch);

}  // namespace engine

#endif  // ENGINE_DOM_HOOKS_DOM_HTML_HOOKS_H_
