// DOMStringMap: an element's custom data attributes as script properties (element.dataset), and
// the name conversions between attribute names ("data-foo-bar": the prefix, then a lower-case
// name with hyphens) and property names (camel case, "fooBar").
//
//   engine::DOMStringMap* dataset = element->Dataset();
//   dataset->SetItem(property, value, &errors);    // fooBar -> data-foo-bar
//   RefString value = dataset->Item(property);     // null string when there is none
//
// The map keeps nothing but its element: every operation reads and writes the element's
// attributes. Collected; main thread only.

#ifndef ENGINE_DOM_NODES_DOM_STRING_MAP_H_
#define ENGINE_DOM_NODES_DOM_STRING_MAP_H_

#include <vector>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class Element;

// Whether `name` starts with "data-" and has no ASCII upper-case letter after the prefix.
bool IsValidDatasetAttributeName(const RefString& name);
// The property name of a valid dataset attribute name: the prefix dropped, each hyphen followed
// by an ASCII lower-case letter replaced by that letter in upper case.
RefString DatasetAttributeToPropertyName(const RefString& name);
// Whether `attribute` is the attribute form of `property` (without building that form).
bool DatasetPropertyMatchesAttribute(const RefString& property, const RefString& attribute);
// False when a hyphen is directly followed by an ASCII lower-case letter (true for null).
bool IsValidDatasetPropertyName(const RefString& name);
// "data-" followed by the property with each ASCII upper-case letter turned into a hyphen and
// the letter in lower case. Stays 8-bit unless the property has a character above 255.
RefString DatasetPropertyToAttributeName(const RefString& name);

class DOMStringMap final : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  explicit DOMStringMap(Element* element) : element_(element) {}
  void Trace(GcTracer* tracer) const override;

  Element* element() const { return element_; }
  // Appends the property name of each dataset attribute, in attribute order.
  void GetNames(std::vector<RefString>* names) const;
  // The value of the first attribute matching `name`, or the null string.
  RefString Item(const RefString& name) const;
  bool Contains(const RefString& name) const;
  // Sets the attribute of `name`; an invalid property name reports SyntaxError (code 10) and
  // changes nothing.
  void SetItem(const RefString& name, const RefString& value, BindingErrorState* errors) const;
  // Removes the attribute of `name`; false when the name is invalid or no attribute was there.
  bool DeleteItem(const RefString& name) const;

 private:
  Element* element_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_DOM_STRING_MAP_H_
