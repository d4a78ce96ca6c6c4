// The script interface of the font element, HTMLFontElement (color, face, size), a reflection of
// its attributes. Main thread only.

#include <v8.h>

#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/font_element.h"

namespace engine {
namespace {

using element_bindings::TraceNodeWrappersOf;

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

constexpr char kFont[] = "HTMLFontElement";
// The names are arrays with static storage because they serve as template arguments of the
// reflected getters and setters below, which a string literal cannot do.
constexpr char kColor[] = "color";
constexpr char kFace[] = "face";
constexpr char kSize[] = "size";

using FontReflected = element_bindings::ReflectedAttributes<FontElement, kFont>;

// The name in each row is what scripts see, while the template argument picks the attribute that
// is read and written; the two must agree.
const MemberEntry kFontAccessors[] = {
    {"color", &FontReflected::Get<kColor>, &FontReflected::Set<kColor>, nullptr, nullptr, kReader},
    {"face", &FontReflected::Get<kFace>, &FontReflected::Set<kFace>, nullptr, nullptr, kReader},
    {"size", &FontReflected::Get<kSize>, &FontReflected::Set<kSize>, nullptr, nullptr, kReader},
};

void InstallFont(v8::Isolate* isolate, const ScriptWorld& world,
                 v8::Local<v8::FunctionTemplate> t) {
  element_bindings::SetUpHtmlElementInterface(isolate, world, t, kFont, kFontAccessors,
                                              std::size(kFontAccessors), nullptr, 0);
}

// InstallFont is handed over as the builder, and the address of the font element's record
// identifies the template to find or create.
v8::Local<v8::FunctionTemplate> FontTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &FontElement::kWrapperTypeRecord,
                                       &InstallFont);
}

}  // namespace

// The initialisers are positional and must keep the order of the record's fields. The last one
// links to HTMLElement's record, and FontTemplate is the way from this record to the script
// interface. GetWrapperTypeRecord returns this object's address for each font element.
const WrapperTypeRecord FontElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                           &FontTemplate,
                                                           nullptr,
                                                           &TraceNodeWrappersOf,
                                                           nullptr,
                                                           "HTMLFontElement",
                                                           kWrapperClassIdNode << 1,
                                                           &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
