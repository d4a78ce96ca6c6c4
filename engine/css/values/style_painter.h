// StylePainter: what draws a painted image (paint(name, arguments...)) on request. The scripting
// layer installs the factory that makes one for a name and a document; the painted image value
// keeps the painter it got for its life. PaintImageObserver: through it a painter says that its
// image changed, and every client of the value repaints.
//
//   SetStylePainterFactory([](const RefString& name, Document& document,
//                             PaintImageObserver* observer) -> StylePainter* { ... });
//   observer->NotifyClients();      // the painter's output changed
//
// Painters are collected (made with MakeGarbageCollected) and traced by their value. Main thread.

#ifndef ENGINE_CSS_VALUES_STYLE_PAINTER_H_
#define ENGINE_CSS_VALUES_STYLE_PAINTER_H_

#include <stdint.h>

#include <vector>

#include "base/memory/ref_counted_object.h"
#include "engine/heap/ref_string.h"
#include "gfx2d/geometry.h"
#include "runtime_base/heap/gc_tracer.h"

namespace gfx2d {
class Image;
}

namespace engine {

using runtime_base::GcTracer;

class Document;
class GeneratedImageClient;
class PaintImageValue;
class PropertySyntax;
class TypedStyleValue;

class PaintImageObserver {
 public:
  explicit PaintImageObserver(PaintImageValue* value) : value_(value) {}
  // Tells every client of the value that its image changed.
  void NotifyClients() const;
  PaintImageValue* value() const { return value_; }

 private:
  PaintImageValue* value_;
};

class StylePainter {
 public:
  virtual ~StylePainter() = default;
  // The image for `client` at `size`. `arguments` holds the typed values of the arguments
  // parsed against the painter's syntaxes, in order (an argument whose value is a list gives one
  // typed value per item); it is null when arguments are switched off.
  virtual base::RefPtr<gfx2d::Image> Paint(const GeneratedImageClient& client, gfx2d::ISize size,
                                           int32_t zoom,
                                           const std::vector<TypedStyleValue*>* arguments) = 0;
  virtual bool KnownToBeOpaque() const { return false; }
  // The syntaxes of the input arguments, one per argument, in order.
  virtual std::vector<const PropertySyntax*> InputArgumentSyntaxes() const = 0;
  // Whether the painter's definition is there (its syntaxes known).
  virtual bool IsReady() const = 0;
  virtual void Trace(GcTracer* tracer) const {}
};

using StylePainterFactory = StylePainter* (*)(const RefString& name, Document& document,
                                              PaintImageObserver* observer);
// Installs the factory (null removes it: no value gets a painter then).
void SetStylePainterFactory(StylePainterFactory factory);
StylePainterFactory GetStylePainterFactory();

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_STYLE_PAINTER_H_
