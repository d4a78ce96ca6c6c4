// CanvasElement: the canvas element as far as its size and its image's serialisation go: the
// width and height attributes (300 x 150 by default) and toBlob, which hands a snapshot of the
// pixels to a CanvasBlobCreator. The origin-clean flag says whether the page may read the pixels.
//
//   canvas->ToBlob(callback, type, quality, &errors);   // SecurityError when tainted
//
// FIXME: the rendering contexts arrive with the canvas drawing work; until then the pixels are
// the blank bitmap (transparent black) and nothing taints the canvas but SetOriginTainted.
// Main thread only; a node of its document's heap.

#ifndef ENGINE_HTML_CANVAS_CANVAS_ELEMENT_H_
#define ENGINE_HTML_CANVAS_CANVAS_ELEMENT_H_

#include <stdint.h>

#include "engine/dom/nodes/element.h"

namespace engine {

class BindingErrorState;
class BlobCallback;

inline constexpr int32_t kDefaultCanvasWidth = 300;
inline constexpr int32_t kDefaultCanvasHeight = 150;

class CanvasElement final : public HtmlElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  static CanvasElement* Create(Document& document);
  explicit CanvasElement(Document* document);

  // The attributes as non-negative integers; a missing or invalid one gives the default.
  int32_t width() const;
  int32_t height() const;
  void SetWidth(uint32_t width);
  void SetHeight(uint32_t height);

  bool OriginClean() const { return origin_clean_; }
  void SetOriginTainted() { origin_clean_ = false; }

  // Serialises the pixels as `type` ("image/png", "image/jpeg" or "image/webp" in any case;
  // anything else gives PNG) at `quality` (0..1 for JPEG and WebP; other values the default) and
  // later calls `callback` with the blob. A tainted canvas throws SecurityError and calls
  // nothing; a canvas without pixels, or one too large to snapshot, calls back with null.
  void ToBlob(BlobCallback* callback, const RefString& type, double quality,
              BindingErrorState* errors);

  // The kind of the creator for a type text.
  static int32_t MimeKindOf(const RefString& type);

 private:
  bool origin_clean_ = true;
};

// Registers the element class with the markup layer's factory; once at start-up.
void InstallCanvasElementClass();

}  // namespace engine

#endif  // ENGINE_HTML_CANVAS_CANVAS_ELEMENT_H_
