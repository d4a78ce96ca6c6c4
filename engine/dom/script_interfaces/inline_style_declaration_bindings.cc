// The script interface of an element's inline style declaration (CSSStyleDeclaration): the
// members every declaration has (style_declaration_members.h) and named access to the properties
// (element.style.color).

#include <v8.h>

#include "engine/bindings/core/interface_template.h"
#include "engine/dom/rendering/inline_style_declaration.h"
#include "engine/dom/script_interfaces/style_declaration_members.h"

namespace engine {
namespace {

constexpr const char* kInterfaceName = kStyleDeclarationInterfaceName;

void Install(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kInterfaceName, {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  InstallStyleDeclarationMembers<InlineStyleDeclaration>(isolate, world, t, signature);
  InstallStyleDeclarationNamedAccess<InlineStyleDeclaration>(t);
}

v8::Local<v8::FunctionTemplate> DeclarationTemplate(v8::Isolate* isolate,
                                                    const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &InlineStyleDeclaration::kWrapperTypeRecord,
                                       &Install);
}

}  // namespace

extern const WrapperTypeRecordBinding kInlineStyleDeclarationRecordBinding;
const WrapperTypeRecordBinding kInlineStyleDeclarationRecordBinding(InlineStyleDeclaration::kWrapperTypeRecord, &DeclarationTemplate);

}  // namespace engine
