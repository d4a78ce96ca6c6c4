// The script interfaces of points, matrices, quads, pixel data and the object-carrying event:
// their constructors, the matrices' static creators and copy-and-transform operations, the
// entries and sizes as numbers and the text and JSON forms. Dictionary members and numbers are
// converted as scripts give them; conversion errors are thrown and nothing is made.

#include <math.h>
#include <string.h>
#include <v8.h>

#include <algorithm>

#include <iterator>
#include <vector>

#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/array_buffer_object.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/html/canvas/dom_matrix.h"
#include "engine/html/canvas/dom_quad.h"
#include "engine/html/canvas/image_data.h"
#include "engine/html/canvas/object_carrying_event.h"

namespace engine {
namespace {

// Places members on the prototype in the main world and in the others. Writable accessors use this
// value too: whether a member can be set depends on its setter entry, not on these flags.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// The cast to T is unchecked. It is valid because Define registers accessors and methods with a
// signature, so V8 turns away receivers that were not made from the interface's template or one
// inheriting from it. Callbacks registered without a signature must not use it.
template <typename T>
T* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<T*>(static_cast<WrappableObject*>(NativeOfWrapper(info.Holder())));
}

// The template argument picks the coordinate: 0 is x, 1 is y, 2 is z and 3 is w, the same
// numbering as in PointSetter. It reads through the read-only base, so DOMPoint uses it as well.
template <int kMember>
void PointGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  const DOMPointReadOnly* p = Holder<DOMPointReadOnly>(info);
  const double values[] = {p->x(), p->y(), p->z(), p->w()};
  SetReturnDouble(info.GetReturnValue(), values[kMember]);
}

void PointToJson(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> json = Holder<DOMPointReadOnly>(info)->ToJson(info.GetIsolate());
  // An empty handle means that building the object failed; the return value is then left alone so
  // that an exception can reach the script.
  if (!json.IsEmpty()) info.GetReturnValue().Set(json);
}

// Indices are one-based like the names: m41 is <4, 1>, and its alias e uses the same pair.
template <int kI, int kJ>
void MatrixEntryGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnDouble(info.GetReturnValue(), Holder<DOMMatrixReadOnly>(info)->m(kI, kJ));
}

void Is2dGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(Holder<DOMMatrixReadOnly>(info)->is_2d());
}

void IsIdentityGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(Holder<DOMMatrixReadOnly>(info)->IsIdentity());
}

void MatrixToString(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::String> text;
  // The temporary string lives until the end of this condition, so the pointer from c_str is valid
  // while V8 copies the text. If V8 cannot make the string, nothing is returned.
  if (v8::String::NewFromUtf8(info.GetIsolate(), Holder<DOMMatrixReadOnly>(info)->ToText().c_str())
          .ToLocal(&text)) {
    info.GetReturnValue().Set(text);
  }
}

void MatrixToJson(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> json = Holder<DOMMatrixReadOnly>(info)->ToJson(info.GetIsolate());
  if (!json.IsEmpty()) info.GetReturnValue().Set(json);
}

// Bounds are numbered left, right, top, bottom; kQuadAccessors depends on this order.
template <int kBound>
void QuadBoundGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  const DOMQuad* q = Holder<DOMQuad>(info);
  const double values[] = {q->left(), q->right(), q->top(), q->bottom()};
  SetReturnDouble(info.GetReturnValue(), values[kBound]);
}

void QuadToJson(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> json = Holder<DOMQuad>(info)->ToJson(info.GetIsolate());
  if (!json.IsEmpty()) info.GetReturnValue().Set(json);
}

template <bool kWidth>
void ImageDataSizeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  const ImageData* data = Holder<ImageData>(info);
  info.GetReturnValue().Set(kWidth ? data->size().width : data->size().height);
}

// Internalized strings suit property names that are looked up again and again. ToLocalChecked ends
// the process on failure, so this is meant for the short fixed names used here and not for text
// from a script.
v8::Local<v8::String> Key(v8::Isolate* isolate, const char* name) {
  return v8::String::NewFromUtf8(isolate, name, v8::NewStringType::kInternalized).ToLocalChecked();
}

// Reads the number member `name` of `dictionary` (undefined or absent: *has false). False after a
// conversion error.
bool ReadMember(v8::Isolate* isolate, v8::Local<v8::Object> dictionary, const char* name,
                BindingErrorState& errors, bool* has, double* value) {
  v8::Local<v8::Value> member;
  *has = false;
  // Get can run a script's getter. An empty result means that it threw, and that exception is
  // already pending, so no error is added here.
  if (!dictionary->Get(isolate->GetCurrentContext(), Key(isolate, name)).ToLocal(&member)) {
    return false;
  }
  // Undefined counts as absent and succeeds with *has still false. Null is not caught here and
  // goes on to the number conversion.
  if (member->IsUndefined()) return true;
  *value = ToNumberFast(isolate, member, errors);
  // The value has already been written at this point, so callers must not use it after a false
  // return; *has is still false then.
  if (errors.HadError()) return false;
  *has = true;
  return true;
}

// Fills a point from a script value. Null and undefined succeed and leave the defaults of init in
// place; any other value that is not an object throws a TypeError. After a false return init may
// be partly filled, so callers give up at once.
bool ReadPointInit(v8::Isolate* isolate, v8::Local<v8::Value> value, BindingErrorState& errors,
                   DOMPointInit* init) {
  if (value->IsNullOrUndefined()) return true;
  if (!value->IsObject()) {
    errors.ThrowTypeError("The point is not an object.");
    return false;
  }
  v8::Local<v8::Object> dictionary = value.As<v8::Object>();
  bool has;
  double number;
  // Members in the dictionary's order: w, x, y, z.
  double* targets[] = {&init->w, &init->x, &init->y, &init->z};
  const char* names[] = {"w", "x", "y", "z"};
  // The reading order can be observed by scripts through getters, so the two arrays must stay in
  // step and in this order.
  for (int i = 0; i < 4; ++i) {
    if (!ReadMember(isolate, dictionary, names[i], errors, &has, &number)) return false;
    // A missing member keeps the default that init came with; number is not set in that case.
    if (has) *targets[i] = number;
  }
  return true;
}

// Reads the matrix members in three groups: those whose presence matters, those with a plain
// default, and is2D last. As with points, null and undefined leave init untouched and a false
// return leaves it partly filled.
bool ReadMatrixInit(v8::Isolate* isolate, v8::Local<v8::Value> value, BindingErrorState& errors,
                    DOMMatrixInit* init) {
  if (value->IsNullOrUndefined()) return true;
  if (!value->IsObject()) {
    errors.ThrowTypeError("The matrix is not an object.");
    return false;
  }
  v8::Local<v8::Object> dictionary = value.As<v8::Object>();
  // Entries that have two names, such as a and m11 or e and m41. The has flags record which of the
  // names was given, which the value alone could not tell: a given 0 looks like a default.
  struct Optional {
    const char* name;
    bool* has;
    double* value;
  } optionals[] = {
      {"a", &init->has_a, &init->a},       {"b", &init->has_b, &init->b},
      {"c", &init->has_c, &init->c},       {"d", &init->has_d, &init->d},
      {"e", &init->has_e, &init->e},       {"f", &init->has_f, &init->f},
      {"m11", &init->has_m11, &init->m11}, {"m12", &init->has_m12, &init->m12},
      {"m21", &init->has_m21, &init->m21}, {"m22", &init->has_m22, &init->m22},
      {"m41", &init->has_m41, &init->m41}, {"m42", &init->has_m42, &init->m42},
  };
  // ReadMember writes straight into init here, so the flag of each absent member is set to false
  // and its default value stays.
  for (const Optional& member : optionals) {
    if (!ReadMember(isolate, dictionary, member.name, errors, member.has, member.value)) {
      return false;
    }
  }
  // Entries with a single name need no flag: when absent they keep the value that init starts
  // with.
  struct Plain {
    const char* name;
    double* value;
  } plains[] = {{"m13", &init->m13}, {"m14", &init->m14}, {"m23", &init->m23},
                {"m24", &init->m24}, {"m31", &init->m31}, {"m32", &init->m32},
                {"m33", &init->m33}, {"m34", &init->m34}, {"m43", &init->m43},
                {"m44", &init->m44}};
  for (const Plain& member : plains) {
    bool has;
    double number;
    if (!ReadMember(isolate, dictionary, member.name, errors, &has, &number)) return false;
    if (has) *member.value = number;
  }
  v8::Local<v8::Value> is_2d;
  // Read without ReadMember because it is a boolean; a getter that throws still ends the
  // conversion.
  if (!dictionary->Get(isolate->GetCurrentContext(), Key(isolate, "is2D")).ToLocal(&is_2d)) {
    return false;
  }
  // An explicit false differs from a missing member, hence the separate flag. Conversion to a
  // boolean cannot throw, so no error check follows.
  if (!is_2d->IsUndefined()) {
    init->has_is_2d = true;
    init->is_2d = is_2d->BooleanValue(isolate);
  }
  return true;
}

// Numbers 0..count-1 of the call, `defaults` where absent or undefined.
bool Numbers(const v8::FunctionCallbackInfo<v8::Value>& info, BindingErrorState& errors,
             const std::vector<double>& defaults, double* out) {
  // The length of defaults sets how many arguments are read, so out needs at least that many
  // places; arguments beyond it are ignored.
  for (size_t i = 0; i < defaults.size(); ++i) {
    out[i] = defaults[i];
    // Goes on with the next argument instead of stopping, since a later one may be given:
    // translate(undefined, 5) reads as 0, 5, 0.
    if (static_cast<int>(i) >= info.Length() || info[static_cast<int>(i)]->IsUndefined()) continue;
    out[i] = ToNumberFast(info.GetIsolate(), info[static_cast<int>(i)], errors);
    if (errors.HadError()) return false;
  }
  return true;
}

// Common end of the operations that make or hand out an object. Null stands for an operation that
// failed or was stopped by an error, and the call then returns nothing, so callers can pass their
// result on unchecked.
void Return(const v8::FunctionCallbackInfo<v8::Value>& info, WrappableObject* object) {
  if (object == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(object, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// Serves both point interfaces; the template argument selects the name used in error messages and
// the class that is created.
template <bool kReadOnly>
void ConstructPoint(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  const char* name = kReadOnly ? "DOMPointReadOnly" : "DOMPoint";
  BindingErrorState errors(isolate, kConstructorContext, name, nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  double n[4];
  // The defaults put w at 1, so new DOMPoint(5) gives the point (5, 0, 0, 1).
  if (!Numbers(info, errors, {0, 0, 0, 1}, n)) return;
  WrappableObject* point;
  if (kReadOnly) {
    point = DOMPointReadOnly::Create(n[0], n[1], n[2], n[3]);
  } else {
    point = DOMPoint::Create(n[0], n[1], n[2], n[3]);
  }
  // In a constructor call, This is the object that new has just made. The native point is tied to
  // that object, whereas Return obtains a wrapper through WrapNative.
  info.GetReturnValue().Set(AssociateWrapperWithNative(isolate, point,
                                                       point->GetWrapperTypeRecord(), info.This()));
}

template <int kMember>
void PointSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "DOMPoint", nullptr);
  // The conversion can run script code and fail, so it is finished before the point is touched;
  // after an error the old coordinate remains.
  const double value = ToNumberFast(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  DOMPoint* p = Holder<DOMPoint>(info);
  // kMember is a compile-time constant, so exactly one of these four assignments applies in each
  // instance.
  if (kMember == 0) p->set_x(value);
  if (kMember == 1) p->set_y(value);
  if (kMember == 2) p->set_z(value);
  if (kMember == 3) p->set_w(value);
}

// Registered on the read-only prototype, from which DOMPoint inherits it. Without an argument the
// transform uses a default-made DOMMatrixInit.
void PointMatrixTransform(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "DOMPointReadOnly",
                           "matrixTransform");
  DOMMatrixInit init;
  if (info.Length() > 0 && !ReadMatrixInit(info.GetIsolate(), info[0], errors, &init)) return;
  Return(info, Holder<DOMPointReadOnly>(info)->MatrixTransform(&init, &errors));
}

// A matrix from the constructor's argument: none (identity), a transform text or a sequence of
// 6 or 16 numbers.
DOMMatrixReadOnly* MatrixFromArgument(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                      BindingErrorState& errors) {
  if (value->IsUndefined()) return DOMMatrixReadOnly::CreateIdentity();
  if (value->IsString()) {
    RefString text = ConvertToRefString(isolate, value, errors);
    if (errors.HadError()) return nullptr;
    // The text is applied to a fresh identity matrix. If it cannot be parsed, that matrix is
    // abandoned, so a half-set one does not reach the script.
    DOMMatrixReadOnly* matrix = DOMMatrixReadOnly::CreateIdentity();
    matrix->SetMatrixValueFromText(text, &errors);
    return errors.HadError() ? nullptr : matrix;
  }
  // Just true arrays pass. A typed array is not an array in this sense and ends in the TypeError;
  // the fromFloat32Array and fromFloat64Array statics take those.
  if (!value->IsArray()) {
    errors.ThrowTypeError("The argument is neither a transform text nor a sequence of numbers.");
    return nullptr;
  }
  v8::Local<v8::Array> array = value.As<v8::Array>();
  std::vector<double> numbers;
  const uint32_t length = array->Length();
  // Only 6 or 16 are ever accepted: longer arrays are refused before they are read.
  if (length != 6 && length != 16) {
    // The vector is still empty here, so CreateFromSequence sees a length that is neither 6 nor
    // 16, and an array that claims billions of elements costs no reading.
    return DOMMatrixReadOnly::CreateFromSequence(numbers, &errors);
  }
  // The length was read once, before the loop. Reading an element can run a getter that changes
  // the array, but the number of rounds stays at 6 or 16.
  for (uint32_t i = 0; i < length; ++i) {
    v8::Local<v8::Value> item;
    // Null without a new error: the exception thrown while reading the element is already pending.
    if (!array->Get(isolate->GetCurrentContext(), i).ToLocal(&item)) return nullptr;
    numbers.push_back(ToNumberFast(isolate, item, errors));
    if (errors.HadError()) return nullptr;
  }
  return DOMMatrixReadOnly::CreateFromSequence(numbers, &errors);
}

// Both constructors parse their argument in the same way; the writable one then turns the result
// into a DOMMatrix.
template <bool kReadOnly>
void ConstructMatrix(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  const char* name = kReadOnly ? "DOMMatrixReadOnly" : "DOMMatrix";
  BindingErrorState errors(isolate, kConstructorContext, name, nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  DOMMatrixReadOnly* matrix = MatrixFromArgument(
      isolate, info.Length() > 0 ? info[0] : v8::Undefined(isolate).As<v8::Value>(), errors);
  if (matrix == nullptr) return;
  WrappableObject* made = matrix;
  // MatrixFromArgument creates read-only objects. The writable interface needs a real DOMMatrix,
  // because its setters cast the native object to that class and the wrapper record comes from the
  // object itself.
  if (!kReadOnly) made = DOMMatrix::CopyOf(*matrix);
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, made, made->GetWrapperTypeRecord(), info.This()));
}

// Gives a read-only result the type of the interface whose static was called: unchanged for
// DOMMatrixReadOnly, copied into a DOMMatrix otherwise. Null is caught first because CopyOf takes
// a reference.
template <bool kReadOnly>
void ReturnAs(const v8::FunctionCallbackInfo<v8::Value>& info, DOMMatrixReadOnly* matrix) {
  if (matrix == nullptr) return;
  Return(info, kReadOnly ? matrix : DOMMatrix::CopyOf(*matrix));
}

template <bool kReadOnly>
void FromMatrixMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "DOMMatrix", "fromMatrix");
  DOMMatrixInit init;
  // Without an argument init keeps its defaults, and FromMatrix works from those.
  if (info.Length() > 0 && !ReadMatrixInit(info.GetIsolate(), info[0], errors, &init)) return;
  ReturnAs<kReadOnly>(info, DOMMatrixReadOnly::FromMatrix(&init, &errors));
}

// One body for four statics: two element types on two interfaces. It reads the elements into local
// buffers first, so the matrix does not share memory with the script's array.
template <bool kReadOnly, bool kFloat32>
void FromTypedArrayMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "DOMMatrix",
                           kFloat32 ? "fromFloat32Array" : "fromFloat64Array");
  // The element type must match the name exactly: a Float64Array given to fromFloat32Array is
  // refused, not converted.
  if (info.Length() < 1 || !(kFloat32 ? info[0]->IsFloat32Array() : info[0]->IsFloat64Array())) {
    errors.ThrowTypeError("The argument is not a typed array of the named kind.");
    return;
  }
  v8::Local<v8::TypedArray> array = info[0].As<v8::TypedArray>();
  const size_t length = array->Length();
  // This check also bounds the copies below, whose buffers hold 16 elements.
  if (length != 6 && length != 16) {
    errors.ThrowTypeError("The typed array must have 6 or 16 elements.");
    return;
  }
  double values[16];
  float floats[16];
  if (kFloat32) {
    // CopyContents counts bytes, not elements: 6 floats are 24 bytes and 16 are 64.
    array->CopyContents(floats, length * sizeof(float));
    // Widening float to double is exact. With values filled for both element types, the read-only
    // branch below can ignore which one came in.
    for (size_t i = 0; i < length; ++i) values[i] = floats[i];
  } else {
    array->CopyContents(values, length * sizeof(double));
  }
  if (kReadOnly) {
    ReturnAs<kReadOnly>(info, DOMMatrixReadOnly::CreateFromDoubles(values, length, &errors));
  } else if (kFloat32) {
    Return(info, DOMMatrix::FromFloat32Array(floats, length, &errors));
  } else {
    Return(info, DOMMatrix::FromFloat64Array(values, length, &errors));
  }
}

// One body for the operations that leave the receiver unchanged and return a new matrix. The
// numbers are tied to the names in kMatrixMethods and differ from those of MatrixSelfOperation,
// where 3 is invertSelf and not rotate.
template <int kOperation>
void MatrixOperation(const v8::FunctionCallbackInfo<v8::Value>& info) {
  const DOMMatrixReadOnly* m = Holder<DOMMatrixReadOnly>(info);
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "DOMMatrixReadOnly", nullptr);
  // Six places fit the longest list of defaults, that of scale; an operation with more arguments
  // needs a larger array.
  double n[6];
  // Stays null when an argument fails to convert, and the final Return then leaves the result
  // unset.
  DOMMatrix* result = nullptr;
  switch (kOperation) {
    case 0:
      if (Numbers(info, errors, {0, 0, 0}, n)) result = m->Translate(n[0], n[1], n[2]);
      break;
    case 1:
      // NaN marks the missing second factor, but a script may pass NaN itself, so the argument
      // list is looked at too: scale(2) uses 2 for both axes, while scale(2, NaN) keeps NaN.
      if (Numbers(info, errors, {1, NAN, 1, 0, 0, 0}, n)) {
        // An absent sy is sx.
        result = m->Scale(n[0], isnan(n[1]) && (info.Length() < 2 || info[1]->IsUndefined())
                                    ? n[0] : n[1], n[2], n[3], n[4], n[5]);
      }
      break;
    case 2:
      if (Numbers(info, errors, {1, 0, 0, 0}, n)) result = m->Scale3d(n[0], n[1], n[2], n[3]);
      break;
    case 3: {
      // The count is the position of the last defined argument: 1 for rotate(30, undefined) and 2
      // for rotate(undefined, 30). It is passed along because the zeros filled in by Numbers
      // cannot be told from zeros the script gave.
      int count = 0;
      for (int i = 0; i < std::min(info.Length(), 3); ++i) {
        if (!info[i]->IsUndefined()) count = i + 1;
      }
      if (Numbers(info, errors, {0, 0, 0}, n)) result = m->Rotate(n[0], n[1], n[2], count);
      break;
    }
    case 4:
      if (Numbers(info, errors, {0, 0}, n)) result = m->RotateFromVector(n[0], n[1]);
      break;
    case 5:
      if (Numbers(info, errors, {0, 0, 0, 0}, n)) {
        result = m->RotateAxisAngle(n[0], n[1], n[2], n[3]);
      }
      break;
    case 6:
      if (Numbers(info, errors, {0}, n)) result = m->SkewX(n[0]);
      break;
    case 7:
      if (Numbers(info, errors, {0}, n)) result = m->SkewY(n[0]);
      break;
    case 8:
      result = m->FlipX();
      break;
    case 9:
      result = m->FlipY();
      break;
    case 10:
      result = m->Inverse();
      break;
    case 11: {
      DOMMatrixInit init;
      // Leaves the switch with result still null; the conversion error has been recorded.
      if (info.Length() > 0 && !ReadMatrixInit(info.GetIsolate(), info[0], errors, &init)) break;
      // The dictionary is first turned into a matrix, and FromMatrix may refuse it. In that case
      // other is null and must not be dereferenced.
      DOMMatrixReadOnly* other = DOMMatrixReadOnly::FromMatrix(&init, &errors);
      if (other != nullptr) result = m->Multiply(*other);
      break;
    }
  }
  Return(info, result);
}

void TransformPointMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "DOMMatrixReadOnly",
                           "transformPoint");
  DOMPointInit init;
  // No argument means the default point, and a failed member stops before any point is made.
  if (info.Length() > 0 && !ReadPointInit(info.GetIsolate(), info[0], errors, &init)) return;
  Return(info, Holder<DOMMatrixReadOnly>(info)->TransformPoint(init));
}

// Each call fills a new buffer, so a script that writes into the returned array does not change
// the matrix.
template <bool kFloat32>
void ToTypedArrayMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  const DOMMatrixReadOnly* m = Holder<DOMMatrixReadOnly>(info);
  v8::Isolate* isolate = info.GetIsolate();
  if (kFloat32) {
    const std::vector<float> values = m->ToFloat32Array();
    // The size is in bytes, 16 × 4 = 64 here and 16 × 8 = 128 in the other branch, while the
    // view's length is in elements. The copy relies on the vector holding all 16 entries, even for
    // a 2D matrix.
    v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, 16 * sizeof(float));
    memcpy(buffer->GetBackingStore()->Data(), values.data(), 16 * sizeof(float));
    info.GetReturnValue().Set(v8::Float32Array::New(buffer, 0, 16));
  } else {
    const std::vector<double> values = m->ToFloat64Array();
    v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, 16 * sizeof(double));
    memcpy(buffer->GetBackingStore()->Data(), values.data(), 16 * sizeof(double));
    info.GetReturnValue().Set(v8::Float64Array::New(buffer, 0, 16));
  }
}

void ConstructQuad(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "DOMQuad", nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  // Corners that the call leaves out keep the default DOMPointInit, and arguments after the fourth
  // are ignored.
  DOMPointInit points[4];
  for (int i = 0; i < 4 && i < info.Length(); ++i) {
    // One corner that cannot be converted ends the construction before a quad exists.
    if (!ReadPointInit(isolate, info[i], errors, &points[i])) return;
  }
  DOMQuad* quad = DOMQuad::Create(points[0], points[1], points[2], points[3]);
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, quad, &DOMQuad::kWrapperTypeRecord, info.This()));
}

void QuadFromRect(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "DOMQuad", "fromRect");
  // Missing members count as zero, so {width: 4} describes a rectangle at the origin, 4 wide and 0
  // high.
  double r[4] = {0, 0, 0, 0};
  if (info.Length() > 0 && info[0]->IsObject()) {
    const char* names[] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
      bool has;
      double value;
      if (!ReadMember(isolate, info[0].As<v8::Object>(), names[i], errors, &has, &value)) return;
      if (has) r[i] = value;
    }
  }
  Return(info, DOMQuad::FromRect(r[0], r[1], r[2], r[3]));
}

// Takes a dictionary of up to four points; the has flags tell FromQuad which of them were given.
void QuadFromQuad(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "DOMQuad", "fromQuad");
  DOMQuadInit init;
  if (info.Length() > 0 && info[0]->IsObject()) {
    v8::Local<v8::Object> dictionary = info[0].As<v8::Object>();
    const char* names[] = {"p1", "p2", "p3", "p4"};
    bool* has[] = {&init.has_p1, &init.has_p2, &init.has_p3, &init.has_p4};
    DOMPointInit* points[] = {&init.p1, &init.p2, &init.p3, &init.p4};
    for (int i = 0; i < 4; ++i) {
      v8::Local<v8::Value> member;
      if (!dictionary->Get(isolate->GetCurrentContext(), Key(isolate, names[i])).ToLocal(&member)) {
        return;
      }
      // Undefined means not given. A null corner goes on: it is marked as given, and ReadPointInit
      // leaves it at the default point.
      if (member->IsUndefined()) continue;
      *has[i] = true;
      if (!ReadPointInit(isolate, member, errors, points[i])) return;
    }
  }
  Return(info, DOMQuad::FromQuad(init));
}

// Passes on the DOMPoint pointer that the quad holds instead of making a new point here; indices 0
// to 3 stand for p1 to p4.
template <int kPoint>
void QuadPointGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  const DOMQuad* q = Holder<DOMQuad>(info);
  DOMPoint* points[] = {q->p1(), q->p2(), q->p3(), q->p4()};
  Return(info, points[kPoint]);
}

// new ImageData(width, height) or new ImageData(data, width, optional height).
void ConstructImageData(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "ImageData", nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  // Both forms need two arguments, so this check can come before the form is known.
  if (info.Length() < 2) {
    errors.ThrowTypeError(ArgumentCountMessage(2, info.Length()).c_str());
    return;
  }
  ImageData* data = nullptr;
  // The first argument decides the form: an object means pixel data, anything else is converted to
  // a width.
  if (info[0]->IsObject() && !info[0]->IsNumber()) {
    if (!info[0]->IsTypedArray()) {
      errors.ThrowTypeError("The data is not a typed array.");
      return;
    }
    // kEnforceRange makes an out-of-range size an error instead of letting it wrap around to some
    // other valid number.
    const uint32_t width = ConvertToUnsigned32(isolate, info[1], kEnforceRange, errors);
    if (errors.HadError()) return;
    uint32_t height = 0;
    // An explicit undefined counts as leaving the height out, so it is worked out from the data
    // below.
    const bool has_height = info.Length() > 2 && !info[2]->IsUndefined();
    if (has_height) {
      height = ConvertToUnsigned32(isolate, info[2], kEnforceRange, errors);
      if (errors.HadError()) return;
    }
    v8::Local<v8::TypedArray> script_array = info[0].As<v8::TypedArray>();
    if (!script_array->IsUint8ClampedArray() && !script_array->IsUint16Array() &&
        !script_array->IsFloat32Array()) {
      ImageData::RaiseError(&errors, kNotSupportedErrorCode,
                          "Pixel data must come in a Uint8ClampedArray, a Uint16Array or a Float32Array.");
      return;
    }
    // The pixel data gets its own copy of the elements.
    const ImageDataStorageKind kind = script_array->IsUint8ClampedArray() ? kImageDataStorageKindUint8
                                      : script_array->IsUint16Array()      ? kImageDataStorageKindUint16
                                                                           : kImageDataStorageKindFloat32;
    // The length is read after the width and height have been converted, since those conversions
    // can run script code that changes the array's buffer.
    const size_t length = script_array->Length();
    // The upper limit is 1,073,741,823 elements. It makes the cast to 32 bits lossless, and even
    // with four-byte elements the byte size of 4,294,967,292 still fits in 32 bits.
    if (length == 0 || length > UINT32_MAX / 4) {
      ImageData::RaiseError(&errors, kIndexSizeErrorCode, "The pixel array is empty.");
      return;
    }
    TypedArrayObject* array =
        ImageData::CreatePixelArray(static_cast<uint32_t>(length), kind, &errors);
    if (array == nullptr) return;
    // Copies bytes, so the length is multiplied by the element size: 1, 2 or 4 for the three
    // kinds. Source and target have the same kind, so no element is converted.
    script_array->CopyContents(array->view()->base_address(),
                               length * array->view()->element_size());
    if (!has_height) {
      // Tested before the division below, which would otherwise divide by zero.
      if (width == 0) {
        ImageData::RaiseError(&errors, kIndexSizeErrorCode, "The width must be more than zero.");
        return;
      }
      // Four elements make a pixel: 24 elements at width 3 are 6 pixels and so 2 rows. Both
      // divisions round down, so 26 elements would also give 2; that is why the array itself is
      // still handed to ValidateArguments.
      height = static_cast<uint32_t>(length / 4 / width);
      if (!ImageData::ValidateArguments(kImageDataWidthGiven | kImageDataArrayGiven, {}, width, 0,
                                        array->view(), nullptr, &errors)) {
        return;
      }
    }
    // Reached with the height either given by the script or worked out above; CreateFromArray
    // receives the private copy and not the script's array.
    data = ImageData::CreateFromArray(array, width, height, nullptr, &errors);
  } else {
    // Width is converted before height, and an error in the first stops the second, so a script
    // sees a single exception.
    const uint32_t width = ConvertToUnsigned32(isolate, info[0], kEnforceRange, errors);
    if (errors.HadError()) return;
    const uint32_t height = ConvertToUnsigned32(isolate, info[1], kEnforceRange, errors);
    if (errors.HadError()) return;
    data = ImageData::Create(width, height, nullptr, &errors);
  }
  if (data == nullptr) return;
  v8::Local<v8::Object> wrapper =
      AssociateWrapperWithNative(isolate, data, &ImageData::kWrapperTypeRecord, info.This());
  // The pixel array is defined on the wrapper object itself, which is why kImageDataAccessors has
  // no entry for it. The wrapper must exist first, and if the definition fails nothing is
  // returned.
  if (!data->DefineDataProperty(isolate, wrapper)) return;
  info.GetReturnValue().Set(wrapper);
}

// No setters: these are the members of the read-only interface. The template numbers follow the
// order x, y, z, w in PointGetter.
const MemberEntry kPointAccessors[] = {
    {"x", &PointGetter<0>, nullptr, nullptr, nullptr, kReader},
    {"y", &PointGetter<1>, nullptr, nullptr, nullptr, kReader},
    {"z", &PointGetter<2>, nullptr, nullptr, nullptr, kReader},
    {"w", &PointGetter<3>, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kPointMethods[] = {{"toJSON", &PointToJson, 0, kMethod},
                                     {"matrixTransform", &PointMatrixTransform, 0, kMethod}};
// Defines the same four names again on DOMPoint's own prototype. They hide the inherited read-only
// ones, so a write reaches a setter while a read runs the same getter as before.
const MemberEntry kWritablePointAccessors[] = {
    {"x", &PointGetter<0>, &PointSetter<0>, nullptr, nullptr, kReader},
    {"y", &PointGetter<1>, &PointSetter<1>, nullptr, nullptr, kReader},
    {"z", &PointGetter<2>, &PointSetter<2>, nullptr, nullptr, kReader},
    {"w", &PointGetter<3>, &PointSetter<3>, nullptr, nullptr, kReader},
};

// The short names and their long forms use the same getter, so a and m11 or f and m42 cannot
// disagree.
const MemberEntry kMatrixAccessors[] = {
    {"a", &MatrixEntryGetter<1, 1>, nullptr, nullptr, nullptr, kReader},
    {"b", &MatrixEntryGetter<1, 2>, nullptr, nullptr, nullptr, kReader},
    {"c", &MatrixEntryGetter<2, 1>, nullptr, nullptr, nullptr, kReader},
    {"d", &MatrixEntryGetter<2, 2>, nullptr, nullptr, nullptr, kReader},
    {"e", &MatrixEntryGetter<4, 1>, nullptr, nullptr, nullptr, kReader},
    {"f", &MatrixEntryGetter<4, 2>, nullptr, nullptr, nullptr, kReader},
    {"m11", &MatrixEntryGetter<1, 1>, nullptr, nullptr, nullptr, kReader},
    {"m12", &MatrixEntryGetter<1, 2>, nullptr, nullptr, nullptr, kReader},
    {"m13", &MatrixEntryGetter<1, 3>, nullptr, nullptr, nullptr, kReader},
    {"m14", &MatrixEntryGetter<1, 4>, nullptr, nullptr, nullptr, kReader},
    {"m21", &MatrixEntryGetter<2, 1>, nullptr, nullptr, nullptr, kReader},
    {"m22", &MatrixEntryGetter<2, 2>, nullptr, nullptr, nullptr, kReader},
    {"m23", &MatrixEntryGetter<2, 3>, nullptr, nullptr, nullptr, kReader},
    {"m24", &MatrixEntryGetter<2, 4>, nullptr, nullptr, nullptr, kReader},
    {"m31", &MatrixEntryGetter<3, 1>, nullptr, nullptr, nullptr, kReader},
    {"m32", &MatrixEntryGetter<3, 2>, nullptr, nullptr, nullptr, kReader},
    {"m33", &MatrixEntryGetter<3, 3>, nullptr, nullptr, nullptr, kReader},
    {"m34", &MatrixEntryGetter<3, 4>, nullptr, nullptr, nullptr, kReader},
    {"m41", &MatrixEntryGetter<4, 1>, nullptr, nullptr, nullptr, kReader},
    {"m42", &MatrixEntryGetter<4, 2>, nullptr, nullptr, nullptr, kReader},
    {"m43", &MatrixEntryGetter<4, 3>, nullptr, nullptr, nullptr, kReader},
    {"m44", &MatrixEntryGetter<4, 4>, nullptr, nullptr, nullptr, kReader},
    {"is2D", &Is2dGetter, nullptr, nullptr, nullptr, kReader},
    {"isIdentity", &IsIdentityGetter, nullptr, nullptr, nullptr, kReader},
};
// The template numbers must match the cases of MatrixOperation: exchanging two would still compile
// and silently swap the operations. DOMMatrix inherits all of these through its parent template.
const MethodEntry kMatrixMethods[] = {
    {"toString", &MatrixToString, 0, kMethod},
    {"toJSON", &MatrixToJson, 0, kMethod},
    {"translate", &MatrixOperation<0>, 0, kMethod},
    {"scale", &MatrixOperation<1>, 0, kMethod},
    {"scale3d", &MatrixOperation<2>, 0, kMethod},
    {"rotate", &MatrixOperation<3>, 0, kMethod},
    {"rotateFromVector", &MatrixOperation<4>, 0, kMethod},
    {"rotateAxisAngle", &MatrixOperation<5>, 0, kMethod},
    {"skewX", &MatrixOperation<6>, 0, kMethod},
    {"skewY", &MatrixOperation<7>, 0, kMethod},
    {"flipX", &MatrixOperation<8>, 0, kMethod},
    {"flipY", &MatrixOperation<9>, 0, kMethod},
    {"inverse", &MatrixOperation<10>, 0, kMethod},
    {"multiply", &MatrixOperation<11>, 0, kMethod},
    {"transformPoint", &TransformPointMethod, 0, kMethod},
    {"toFloat32Array", &ToTypedArrayMethod<true>, 0, kMethod},
    {"toFloat64Array", &ToTypedArrayMethod<false>, 0, kMethod},
};

template <int kI, int kJ>
void MatrixEntrySetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "DOMMatrix", nullptr);
  const double value = ToNumberFast(info.GetIsolate(), info[0], errors);
  // Nothing is stored after a failed conversion. The cast to DOMMatrix is valid because these
  // setters are registered on the writable interface alone.
  if (!errors.HadError()) Holder<DOMMatrix>(info)->SetEntry(kI, kJ, value);
}

// The operations that change the receiver. They return the receiver's own wrapper, so calls can be
// chained: m.translateSelf(1).scaleSelf(2). Each early return follows a failed conversion or a
// refused matrix and skips that result.
template <int kOperation>
void MatrixSelfOperation(const v8::FunctionCallbackInfo<v8::Value>& info) {
  DOMMatrix* m = Holder<DOMMatrix>(info);
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "DOMMatrix", nullptr);
  double n[6];
  switch (kOperation) {
    case 0:
      if (!Numbers(info, errors, {0, 0, 0}, n)) return;
      m->TranslateSelf(n[0], n[1], n[2]);
      break;
    case 1:
      if (!Numbers(info, errors, {1, NAN, 1, 0, 0, 0}, n)) return;
      // The same rule as in scale: a missing second factor takes the first, and a NaN that the
      // script passes is kept.
      m->ScaleSelf(n[0], isnan(n[1]) && (info.Length() < 2 || info[1]->IsUndefined()) ? n[0] : n[1],
                   n[2], n[3], n[4], n[5]);
      break;
    case 2: {
      // Counted like in rotate, up to the last defined argument, so rotateSelf(undefined,
      // undefined, 5) counts as 3.
      int count = 0;
      for (int i = 0; i < std::min(info.Length(), 3); ++i) {
        if (!info[i]->IsUndefined()) count = i + 1;
      }
      if (!Numbers(info, errors, {0, 0, 0}, n)) return;
      // A single angle turns about the z axis: rotateSelf(30) becomes RotateSelf(0, 0, 30). With
      // two angles, rotateSelf(10, 20) becomes RotateSelf(10, 20, 0).
      if (count <= 1) {
        m->RotateSelf(0, 0, n[0]);
      } else {
        m->RotateSelf(n[0], n[1], count == 2 ? 0 : n[2]);
      }
      break;
    }
    case 3:
      m->InvertSelf();
      break;
    case 4: {
      DOMMatrixInit init;
      if (info.Length() > 0 && !ReadMatrixInit(info.GetIsolate(), info[0], errors, &init)) return;
      // Null means that the other matrix was refused and errors holds the reason, so the receiver
      // is not returned.
      if (m->MultiplySelf(&init, &errors) == nullptr) return;
      break;
    }
  }
  info.GetReturnValue().Set(info.Holder());
}

// Builds getter and setter from one pair of indices, so a member cannot read one entry and write
// another. The macro is undefined right after the table.
#define KILN_MATRIX_ENTRY(name, i, j) \
  {name, &MatrixEntryGetter<i, j>, &MatrixEntrySetter<i, j>, nullptr, nullptr, kReader}
// Covers just the entries; is2D and isIdentity have no setter and are inherited from the read-only
// interface.
const MemberEntry kWritableMatrixAccessors[] = {
    KILN_MATRIX_ENTRY("a", 1, 1),   KILN_MATRIX_ENTRY("b", 1, 2),   KILN_MATRIX_ENTRY("c", 2, 1),
    KILN_MATRIX_ENTRY("d", 2, 2),   KILN_MATRIX_ENTRY("e", 4, 1),   KILN_MATRIX_ENTRY("f", 4, 2),
    KILN_MATRIX_ENTRY("m11", 1, 1), KILN_MATRIX_ENTRY("m12", 1, 2), KILN_MATRIX_ENTRY("m13", 1, 3),
    KILN_MATRIX_ENTRY("m14", 1, 4), KILN_MATRIX_ENTRY("m21", 2, 1), KILN_MATRIX_ENTRY("m22", 2, 2),
    KILN_MATRIX_ENTRY("m23", 2, 3), KILN_MATRIX_ENTRY("m24", 2, 4), KILN_MATRIX_ENTRY("m31", 3, 1),
    KILN_MATRIX_ENTRY("m32", 3, 2), KILN_MATRIX_ENTRY("m33", 3, 3), KILN_MATRIX_ENTRY("m34", 3, 4),
    KILN_MATRIX_ENTRY("m41", 4, 1), KILN_MATRIX_ENTRY("m42", 4, 2), KILN_MATRIX_ENTRY("m43", 4, 3),
    KILN_MATRIX_ENTRY("m44", 4, 4),
};
#undef KILN_MATRIX_ENTRY
// Numbered for the switch in MatrixSelfOperation, independently of kMatrixMethods.
const MethodEntry kMatrixSelfMethods[] = {
    {"translateSelf", &MatrixSelfOperation<0>, 0, kMethod},
    {"scaleSelf", &MatrixSelfOperation<1>, 0, kMethod},
    {"rotateSelf", &MatrixSelfOperation<2>, 0, kMethod},
    {"invertSelf", &MatrixSelfOperation<3>, 0, kMethod},
    {"multiplySelf", &MatrixSelfOperation<4>, 0, kMethod},
};

// Two numberings meet here: corners 0 to 3 for QuadPointGetter, and left, right, top, bottom for
// QuadBoundGetter.
const MemberEntry kQuadAccessors[] = {
    {"p1", &QuadPointGetter<0>, nullptr, nullptr, nullptr, kReader},
    {"p2", &QuadPointGetter<1>, nullptr, nullptr, nullptr, kReader},
    {"p3", &QuadPointGetter<2>, nullptr, nullptr, nullptr, kReader},
    {"p4", &QuadPointGetter<3>, nullptr, nullptr, nullptr, kReader},
    {"left", &QuadBoundGetter<0>, nullptr, nullptr, nullptr, kReader},
    {"right", &QuadBoundGetter<1>, nullptr, nullptr, nullptr, kReader},
    {"top", &QuadBoundGetter<2>, nullptr, nullptr, nullptr, kReader},
    {"bottom", &QuadBoundGetter<3>, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kQuadMethods[] = {{"toJSON", &QuadToJson, 0, kMethod}};

const MemberEntry kImageDataAccessors[] = {
    {"width", &ImageDataSizeGetter<true>, nullptr, nullptr, nullptr, kReader},
    {"height", &ImageDataSizeGetter<false>, nullptr, nullptr, nullptr, kReader},
};

// Fills one interface template. An empty parent handle means no inheritance, and a null table goes
// with a count of 0.
void Define(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t,
            const char* name, v8::Local<v8::FunctionTemplate> parent, const MemberEntry* accessors,
            size_t accessor_count, const MethodEntry* methods, size_t method_count,
            v8::FunctionCallback constructor = nullptr) {
  SetUpInterfaceTemplate(isolate, t, name, parent, 2);
  if (constructor != nullptr) t->SetCallHandler(constructor);
  // The signature ties each accessor and method to objects made from t or from a template
  // inheriting from it. Calling a DOMQuad getter on some other object therefore throws in V8
  // before the callback runs, and this is what Holder relies on.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  accessors, accessor_count);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                methods, method_count);
}

// Sets the creators on the function template itself, so they appear on the constructor and not on
// instances. They have no signature, and their callbacks accordingly avoid Holder. DOMMatrix gets
// its own set, so DOMMatrix.fromMatrix gives a writable matrix.
template <bool kReadOnly>
void DefineStatics(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> t) {
  t->Set(Key(isolate, "fromMatrix"), v8::FunctionTemplate::New(isolate, &FromMatrixMethod<kReadOnly>));
  t->Set(Key(isolate, "fromFloat32Array"),
         v8::FunctionTemplate::New(isolate, &FromTypedArrayMethod<kReadOnly, true>));
  t->Set(Key(isolate, "fromFloat64Array"),
         v8::FunctionTemplate::New(isolate, &FromTypedArrayMethod<kReadOnly, false>));
}

v8::Local<v8::FunctionTemplate> PointReadOnlyTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world) {
  // The lambda captures nothing and gets the isolate, the world and the new template as
  // parameters. The other template functions below follow the same pattern.
  return FindOrCreateInterfaceTemplate(
      isolate, world, &DOMPointReadOnly::kWrapperTypeRecord,
      [](v8::Isolate* i, const ScriptWorld& w, v8::Local<v8::FunctionTemplate> t) {
        Define(i, w, t, "DOMPointReadOnly", {}, kPointAccessors, std::size(kPointAccessors),
               kPointMethods, std::size(kPointMethods), &ConstructPoint<true>);
      });
}

v8::Local<v8::FunctionTemplate> PointTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(
      isolate, world, &DOMPoint::kWrapperTypeRecord,
      [](v8::Isolate* i, const ScriptWorld& w, v8::Local<v8::FunctionTemplate> t) {
        // The parent is looked up for the same isolate and world. toJSON and matrixTransform come
        // from it, so this interface passes no method table.
        Define(i, w, t, "DOMPoint", PointReadOnlyTemplate(i, w), kWritablePointAccessors,
               std::size(kWritablePointAccessors), nullptr, 0, &ConstructPoint<false>);
      });
}

v8::Local<v8::FunctionTemplate> MatrixReadOnlyTemplate(v8::Isolate* isolate,
                                                       const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(
      isolate, world, &DOMMatrixReadOnly::kWrapperTypeRecord,
      [](v8::Isolate* i, const ScriptWorld& w, v8::Local<v8::FunctionTemplate> t) {
        Define(i, w, t, "DOMMatrixReadOnly", {}, kMatrixAccessors, std::size(kMatrixAccessors),
               kMatrixMethods, std::size(kMatrixMethods), &ConstructMatrix<true>);
        DefineStatics<true>(i, t);
      });
}

v8::Local<v8::FunctionTemplate> MatrixTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(
      isolate, world, &DOMMatrix::kWrapperTypeRecord,
      [](v8::Isolate* i, const ScriptWorld& w, v8::Local<v8::FunctionTemplate> t) {
        // The parent supplies is2D, isIdentity and the operations that return new matrices; this
        // level adds the setters and the Self operations.
        Define(i, w, t, "DOMMatrix", MatrixReadOnlyTemplate(i, w), kWritableMatrixAccessors,
               std::size(kWritableMatrixAccessors), kMatrixSelfMethods,
               std::size(kMatrixSelfMethods), &ConstructMatrix<false>);
        DefineStatics<false>(i, t);
      });
}

v8::Local<v8::FunctionTemplate> QuadTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(
      isolate, world, &DOMQuad::kWrapperTypeRecord,
      [](v8::Isolate* i, const ScriptWorld& w, v8::Local<v8::FunctionTemplate> t) {
        Define(i, w, t, "DOMQuad", {}, kQuadAccessors, std::size(kQuadAccessors), kQuadMethods,
               std::size(kQuadMethods), &ConstructQuad);
        // The quad's two creators are set directly on the constructor, because there is no second
        // quad interface to share them with.
        t->Set(Key(i, "fromRect"), v8::FunctionTemplate::New(i, &QuadFromRect));
        t->Set(Key(i, "fromQuad"), v8::FunctionTemplate::New(i, &QuadFromQuad));
      });
}

v8::Local<v8::FunctionTemplate> ImageDataTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(
      isolate, world, &ImageData::kWrapperTypeRecord,
      [](v8::Isolate* i, const ScriptWorld& w, v8::Local<v8::FunctionTemplate> t) {
        Define(i, w, t, "ImageData", {}, kImageDataAccessors, std::size(kImageDataAccessors),
               nullptr, 0, &ConstructImageData);
      });
}

v8::Local<v8::FunctionTemplate> ObjectCarryingEventTemplate(v8::Isolate* isolate,
                                                            const ScriptWorld& world) {
  // Scripts cannot construct this event: its constructor callback is the one for illegal
  // constructors. It adds no members of its own and builds on the Event template.
  return FindOrCreateInterfaceTemplate(
      isolate, world, &ObjectCarryingEvent::kWrapperTypeRecord,
      [](v8::Isolate* i, const ScriptWorld& w, v8::Local<v8::FunctionTemplate> t) {
        (void)SetUpEventInterface(i, w, t, "ObjectCarryingEvent", EventTemplate(i, w),
                                  &IllegalConstructorCallback, 0, nullptr, 0);
      });
}

}  // namespace

// The record links the native class to the function that builds its template. It is defined here,
// outside the unnamed namespace, because it is a static member of a class in engine, while the
// template function can stay private to this source.
const WrapperTypeRecord DOMPointReadOnly::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &PointReadOnlyTemplate, nullptr, nullptr, nullptr,
    "DOMPointReadOnly",     kWrapperClassIdOther << 1};
// The last field names the parent record and has to agree with the parent passed in PointTemplate;
// records without this field have no parent.
const WrapperTypeRecord DOMPoint::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &PointTemplate, nullptr, nullptr, nullptr, "DOMPoint",
    kWrapperClassIdOther << 1, &DOMPointReadOnly::kWrapperTypeRecord};
const WrapperTypeRecord DOMMatrixReadOnly::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &MatrixReadOnlyTemplate, nullptr, nullptr, nullptr,
    "DOMMatrixReadOnly",    kWrapperClassIdOther << 1};
// Mirrors MatrixTemplate, whose parent is the template of DOMMatrixReadOnly.
const WrapperTypeRecord DOMMatrix::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &MatrixTemplate, nullptr, nullptr, nullptr, "DOMMatrix",
    kWrapperClassIdOther << 1, &DOMMatrixReadOnly::kWrapperTypeRecord};
const WrapperTypeRecord DOMQuad::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &QuadTemplate, nullptr, nullptr, nullptr, "DOMQuad",
    kWrapperClassIdOther << 1};
const WrapperTypeRecord ImageData::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &ImageDataTemplate, nullptr, nullptr, nullptr, "ImageData",
    kWrapperClassIdOther << 1};
// The parent is Event's record, in line with the EventTemplate parent used when the template is
// set up.
const WrapperTypeRecord ObjectCarryingEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &ObjectCarryingEventTemplate, nullptr, nullptr, nullptr,
    "ObjectCarryingEvent",  kWrapperClassIdOther << 1, &Event::kWrapperTypeRecord};

}  // namespace engine
