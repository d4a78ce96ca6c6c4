/*
 * Builds points and 4 x 4 matrices from numbers, dictionaries and transform text, then transforms,
 * inverts and serialises them. Creation from numbers ends in CreateFromValues, where the count
 * decides between 2D and 3D; dictionaries are first checked and completed. The copying operations
 * clone the receiver through DOMMatrix::CopyOf and change the clone, in many cases with the
 * matching *Self operation. The is-2D flag is stored beside the sixteen entries rather than worked
 * out from them on reading, so an operation that can bring in 3D entries has to clear it as well.
 */
#include "engine/html/canvas/dom_matrix.h"

#include <math.h>

#include <sstream>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/legacy_transform_matrix.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/values/style_value.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

using runtime_base::TransformMatrix;
using runtime_base::TransformOperation;
using runtime_base::TransformOperationKind;

constexpr char kTwoDimensionalMessage[] =
    "The matrix is said to be two-dimensional, yet it has three-dimensional entries.";
constexpr char kSequenceLengthMessage[] =
    "A matrix takes 6 numbers (two-dimensional) or 16 numbers (three-dimensional).";
constexpr char kRelativeLengthsMessage[] =
    "Lengths that depend on a font or the viewport are not allowed in a matrix.";
constexpr char kBoxSizeMessage[] =
    "A matrix cannot hold a transform whose lengths depend on a box's size.";

// Tests the enumerator's numeric value, so renumbering TransformOperationKind changes which
// operations count as 3D.
bool Is3dKind(TransformOperationKind kind) {
  const int32_t value = static_cast<int32_t>(kind);
  return value >= 11 && value <= 20;
}

// Whether the initialiser's 3D members are all at the identity's values.
bool Has2dEntriesOnly(const DOMMatrixInit& init) {
  // A NaN in one of these members fails its comparison and so counts as a 3D entry, while -0
  // passes as 0.
  return init.m31 == 0 && init.m32 == 0 && init.m13 == 0 && init.m23 == 0 && init.m43 == 0 &&
         init.m14 == 0 && init.m24 == 0 && init.m34 == 0 && init.m33 == 1 && init.m44 == 1;
}

// `v` holds a, b, c, d, e, f. The first index of m selects a column of the matrix, so the
// translation e, f goes to m[3]; the other ten entries keep the identity's values that a new
// TransformMatrix starts with.
TransformMatrix FromAffine(const double* v) {
  TransformMatrix m;
  m.m[0][0] = v[0];
  m.m[0][1] = v[1];
  m.m[1][0] = v[2];
  m.m[1][1] = v[3];
  m.m[3][0] = v[4];
  m.m[3][1] = v[5];
  return m;
}

TransformMatrix From16(const double* v) {
  TransformMatrix m;
  // Four values fill one column: index 12 lands in m[3][0], which is m41.
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = v[i];
  return m;
}

bool Set(v8::Local<v8::Context> context, v8::Local<v8::Object> object, const char* name,
         v8::Local<v8::Value> value) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::String> key;
  if (!v8::String::NewFromUtf8(isolate, name).ToLocal(&key)) return false;
  // An exception while defining the property leaves the Maybe empty, which becomes false here; the
  // ToJson methods then stop and return an empty handle.
  return object->CreateDataProperty(context, key, value).FromMaybe(false);
}

}  // namespace

// On a type error the initialiser is left as it was, since both checks come before the first
// write. The order matters for NaN too: a lone a of NaN passes, but compared after the fixup it
// would differ from its own copy in m11.
bool ValidateAndFixupMatrixInit(DOMMatrixInit* init, BindingErrorState* errors) {
  struct Pair {
    bool has_short;
    double short_value;
    bool* has_long;
    double* long_value;
    const char* short_name;
    const char* long_name;
  };
  Pair pairs[] = {
      {init->has_a, init->a, &init->has_m11, &init->m11, "a", "m11"},
      {init->has_b, init->b, &init->has_m12, &init->m12, "b", "m12"},
      {init->has_c, init->c, &init->has_m21, &init->m21, "c", "m21"},
      {init->has_d, init->d, &init->has_m22, &init->m22, "d", "m22"},
      {init->has_e, init->e, &init->has_m41, &init->m41, "e", "m41"},
      {init->has_f, init->f, &init->has_m42, &init->m42, "f", "m42"},
  };
  // A pair is compared when both members are present: a = 2 with m11 = 3 is an error, while a = 2
  // alone passes and becomes m11 below.
  for (const Pair& pair : pairs) {
    // A NaN on either side is a difference.
    if (pair.has_short && *pair.has_long && !(pair.short_value == *pair.long_value)) {
      std::string message = std::string("The '") + pair.short_name + "' member and the '" +
                            pair.long_name + "' member of the matrix differ.";
      errors->ThrowTypeError(message.c_str());
      return false;
    }
  }
  // Just the claim of being 2D is checked. An explicit false with purely 2D entries is accepted
  // and gives a 3D matrix.
  if (init->has_is_2d && init->is_2d && !Has2dEntriesOnly(*init)) {
    errors->ThrowTypeError(kTwoDimensionalMessage);
    return false;
  }
  FixupMatrixInit(init);
  if (!init->has_is_2d) {
    init->has_is_2d = true;
    init->is_2d = Has2dEntriesOnly(*init);
  }
  return true;
}

// A present long member wins without being compared with its short partner, so mismatches are
// reported only by way of ValidateAndFixupMatrixInit. With a = 2 as the sole member present, m11
// becomes 2, m22 becomes 1 and the other four become 0.
void FixupMatrixInit(DOMMatrixInit* init) {
  struct Pair {
    bool has_short;
    double short_value;
    bool* has_long;
    double* long_value;
    double fallback;
  } pairs[] = {
      {init->has_a, init->a, &init->has_m11, &init->m11, 1},
      {init->has_b, init->b, &init->has_m12, &init->m12, 0},
      {init->has_c, init->c, &init->has_m21, &init->m21, 0},
      {init->has_d, init->d, &init->has_m22, &init->m22, 1},
      {init->has_e, init->e, &init->has_m41, &init->m41, 0},
      {init->has_f, init->f, &init->has_m42, &init->m42, 0},
  };
  for (Pair& pair : pairs) {
    if (*pair.has_long) continue;
    *pair.long_value = pair.has_short ? pair.short_value : pair.fallback;
    *pair.has_long = true;
  }
}

// Points.

DOMPointReadOnly* DOMPointReadOnly::Create(double x, double y, double z, double w) {
  return MakeGarbageCollected<DOMPointReadOnly>(x, y, z, w);
}

DOMPoint* DOMPoint::Allocate() { return MakeGarbageCollected<DOMPoint>(0, 0, 0, 1); }

DOMPoint* DOMPoint::Create(double x, double y, double z, double w) {
  return MakeGarbageCollected<DOMPoint>(x, y, z, w);
}

// FromMatrix completes `init` in place, so the caller's dictionary has its absent members filled
// afterwards.
DOMPoint* DOMPointReadOnly::MatrixTransform(DOMMatrixInit* init, BindingErrorState* errors) const {
  DOMMatrixReadOnly* matrix = DOMMatrixReadOnly::FromMatrix(init, errors);
  if (matrix == nullptr) return nullptr;
  return matrix->TransformPoint(AsInit());
}

v8::Local<v8::Object> DOMPointReadOnly::ToJson(v8::Isolate* isolate) const {
  // Handles made here end with this scope; the object has to go through Escape to outlive it.
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  const std::pair<const char*, double> members[] = {{"x", x_}, {"y", y_}, {"z", z_}, {"w", w_}};
  for (const auto& [name, value] : members) {
    if (!Set(context, object, name, v8::Number::New(isolate, value))) return {};
  }
  return scope.Escape(object);
}

// Matrices.

DOMMatrixReadOnly::DOMMatrixReadOnly(const TransformMatrix& matrix, bool is_2d)
    : matrix_(std::make_unique<TransformMatrix>(matrix)), is_2d_(is_2d) {}

DOMMatrixReadOnly::~DOMMatrixReadOnly() = default;

DOMMatrixReadOnly* DOMMatrixReadOnly::CreateIdentity() {
  return MakeGarbageCollected<DOMMatrixReadOnly>(TransformMatrix(), true);
}

// The count alone sets the flag: sixteen values make a 3D matrix even when they are the
// identity's. For a count other than 6 or 16 `values` is not read.
DOMMatrixReadOnly* DOMMatrixReadOnly::CreateFromValues(const double* values, size_t count,
                                                       BindingErrorState* errors) {
  if (count == 6) return MakeGarbageCollected<DOMMatrixReadOnly>(FromAffine(values), true);
  if (count == 16) return MakeGarbageCollected<DOMMatrixReadOnly>(From16(values), false);
  if (errors != nullptr) errors->ThrowTypeError(kSequenceLengthMessage);
  return nullptr;
}

DOMMatrixReadOnly* DOMMatrixReadOnly::CreateFromFloats(const float* values, size_t count,
                                                       BindingErrorState* errors) {
  double doubles[16];
  // The test keeps a longer input from writing past the sixteen doubles. With a refused count the
  // buffer stays unfilled, and CreateFromValues reports the error without reading it.
  if (count == 6 || count == 16) {
    for (size_t i = 0; i < count; ++i) doubles[i] = values[i];
  }
  return CreateFromValues(doubles, count, errors);
}

DOMMatrixReadOnly* DOMMatrixReadOnly::CreateFromSequence(const std::vector<double>& values,
                                                         BindingErrorState* errors) {
  return CreateFromValues(values.data(), values.size(), errors);
}

DOMMatrixReadOnly* DOMMatrixReadOnly::FromMatrix(DOMMatrixInit* init, BindingErrorState* errors) {
  if (!ValidateAndFixupMatrixInit(init, errors)) return nullptr;
  // A true is_2d was either checked against the ten 3D members or derived from them, so leaving
  // them out loses nothing. Counts 6 and 16 are both accepted, hence the null error state.
  if (init->is_2d) {
    const double affine[6] = {init->m11, init->m12, init->m21, init->m22, init->m41, init->m42};
    return CreateFromValues(affine, 6, nullptr);
  }
  const double all[16] = {init->m11, init->m12, init->m13, init->m14, init->m21, init->m22,
                          init->m23, init->m24, init->m31, init->m32, init->m33, init->m34,
                          init->m41, init->m42, init->m43, init->m44};
  return CreateFromValues(all, 16, nullptr);
}

// The text is parsed, checked and composed into a local result before the entries and the flag are
// written, so each error path leaves the matrix unchanged.
void DOMMatrixReadOnly::SetMatrixValueFromText(const RefString& input, BindingErrorState* errors) {
  RefString text = input;
  if (text.IsNull() || text.IsEmpty()) {
    // Made on the first empty input and kept for the life of the process, so no destructor runs
    // for it at exit.
    static const RefString* const kDefault = [] {
      auto* value = new RefString;
      MakeRefString(value, "matrix(1, 0, 0, 1, 0, 0)");
      return value;
    }();
    text = *kDefault;
  }
  const StyleValue* value = StylePropertyParser::ParseValueForProperty(
      kPropertyTransform, text, *StyleParserContext::Default());
  // The CSS-wide keywords parse for a property, but they take their meaning from an element's
  // style, which a free matrix does not have.
  if (value == nullptr || value->IsA(StyleValueClass::kInherit) ||
      value->IsA(StyleValueClass::kInitial) || value->IsA(StyleValueClass::kUnset)) {
    const std::string message = "'" + RefStringToUtf8(text) + "' is not a transform list.";
    errors->ThrowDomException(kSyntaxErrorCode, message.c_str());
    return;
  }
  // The keyword of its own that the transform property takes is none, which stands for the
  // identity.
  if (value->IsA(StyleValueClass::kIdentifier)) {
    *matrix_ = TransformMatrix();
    is_2d_ = true;
    return;
  }
  // Refused before the conversion, because the conversion data passed below is default-constructed
  // and describes no particular font or viewport.
  if (TransformListHasRelativeLengths(value)) {
    errors->ThrowDomException(kSyntaxErrorCode, kRelativeLengthsMessage);
    return;
  }
  const std::optional<runtime_base::TransformOperationList> converted =
      CreateTransformOperations(value, TransformTextConversionData());
  if (!converted) {
    const std::string message = "'" + RefStringToUtf8(text) + "' is not a transform list.";
    errors->ThrowDomException(kSyntaxErrorCode, message.c_str());
    return;
  }
  const runtime_base::TransformOperationList& operations = *converted;
  // The operations are applied below with 0, 0 as the box size, so a translation by 50% would have
  // no real box to resolve against.
  for (const TransformOperation& op : operations) {
    if (TransformOperationDependsOnBoxSize(op)) {
      errors->ThrowDomException(kSyntaxErrorCode, kBoxSizeMessage);
      return;
    }
  }
  TransformMatrix result;
  runtime_base::ApplyTransformOperations(operations, 0, 0, &result);
  *matrix_ = result;
  is_2d_ = true;
  // The flag follows the kinds of the operations, not the composed numbers: a single 3D kind makes
  // the matrix 3D even when the result happens to be affine.
  for (const TransformOperation& op : operations) {
    if (Is3dKind(op.kind)) is_2d_ = false;
  }
}

DOMMatrix* DOMMatrixReadOnly::Translate(double tx, double ty, double tz) const {
  DOMMatrix* copy = DOMMatrix::CopyOf(*this);
  return copy->TranslateSelf(tx, ty, tz);
}

DOMMatrix* DOMMatrixReadOnly::Scale(double sx, double sy, double sz, double ox, double oy,
                                    double oz) const {
  return DOMMatrix::CopyOf(*this)->ScaleSelf(sx, sy, sz, ox, oy, oz);
}

// The factor applies to z as well, so an s other than 1 makes the copy 3D.
DOMMatrix* DOMMatrixReadOnly::Scale3d(double s, double ox, double oy, double oz) const {
  return DOMMatrix::CopyOf(*this)->ScaleSelf(s, s, s, ox, oy, oz);
}

DOMMatrix* DOMMatrixReadOnly::Rotate(double rx, double ry, double rz, int angle_count) const {
  DOMMatrix* copy = DOMMatrix::CopyOf(*this);
  // A single angle of 30 arrives in rx and becomes RotateSelf(0, 0, 30), which leaves the is-2D
  // flag alone; ry and rz are ignored.
  if (angle_count <= 1) return copy->RotateSelf(0, 0, rx);
  if (angle_count == 2) return copy->RotateSelf(rx, ry, 0);
  return copy->RotateSelf(rx, ry, rz);
}

DOMMatrix* DOMMatrixReadOnly::RotateFromVector(double x, double y) const {
  DOMMatrix* copy = DOMMatrix::CopyOf(*this);
  // atan2 gives the vector's angle from the x axis in radians, converted here to degrees: (1, 1)
  // rotates by 45 and (0, 1) by 90.
  copy->matrix_->Rotate3d(0, 0, atan2(y, x) * 180.0 / M_PI);
  return copy;
}

DOMMatrix* DOMMatrixReadOnly::RotateAxisAngle(double x, double y, double z, double angle) const {
  DOMMatrix* copy = DOMMatrix::CopyOf(*this);
  copy->matrix_->RotateAxisAngle(x, y, z, angle);
  // An axis along z turns points within the plane, so the flag is cleared just for an axis with an
  // x or y part.
  if (x != 0 || y != 0) copy->is_2d_ = false;
  return copy;
}

// A skew mixes x and y alone, so the flag copied from the receiver still holds; the same goes for
// SkewY.
DOMMatrix* DOMMatrixReadOnly::SkewX(double sx) const {
  DOMMatrix* copy = DOMMatrix::CopyOf(*this);
  copy->matrix_->Skew(sx, 0);
  return copy;
}

DOMMatrix* DOMMatrixReadOnly::SkewY(double sy) const {
  DOMMatrix* copy = DOMMatrix::CopyOf(*this);
  copy->matrix_->Skew(0, sy);
  return copy;
}

// Negating the first column mirrors x before the rest of the matrix applies: with a = 2 and e = 5,
// a becomes -2 and e stays 5, so x = 1 maps to 3 instead of 7.
DOMMatrix* DOMMatrixReadOnly::FlipX() const {
  DOMMatrix* copy = DOMMatrix::CopyOf(*this);
  double* column = copy->matrix_->m[0];
  for (int i = 0; i < 4; ++i) column[i] = -column[i];
  // Negation turns 0 into -0, which still compares equal to 0, so a 2D matrix stays 2D.
  copy->is_2d_ = is_2d_ && column[2] == 0 && column[3] == 0;
  return copy;
}

DOMMatrix* DOMMatrixReadOnly::FlipY() const {
  DOMMatrix* copy = DOMMatrix::CopyOf(*this);
  double* column = copy->matrix_->m[1];
  for (int i = 0; i < 4; ++i) column[i] = -column[i];
  copy->is_2d_ = is_2d_ && column[2] == 0 && column[3] == 0;
  return copy;
}

DOMMatrix* DOMMatrixReadOnly::Inverse() const { return DOMMatrix::CopyOf(*this)->InvertSelf(); }

DOMMatrix* DOMMatrixReadOnly::Multiply(const DOMMatrixReadOnly& other) const {
  return DOMMatrix::CopyOf(*this)->MultiplySelf(other);
}

DOMPoint* DOMMatrixReadOnly::TransformPoint(const DOMPointInit& p) const {
  const auto& m = matrix_->m;
  // For such a point a 2D matrix yields z = 0 and w = 1, so those terms are left out. With a = 2,
  // d = 3, e = 10, f = 20 and b = c = 0, the point (1, 2) becomes (12, 26).
  if (is_2d_ && p.z == 0 && p.w == 1) {
    return DOMPoint::Create(m[0][0] * p.x + m[1][0] * p.y + m[3][0],
                            m[0][1] * p.x + m[1][1] * p.y + m[3][1], 0, 1);
  }
  double out[4];
  // Each result sums one row across the four columns, the matrix times a column vector. The
  // computed w is returned as it is; x, y and z are not divided by it.
  for (int row = 0; row < 4; ++row) {
    out[row] = m[0][row] * p.x + m[1][row] * p.y + m[2][row] * p.z + m[3][row] * p.w;
  }
  return DOMPoint::Create(out[0], out[1], out[2], out[3]);
}

bool DOMMatrixReadOnly::IsIdentity() const {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Written as a negated == so that a NaN entry fails. The is-2D flag is not consulted: a
      // matrix flagged 3D can be the identity.
      if (!(matrix_->m[i][j] == (i == j ? 1.0 : 0.0))) return false;
    }
  }
  return true;
}

// Writes the order From16 reads, so the entries can go back through CreateFromValues, but the flag
// is not carried: a 2D matrix returns as 3D.
std::vector<float> DOMMatrixReadOnly::ToFloat32Array() const {
  std::vector<float> out;
  for (int i = 0; i < 16; ++i) out.push_back(static_cast<float>(matrix_->m[i / 4][i % 4]));
  return out;
}

std::vector<double> DOMMatrixReadOnly::ToFloat64Array() const {
  std::vector<double> out;
  for (int i = 0; i < 16; ++i) out.push_back(matrix_->m[i / 4][i % 4]);
  return out;
}

std::string DOMMatrixReadOnly::ToText() const {
  // The stream keeps its default precision, so the text can lose digits: 1234567 is written as
  // 1.23457e+06.
  std::ostringstream stream;
  if (is_2d_) {
    stream << "matrix(" << a() << ", " << b() << ", " << c() << ", " << d() << ", " << e() << ", "
           << f() << ")";
    return stream.str();
  }
  stream << "matrix3d(";
  for (int i = 0; i < 16; ++i) {
    if (i > 0) stream << ", ";
    stream << matrix_->m[i / 4][i % 4];
  }
  stream << ")";
  return stream.str();
}

v8::Local<v8::Object> DOMMatrixReadOnly::ToJson(v8::Isolate* isolate) const {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  const std::pair<const char*, double> shorts[] = {{"a", a()}, {"b", b()}, {"c", c()},
                                                   {"d", d()}, {"e", e()}, {"f", f()}};
  for (const auto& [name, value] : shorts) {
    if (!Set(context, object, name, v8::Number::New(isolate, value))) return {};
  }
  for (int i = 0; i < 16; ++i) {
    // Builds the member name from the index: i = 13 gives 13 / 4 = 3 and 13 % 4 = 1, hence m42.
    const char name[4] = {'m', static_cast<char>('1' + i / 4), static_cast<char>('1' + i % 4), 0};
    if (!Set(context, object, name, v8::Number::New(isolate, matrix_->m[i / 4][i % 4]))) return {};
  }
  if (!Set(context, object, "is2D", v8::Boolean::New(isolate, is_2d_)) ||
      !Set(context, object, "isIdentity", v8::Boolean::New(isolate, IsIdentity()))) {
    return {};
  }
  return scope.Escape(object);
}

DOMMatrix* DOMMatrix::Create(const TransformMatrix& matrix, bool is_2d) {
  return MakeGarbageCollected<DOMMatrix>(matrix, is_2d);
}

// The constructor allocates a new TransformMatrix for the entries, so changes to the copy do not
// reach `other`.
DOMMatrix* DOMMatrix::CopyOf(const DOMMatrixReadOnly& other) {
  return Create(other.matrix(), other.is_2d());
}

namespace {

// Passes a failed creation on as null, so the callers below need no check of their own.
DOMMatrix* WritableCopy(DOMMatrixReadOnly* matrix) {
  return matrix != nullptr ? DOMMatrix::CopyOf(*matrix) : nullptr;
}

}  // namespace

DOMMatrix* DOMMatrix::CreateFromSequence(const std::vector<double>& values,
                                         BindingErrorState* errors) {
  return WritableCopy(DOMMatrixReadOnly::CreateFromSequence(values, errors));
}

DOMMatrix* DOMMatrix::FromFloat32Array(const float* values, size_t count,
                                       BindingErrorState* errors) {
  return WritableCopy(DOMMatrixReadOnly::CreateFromFloats(values, count, errors));
}

DOMMatrix* DOMMatrix::FromFloat64Array(const double* values, size_t count,
                                       BindingErrorState* errors) {
  return WritableCopy(DOMMatrixReadOnly::CreateFromDoubles(values, count, errors));
}

DOMMatrix* DOMMatrix::FromMatrix(DOMMatrixInit* init, BindingErrorState* errors) {
  return WritableCopy(DOMMatrixReadOnly::FromMatrix(init, errors));
}

DOMMatrix* DOMMatrix::MultiplySelf(DOMMatrixInit* other, BindingErrorState* errors) {
  DOMMatrix* other_matrix = FromMatrix(other, errors);
  if (other_matrix == nullptr) return nullptr;
  return MultiplySelf(*other_matrix);
}

// Each float value is exactly representable as a double, so the conversion does not round.
TransformMatrix ConvertFloatMatrix(const float (&matrix)[4][4]) {
  TransformMatrix converted;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) converted.m[i][j] = matrix[i][j];
  }
  return converted;
}

DOMMatrix* DOMMatrix::TranslateSelf(double tx, double ty, double tz) {
  // NaN counts as not 0.
  if (!(tz == 0)) is_2d_ = false;
  if (tx == 0 && ty == 0 && tz == 0) return this;
  // The flag can still be set here only when tz equals 0, so the substituted 0 loses no
  // translation.
  matrix_->Translate3d(tx, ty, is_2d_ ? 0 : tz);
  return this;
}

DOMMatrix* DOMMatrix::ScaleSelf(double sx, double sy, double sz, double ox, double oy, double oz) {
  // Comes before the early return, so a scale of 1, 1, 1 with oz = 5 clears the flag although the
  // entries stay as they are.
  if (!(sz == 1) || !(oz == 0)) is_2d_ = false;
  if (sx == 1 && sy == 1 && sz == 1) return this;
  const bool has_origin = !(ox == 0 && oy == 0 && oz == 0);
  // Moving to the origin, scaling and moving back keeps the origin fixed: on the identity, sx = 2
  // with ox = 10 gives a = 2 and e = 10 - 20 = -10, so x = 10 maps to 10.
  if (has_origin) matrix_->Translate3d(ox, oy, oz);
  matrix_->Scale3d(sx, sy, sz);
  if (has_origin) matrix_->Translate3d(-ox, -oy, -oz);
  return this;
}

DOMMatrix* DOMMatrix::RotateSelf(double rx, double ry, double rz) {
  // An angle of 0 is skipped, so it neither touches the entries nor clears the flag; a NaN angle
  // differs from 0 and is applied.
  if (rz != 0) matrix_->Rotate3d(0, 0, rz);
  if (ry != 0) {
    matrix_->Rotate3d(0, ry, 0);
    is_2d_ = false;
  }
  if (rx != 0) {
    matrix_->Rotate3d(rx, 0, 0);
    is_2d_ = false;
  }
  return this;
}

DOMMatrix* DOMMatrix::InvertSelf() {
  TransformMatrix inverse;
  // The inverse goes to a separate record, so matrix_ keeps its entries unless the inversion
  // succeeds.
  if (matrix_->Invert(&inverse)) {
    *matrix_ = inverse;
    return this;
  }
  for (auto& column : matrix_->m) {
    for (double& entry : column) entry = NAN;
  }
  // The NaNs also fill the entries that a 2D matrix needs at 0 or 1, so the flag cannot stay set.
  is_2d_ = false;
  return this;
}

DOMMatrix* DOMMatrix::MultiplySelf(const DOMMatrixReadOnly& other) {
  matrix_->Multiply(other.matrix());
  // The product remains 2D only when both factors are; a 2D factor never sets the flag again.
  if (!other.is_2d()) is_2d_ = false;
  return this;
}

// `row` and `column` must be 1 to 4, since they index the array directly: SetEntry(4, 1, 5) writes
// m[3][0], the e entry, and leaves the flag alone.
void DOMMatrix::SetEntry(int row, int column, double value) {
  matrix_->m[row - 1][column - 1] = value;
  const bool identity_value = (row == column) ? value == 1 : value == 0;
  const bool is_3d_entry = row == 3 || column == 3 || column == 4 || (row == 4 && column > 2);
  // Setting m33 to 2 clears the flag; setting it back to 1 does not restore it.
  if (is_3d_entry && !identity_value) is_2d_ = false;
}

}  // namespace engine
