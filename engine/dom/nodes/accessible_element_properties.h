// AccessibleElementProperties: accessibility string properties that script attaches to an
// element, each standing in for one fixed attribute of it, and Element::GetAttributeByKindCode,
// the accessibility consumers' lookup of a property by its code.
//
//   engine::AccessibleElementProperties* props = element->EnsureAccessibleProperties();
//   props->SetString(engine::kAccessibleLabel, text);
//   engine::SetAccessiblePropertiesEnabled(true);
//   engine::Element::GetAttributeByKindCode(element, engine::kAccessibleLabel);   // text
//
// Scripts reach the holder as element.accessibleNode, with one nullable string property per code.
//
// A value set by script answers while the accessibility-properties switch is on (a null value
// included); otherwise the element's attribute does. The holder is kept by the element's extra
// data and keeps its element; collected; main thread only. The switch is process-wide, set at
// start-up from the runtime feature configuration.

#ifndef ENGINE_DOM_NODES_ACCESSIBLE_ELEMENT_PROPERTIES_H_
#define ENGINE_DOM_NODES_ACCESSIBLE_ELEMENT_PROPERTIES_H_

#include <stdint.h>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Element;
class QualifiedName;

// The property codes; each names one attribute (AccessiblePropertyAttribute).
enum AccessiblePropertyCode : int32_t {
  kAccessibleAutocomplete = 0,
  kAccessibleChecked = 1,
  kAccessibleCurrent = 2,
  kAccessibleHasPopup = 3,
  kAccessibleInvalid = 4,
  kAccessibleKeyShortcuts = 5,
  kAccessibleLabel = 6,
  kAccessibleLive = 7,
  kAccessibleOrientation = 8,
  kAccessiblePlaceholder = 9,
  kAccessiblePressed = 10,
  kAccessibleRelevant = 11,
  kAccessibleRole = 12,
  kAccessibleRoleDescription = 13,
};
inline constexpr int32_t kAccessiblePropertyCount = 14;

// The attribute a code stands for (codes 0-13), else null. Main thread only.
const QualifiedName* AccessiblePropertyAttribute(int32_t code);

// The process-wide accessibility-properties switch (off until set).
void SetAccessiblePropertiesEnabled(bool enabled);
bool AccessiblePropertiesEnabled();

class AccessibleElementProperties final : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  explicit AccessibleElementProperties(Element* owner) : owner_(owner) {}
  void Trace(GcTracer* tracer) const override;

  // Replaces the value of `code`'s entry (a null value is kept as null), else appends one.
  void SetString(int32_t code, const RefString& value);
  // The entry of `code`: true with its value in `value`, false when there is none.
  bool Find(int32_t code, RefString* value) const;
  Element* owner() const { return owner_; }

 private:
  struct Entry {
    int32_t code;
    RefString value;
  };

  BufferVector<Entry> entries_;
  Element* owner_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_ACCESSIBLE_ELEMENT_PROPERTIES_H_
