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

#ifndef ENGINE_DOM_DOM_HTML_HOOKS_H_
#define ENGINE_DOM_DOM_HTML_HOOKS_H_

#include <stdint.h>

namespace engine {

class CustomElementRegistry;
class Document;
class Element;
class HtmlElement;
class MutablePropertySet;
class QualifiedName;
class RefString;
struct AttributeChange;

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
  // The document dispatched DOMContentLoaded; without an HTML layer it is complete at once.
  virtual void DocumentFinishedParsing(Document& document);
  // The custom element registry of the document's window (made on first request), or null when
  // the document has no window.
  virtual CustomElementRegistry* CustomElementRegistryOf(Document& document) { return nullptr; }
  // The document's load-event delay count fell to 0.
  virtual void LoadEventDelayCountReachedZero(Document& document) {}
};

}  // namespace engine

#endif  // ENGINE_DOM_DOM_HTML_HOOKS_H_
