/*
 * Implements DOM exceptions as engine objects, along with their script interface. One table,
 * indexed by code minus one, supplies names, default messages and legacy codes to native callers
 * of CreateErrorFromCode and to the lookup functions. Scripts come in through
 * ConstructDomException, which works in the other direction and finds the legacy code from a name.
 * The interface template is built on demand through kWrapperTypeRecord, and its getters read the
 * native object back from the holder.
 */
#include "engine/bindings/conversions/dom_exception.h"

#include <string.h>

#include "base/check/check.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_value.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/string_concatenation.h"

namespace engine {
namespace {

// One row per exception code. A legacy_code of 0 marks a name that has no legacy number.
struct DomExceptionEntry {
  const char* name;
  const char* default_message;
  uint16_t legacy_code;
};

// Row order defines the codes: code n is row n - 1, so code 22 is row 21, "DataCloneError" with
// legacy code 25. Inserting or moving a row renumbers everything after it. A missing row would
// still compile and leave null pointers at the end, which LegacyCodeOfName would pass to strlen,
// so keep the row count equal to kDomExceptionCodeCount.
constexpr DomExceptionEntry kDomExceptionTable[kDomExceptionCodeCount] = {
    {"IndexSizeError", "An index or a size is outside the range it may take.", 1},
    {"HierarchyRequestError", "The change would put a node where the node tree does not allow it.",
     3},
    {"WrongDocumentError", "The object belongs to another document.", 4},
    {"InvalidCharacterError", "The text holds a character that is not allowed here.", 5},
    {"NoModificationAllowedError", "The object cannot be changed.", 7},
    {"NotFoundError", "The object was not found where it was looked for.", 8},
    {"NotSupportedError", "This operation is not supported here.", 9},
    {"InUseAttributeError", "The attribute already belongs to another element.", 10},
    {"InvalidStateError", "The object is not in a state that allows this.", 11},
    {"SyntaxError", "The text is not written in the form that was expected.", 12},
    {"InvalidModificationError", "The object cannot be changed in this way.", 13},
    {"NamespaceError", "The names and namespaces given do not fit together.", 14},
    {"InvalidAccessError", "The object does not take this operation or argument.", 15},
    {"TypeMismatchError", "The object is not of the type that was expected.", 17},
    {"SecurityError", "The operation is refused for the safety of the page or its user.", 18},
    {"NetworkError", "The network failed.", 19},
    {"AbortError", "The operation was stopped before it ended.", 20},
    {"URLMismatchError", "The URL given does not match the one it was compared with.", 21},
    {"QuotaExceededError", "The operation would go over its storage quota.", 22},
    {"TimeoutError", "The operation ran out of time.", 23},
    {"InvalidNodeTypeError", "The node, or one of its ancestors, is of a type not allowed here.",
     24},
    {"DataCloneError", "The value cannot be cloned.", 25},
    {"EncodingError", "Encoding or decoding the data failed.", 0},
    {"NotReadableError", "Reading the data failed.", 0},
    {"UnknownError", "The operation failed for a passing reason that is not known.", 0},
    {"ConstraintError", "A change within the transaction broke one of its constraints.", 0},
    {"DataError", "The data given is not fit for the operation.", 0},
    {"TransactionInactiveError", "The request was made in a transaction that is no longer active.",
     0},
    {"ReadOnlyError", "The transaction is read-only and cannot make changes.", 0},
    {"VersionError", "The database cannot be opened at a version lower than its own.", 0},
    {"OperationError", "The operation failed for a reason of its own.", 0},
    {"NotAllowedError", "The request is not allowed in this context.", 0},
    {"OptOutError", "The user chose not to take part.", 0},
    {"IdentifierError", "The identifier is not valid.", 0},
    {"NotConnectedError", "The object is not connected.", 0},
    {"InvalidPointerId", "The pointer id is not active.", 0},
};

RefString Text(const char* text) {
  RefString string;
  MakeRefString(&string, text);
  return string;
}

// The cast has no check of its own. It relies on the signature passed to DefineAccessors in
// InstallDomException, with which V8 refuses receivers that were not made from this interface's
// template.
DomException* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<DomException*>(NativeOfWrapper(info.Holder()));
}

void NameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(RefStringToEngineString(
      info.GetIsolate(), RefStringSpan::FromRefString(Holder(info)->name())));
}

void MessageGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(RefStringToEngineString(
      info.GetIsolate(), RefStringSpan::FromRefString(Holder(info)->message())));
}

void CodeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(static_cast<uint32_t>(Holder(info)->legacy_code()));
}

// The legacy code of an exception named `name`: the table's code for its names, 0 for others.
uint16_t LegacyCodeOfName(const RefString& name) {
  // A linear search that compares lengths first, so a temporary string is built just for table
  // names as long as `name`. "DataCloneError" gives 25; "EncodingError" is found but gives 0, the
  // same answer as an unknown name such as "Error".
  for (const DomExceptionEntry& entry : kDomExceptionTable) {
    if (name.Length() == strlen(entry.name) && name == Text(entry.name)) return entry.legacy_code;
  }
  return 0;
}

// new DOMException(message = "", name = "Error").
void ConstructDomException(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "DOMException", nullptr);
  // When this returns false the call ends here, before either argument is converted, so no script
  // code of the arguments runs.
  if (!BeginScriptConstructor(info, errors)) return;
  RefString message = Text("");
  // An explicit undefined counts as an omitted argument, so `new DOMException(undefined,
  // 'AbortError')` has an empty message and legacy code 20.
  if (info.Length() > 0 && !info[0]->IsUndefined()) {
    // Conversion can call a script's toString and throw. The message is converted before the name,
    // an order scripts can observe, and an error stops construction before any object is
    // allocated.
    message = ConvertToRefString(isolate, info[0], errors);
    if (errors.HadError()) return;
  }
  RefString name = Text("Error");
  if (info.Length() > 1 && !info[1]->IsUndefined()) {
    name = ConvertToRefString(isolate, info[1], errors);
    if (errors.HadError()) return;
  }
  // Any name is accepted, in the table or not. The null unsanitized message means that this
  // exception has no separate text for the console.
  auto* exception =
      MakeGarbageCollected<DomException>(LegacyCodeOfName(name), name, message, RefString());
  // info.This() is the object V8 created for the `new` expression. It becomes the wrapper of the
  // native exception, and the steps below use the returned handle.
  v8::Local<v8::Object> bound = AssociateWrapperWithNative(
      isolate, exception, &DomException::kWrapperTypeRecord, info.This());
  // The getters reach the exception through this link, so a wrapper tied to another native would
  // report the wrong name and message. It is treated as a broken invariant, not as a script error.
  KILN_CHECK(NativeOfWrapper(bound) == exception, "a DOM exception's object names another native");
  GiveErrorCompanionStack(isolate, bound, message);
  info.GetReturnValue().Set(bound);
}

constexpr uint32_t kEveryWorld = kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kDomExceptionAccessors[] = {
    {"name", &NameGetter, nullptr, nullptr, nullptr, kMemberOnPrototype | kEveryWorld},
    {"message", &MessageGetter, nullptr, nullptr, nullptr, kMemberOnPrototype | kEveryWorld},
    {"code", &CodeGetter, nullptr, nullptr, nullptr, kMemberOnPrototype | kEveryWorld},
};

void InstallDomException(v8::Isolate* isolate, const ScriptWorld& world,
                         v8::Local<v8::FunctionTemplate> interface_template) {
  SetUpInterfaceTemplate(isolate, interface_template, "DOMException", {}, 2);
  interface_template->SetCallHandler(&ConstructDomException);
  // Both arguments are optional, so scripts see DOMException.length as 0.
  interface_template->SetLength(0);
  // Made from this same template, so it matches objects of this interface and of templates that
  // inherit from it. Holder depends on that.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, interface_template);
  DefineAccessors(isolate, world, interface_template->InstanceTemplate(),
                  interface_template->PrototypeTemplate(), interface_template, signature,
                  kDomExceptionAccessors, std::size(kDomExceptionAccessors));
}

// Hands the lookup its key, the type record, and InstallDomException as the function that fills in
// a template when one has to be created.
v8::Local<v8::FunctionTemplate> DomExceptionTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &DomException::kWrapperTypeRecord,
                                       &InstallDomException);
}

}  // namespace

// Ties the native type to its script side: the record names DomExceptionTemplate as the source of
// the interface template. The last field packs two values, the class id moved up by one bit and
// the flag for a prototype that inherits from Error.
const WrapperTypeRecord DomException::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &DomExceptionTemplate,
    nullptr,
    nullptr,
    nullptr,
    "DOMException",
    (kWrapperClassIdOther << 1) | kWrapperPrototypeInheritsFromError};

const char* DomExceptionName(int32_t code) {
  // Codes are 1-based, so 0 and 37 both fall outside the table. This lookup tolerates them and
  // answers a fixed text, whereas CreateErrorFromCode traps on them.
  if (code < 1 || code > kDomExceptionCodeCount) return "Error";
  return kDomExceptionTable[code - 1].name;
}

const char* DomExceptionDefaultMessage(int32_t code) {
  if (code < 1 || code > kDomExceptionCodeCount) return "An unknown error occurred.";
  return kDomExceptionTable[code - 1].default_message;
}

// Builds the exception from native code, without creating a script wrapper. The name and legacy
// code come from the table, so callers cannot make them disagree with the code.
DomException* CreateErrorFromCode(int32_t code, const RefString& message,
                                  const RefString& unsanitized_message) {
  KILN_CHECK(code >= 1 && code <= kDomExceptionCodeCount, "a DOM exception code outside 1..36");
  const DomExceptionEntry& entry = kDomExceptionTable[code - 1];
  // Only a null message is replaced by the default. An empty but non-null message is kept, so a
  // caller can ask for no text.
  RefString text = message.IsNull() ? Text(entry.default_message) : message;
  return MakeGarbageCollected<DomException>(entry.legacy_code, Text(entry.name), text,
                                            unsanitized_message);
}

// For code 22 with a null message this gives "DataCloneError: The value cannot be cloned."
RefString DomException::ToConsoleText() const {
  RefString result;
  MakeConcatenatedString(name_ + CStringPart{": "} + message_, &result);
  return result;
}

RefString DomException::ToConsoleTextUnsanitized() const {
  RefString result;
  // Exceptions made by the script constructor carry no unsanitized text, so for them this gives
  // the same result as ToConsoleText.
  const RefString& shown = unsanitized_message_.IsEmpty() ? message_ : unsanitized_message_;
  MakeConcatenatedString(name_ + CStringPart{": "} + shown, &result);
  return result;
}

}  // namespace engine
