// The engine's own texts for the errors it gives to script and for the console errors it writes
// about a page, where no interface fixes the words: one table, so that every folder writes them in
// the same voice. A text is one plain sentence that names what was given and what is allowed.
//
//   errors.ThrowTypeError(engine::DictionaryMemberMessage("FocusEventInit", "relatedTarget",
//                                                         engine::kMemberMustBeGiven).c_str());
//   // "FocusEventInit.relatedTarget must be given."
//   engine::OutOfBoundsMessage("volume", 1.5, 0, engine::kBoundIncluded, 1,
//                              engine::kBoundIncluded);
//   // "The volume 1.5 is out of bounds: it must be from 0 to 1."
//
// Numbers are written as script writes them. The builders are pure functions of their input and
// may be called from any thread.

#ifndef ENGINE_BINDINGS_CONVERSIONS_SCRIPT_ERROR_TEXTS_H_
#define ENGINE_BINDINGS_CONVERSIONS_SCRIPT_ERROR_TEXTS_H_

#include <stdint.h>

#include <string>

namespace engine {

// Members of dictionaries (option bags, event initialisers): "<Dictionary>.<member> " and what the
// member must be, built by DictionaryMemberMessage or DictionaryMemberTypeMessage.
inline constexpr char kMemberMustBeGiven[] = "must be given.";
inline constexpr char kMemberMustBeFinite[] = "must be a finite number.";
inline constexpr char kMemberMustBeArray[] = "must be an array.";
// DictionaryMemberTypeMessage: the member itself, or each item of its array, is of an interface.
inline constexpr char kMemberObjectOfTypePrefix[] = "must be an object of type '";
inline constexpr char kMemberItemsOfTypePrefix[] = "must hold only objects of type '";
inline constexpr char kMemberTypeSuffix[] = "'.";

// "<dictionary>.<member> <requirement>"
std::string DictionaryMemberMessage(const char* dictionary, const char* member,
                                    const char* requirement);
// "<dictionary>.<member> <prefix><type_name>'." with one of the two type prefixes above.
std::string DictionaryMemberTypeMessage(const char* dictionary, const char* member,
                                        const char* prefix, const char* type_name);

// Numbers outside their bounds: "The <name> <value> is out of bounds: it must be <bounds>.", the
// bounds read "from L to U", "at least L and less than U", "more than L and at most U" or "more
// than L and less than U" after whether each is included.
inline constexpr int32_t kBoundIncluded = 0;
inline constexpr int32_t kBoundExcluded = 1;
inline constexpr char kOutOfBoundsLead[] = "The ";
inline constexpr char kOutOfBoundsMiddle[] = " is out of bounds: it must be ";
std::string OutOfBoundsMessage(const char* name, double value, double lower, int32_t lower_kind,
                               double upper, int32_t upper_kind);
// A count or length given below zero: "The <name> <value> is negative: it must be 0 or more."
inline constexpr char kNegativeMiddle[] = " is negative: it must be 0 or more.";
std::string NegativeValueMessage(const char* name, double value);
// Two limits that must not cross: "The <name> <value> is below the <other> <bound>." and its
// mirror "... is above ...".
inline constexpr char kBelowLimitMiddle[] = " is below the ";
inline constexpr char kAboveLimitMiddle[] = " is above the ";
std::string CrossedLimitMessage(const char* name, double value, bool below, const char* other,
                                double bound);
// A number as script's String(number) writes it.
std::string ScriptNumberText(double value);

// The console error of a listener added as passive that asks to cancel its event.
inline constexpr char kPassiveListenerCancelMessage[] =
    "preventDefault() was ignored: the listener was added as passive, so it cannot cancel the "
    "event.";

// The console error of a referrer policy that names no known policy; the document keeps the one
// it had. ReferrerPolicyRefusedMessage puts the given text between the two pieces.
inline constexpr char kUnknownReferrerPolicyLead[] = "The referrer policy '";
inline constexpr char kUnknownReferrerPolicyRest[] =
    "' is not known, so the document keeps its current policy. Known policies: no-referrer, "
    "no-referrer-when-downgrade, origin, origin-when-cross-origin, same-origin, strict-origin, "
    "strict-origin-when-cross-origin and unsafe-url.";
std::string ReferrerPolicyRefusedMessage(const std::string& given);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CONVERSIONS_SCRIPT_ERROR_TEXTS_H_
