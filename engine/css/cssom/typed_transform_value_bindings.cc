// The script interfaces of typed transforms: CSSTransformValue (length, is2D, its components by
// index) and the components CSSTransformComponent (is2D, toString) with CSSTranslate (x, y, z),
// CSSRotate (x, y, z, angle), CSSScale (x, y, z), CSSSkew (ax, ay), CSSPerspective (length) and
// CSSMatrixComponent. Scripts construct transform values from components, and translations,
// rotations, scales, skews and perspectives from typed numeric values (numbers where a number is
// taken); matrix components are made only by reading style.

#include <v8.h>

#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/css/cssom/typed_transform_value.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Exposes native transform values and their components to scripts through V8 function templates. A
// wrapper record names a template getter; that getter runs an install function, which sets the
// parent, constructor and accessors. Constructors check `new`, the argument count and then the
// argument types before they build a native object and return its wrapper. Getters go the other
// way: they take the native object from the holder and return a wrapper, a number or a boolean. A
// single error state per constructor call carries the failure, and helpers that return false or
// null leave the caller to decide whether an error still has to be recorded.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
// For MethodEntry tables, which take the kMethod world flags; kReader carries the kMember ones for
// accessor tables.
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// The cast is unchecked. It relies on the signature given to the accessors and methods at
// installation, which makes V8 reject a receiver not made from that interface's template or one
// inheriting from it. T must therefore be the class of the interface whose table lists the
// callback, or a base of it.
template <typename T>
T* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<T*>(NativeOfWrapper(info.Holder()));
}

// Takes the return value rather than the callback info so that both function callbacks and the
// indexed property callback can use it. A null object becomes script null. An empty wrapper means
// wrapping failed, and the result is then left unset.
void ReturnWrapper(v8::ReturnValue<v8::Value> result, v8::Isolate* isolate,
                   WrappableObject* object) {
  if (object == nullptr) {
    result.SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper =
      WrapNative(object, isolate->GetCurrentContext()->Global(), isolate);
  if (!wrapper.IsEmpty()) result.Set(wrapper);
}

// In a construct call, V8 gives the script the object returned here in place of the receiver it
// allocated, so the constructors never fill in that receiver.
void ReturnWrapper(const v8::FunctionCallbackInfo<v8::Value>& info, WrappableObject* object) {
  ReturnWrapper(info.GetReturnValue(), info.GetIsolate(), object);
}

void IllegalConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kConstructorContext, "CSSTransformComponent",
                           nullptr);
  errors.ThrowTypeError(kNoScriptConstructor);
}

// Goes through the record's getter, so a parent interface defined elsewhere can be reached without
// naming its template function.
v8::Local<v8::FunctionTemplate> InterfaceTemplateOf(v8::Isolate* isolate, const ScriptWorld& world,
                                                    const WrapperTypeRecord& record) {
  return record.template_getter(isolate, world);
}

// The table is taken as an array reference so its size is deduced, which also means that it needs
// at least one entry. Without a constructor argument the interface exists for scripts but refuses
// `new`.
template <size_t kAccessors>
void InstallInterface(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t, const char* name,
                      v8::Local<v8::FunctionTemplate> parent,
                      const MemberEntry (&accessors)[kAccessors],
                      v8::FunctionCallback constructor = &IllegalConstructor, int length = 0) {
  SetUpInterfaceTemplate(isolate, t, name, parent, 2);
  t->SetCallHandler(constructor);
  t->SetLength(length);
  // Binds the accessors to instances of this template and of templates inheriting from it; Holder
  // depends on this check for its cast.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  accessors, kAccessors);
}

// --- Constructor arguments ---

// The typed numeric value a script passed, or null for anything else.
TypedNumericValue* NumericArgument(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  // The instance test must come first: both the object cast and the native cast below assume it
  // passed. A plain script number is not an instance, so new CSSTranslate(10, 10) ends in a type
  // error, and so does an absent argument, which V8 reads as undefined.
  if (!EngineInstanceData::From(isolate)->HasInstance(&TypedNumericValue::kWrapperTypeRecord,
                                                      value)) {
    return nullptr;
  }
  return static_cast<TypedNumericValue*>(NativeOfWrapper(value.As<v8::Object>()));
}

// Both ends are included, so the unit ids between first and last must stay contiguous and of one
// sort. Null is accepted and gives false, which lets callers pass the result of NumericArgument
// straight in. Other kinds have no single unit and are refused before the cast.
bool HasUnitIn(const TypedNumericValue* value, int32_t first, int32_t last) {
  if (value == nullptr || value->Kind() != TypedValueKind::kUnitValue) return false;
  int32_t unit = static_cast<const TypedUnitValue*>(value)->unit();
  return unit >= first && unit <= last;
}

// True also proves that the value is a TypedUnitValue, which RotateConstructor needs for its cast.
// A calculated angle is of another kind and gives false.
bool IsAngle(const TypedNumericValue* value) { return HasUnitIn(value, kUnitDegrees, kUnitTurns); }

// Percentages pass here even where a component takes none; the checked Create functions of
// translation and perspective refuse those afterwards.
bool IsLengthOrPercent(const TypedNumericValue* value) {
  if (value == nullptr) return false;
  TypedValueKind kind = value->Kind();
  return kind == TypedValueKind::kSimpleLength || kind == TypedValueKind::kCalcLength ||
         HasUnitIn(value, kUnitPercentage, kUnitUserUnits) || HasUnitIn(value, 36, 36);
}

// A plain number, or a numeric value that is a number; false (nothing recorded) otherwise.
bool NumberArgument(v8::Isolate* isolate, v8::Local<v8::Value> value, BindingErrorState& errors,
                    double* out) {
  // Only a primitive number takes this path; the string "2" is not coerced and ends as false. A
  // failed conversion has already recorded its error, so callers must test HadError before adding
  // their own message.
  if (value->IsNumber()) {
    *out = ConvertToRestrictedDouble(isolate, value, errors);
    return !errors.HadError();
  }
  TypedNumericValue* numeric = NumericArgument(isolate, value);
  if (numeric == nullptr) return false;
  // A number can arrive in two native forms, a number value or a unit value whose unit is the
  // plain number; both are unwrapped to the same double.
  if (numeric->Kind() == TypedValueKind::kNumber) {
    *out = static_cast<TypedNumberValue*>(numeric)->value();
    return true;
  }
  if (HasUnitIn(numeric, kUnitNumber, kUnitNumber)) {
    *out = static_cast<TypedUnitValue*>(numeric)->value();
    return true;
  }
  return false;
}

// Checks the call for `new` and at least `count` arguments, recording the type error otherwise.
bool CheckConstructCall(const v8::FunctionCallbackInfo<v8::Value>& info, uint32_t count,
                        BindingErrorState& errors) {
  // The test for `new` comes before the count, so CSSScale(1) without `new` reports the missing
  // `new` rather than the missing argument. Callers only have to return on false.
  if (!info.IsConstructCall()) {
    errors.ThrowTypeError(kConstructorNeedsNew);
    return false;
  }
  if (static_cast<uint32_t>(info.Length()) < count) {
    errors.ThrowTypeError(BuildArgumentCountMessage(count, static_cast<uint32_t>(info.Length())));
    return false;
  }
  return true;
}

// new CSSTranslate(x, y, z?): lengths or percentages; z takes no percentage.
void TranslateConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "CSSTranslate", nullptr);
  if (!CheckConstructCall(info, 2, errors)) return;
  TypedNumericValue* x = NumericArgument(isolate, info[0]);
  TypedNumericValue* y = NumericArgument(isolate, info[1]);
  // Kept apart from z itself, because a null z could mean either an omitted argument or one that
  // is not numeric. An explicit undefined counts as omitted and gives a 2D translation, while
  // script null counts as given and is refused.
  bool z_given = info.Length() > 2 && !info[2]->IsUndefined();
  TypedNumericValue* z = z_given ? NumericArgument(isolate, info[2]) : nullptr;
  if (!IsLengthOrPercent(x) || !IsLengthOrPercent(y) || (z_given && !IsLengthOrPercent(z))) {
    errors.ThrowTypeError("CSSTranslate takes lengths or percentages.");
    return;
  }
  // A z such as 50% gets past the test above and is refused inside Create, which needs the error
  // state for that reason.
  ReturnWrapper(info, TypedTranslate::Create(x, y, z, &errors));
}

// new CSSRotate(angle) or new CSSRotate(x, y, z, angle).
void RotateConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "CSSRotate", nullptr);
  if (!CheckConstructCall(info, 1, errors)) return;
  // Four or more arguments select the axis form, where the angle is at index 3: in new
  // CSSRotate(0, 0, 1, angle) the first three are the axis. Otherwise the angle is at index 0.
  bool axis = info.Length() >= 4;
  TypedNumericValue* angle = NumericArgument(isolate, info[axis ? 3 : 0]);
  if (!IsAngle(angle)) {
    errors.ThrowTypeError("CSSRotate takes an angle.");
    return;
  }
  // Valid only after IsAngle, which accepts nothing but unit values.
  auto* unit_angle = static_cast<TypedUnitValue*>(angle);
  if (!axis) {
    ReturnWrapper(info, TypedRotate::Create2D(unit_angle));
    return;
  }
  double xyz[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    if (!NumberArgument(isolate, info[i], errors, &xyz[i])) {
      // The generic message is added only when the conversion recorded nothing, so a more exact
      // error is not replaced. The first bad coordinate ends the call.
      if (!errors.HadError()) errors.ThrowTypeError("The value must be a plain number.");
      return;
    }
  }
  ReturnWrapper(info, TypedRotate::Create(xyz[0], xyz[1], xyz[2], unit_angle));
}

// new CSSScale(x, y, z?): numbers.
void ScaleConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "CSSScale", nullptr);
  if (!CheckConstructCall(info, 2, errors)) return;
  // The presence of z, not its value, picks the form: new CSSScale(2, 3) goes through Create2D,
  // while new CSSScale(2, 3, 1) goes through the three-number Create.
  bool has_z = info.Length() > 2 && !info[2]->IsUndefined();
  double xyz[3] = {1, 1, 1};
  // The loop must stop at two when z is absent, since an undefined third argument would fail as a
  // number.
  for (int i = 0; i < (has_z ? 3 : 2); ++i) {
    if (!NumberArgument(isolate, info[i], errors, &xyz[i])) {
      if (!errors.HadError()) errors.ThrowTypeError("The value must be a plain number.");
      return;
    }
  }
  ReturnWrapper(info, has_z ? TypedScale::Create(xyz[0], xyz[1], xyz[2])
                            : TypedScale::Create2D(xyz[0], xyz[1]));
}

// new CSSSkew(ax, ay): angles.
void SkewConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "CSSSkew", nullptr);
  if (!CheckConstructCall(info, 2, errors)) return;
  TypedNumericValue* ax = NumericArgument(isolate, info[0]);
  TypedNumericValue* ay = NumericArgument(isolate, info[1]);
  // NumericArgument gives null for anything that is not numeric, and IsAngle turns that null into
  // false, so this one test covers wrong types as well as wrong units. Plain zeros are refused
  // too, as they carry no angle unit.
  if (!IsAngle(ax) || !IsAngle(ay)) {
    errors.ThrowTypeError("CSSSkew takes angles only.");
    return;
  }
  ReturnWrapper(info, TypedSkew::Create(ax, ay));
}

// new CSSPerspective(length): a length without a percentage.
void PerspectiveConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "CSSPerspective", nullptr);
  if (!CheckConstructCall(info, 1, errors)) return;
  TypedNumericValue* length = NumericArgument(isolate, info[0]);
  // Stops non-numeric arguments and wrong units such as angles; a percentage goes on to Create,
  // which records its own type error.
  if (!IsLengthOrPercent(length)) {
    errors.ThrowTypeError("CSSPerspective takes a length.");
    return;
  }
  ReturnWrapper(info, TypedPerspective::Create(length, &errors));
}

// --- CSSTransformValue ---

// new CSSTransformValue(transforms): a sequence of one or more components.
void TransformConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "CSSTransformValue", nullptr);
  if (!CheckConstructCall(info, 1, errors)) return;
  std::vector<v8::Local<v8::Value>> items;
  // On failure the call ends without adding a second error here.
  if (!ConvertToScriptValueSequence(isolate, info[0], &items, errors)) return;
  EngineInstanceData* data = EngineInstanceData::From(isolate);
  std::vector<TypedTransformComponent*> components;
  for (v8::Local<v8::Value> item : items) {
    // Tests against the base interface, so a component of any concrete interface is accepted. One
    // wrong item fails the whole call, and no transform value is made.
    if (!data->HasInstance(&TypedTransformComponent::kWrapperTypeRecord, item)) {
      errors.ThrowTypeError("The sequence holds a value that is not a CSSTransformComponent.");
      return;
    }
    // Stores the native pointer itself, in sequence order. Passing one component twice keeps both
    // entries, and both refer to the same object.
    components.push_back(
        static_cast<TypedTransformComponent*>(NativeOfWrapper(item.As<v8::Object>())));
  }
  // Checked after the loop, so an empty sequence is a type error rather than a transform of length
  // 0.
  if (components.empty()) {
    errors.ThrowTypeError("A CSSTransformValue needs at least one component.");
    return;
  }
  ReturnWrapper(info, MakeGarbageCollected<TypedTransformValue>(std::move(components)));
}

void TransformLengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(
      static_cast<uint32_t>(Holder<TypedTransformValue>(info)->components().size()));
}

void TransformIs2DGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Starts true and is cleared by the first component that is not 2D: a 2D translation followed by
  // a perspective gives false, because a perspective is never 2D. The answer is worked out on each
  // read rather than stored.
  bool is_2d = true;
  for (const TypedTransformComponent* component : Holder<TypedTransformValue>(info)->components()) {
    is_2d = is_2d && component->Is2D();
  }
  info.GetReturnValue().Set(is_2d);
}

// transform[i]: the i-th component; past the end the lookup goes on as usual.
void TransformIndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  const auto* value = static_cast<TypedTransformValue*>(NativeOfWrapper(info.Holder()));
  // With three components, index 3 returns without setting a result, which tells V8 that the
  // property was not intercepted.
  if (index >= value->components().size()) return;
  ReturnWrapper(info.GetReturnValue(), info.GetIsolate(), value->components()[index]);
}

const MemberEntry kTransformAccessors[] = {
    {"length", &TransformLengthGetter, nullptr, nullptr, nullptr, kReader},
    {"is2D", &TransformIs2DGetter, nullptr, nullptr, nullptr, kReader},
};

// The indexed handler goes on the instance template, so it belongs to each transform object and
// not to the shared prototype. It has only a getter, so a script assignment to an index cannot
// change the native list. Everything must be added here, before the template is first
// instantiated, as V8 does not allow later changes.
void InstallTransform(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
  InstallInterface(isolate, world, t, "CSSTransformValue",
                   InterfaceTemplateOf(isolate, world, TypedStyleValue::kWrapperTypeRecord),
                   kTransformAccessors, &TransformConstructor, 1);
  t->InstanceTemplate()->SetHandler(
      v8::IndexedPropertyHandlerConfiguration(&TransformIndexedGetter));
  InstallListIteration(isolate, t, ListIteration::kValueIterable);
}

// Serves as the record's template getter, so a lookup by record and a direct call reach the same
// template.
v8::Local<v8::FunctionTemplate> TransformTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TypedTransformValue::kWrapperTypeRecord,
                                       &InstallTransform);
}

// --- CSSTransformComponent ---

void ComponentIs2DGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(Holder<TypedTransformComponent>(info)->Is2D());
}

// ToText is called through the base type, so this one method serves all the component interfaces.
void ComponentToStringMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RefString text = Holder<TypedTransformComponent>(info)->ToText();
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(text)));
}

// Concrete interfaces get is2D and toString from this prototype through their parent template, so
// their own tables list just the values they add, with the matrix table as the exception.
const MemberEntry kComponentAccessors[] = {
    {"is2D", &ComponentIs2DGetter, nullptr, nullptr, nullptr, kReader},
};

const MethodEntry kComponentMethods[] = {
    {"toString", &ComponentToStringMethod, 0, kMethod},
};

void InstallComponent(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
  // The empty parent makes this interface the root of its script chain, although the native class
  // derives from TypedStyleValue. Members of the style value interface are not inherited, so
  // toString is installed here.
  InstallInterface(isolate, world, t, "CSSTransformComponent", {}, kComponentAccessors);
  // InstallInterface keeps its signature to itself and handles accessors only, so the method table
  // needs a signature of its own from the same template.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kComponentMethods, std::size(kComponentMethods));
}

v8::Local<v8::FunctionTemplate> ComponentTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TypedTransformComponent::kWrapperTypeRecord,
                                       &InstallComponent);
}

// --- The components ---

void TranslateX(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnWrapper(info, Holder<TypedTranslate>(info)->x());
}
void TranslateY(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnWrapper(info, Holder<TypedTranslate>(info)->y());
}
// A 2D translation has no z: scripts read 0px, as the function means.
void TranslateZ(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The substitute is not stored in the component. Its z stays null, so reading z does not turn a
  // 2D translation into a 3D one.
  TypedNumericValue* z = Holder<TypedTranslate>(info)->z();
  ReturnWrapper(info, z != nullptr ? z : TypedUnitValue::Create(0, kUnitPixels));
}

const MemberEntry kTranslateAccessors[] = {
    {"x", &TranslateX, nullptr, nullptr, nullptr, kReader},
    {"y", &TranslateY, nullptr, nullptr, nullptr, kReader},
    {"z", &TranslateZ, nullptr, nullptr, nullptr, kReader},
};

// The axis is held as plain doubles, so each read builds a numeric value for the script. Its unit
// is the plain number, the form NumberArgument unwraps, so a coordinate read here can be passed to
// a constructor again.
void RotateX(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnWrapper(info, TypedUnitValue::Create(Holder<TypedRotate>(info)->x(), kUnitNumber));
}
void RotateY(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnWrapper(info, TypedUnitValue::Create(Holder<TypedRotate>(info)->y(), kUnitNumber));
}
void RotateZ(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnWrapper(info, TypedUnitValue::Create(Holder<TypedRotate>(info)->z(), kUnitNumber));
}
void RotateAngle(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnWrapper(info, Holder<TypedRotate>(info)->angle());
}

const MemberEntry kRotateAccessors[] = {
    {"x", &RotateX, nullptr, nullptr, nullptr, kReader},
    {"y", &RotateY, nullptr, nullptr, nullptr, kReader},
    {"z", &RotateZ, nullptr, nullptr, nullptr, kReader},
    {"angle", &RotateAngle, nullptr, nullptr, nullptr, kReader},
};

void ScaleX(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnWrapper(info, TypedUnitValue::Create(Holder<TypedScale>(info)->x(), kUnitNumber));
}
void ScaleY(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnWrapper(info, TypedUnitValue::Create(Holder<TypedScale>(info)->y(), kUnitNumber));
}
// For a 2D scale this reads 1, so new CSSScale(2, 3) shows 2, 3 and 1 although its text has only
// two numbers.
void ScaleZ(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnWrapper(info, TypedUnitValue::Create(Holder<TypedScale>(info)->z(), kUnitNumber));
}

const MemberEntry kScaleAccessors[] = {
    {"x", &ScaleX, nullptr, nullptr, nullptr, kReader},
    {"y", &ScaleY, nullptr, nullptr, nullptr, kReader},
    {"z", &ScaleZ, nullptr, nullptr, nullptr, kReader},
};

void SkewAx(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnWrapper(info, Holder<TypedSkew>(info)->ax());
}
void SkewAy(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnWrapper(info, Holder<TypedSkew>(info)->ay());
}

const MemberEntry kSkewAccessors[] = {
    {"ax", &SkewAx, nullptr, nullptr, nullptr, kReader},
    {"ay", &SkewAy, nullptr, nullptr, nullptr, kReader},
};

void PerspectiveLength(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnWrapper(info, Holder<TypedPerspective>(info)->length());
}

const MemberEntry kPerspectiveAccessors[] = {
    {"length", &PerspectiveLength, nullptr, nullptr, nullptr, kReader},
};

// Repeats the inherited is2D with the same getter, so the answer does not change. InstallInterface
// cannot take an empty table, and the sixteen matrix values have no accessors of their own here.
const MemberEntry kMatrixAccessors[] = {
    {"is2D", &ComponentIs2DGetter, nullptr, nullptr, nullptr, kReader},
};

// The install function and template getter of one component interface.
#define KILN_COMPONENT_INTERFACE(Class, Name, Accessors, Constructor, Length)               \
  void Install##Class(v8::Isolate* isolate, const ScriptWorld& world,                       \
                      v8::Local<v8::FunctionTemplate> t) {                                  \
    InstallInterface(isolate, world, t, Name, ComponentTemplate(isolate, world), Accessors, \
                     Constructor, Length);                                                  \
  }                                                                                         \
  v8::Local<v8::FunctionTemplate> Class##Template(v8::Isolate* isolate,                     \
                                                  const ScriptWorld& world) {               \
    return FindOrCreateInterfaceTemplate(isolate, world, &Class::kWrapperTypeRecord,        \
                                         &Install##Class);                                  \
  }

// Each expansion defines an install function and a template getter named after the class. Asking
// ComponentTemplate for the parent makes sure the base interface is set up first. The last
// argument is the constructor's script-visible length; for the constructible components it equals
// the minimum count passed to CheckConstructCall, so change the two together.
KILN_COMPONENT_INTERFACE(TypedTranslate, "CSSTranslate", kTranslateAccessors, &TranslateConstructor,
                         2)
KILN_COMPONENT_INTERFACE(TypedRotate, "CSSRotate", kRotateAccessors, &RotateConstructor, 1)
KILN_COMPONENT_INTERFACE(TypedScale, "CSSScale", kScaleAccessors, &ScaleConstructor, 2)
KILN_COMPONENT_INTERFACE(TypedSkew, "CSSSkew", kSkewAccessors, &SkewConstructor, 2)
KILN_COMPONENT_INTERFACE(TypedPerspective, "CSSPerspective", kPerspectiveAccessors,
                         &PerspectiveConstructor, 1)
// Matrices from scripts need the legacy matrix type; until then the constructor is refused.
KILN_COMPONENT_INTERFACE(TypedMatrixComponent, "CSSMatrixComponent", kMatrixAccessors,
                         &IllegalConstructor, 1)

#undef KILN_COMPONENT_INTERFACE

}  // namespace

// Used outside the unnamed namespace because a static member must be defined in a namespace that
// encloses its class. It refers to the template getter made by the interface macro, so a class
// needs an expansion of both.
#define KILN_COMPONENT_RECORD(Class, Name)              \
  const WrapperTypeRecord Class::kWrapperTypeRecord = { \
      kEngineOwnedWrapperTag,                           \
      &Class##Template,                                 \
      nullptr,                                          \
      nullptr,                                          \
      nullptr,                                          \
      Name,                                             \
      kWrapperClassIdOther << 1,                        \
      &TypedTransformComponent::kWrapperTypeRecord};

// The parent is stated twice, here for the record and in InstallTransform for the template; the
// two must name the same interface.
const WrapperTypeRecord TypedTransformValue::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &TransformTemplate,
    nullptr,
    nullptr,
    nullptr,
    "CSSTransformValue",
    kWrapperClassIdOther << 1,
    &TypedStyleValue::kWrapperTypeRecord};

// No parent record is given, which matches the empty parent template in InstallComponent.
const WrapperTypeRecord TypedTransformComponent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,  &ComponentTemplate,       nullptr, nullptr, nullptr,
    "CSSTransformComponent", kWrapperClassIdOther << 1};

// The name given here repeats the one in the interface list above and must match it, as one goes
// to the record and the other to the script template.
KILN_COMPONENT_RECORD(TypedTranslate, "CSSTranslate")
KILN_COMPONENT_RECORD(TypedRotate, "CSSRotate")
KILN_COMPONENT_RECORD(TypedScale, "CSSScale")
KILN_COMPONENT_RECORD(TypedSkew, "CSSSkew")
KILN_COMPONENT_RECORD(TypedPerspective, "CSSPerspective")
KILN_COMPONENT_RECORD(TypedMatrixComponent, "CSSMatrixComponent")

#undef KILN_COMPONENT_RECORD

}  // namespace engine
