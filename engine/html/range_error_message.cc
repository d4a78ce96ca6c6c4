#include "engine/html/range_error_message.h"

#include <cmath>
#include <string>

#include "base/text/number_conversion.h"

namespace engine {
namespace {

// A number as script's String(number) writes it for the values messages show.
std::string NumberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (value == 0) return "0";
  std::string text = base::DoubleToDecimalString(value);
  // The shortest form may drop the zero before the point.
  if (text.rfind(".", 0) == 0) text.insert(0, "0");
  if (text.rfind("-.", 0) == 0) text.insert(1, "0");
  return text;
}

}  // namespace

RefString BuildRangeErrorMessage(const char* name, double value, double lower, int32_t lower_kind,
                                 double upper, int32_t upper_kind) {
  std::string text = "The ";
  text += name;
  text += " provided (";
  text += NumberText(value);
  text += ") is outside the range ";
  text += lower_kind == kBoundIncluded ? "[" : "(";
  text += NumberText(lower);
  text += ", ";
  text += NumberText(upper);
  text += upper_kind == kBoundIncluded ? "]" : ")";
  text += ".";
  RefString message;
  MakeRefStringFromUtf8(&message, text.data(), text.size());
  return message;
}

}  // namespace engine
