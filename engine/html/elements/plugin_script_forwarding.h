// Plug-in script forwarding: what script reaches through an element that shows a plug-in: names
// the element itself does not have are read from, and written to, the plug-in's scriptable object.
//
//   engine::InstallPlugInObjectForwarding(template->InstanceTemplate(), &PlugInObjectOfWrapper);
//   // script: element.volume reads plugin_object.volume when plugin_object has an own `volume`
//
// The interceptor counts feature kPlugInPropertyReadFeature on each read and
// kPlugInPropertyWriteFeature on each write, then forwards: a read answers the plug-in object's
// own property of that name; a write goes to the plug-in object unless only the element has the
// property. Symbols are never forwarded. The element classes (the frame layer's object and embed
// elements) answer which object that is. Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_PLUGIN_SCRIPT_FORWARDING_H_
#define ENGINE_HTML_ELEMENTS_PLUGIN_SCRIPT_FORWARDING_H_

#include <stdint.h>
#include <v8.h>

namespace engine {

inline constexpr uint16_t kPlugInPropertyReadFeature = 1840;
inline constexpr uint16_t kPlugInPropertyWriteFeature = 1841;

// The plug-in's scriptable object of the element behind `holder` (a wrapper), or empty.
using PlugInObjectLookup = v8::Local<v8::Object> (*)(v8::Local<v8::Object> holder,
                                                     v8::Isolate* isolate);

// Installs the forwarding interceptor on the instances of an element interface.
void InstallPlugInObjectForwarding(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> instance,
                                   PlugInObjectLookup lookup);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_PLUGIN_SCRIPT_FORWARDING_H_
