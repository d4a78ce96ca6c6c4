/*
 * Turns transform text into a 4x4 matrix and derives further matrices from it. Text passes through
 * four stages: the property parser, conversion to a list of operations, a check that none needs a
 * box, and composition into one matrix. Lengths convert against two function-local statics built
 * on first use, the second pointing into the first, so neither depends on an element or document.
 * The combining operations share one shape: copy the matrix, substitute defaults for NaN
 * arguments, change the copy, wrap it in a new collected object.
 */
#include "engine/css/cssom/legacy_transform_matrix.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/style_value.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

using runtime_base::TransformMatrix;
using runtime_base::TransformOperation;
using runtime_base::TransformOperationKind;

// The style that lengths in matrix text convert against: the initial style with its font built,
// made once for the process (zoom 1, no font selector). It is never released.
const ComputedStyle& InitialConversionStyle() {
  // The style is held through a pointer, so no destructor runs at exit;
  // TransformTextConversionData() keeps the address of its font for good.
  static const ComputedStyle* style = [] {
    StyleResolutionState state(nullptr, ElementStyleContext::ForDocument(nullptr), nullptr,
                               nullptr);
    state.SetStyle(CreateInitialStyle());
    state.UpdateFont();
    return state.TakeStyle();
  }();
  return *style;
}

// Infinities pass through unchanged; only NaN, the mark of a missing argument, is replaced.
double OrZero(double x) { return isnan(x) ? 0 : x; }

// The attribute numbers parameters from 1: the format string is the first, the checked arguments
// start at the second.
RefString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
RefString Format(const char* format, ...) {
  // The longest text fits: a %g value takes at most 13 characters (-1.79769e+308), so matrix3d
  // needs 16 * 13 for values, 30 for separators and 10 for the name and parentheses, 248 in all.
  // vsnprintf would cut a longer text short rather than write past the end.
  char buffer[640];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(buffer, sizeof(buffer), format, arguments);
  va_end(arguments);
  RefString text;
  MakeRefString(&text, buffer);
  return text;
}

}  // namespace

bool TransformOperationDependsOnBoxSize(const TransformOperation& op) {
  switch (op.kind) {
    case TransformOperationKind::kTranslateX:
    case TransformOperationKind::kTranslateY:
    case TransformOperationKind::kTranslate:
    case TransformOperationKind::kTranslateZ:
    case TransformOperationKind::kTranslate3D:
      // A calculated length counts as box-dependent without a look inside it, so any that is still
      // calculated after conversion is refused like a percentage.
      return op.x.IsPercent() || op.x.IsCalculated() || op.y.IsPercent() || op.y.IsCalculated();
    default:
      return false;
  }
}

const LengthConversionData& TransformTextConversionData() {
  static const LengthConversionData data = [] {
    StyleResolutionState state(nullptr, ElementStyleContext::ForDocument(&InitialConversionStyle()),
                               nullptr, nullptr);
    // The state gets a copy because the shared initial style is const and must stay as it is.
    state.SetStyle(ComputedStyle::CreateCopy(InitialConversionStyle()));
    state.UpdateFont();
    LengthConversionData conversion = state.conversion_data();
    // The style is the state's own copy: nothing may record unit uses on it once it is gone.
    conversion.style = nullptr;
    // The data is static and outlives the state, so the font has to come from the style that is
    // never released, not from the state's copy.
    conversion.font = &InitialConversionStyle().FontDescription();
    return conversion;
  }();
  return data;
}

LegacyTransformMatrix* LegacyTransformMatrix::Create(const TransformMatrix& matrix) {
  return MakeGarbageCollected<LegacyTransformMatrix>(matrix);
}

LegacyTransformMatrix::LegacyTransformMatrix(const TransformMatrix& matrix)
    : matrix_(std::make_unique<TransformMatrix>(matrix)) {}

// The member is assigned only in the last statement, so each early return leaves the old matrix
// whole.
void LegacyTransformMatrix::SetMatrixValue(const RefString& text, BindingErrorState* errors) {
  if (text.IsEmpty()) return;
  const StyleValue* value = StylePropertyParser::ParseValueForProperty(
      kPropertyTransform, text, *StyleParserContext::Default());
  if (value == nullptr) {
    errors->ThrowDomException(kSyntaxErrorCode,
                              QuotedMessage("The text is not a valid transform: '", text));
    return;
  }
  // The keyword is not a function list, so it returns before conversion. It does not reset to the
  // identity: a matrix holding translate(7px, 8px) still holds it afterwards.
  if (value->IsA(StyleValueClass::kIdentifier) &&
      To<IdentifierStyleValue>(*value).keyword() == kKeywordNone) {
    return;
  }
  std::optional<runtime_base::TransformOperationList> converted =
      CreateTransformOperations(value, TransformTextConversionData());
  // Text can parse as a property value and still not convert to operations; both failures give the
  // same message and code.
  if (!converted) {
    errors->ThrowDomException(kSyntaxErrorCode,
                              QuotedMessage("The text is not a valid transform: '", text));
    return;
  }
  const runtime_base::TransformOperationList& operations = *converted;
  // Note: a function that needs the box size has no meaning for a free-standing matrix. The error
  // is reported and the matrix stays as it was, so a caller that catches it keeps its old value
  // rather than one composed with a zero-sized box.
  for (const TransformOperation& op : operations) {
    if (TransformOperationDependsOnBoxSize(op)) {
      errors->ThrowDomException(kSyntaxErrorCode,
                                "The transformation depends on the box size, which is not "
                                "supported.");
      return;
    }
  }
  // Composition starts from a fresh identity, not from the current matrix, so the text replaces
  // and does not accumulate. Order matters: "translate(10px) scale(2)" gives an x offset of 10,
  // "scale(2) translate(10px)" gives 20.
  TransformMatrix result;
  runtime_base::ApplyTransformOperations(operations, 0, 0, &result);
  *matrix_ = result;
}

LegacyTransformMatrix* LegacyTransformMatrix::Multiply(const LegacyTransformMatrix* second) const {
  if (second == nullptr) return nullptr;
  TransformMatrix result = *matrix_;
  // The receiver is the left factor: translate(1px, 2px) times scale(2) keeps the offset (1, 2)
  // and does not double it.
  result.Multiply(*second->matrix_);
  return Create(result);
}

LegacyTransformMatrix* LegacyTransformMatrix::Inverse(BindingErrorState* errors) const {
  TransformMatrix result;
  // The result is used only when Invert succeeds; scale(0, 1), for instance, flattens the x axis
  // and has no inverse.
  if (!matrix_->Invert(&result)) {
    errors->ThrowDomException(kNotSupportedErrorCode, "The matrix has no inverse.");
    return nullptr;
  }
  return Create(result);
}

LegacyTransformMatrix* LegacyTransformMatrix::Translate(double x, double y, double z) const {
  TransformMatrix result = *matrix_;
  result.Translate3d(OrZero(x), OrZero(y), OrZero(z));
  return Create(result);
}

LegacyTransformMatrix* LegacyTransformMatrix::Scale(double sx, double sy, double sz) const {
  // The order matters, since sy copies sx after sx has its default: (3, NaN, NaN) becomes (3, 3,
  // 1), and all NaN becomes (1, 1, 1).
  if (isnan(sx)) sx = 1;
  if (isnan(sy)) sy = sx;
  if (isnan(sz)) sz = 1;
  TransformMatrix result = *matrix_;
  result.Scale3d(sx, sy, sz);
  return Create(result);
}

LegacyTransformMatrix* LegacyTransformMatrix::Rotate(double rx, double ry, double rz) const {
  rx = OrZero(rx);
  // This test must see the raw arguments, before NaN turns into 0. Rotate(90, NaN, NaN) becomes
  // (0, 0, 90), while Rotate(180, 0, NaN) has a real ry and stays a rotation about x.
  if (isnan(ry) && isnan(rz)) {
    rz = rx;
    rx = 0;
    ry = 0;
  }
  TransformMatrix result = *matrix_;
  result.Rotate3d(rx, OrZero(ry), OrZero(rz));
  return Create(result);
}

LegacyTransformMatrix* LegacyTransformMatrix::RotateAxisAngle(double x, double y, double z,
                                                              double angle) const {
  x = OrZero(x);
  y = OrZero(y);
  z = OrZero(z);
  // Checked after the NaN replacement, so (0, 0, NaN) also selects the z axis.
  if (x == 0 && y == 0 && z == 0) z = 1;
  TransformMatrix result = *matrix_;
  result.RotateAxisAngle(x, y, z, OrZero(angle));
  return Create(result);
}

LegacyTransformMatrix* LegacyTransformMatrix::SkewX(double angle) const {
  TransformMatrix result = *matrix_;
  result.Skew(OrZero(angle), 0);
  return Create(result);
}

LegacyTransformMatrix* LegacyTransformMatrix::SkewY(double angle) const {
  TransformMatrix result = *matrix_;
  result.Skew(0, OrZero(angle));
  return Create(result);
}

RefString LegacyTransformMatrix::ToText() const {
  const double(&m)[4][4] = matrix_->m;
  // The short form has room for six entries only, so it is used just when the matrix is affine. %g
  // keeps six significant digits, so the text can be less exact than the matrix.
  if (matrix_->IsAffine()) {
    return Format("matrix(%g, %g, %g, %g, %g, %g)", m[0][0], m[0][1], m[1][0], m[1][1], m[3][0],
                  m[3][1]);
  }
  return Format("matrix3d(%g, %g, %g, %g, %g, %g, %g, %g, %g, %g, %g, %g, %g, %g, %g, %g)", m[0][0],
                m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3], m[2][0], m[2][1],
                m[2][2], m[2][3], m[3][0], m[3][1], m[3][2], m[3][3]);
}

}  // namespace engine
