// The script members of a computed style declaration (getComputedStyle), read-only: the one
// CSSStyleDeclaration interface (property_set_declaration_bindings.cc) calls these for a holder
// whose record is ComputedStyleDeclaration's, and the property set's members for every other.
// Every write throws the no-modification error. Main thread.

#ifndef ENGINE_CSS_CSSOM_COMPUTED_STYLE_DECLARATION_MEMBERS_H_
#define ENGINE_CSS_CSSOM_COMPUTED_STYLE_DECLARATION_MEMBERS_H_

#include <stdint.h>
#include <v8.h>

namespace engine {

class ScriptWorld;

namespace computed_declaration_members {

void GetPropertyValueMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
void GetPropertyPriorityMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
// Nothing in a computed declaration was set by a shorthand: the empty string, and false.
void GetPropertyShorthandMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
void IsPropertyImplicitMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
void ItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
void SetPropertyMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
void RemovePropertyMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
void CssTextGetter(const v8::FunctionCallbackInfo<v8::Value>& info);
void CssTextSetter(const v8::FunctionCallbackInfo<v8::Value>& info);
void LengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info);
void NamedGetter(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info);
void NamedSetter(v8::Local<v8::Name> name, v8::Local<v8::Value> value,
                 const v8::PropertyCallbackInfo<v8::Value>& info);
void NamedQuery(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Integer>& info);
void NamedEnumerator(const v8::PropertyCallbackInfo<v8::Array>& info);
void IndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info);

}  // namespace computed_declaration_members

// The template of the CSSStyleDeclaration interface, which every declaration record's wrappers
// share (property_set_declaration_bindings.cc).
v8::Local<v8::FunctionTemplate> StyleDeclarationInterfaceTemplate(v8::Isolate* isolate,
                                                                  const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_COMPUTED_STYLE_DECLARATION_MEMBERS_H_
