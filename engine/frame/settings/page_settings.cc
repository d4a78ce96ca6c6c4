/*
 * Stores the page's settings as typed members and packed flag bits, with most of the code
 * generated by including one settings list under different macro definitions: once for the
 * defaults, once for the setters and once for the lookup by key. A write by key converts its text
 * and then goes through the same setter as a direct write, so both compare, store and notify in
 * that order. ResetToDefaults assigns the storage directly and tells the client nothing. Both
 * macros must be defined at each inclusion, even if one expands to nothing.
 */
#include "engine/frame/settings/page_settings.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/check/check.h"
#include "base/process/logging.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// Any other text means false, not "leave as it is": "yes" or "TRUE" turns a flag off that was on.
bool FlagFromText(const RefString& value) {
  return value.IsNull() || value.IsEmpty() || RefStringToUtf8(value) == kSettingAffirmativeWord;
}

// The whole text as a 32-bit integer (an optional sign, then digits).
bool IntegerFromText(const std::string& text, int32_t* out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // std::from_chars takes a leading minus but no plus, so the plus is skipped here: "+12" is read
  // as "12".
  if (begin != end && *begin == '+') ++begin;
  auto [stop, error] = std::from_chars(begin, end, *out);
  // Reaching the end rejects trailing text: "12px" stops after the 2. By then 12 is already in
  // `out`, so a caller must ignore `out` when this returns false. "99999999999" fails as out of
  // range.
  return error == std::errc() && stop == end && begin != end;
}

// The whole text as a finite double, or "nan"/"inf" spelt out.
bool DoubleFromText(const std::string& text, double* out) {
  // Note: the whole text, so no leading white space either (strtod would skip it).
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  // strtod sets errno on a range error but doesn't clear it on success, so a stale ERANGE would
  // reject a good number.
  errno = 0;
  char* stop = nullptr;
  double value = std::strtod(text.c_str(), &stop);
  // "1e999" is consumed to its end, so only ERANGE rejects it; "inf" gives infinity without a
  // range error and passes.
  if (stop != text.c_str() + text.size() || errno == ERANGE) return false;
  *out = value;
  return true;
}

void LogBadNumber(const char* key, const std::string& text) {
  KILN_LOG(base::kLogWarning) << "page setting " << key << " kept: \"" << text << "\" is no number";
}

// A setting's default as its list line gives it.
int32_t SettingDefault(int32_t value) { return value; }
double SettingDefault(double value) { return value; }
// A null default stays a null string, distinct from the empty string that "" makes; getters let
// callers see the difference.
RefString SettingDefault(const char* text) {
  RefString made;
  if (text != nullptr) MakeRefString(&made, text);
  return made;
}

// The value text as a setting of each type reads it; false (logged) when it cannot.
bool ConvertSettingText(const char* key, const RefString& value, int32_t* out) {
  // The type of `out` picks the overload, so the setting's declared type decides how its text is
  // read.
  std::string text = RefStringToUtf8(value);
  if (IntegerFromText(text, out)) return true;
  LogBadNumber(key, text);
  return false;
}
bool ConvertSettingText(const char* key, const RefString& value, double* out) {
  std::string text = RefStringToUtf8(value);
  if (DoubleFromText(text, out)) return true;
  LogBadNumber(key, text);
  return false;
}
// Takes any text, null included, so a write to a string setting by key cannot fail and needs no
// key for a log line.
bool ConvertSettingText(const char*, const RefString& value, RefString* out) {
  *out = value;
  return true;
}

}  // namespace

PageSettings::PageSettings() { ResetToDefaults(); }

void PageSettings::ResetToDefaults() {
#define KILN_PAGE_VALUE_SETTING(Name, key, type, default_value, kind, doc) \
  Name##_ = SettingDefault(default_value);
// Flags expand to nothing here because their defaults are copied as whole bytes below.
#define KILN_PAGE_FLAG_SETTING(Name, key, byte, bit, kind, doc)
#include "engine/frame/settings/page_settings_list.inc"
#undef KILN_PAGE_VALUE_SETTING
#undef KILN_PAGE_FLAG_SETTING
  for (int32_t i = 0; i < kPageSettingsFlagByteCount; ++i) {
    if (i != 12) flags_[i] = kPageSettingsFlagDefaults[i];
  }
  // Bit 7 of byte 12 is no setting: it keeps what it held.
  flags_[12] = static_cast<uint8_t>((flags_[12] & 0x80) | (kPageSettingsFlagDefaults[12] & 0x7f));
  // This switch has no line in the list and no default byte, so it is cleared by hand.
  extra_flags_ &= static_cast<uint8_t>(~1u);
}

uint8_t PageSettings::FlagByte(int32_t index) const {
  KILN_CHECK(index >= 0 && index < kPageSettingsFlagByteCount, "no such flag byte");
  return flags_[index];
}

// A negative kind marks a silent setting; 0 is a real kind and is delivered. Setters call this
// after storing, so a client that reads the setting back sees the new value.
void PageSettings::Notify(SettingChangeKind kind) {
  if (kind >= 0 && client_ != nullptr) client_->SettingChanged(kind);
}

void PageSettings::SetWidthChangesReachMainDocument(bool value) {
  if (value == WidthChangesReachMainDocument()) return;
  extra_flags_ = static_cast<uint8_t>(value ? (extra_flags_ | 1) : (extra_flags_ & ~1u));
  Notify(5);
}

void PageSettings::SetForcesMainWorldContexts(bool value) {
  if (value == ForcesMainWorldContexts()) return;
  // The byte is shared with seven listed flags, so only the top bit may change: 0x18 becomes 0x98
  // and goes back to 0x18.
  flags_[12] = static_cast<uint8_t>(value ? (flags_[12] | 0x80) : (flags_[12] & 0x7f));
  Notify(11);
}

// Note: doubles compare by IEEE equality, so NaN is never the stored value and always notifies.
#define KILN_PAGE_VALUE_SETTING(Name, key, type, default_value, kind, doc) \
  void PageSettings::Set##Name(const type##SettingValue& value) {          \
    if (Name##_ == value) return;                                          \
    Name##_ = value;                                                       \
    Notify(kind);                                                          \
  }
// The same compare, store and notify for one bit of a shared byte. Clearing bit 1 of byte 0 turns
// 0xb2 into 0xb0 and leaves its neighbours alone.
#define KILN_PAGE_FLAG_SETTING(Name, key, byte, bit, kind, doc)                 \
  void PageSettings::Set##Name(bool value) {                                    \
    if (Name() == value) return;                                                \
    flags_[byte] = static_cast<uint8_t>(value ? (flags_[byte] | (1u << bit))    \
                                              : (flags_[byte] & ~(1u << bit))); \
    Notify(kind);                                                               \
  }
#include "engine/frame/settings/page_settings_list.inc"
#undef KILN_PAGE_VALUE_SETTING
#undef KILN_PAGE_FLAG_SETTING

// Inside the macros `key` is the macro parameter, so it expands to the list's key text and not to
// this function's argument. The argument is reachable there only through `key_text`, which must be
// made before the first inclusion. The list becomes a chain of comparisons that returns at the
// first match; an unknown key falls through to the end.
void PageSettings::SetSettingByName(const RefString& key, const RefString& value) {
  const std::string key_text = RefStringToUtf8(key);
#define KILN_PAGE_VALUE_SETTING(Name, key, type, default_value, kind, doc) \
  if (key_text == key) {                                                   \
    type##SettingValue converted{};                                        \
    if (ConvertSettingText(key, value, &converted)) Set##Name(converted);  \
    return;                                                                \
  }
// Reading a flag's text cannot fail, so a matching key reaches the setter whatever the value is,
// unlike a number setting.
#define KILN_PAGE_FLAG_SETTING(Name, key, byte, bit, kind, doc) \
  if (key_text == key) return Set##Name(FlagFromText(value));
#include "engine/frame/settings/page_settings_list.inc"
#undef KILN_PAGE_VALUE_SETTING
#undef KILN_PAGE_FLAG_SETTING
}

}  // namespace engine
