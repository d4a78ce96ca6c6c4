/*
 * Builds error sentences by joining fixed pieces with the caller's names and numbers. The bounds,
 * limit and index builders pass their numbers through ScriptNumberText, so a value reads the same
 * in each of them, while the argument builders share ArgumentMustBe for their frame. Nothing is
 * kept between calls, and the builders do not check that the facts they are given are true.
 */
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
  // The prefix ends with an opening quote and the suffix closes it, so type_name is passed bare.
  return DictionaryMemberMessage(dictionary, member, prefix) + type_name + kMemberTypeSuffix;
}

std::string ScriptNumberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  // Negative zero also compares equal to 0, so it reads "0" without a sign, as String(-0) does in
  // script.
  if (value == 0) return "0";
  std::string text = base::DoubleToDecimalString(value);
  // The shortest form may drop the zero before the point.
  if (text.rfind(".", 0) == 0) text.insert(0, "0");
  // The sign stays first: "-.25" gets its zero at position 1 and becomes "-0.25".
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
  // Any kind other than kBoundIncluded reads as excluded.
  const bool low_in = lower_kind == kBoundIncluded;
  const bool high_in = upper_kind == kBoundIncluded;
  // "from L to U" implies that both ends are allowed, so one excluded end switches to a phrase for
  // each end: 0 included and 1 excluded give "at least 0 and less than 1".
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

// The caller says which side was crossed through `below`; value and bound are only printed, not
// compared.
std::string CrossedLimitMessage(const char* name, double value, bool below, const char* other,
                                double bound) {
  return kOutOfBoundsLead + std::string(name) + " " + ScriptNumberText(value) +
         (below ? kBelowLimitMiddle : kAboveLimitMiddle) + other + " " + ScriptNumberText(bound) +
         ".";
}

std::string ReferrerPolicyRefusedMessage(const std::string& given) {
  return kUnknownReferrerPolicyLead + given + kUnknownReferrerPolicyRest;
}

namespace {

// Adds the closing full stop itself, so `what` must come without one.
std::string ArgumentMustBe(int32_t index, const std::string& what) {
  return "Argument " + std::to_string(index) + " must be " + what + ".";
}

}  // namespace

std::string ArgumentTypeMessage(int32_t index, const char* type_name) {
  return ArgumentMustBe(index, std::string("an object of type '") + type_name + "'");
}

std::string ArgumentKindMessage(int32_t index, const char* kind) {
  return ArgumentMustBe(index, kind);
}

std::string ValueTypeMessage(const char* type_name) {
  return std::string("The value given must be an object of type '") + type_name + "'.";
}

std::string ArgumentCountMessage(uint32_t expected, uint32_t given) {
  // Each count picks its own verb: expected 1 and given 0 read "At least 1 argument is needed; 0
  // were given."
  return "At least " + std::to_string(expected) +
         (expected == 1 ? " argument is" : " arguments are") + " needed; " + std::to_string(given) +
         (given == 1 ? " was" : " were") + " given.";
}

std::string EnumValueMessage(const std::string& given, const char* enumeration_name) {
  return kEnumValueLead + given + kEnumValueMiddle + enumeration_name + ".";
}

std::string NonFiniteMessage(bool infinite) {
  return std::string("The value given is ") + (infinite ? "infinite" : "not a number") +
         "; it must be a finite number.";
}

std::string IndexBoundMessage(double index, double bound) {
  // Only equality reads "reaches"; any other index reads "is past", so the sentence fits only an
  // index at or beyond the bound.
  return "The index " + ScriptNumberText(index) + " is out of range: it " +
         (index == bound ? "reaches" : "is past") + " the bound " + ScriptNumberText(bound) + ".";
}

std::string TransferItemMessage(uint32_t index, const char* fault) {
  // The fault brings its own full stop, as the kTransferItem texts do.
  return "Item " + std::to_string(index) + " of the transfer list " + fault;
}

std::string SequenceMessage(int32_t index) {
  constexpr char kSequence[] = "a sequence (an iterable object)";
  // Index 0 stands for a value that is not an argument, so argument numbers start at 1.
  if (index == 0) return std::string("The value given must be ") + kSequence + ".";
  return ArgumentMustBe(index, kSequence);
}

}  // namespace engine
