// The script interface of the legacy transform matrix: the matrix text as a read/write string
// (setMatrixValue and toString), the operations that return new matrices, and the sixteen
// entries as read-only numbers. Missing numeric arguments are NaN, which each operation replaces
// with its own default.

#include <math.h>
#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/css/cssom/legacy_transform_matrix.h"

namespace engine {
namespace {

// The entries and the methods are both defined on the prototype, for the main world and for other
// worlds alike.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
constexpr char kInterfaceName[] = "LegacyTransformMatrix";

// The cast is unchecked. It relies on the signature given to each accessor and method in
// Install(), which makes V8 refuse a call on a receiver not created from this template before the
// callback runs.
LegacyTransformMatrix* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<LegacyTransformMatrix*>(NativeOfWrapper(info.Holder()));
}

void ReturnMatrix(const v8::FunctionCallbackInfo<v8::Value>& info, LegacyTransformMatrix* m) {
  // A null result comes from multiply without a matrix, which is no error, and from inverse of a
  // singular matrix, where the error state already holds the failure.
  if (m == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(m, info.Holder(), info.GetIsolate());
  // An empty wrapper means that wrapping failed; the return value is then left alone.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// The numeric arguments 0..count-1, NaN where missing or undefined; false after a failed
// conversion (the error state holds it).
bool Numbers(const v8::FunctionCallbackInfo<v8::Value>& info, int count, BindingErrorState* errors,
             double* out) {
  for (int i = 0; i < count; ++i) {
    // The slot is filled before the skip below, so a missing argument reads as NaN and not as
    // uninitialized memory: translate(5) yields {5, NaN, NaN}. Only undefined counts as missing;
    // null goes on to the number conversion.
    out[i] = NAN;
    if (i >= info.Length() || info[i]->IsUndefined()) continue;
    out[i] = ToNumberFast(info.GetIsolate(), info[i], *errors);
    // Conversion stops at the first failure, so later arguments are not converted and their slots
    // stay unwritten. The caller must not read the array after false.
    if (errors->HadError()) return false;
  }
  return true;
}

void ToStringMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnString(info.GetReturnValue(), Holder(info)->ToText());
}

void SetMatrixValueMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName, "setMatrixValue");
  // Only a call with no argument at all is refused here; an explicit undefined counts as an
  // argument and goes to the string conversion.
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, info.Length()));
    return;
  }
  RefString text = ConvertToRefString(info.GetIsolate(), info[0], errors);
  // A failed conversion leaves no usable text, so the setter must not run.
  if (errors.HadError()) return;
  Holder(info)->SetMatrixValue(text, &errors);
}

void MultiplyMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName, "multiply");
  LegacyTransformMatrix* second = nullptr;
  // A missing, undefined or null argument leaves the pointer null, and the script gets null back
  // instead of an exception.
  if (info.Length() >= 1 && !info[0]->IsNullOrUndefined()) {
    // This check has to come before the casts below, which verify nothing: a plain object or a
    // number would otherwise be read as a native matrix.
    if (!EngineInstanceData::From(info.GetIsolate())
             ->HasInstance(&LegacyTransformMatrix::kWrapperTypeRecord, info[0])) {
      errors.ThrowTypeError("The argument is not a matrix.");
      return;
    }
    second = static_cast<LegacyTransformMatrix*>(NativeOfWrapper(info[0].As<v8::Object>()));
  }
  ReturnMatrix(info, Holder(info)->Multiply(second));
}

void InverseMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName, "inverse");
  ReturnMatrix(info, Holder(info)->Inverse(&errors));
}

// Shared front end of the numeric operations. The error state lives only for the conversion, which
// is enough because those operations take no error state themselves. The caller's array needs room
// for kCount values, and on false the caller returns without setting a result.
template <int kCount, const char* kName>
bool Arguments(const v8::FunctionCallbackInfo<v8::Value>& info, double* out) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName, kName);
  return Numbers(info, kCount, &errors, out);
}

// These are named arrays because a string literal cannot be a template argument; an array with
// static storage can. Each must match the method's name in kMethods, as it names the operation in
// errors.
constexpr char kTranslate[] = "translate";
constexpr char kScale[] = "scale";
constexpr char kRotate[] = "rotate";
constexpr char kRotateAxisAngle[] = "rotateAxisAngle";
constexpr char kSkewX[] = "skewX";
constexpr char kSkewY[] = "skewY";

// The count given to Arguments equals the array size here and in the methods below; change both
// together.
void TranslateMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  double n[3];
  if (Arguments<3, kTranslate>(info, n))
    ReturnMatrix(info, Holder(info)->Translate(n[0], n[1], n[2]));
}
// scale(2) arrives as {2, NaN, NaN} and scales x and y by 2 and z by 1.
void ScaleMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  double n[3];
  if (Arguments<3, kScale>(info, n)) ReturnMatrix(info, Holder(info)->Scale(n[0], n[1], n[2]));
}
// A single angle, as in rotate(45), arrives with two NaN values, which Rotate() takes as a turn
// about z.
void RotateMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  double n[3];
  if (Arguments<3, kRotate>(info, n)) ReturnMatrix(info, Holder(info)->Rotate(n[0], n[1], n[2]));
}
// The angle is the fourth argument, so a call with three numbers has a NaN angle and turns by 0.
void RotateAxisAngleMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  double n[4];
  if (Arguments<4, kRotateAxisAngle>(info, n)) {
    ReturnMatrix(info, Holder(info)->RotateAxisAngle(n[0], n[1], n[2], n[3]));
  }
}
void SkewXMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  double n[1];
  if (Arguments<1, kSkewX>(info, n)) ReturnMatrix(info, Holder(info)->SkewX(n[0]));
}
void SkewYMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  double n[1];
  if (Arguments<1, kSkewY>(info, n)) ReturnMatrix(info, Holder(info)->SkewY(n[0]));
}

// Entry m<column + 1><row + 1>.
template <int kColumn, int kRow>
void EntryGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Reads the current matrix on each access, so a later setMatrixValue shows in the next read.
  SetReturnDouble(info.GetReturnValue(), Holder(info)->matrix().m[kColumn][kRow]);
}

// The first digit of a name is the column and the second the row, both one above the template
// arguments: m41, the x offset, is EntryGetter<3, 0>.
const MemberEntry kAccessors[] = {
    {"m11", &EntryGetter<0, 0>, nullptr, nullptr, nullptr, kReader},
    {"m12", &EntryGetter<0, 1>, nullptr, nullptr, nullptr, kReader},
    {"m13", &EntryGetter<0, 2>, nullptr, nullptr, nullptr, kReader},
    {"m14", &EntryGetter<0, 3>, nullptr, nullptr, nullptr, kReader},
    {"m21", &EntryGetter<1, 0>, nullptr, nullptr, nullptr, kReader},
    {"m22", &EntryGetter<1, 1>, nullptr, nullptr, nullptr, kReader},
    {"m23", &EntryGetter<1, 2>, nullptr, nullptr, nullptr, kReader},
    {"m24", &EntryGetter<1, 3>, nullptr, nullptr, nullptr, kReader},
    {"m31", &EntryGetter<2, 0>, nullptr, nullptr, nullptr, kReader},
    {"m32", &EntryGetter<2, 1>, nullptr, nullptr, nullptr, kReader},
    {"m33", &EntryGetter<2, 2>, nullptr, nullptr, nullptr, kReader},
    {"m34", &EntryGetter<2, 3>, nullptr, nullptr, nullptr, kReader},
    {"m41", &EntryGetter<3, 0>, nullptr, nullptr, nullptr, kReader},
    {"m42", &EntryGetter<3, 1>, nullptr, nullptr, nullptr, kReader},
    {"m43", &EntryGetter<3, 2>, nullptr, nullptr, nullptr, kReader},
    {"m44", &EntryGetter<3, 3>, nullptr, nullptr, nullptr, kReader},
};
// The numeric operations check no argument count, since NaN stands in for what is missing;
// setMatrixValue is the one method here that demands an argument.
const MethodEntry kMethods[] = {
    {"setMatrixValue", &SetMatrixValueMethod, 1, kMethod},
    {"multiply", &MultiplyMethod, 1, kMethod},
    {"inverse", &InverseMethod, 0, kMethod},
    {"translate", &TranslateMethod, 0, kMethod},
    {"scale", &ScaleMethod, 0, kMethod},
    {"rotate", &RotateMethod, 0, kMethod},
    {"rotateAxisAngle", &RotateAxisAngleMethod, 0, kMethod},
    {"skewX", &SkewXMethod, 0, kMethod},
    {"skewY", &SkewYMethod, 0, kMethod},
    {"toString", &ToStringMethod, 0, kMethod},
};

// The signature is made from this same template and handed to both tables; Holder() depends on
// that for its cast.
void Install(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kInterfaceName, {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

// The type record's address identifies the interface in the lookup, and Install is handed over to
// fill in a newly created template.
v8::Local<v8::FunctionTemplate> MatrixTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &LegacyTransformMatrix::kWrapperTypeRecord,
                                       &Install);
}

}  // namespace

// The same record serves the template lookup and the instance check in MultiplyMethod, so both
// agree on what a matrix object is.
const WrapperTypeRecord LegacyTransformMatrix::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &MatrixTemplate,          nullptr, nullptr, nullptr,
    kInterfaceName,         kWrapperClassIdOther << 1};

}  // namespace engine
