// EmbeddedContentElement: what the layout layer asks of an element that may show embedded content
// (the object and embed elements): which kind of box it wants now, and what to tell it once its
// box is laid out. The elements themselves live in the frame layer, above layout; the layout layer
// finds this part of them with a cross cast.
//
//   if (auto* embedded = dynamic_cast<engine::EmbeddedContentElement*>(&element)) {
//     if (embedded->EmbeddedBoxKind() == engine::kEmbeddedBoxObject) ...   // a replaced box
//   }
//
// Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_EMBEDDED_CONTENT_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_EMBEDDED_CONTENT_ELEMENT_H_

#include <stdint.h>

namespace engine {

// The box an embedded-content element asks for: the one its display gives (fallback content
// shows inside it), or a replaced box of the default object size that shows a plug-in and no
// children. An element showing an image asks for the box its display gives and replaces its
// content with the image through its style.
inline constexpr int32_t kEmbeddedBoxGeneric = 0;
inline constexpr int32_t kEmbeddedBoxObject = 1;

class EmbeddedContentElement {
 public:
  virtual int32_t EmbeddedBoxKind() const = 0;
  // The replaced box was laid out with this content size in CSS pixels (told on every change).
  virtual void EmbeddedBoxResized(int32_t width, int32_t height) = 0;

 protected:
  ~EmbeddedContentElement() = default;
};

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_EMBEDDED_CONTENT_ELEMENT_H_
