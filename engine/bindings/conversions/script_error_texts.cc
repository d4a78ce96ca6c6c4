#include "engine/bindings/conversions/script_error_texts.h"

#include <cmath>

#include "base/text/number_conversion.h"

namespace engine {

std::string DictionaryMemberMessage(const char* dictionary, const char* member,
                                    const char* requirement) {
  return std::string(dictionary) + "." + member + " " + requirement;
}

std::string DictionaryMemberTypeMessage(const char* dictionary, const char* member,
                                        const char* prefix, const char* type_name) {
  return DictionaryMemberMessage(dictionary, member, prefix) + type_name + kMemberTypeSuffix;
}

std::string ScriptNumberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (value == 0) return "0";
  std::string text = base::DoubleToDecimalString(value);
  // The shortest form may drop the zero before the point.
  if (text.rfind(".", 0) == 0) text.insert(0, "0");
  if (text.rfind("-.", 0) == 0) text.insert(1, "0");
  return text;
}

std::string OutOfBoundsMessage(const char* name, double value, double lower, int32_t lower_kind,
                               double upper, int32_t upper_kind) {
  const std::string low = ScriptNumberText(lower);
  const std::string high = ScriptNumberText(upper);
  std::string text = kOutOfBoundsLead;
  text += name;
  text += " ";
  text += ScriptNumberText(value);
  text += kOutOfBoundsMiddle;
  const bool low_in = lower_kind == kBoundIncluded;
  const bool high_in = upper_kind == kBoundIncluded;
  if (low_in && high_in) {
    text += "from " + low + " to " + high;
  } else {
    text += (low_in ? "at least " : "more than ") + low;
    text += (high_in ? " and at most " : " and less than ") + high;
  }
  text += ".";
  return text;
}

std::string NegativeValueMessage(const char* name, double value) {
  return kOutOfBoundsLead + std::string(name) + " " + ScriptNumberText(value) + kNegativeMiddle;
}

std::string CrossedLimitMessage(const char* name, double value, bool below, const char* other,
                                double bound) {
  return kOutOfBoundsLead + std::string(name) + " " + ScriptNumberText(value) +
         (below ? kBelowLimitMiddle : kAboveLimitMiddle) + other + " " + ScriptNumberText(bound) +
         ".";
}

std::string ReferrerPolicyRefusedMessage(const std::string& given) {
  return kUnknownReferrerPolicyLead + given + kUnknownReferrerPolicyRest;
}

}  // namespace engine
