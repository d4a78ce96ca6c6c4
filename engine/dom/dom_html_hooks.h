// DomHtmlHooks: what the node tree asks of the HTML element classes and of the vector-graphics
// element classes, declared here and implemented by those layers at start-up: the element
// factories by local name.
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

class Document;
class Element;
class QualifiedName;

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
};

}  // namespace engine

#endif  // ENGINE_DOM_DOM_HTML_HOOKS_H_
