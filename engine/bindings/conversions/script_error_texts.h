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

#include "engine/bindings/core/core_error_texts.h"

namespace engine {

// Members of dictionaries (option bags, event initialisers): "<Dictionary>.<member> " and what the
// member must be, built by DictionaryMemberMessage or DictionaryMemberTypeMessage.
inline constexpr char kMemberMustBeGiven[] = "must be given.";
inline constexpr char kMemberMustBeFinite[] = "must be a finite number.";
inline constexpr char kMemberMustBeArray[] = "must be an array.";
// Members that take one of a few names.
inline constexpr char kEndingsMustBeKnown[] = "must be 'transparent' or 'native'.";
inline constexpr char kBehaviorMustBeKnown[] = "must be 'auto', 'instant' or 'smooth'.";
inline constexpr char kModeMustBeKnown[] = "must be 'open' or 'closed'.";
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

// Where a message arose: the bindings put one of these lead-ins, then the interface (and for a
// member ".<member>"), then ": " and the message, e.g. "Calling Document.createElement: ...".
// An operation or a constructor that fails with no message reads "Calling Node.x failed." or
// "Constructing Y failed.".
inline constexpr char kConstructingLead[] = "Constructing ";
inline constexpr char kCallingLead[] = "Calling ";
inline constexpr char kUsingLead[] = "Using ";
inline constexpr char kReadingLead[] = "Reading ";
inline constexpr char kSettingLead[] = "Setting ";
inline constexpr char kListingPropertiesLead[] = "Listing the properties of ";
inline constexpr char kReadingItemLead[] = "Reading an item of ";
inline constexpr char kSettingItemLead[] = "Setting an item of ";
inline constexpr char kLeadSeparator[] = ": ";
inline constexpr char kLeadFailedEnd[] = " failed.";

// Arguments and values of the wrong kind.
//   ArgumentTypeMessage(1, "Node")        "Argument 1 must be an object of type 'Node'."
//   ArgumentKindMessage(1, "a function")  "Argument 1 must be a function."
//   ValueTypeMessage("Element")           "The value given must be an object of type 'Element'."
//   ArgumentCountMessage(2, 1)            "At least 2 arguments are needed; 1 was given."
//   EnumValueMessage("up", "Side")        "The value 'up' is not one of the values of Side."
std::string ArgumentTypeMessage(int32_t index, const char* type_name);
std::string ArgumentKindMessage(int32_t index, const char* kind);
std::string ValueTypeMessage(const char* type_name);
std::string ArgumentCountMessage(uint32_t expected, uint32_t given);
std::string EnumValueMessage(const std::string& given, const char* enumeration_name);
inline constexpr char kEnumValueLead[] = "The value '";
inline constexpr char kEnumValueMiddle[] = "' is not one of the values of ";
inline constexpr char kValueMustBeObject[] = "The value given must be an object.";
// "Every item of the sequence must be an object of type '<interface>'."
inline constexpr char kSequenceItemTypeLead[] =
    "Every item of the sequence must be an object of type '";
// A number that had to be finite: "The value given is infinite; it must be a finite number." and
// "... is not a number; ...".
std::string NonFiniteMessage(bool infinite);
// An index at or past a bound: "The index 3 is out of range: it reaches the bound 3." and "The
// index 4 is out of range: it is past the bound 3."
std::string IndexBoundMessage(double index, double bound);
// An argument or value that must be iterable: "Argument 2 must be a sequence (an iterable
// object)." and, for index 0, "The value given must be a sequence (an iterable object)."
std::string SequenceMessage(int32_t index);

// The items of a transfer list: "Item <index> of the transfer list <fault>", e.g. "Item 1 of the
// transfer list is a MessagePort listed twice.".
std::string TransferItemMessage(uint32_t index, const char* fault);
inline constexpr char kTransferItemNull[] = "is null.";
inline constexpr char kTransferItemUndefined[] = "is undefined.";
inline constexpr char kTransferItemNotTransferable[] = "is of a kind that cannot be transferred.";
inline constexpr char kTransferBufferTwice[] = "is an ArrayBuffer listed twice.";
inline constexpr char kTransferSharedBufferTwice[] = "is a SharedArrayBuffer listed twice.";
inline constexpr char kTransferBufferDetached[] = "is an ArrayBuffer that is already detached.";
inline constexpr char kTransferBufferPinned[] = "is an ArrayBuffer that cannot be detached.";
inline constexpr char kTransferSharedBuffer[] =
    "is a SharedArrayBuffer, which cannot travel through a message port.";
inline constexpr char kTransferPortTwice[] = "is a MessagePort listed twice.";
inline constexpr char kTransferBitmapTwice[] = "is an ImageBitmap listed twice.";
inline constexpr char kTransferPortSent[] = "is a MessagePort that was already sent away.";
inline constexpr char kTransferPortIsSource[] = "is the port the message is posted from.";
// A MessagePort inside a message that is not in its transfer list.
inline constexpr char kPortNotInTransferList[] =
    "A MessagePort can be sent only in the message's transfer list.";

// Constructors called wrongly.
inline constexpr char kConstructorNeedsNew[] = "This constructor must be called with 'new'.";
// kNoScriptConstructor (engine/bindings/core/core_error_texts.h): an interface scripts may not
// construct.

// Values that cannot be copied into another context by the structured clone.
inline constexpr char kObjectNotCloneable[] = "The object cannot be cloned.";
inline constexpr char kObjectsNotCloneableSuffix[] = " objects cannot be cloned.";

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
