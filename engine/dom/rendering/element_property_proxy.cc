/*
 * Implements a handle through which code off the main thread changes chosen properties of an
 * element that it knows only by node id and a bit mask. Constructing a proxy adds a use of its
 * mask to the element and Disconnect gives it back; both go through OnMainThread, because the id
 * is looked up and the element touched there. Cloning carries just the id and the mask, and
 * reading them builds a new proxy with a use of its own. The property accessors refuse the main
 * thread and work on the proxy's own state, not on the element.
 */
#include "engine/dom/rendering/element_property_proxy.h"

#include <string.h>

#include "base/callback/bind.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/serialization/host_object_serialization.h"
#include "engine/bindings/serialization/transfer_list.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/names/style_change_reason.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/heap/gc_allocation.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/threads/main_thread_deletion.h"

namespace engine {
namespace {

// The reason style traces give for the restyle when an element's last proxy goes.
constexpr char kProxyReason[] = "property proxy";

struct NamedBit {
  const char* name;
  uint32_t bit;
};
// The property names and the mask bit of each. A name missing here maps to 0 and so never enters a
// mask.
constexpr NamedBit kProxiedPropertyNames[] = {{"opacity", kProxiedOpacity},
                                              {"scrollLeft", kProxiedScrollLeft},
                                              {"scrollTop", kProxiedScrollTop},
                                              {"transform", kProxiedTransform}};

constexpr char kMainPageMessage[] = "Proxied properties cannot be used from the main page.";
constexpr char kDisconnectedMessage[] = "The proxy has been disconnected from its element.";
constexpr char kNotMutableMessage[] = "The property is not one the proxy may change.";
constexpr char kUninitializedMessage[] = "The proxy has no property state yet.";

// Read by both the writer and the reader, so switching it off also turns away proxies that were
// serialized while it was on.
bool g_cloning_enabled = true;

// Runs `change` with (id, mask) on the main thread: at once there, else posted to it.
void OnMainThread(void (*change)(uint32_t, uint32_t), uint32_t id, uint32_t mask) {
  // For a main-thread caller the count has changed by the time this returns. From another thread
  // it changes only when the posted task runs, so the caller cannot count on it yet.
  if (runtime_base::IsMainThread()) {
    change(id, mask);
    return;
  }
  // Note: the main thread's deletion queue is its general way in from other threads; the task
  // runs even if the proxy is gone, and finds nothing when the element is.
  runtime_base::DeleteOnMainThread(base::BindOnce(change, id, mask));
}

bool WriteProxy(HostObjectWriter& out, WrappableObject* object) {
  auto* proxy = static_cast<ElementPropertyProxy*>(object);
  if (!proxy->connected()) {
    out.errors().ThrowDomException(kDataCloneErrorCode,
                                   "A disconnected element property proxy cannot be cloned.");
    return false;
  }
  // This refusal throws nothing itself, unlike the one above. Both come before the tag, so a
  // refused proxy leaves no partial record in the output.
  if (!g_cloning_enabled) return false;
  out.WriteTag(kElementPropertyProxyTag);
  // ReadProxy takes the fields back in this order and these widths, so the two functions have to
  // change together.
  out.WriteUint64(proxy->node_id());
  out.WriteUint32(proxy->mask());
  return true;
}

WrappableObject* ReadProxy(HostObjectReader& in, uint8_t) {
  uint64_t id = 0;
  uint32_t mask = 0;
  if (!in.ReadUint64(&id) || !in.ReadUint32(&mask)) return nullptr;
  // The stream's values are checked before any proxy exists, since constructing one already
  // changes an element's counts. The mask limit is exclusive: a mask equal to it is refused.
  if (!g_cloning_enabled || id == 0 || mask == 0 || mask >= kProxiedPropertyMaskLimit) {
    return nullptr;
  }
  return ElementPropertyProxy::Create(nullptr, id, mask);
}

void InstallProxyInterface(v8::Isolate* isolate, const ScriptWorld&,
                           v8::Local<v8::FunctionTemplate> interface_template) {
  // FIXME: the proxy's script members (opacity, transform) come with the worker's interfaces.
  SetUpInterfaceTemplate(isolate, interface_template, "ElementPropertyProxy", {}, 2);
}

v8::Local<v8::FunctionTemplate> ProxyTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &ElementPropertyProxy::kWrapperTypeRecord,
                                       &InstallProxyInterface);
}

}  // namespace

const WrapperTypeRecord ElementPropertyProxy::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &ProxyTemplate,
    nullptr,
    nullptr,
    nullptr,
    "ElementPropertyProxy",
    (kWrapperClassIdOther << 1) | kWrapperNotExposedOnWindow};

uint32_t ProxiedPropertyBitsForName(const RefString& name) {
  for (const NamedBit& entry : kProxiedPropertyNames) {
    if (name.EqualsCString(entry.name)) return entry.bit;
  }
  return 0;
}

// Bits are joined with OR, so repeats and order do not matter: "opacity", "opacity" and an unknown
// name give just kProxiedOpacity, and an empty list gives 0.
uint32_t ProxiedPropertyMaskForNames(const std::vector<RefString>& names) {
  uint32_t mask = 0;
  for (const RefString& name : names) mask |= ProxiedPropertyBitsForName(name);
  return mask;
}

ElementPropertyProxy* ElementPropertyProxy::Create(ExecutionContext*, uint64_t node_id,
                                                   uint32_t mask) {
  // FIXME: proxies of a worker's context take their client's mutator when workers exist.
  return MakeGarbageCollected<ElementPropertyProxy>(node_id, mask);
}

// Disconnect passes the same id and mask back, which is what keeps the element's counts paired.
ElementPropertyProxy::ElementPropertyProxy(uint64_t node_id, uint32_t mask)
    : node_id_(node_id), mask_(mask) {
  OnMainThread(&IncrementProxiedPropertiesForNodeId, static_cast<uint32_t>(node_id_), mask_);
}

ElementPropertyProxy::~ElementPropertyProxy() = default;

// Clearing the flag first makes a second call do nothing, so one proxy never gives its use back
// twice. A disconnected proxy can no longer be cloned or changed.
void ElementPropertyProxy::Disconnect() {
  if (!connected_) return;
  connected_ = false;
  OnMainThread(&DecrementProxiedPropertiesForNodeId, static_cast<uint32_t>(node_id_), mask_);
}

// Returns true when the caller must stop, not when the change is allowed; it is also true if the
// error state already held an error on entry. The null check on the state comes last, and callers
// rely on it before they dereference state_.
bool ElementPropertyProxy::CheckMutable(uint32_t bit, BindingErrorState& errors) {
  if (!connected_) {
    errors.ThrowDomException(kNoModificationAllowedErrorCode, kDisconnectedMessage);
  } else if ((mask_ & bit) == 0) {
    errors.ThrowDomException(kNoModificationAllowedErrorCode, kNotMutableMessage);
  } else if (state_ == nullptr) {
    errors.ThrowDomException(kNoModificationAllowedErrorCode, kUninitializedMessage);
  }
  return errors.HadError();
}

TransformMatrix* ElementPropertyProxy::Transform(BindingErrorState& errors) {
  if (runtime_base::IsMainThread()) {
    errors.ThrowDomException(kNoModificationAllowedErrorCode, kMainPageMessage);
    return nullptr;
  }
  if (CheckMutable(kProxiedTransform, errors)) return nullptr;
  const TransformMatrix& t = state_->transform;
  TransformMatrix* copy = TransformMatrix::CreateAffine(t.m11, t.m12, t.m21, t.m22, t.m41, t.m42);
  // The six values passed above cover only the two-dimensional part; copying the whole matrix over
  // them brings the remaining entries too. The caller gets a separate object, so changing it
  // leaves the proxy's state alone.
  if (copy != nullptr) memcpy(copy, &t, sizeof t);
  return copy;
}

// The lower clamp is written as "not greater than 0" because comparisons with NaN are false: a
// test for "less than or equal to 0" would let NaN through into the state. So -0.5 and NaN both
// store 0.
void ElementPropertyProxy::SetOpacity(double value, BindingErrorState& errors) {
  if (runtime_base::IsMainThread()) {
    errors.ThrowDomException(kNoModificationAllowedErrorCode, kMainPageMessage);
    return;
  }
  if (CheckMutable(kProxiedOpacity, errors)) return;
  // Not greater than 0 (NaN too) gives 0; above the bound gives the bound.
  if (!(value > 0)) value = 0;
  if (value > kMaxProxiedOpacity) value = kMaxProxiedOpacity;
  state_->opacity = value;
}

// An id whose node is gone, or is not an element, is ignored, since a posted change may arrive
// after the element has died.
void IncrementProxiedPropertiesForNodeId(uint32_t node_id, uint32_t mask) {
  Node* node = NodeIdRegistry::Get().NodeForId(node_id);
  if (node == nullptr || !node->IsElementNode()) return;
  static_cast<Element*>(node)->CountProxiedPropertyUse(mask);
}

void DecrementProxiedPropertiesForNodeId(uint32_t node_id, uint32_t mask) {
  Node* node = NodeIdRegistry::Get().NodeForId(node_id);
  if (node == nullptr || !node->IsElementNode()) return;
  // Note: a count at 0 stays 0 (a cloned proxy may name an element it never counted).
  auto* element = static_cast<Element*>(node);
  // The release must come before the look at the counts below. With two proxies on one element,
  // the first release leaves counts behind and no restyle follows; the second removes the last and
  // marks the element.
  element->ReleaseProxiedPropertyUse(mask);
  // With the last use gone the element's style resolves as it did before any proxy, so it is
  // resolved again.
  ElementExtraData* extra = element->ElementExtra();
  if (extra == nullptr || extra->proxied_property_counts() == nullptr) {
    element->MarkForStyleRecalc(kNodeLocalStyleChange, StyleChangeReason(kProxyReason));
  }
}

uint16_t ProxiedPropertyCount(Element* element, uint32_t bit) {
  return element->ProxiedPropertyCountFor(bit);
}

uint32_t ProxiedPropertyMask(Element* element) { return element->ProxiedPropertyMask(); }

void SetElementPropertyProxyCloningEnabled(bool enabled) { g_cloning_enabled = enabled; }
bool IsElementPropertyProxyCloningEnabled() { return g_cloning_enabled; }

// The writer is found by the wrapper type and the reader by the tag, so the tag registered here
// must be the one WriteProxy writes.
void InstallElementPropertyProxySerialization() {
  RegisterHostObjectWriter(&ElementPropertyProxy::kWrapperTypeRecord, &WriteProxy);
  RegisterHostObjectReader(kElementPropertyProxyTag, &ReadProxy);
}

}  // namespace engine
