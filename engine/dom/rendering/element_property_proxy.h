// ElementPropertyProxy: lets script off the main thread read and change a few visual properties
// of one element of a main-thread document, naming the element by its node id and carrying the
// mask of properties it may touch; and the per-element counts of proxied properties.
//
//   engine::ElementPropertyProxy* proxy =
//       engine::ElementPropertyProxy::Create(context, node_id, engine::kProxiedOpacity);
//   proxy->SetMutableState(std::make_unique<engine::ProxiedPropertyState>());
//   proxy->SetOpacity(0.5, errors);      // off the main thread only; NaN and below 0 give 0
//   proxy->Disconnect();                 // the element's counts drop once
//
// While a proxy is connected its element counts each proxied property once (main thread only:
// a proxy made or disconnected on another thread posts the change to the main thread, where it
// finds its element by id, or nothing once the element is gone). Counts never drop below 0: a
// proxy read from a cloned value may name an element whose counts it never raised. Errors are DOM
// exceptions of code 5 in the caller's error state. Proxies are cloned as host objects ('C': the
// element id and the mask) while their feature switch is on. Proxies and their state belong to
// the thread that made them; the counts belong to the main thread.

#ifndef ENGINE_DOM_RENDERING_ELEMENT_PROPERTY_PROXY_H_
#define ENGINE_DOM_RENDERING_ELEMENT_PROPERTY_PROXY_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"
#include "engine/heap/transform_matrix.h"

namespace engine {

class Element;
class ExecutionContext;

inline constexpr uint32_t kProxiedOpacity = 1;
inline constexpr uint32_t kProxiedScrollLeft = 2;
inline constexpr uint32_t kProxiedScrollTop = 4;
inline constexpr uint32_t kProxiedTransform = 8;
inline constexpr uint32_t kProxiedPropertyMaskLimit = 16;  // masks are below this

// The opacity's upper bound.
inline constexpr double kMaxProxiedOpacity = 1.0;

// The property bit of `name` ("opacity", "scrollLeft", "scrollTop", "transform"), or 0.
uint32_t ProxiedPropertyBitsForName(const RefString& name);
uint32_t ProxiedPropertyMaskForNames(const std::vector<RefString>& names);

// The property values a proxy reads and writes, supplied by its client.
struct ProxiedPropertyState {
  double opacity = 1.0;
  TransformMatrix transform = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

class ElementPropertyProxy final : public WrappableObject {
 public:
  // A connected proxy for the element with `node_id`; the element's counts rise (at once on the
  // main thread, else through a posted task).
  static ElementPropertyProxy* Create(ExecutionContext* context, uint64_t node_id, uint32_t mask);
  ElementPropertyProxy(uint64_t node_id, uint32_t mask);
  ~ElementPropertyProxy() override;

  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // Drops the element's counts once; later calls do nothing.
  void Disconnect();
  // True when `errors` holds an error afterwards (one is reported when the proxy is disconnected,
  // lacks `bit`, or has no state yet).
  bool CheckMutable(uint32_t bit, BindingErrorState& errors);
  // The transform of the state, as a new matrix the caller owns; null with an error on the main
  // thread or when the transform may not be read.
  TransformMatrix* Transform(BindingErrorState& errors);
  void SetOpacity(double value, BindingErrorState& errors);

  void SetMutableState(std::unique_ptr<ProxiedPropertyState> state) { state_ = std::move(state); }
  const ProxiedPropertyState* mutable_state() const { return state_.get(); }
  uint64_t node_id() const { return node_id_; }
  uint32_t mask() const { return mask_; }
  bool connected() const { return connected_; }

 private:
  uint64_t node_id_;
  uint32_t mask_;
  bool connected_ = true;
  std::unique_ptr<ProxiedPropertyState> state_;
};

// The element's counts (main thread only); the node of `node_id` may be gone (nothing happens).
void IncrementProxiedPropertiesForNodeId(uint32_t node_id, uint32_t mask);
void DecrementProxiedPropertiesForNodeId(uint32_t node_id, uint32_t mask);
// The element's count of one property bit, and the mask of properties with a non-zero count.
uint16_t ProxiedPropertyCount(Element* element, uint32_t bit);
uint32_t ProxiedPropertyMask(Element* element);

// The feature switch of proxies in cloned values (on by default).
void SetElementPropertyProxyCloningEnabled(bool enabled);
bool IsElementPropertyProxyCloningEnabled();
// Registers the proxy's host-object writer and reader with the value serializer; once, at
// start-up (tests call it again harmlessly).
void InstallElementPropertyProxySerialization();

}  // namespace engine

#endif  // ENGINE_DOM_RENDERING_ELEMENT_PROPERTY_PROXY_H_
