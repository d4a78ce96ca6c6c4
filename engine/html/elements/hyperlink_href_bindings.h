// The href member that the hyperlink elements (anchors and image-map areas) share in their script
// interfaces: it reads as the resolved URL (an absent href as the empty string, one that does not
// resolve as itself) and writes the attribute. Each interface takes the getter and setter for its
// own element class, since a wrapper answers only for the class it was made for.
//
//   {"href", &hyperlink_bindings::HrefGetter<AreaElement>,
//    &hyperlink_bindings::HrefSetter<AreaElement, kAreaInterface>, nullptr, nullptr, kReader},
//
// Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_HYPERLINK_HREF_BINDINGS_H_
#define ENGINE_HTML_ELEMENTS_HYPERLINK_HREF_BINDINGS_H_

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/anchor_element.h"

namespace engine {
namespace hyperlink_bindings {

// Sets the return value to `link`'s href as the member reads it.
void ReturnHref(const v8::FunctionCallbackInfo<v8::Value>& info, AnchorElement* link);

template <typename Link>
void HrefGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Link* link = element_bindings::HolderOf<Link>(info)) ReturnHref(info, link);
}

template <typename Link, const char* kInterface>
void HrefSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Link* link = element_bindings::HolderOf<Link>(info);
  if (link == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, "href");
  RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  link->SetHrefAttribute(value);
}

}  // namespace hyperlink_bindings
}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_HYPERLINK_HREF_BINDINGS_H_
