// WrapperTypeRecord: the static per-interface record kept in internal field 0 of every wrapper and
// keying the interface-template maps.
//
//   const engine::WrapperTypeRecord kWidgetRecord = {
//       engine::kEngineOwnedWrapperTag, &WidgetTemplate, nullptr, nullptr, nullptr, "Widget",
//       engine::kWrapperClassIdOther << 1};
//
// Records are static data; nothing here changes after start-up, so any thread may read them.
//
// A class whose bindings lie in a folder above its own keeps its record in its own folder, holding
// what names the interface (tag, name, flags, parent) and none of its operations, and the bindings'
// unit fills those in while the program starts, through a WrapperTypeRecordBinding at namespace
// scope. So no unit of the class's folder names a function of its bindings:
//
//   // node.cc, the class's folder:
//   constinit WrapperTypeRecord Node::kWrapperTypeRecord = {
//       kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "Node", kWrapperClassIdNode << 1};
//   // node_bindings.cc:
//   const WrapperTypeRecordBinding kNodeBinding(Node::kWrapperTypeRecord, &NodeTemplate,
//                                               &TraceNodeWrappers);

#ifndef ENGINE_BINDINGS_SUPPORT_WRAPPER_TYPE_RECORD_H_
#define ENGINE_BINDINGS_SUPPORT_WRAPPER_TYPE_RECORD_H_

#include <stdint.h>

namespace v8 {
class Isolate;
template <class T>
class Local;
class Context;
class Function;
class FunctionTemplate;
class Object;
}  // namespace v8

namespace engine {

class ScriptWorld;
class WrappableObject;
class WrapperTraceHook;

// Owner tag of the records of the document engine's own interfaces.
inline constexpr uint32_t kEngineOwnedWrapperTag = 1;

// Wrapper class ids of traced wrapper handles (bits 1 and 2 of the flag word).
inline constexpr uint16_t kWrapperClassIdNode = 1;
inline constexpr uint16_t kWrapperClassIdOther = 2;
// Flag word bits.
// The interface's prototype object inherits from the context's error prototype (it is not tagged
// with its record).
inline constexpr uint32_t kWrapperPrototypeInheritsFromError = 1u << 0;
inline constexpr uint32_t kWrapperClassIdMask = 0x6;
inline constexpr uint32_t kWrapperMayHavePendingActivity = 1u << 3;
inline constexpr uint32_t kWrapperIndependentHandle = 1u << 4;
// The interface is the engine's own (a proxy, a holder, another kind of global): the window does
// not expose its interface object.
inline constexpr uint32_t kWrapperNotExposedOnWindow = 1u << 5;

// The interface template of one interface for a world class: (engine instance, world).
using InterfaceTemplateGetter = v8::Local<v8::FunctionTemplate> (*)(v8::Isolate*,
                                                                    const ScriptWorld&);
// Installs the members switched on for one context on a new interface object: (context, world,
// prototype object, interface object, interface template).
using InterfaceObjectInstaller = void (*)(v8::Local<v8::Context>, const ScriptWorld&,
                                          v8::Local<v8::Object>, v8::Local<v8::Function>,
                                          v8::Local<v8::FunctionTemplate>);

struct WrapperTypeRecord {
  uint32_t owner_tag;
  InterfaceTemplateGetter template_getter;
  // Engine collector tracing of the native object (joined later with the script collector).
  void (*trace)(void* tracer, const WrappableObject* object);
  // Names the objects the native keeps reachable from script in one step to a
  // WrapperEdgeVisitor (wrapper_edge_visitor.h); null when it keeps none.
  void (*trace_wrappers)(void* visitor, const WrappableObject* object);
  // Not read by the binding runtime yet (installation extras of later interfaces).
  const void* reserved;
  const char* interface_name;
  uint32_t flags;
  // The parent interface's record, whose interface object is this one's prototype; null for none.
  const WrapperTypeRecord* parent = nullptr;
  // Called with each new interface object of the interface; may be null.
  InterfaceObjectInstaller install = nullptr;

  uint16_t WrapperClassId() const {
    return static_cast<uint16_t>((flags & kWrapperClassIdMask) >> 1);
  }
};

// Fills in the operations of a record its class's folder holds (see the top of this file). Made
// once per record, during static initialisation of the bindings' unit.
struct WrapperTypeRecordBinding {
  WrapperTypeRecordBinding(WrapperTypeRecord& record, InterfaceTemplateGetter template_getter,
                           void (*trace_wrappers)(void*, const WrappableObject*) = nullptr) {
    record.template_getter = template_getter;
    record.trace_wrappers = trace_wrappers;
  }
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_SUPPORT_WRAPPER_TYPE_RECORD_H_
