// PluginElement: an element that shows a plug-in (an embedded object), as far as script
// reaches through it: names the element itself does not have are read from, and written to, the
// plug-in's scriptable object.
//
//   auto* element = engine::MakeGarbageCollected<engine::PluginElement>();
//   element->SetScriptableObject(isolate, plugin_object);
//   // script: element.volume reads plugin_object.volume when plugin_object has an own `volume`
//
// The element's named-property interceptor counts feature kPlugInPropertyReadFeature on each read
// and kPlugInPropertyWriteFeature on each write, then forwards: a read answers the plug-in
// object's own property of that name; a write goes to the plug-in object unless only the element
// has the property. Symbols are never forwarded. This is the least real plug-in element: it has
// no attributes, loading or plug-in process; the embedded-content element classes replace it.
// The scriptable object is held by a traced handle, which never reaches into the script engine
// when the element dies. Lives on the collected heap of its thread.

#ifndef ENGINE_HTML_ELEMENTS_PLUGIN_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_PLUGIN_ELEMENT_H_

#include <stdint.h>
#include <v8.h>

#include "engine/bindings/core/traced_script_handle.h"
#include "engine/bindings/core/wrappable_object.h"

namespace engine {

class ScriptWorld;

inline constexpr uint16_t kPlugInPropertyReadFeature = 1840;
inline constexpr uint16_t kPlugInPropertyWriteFeature = 1841;

class PluginElement final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  PluginElement() : scriptable_object_(this) {}

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override { scriptable_object_.Trace(tracer); }

  // The plug-in's scriptable object, or empty when the plug-in has none.
  v8::Local<v8::Object> ScriptableObject(v8::Isolate* isolate) const;
  void SetScriptableObject(v8::Isolate* isolate, v8::Local<v8::Object> object);

 private:
  TracedScriptHandle scriptable_object_;
};

// The interface template of plug-in elements for `world`'s class.
v8::Local<v8::FunctionTemplate> PlugInElementTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world);

// The forwarding itself, for the interceptor of a plug-in element's wrapper (the holder): the
// plug-in object's own property `name`, or nothing; and the write to the plug-in object, or
// nothing when only the element has the property.
void GetPlugInObjectProperty(v8::Local<v8::String> name,
                             const v8::PropertyCallbackInfo<v8::Value>& info);
void SetPlugInObjectProperty(v8::Local<v8::String> name, v8::Local<v8::Value> value,
                             const v8::PropertyCallbackInfo<v8::Value>& info);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_PLUGIN_ELEMENT_H_
