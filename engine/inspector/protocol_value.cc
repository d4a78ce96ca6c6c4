/*
 * Builds, searches, copies and prints the inspector's JSON-like value trees. Printing starts in
 * ToJsonText, which makes one accumulator and passes it down through the virtual WriteJson calls,
 * so containers and their children append to the same buffer. Strings and object keys go through
 * one escaping routine, whose output is pure ASCII. Objects keep their entries in a vector that
 * fixes the order, and add a hash index of positions once they outgrow a linear search. Any change
 * to the positions must therefore be followed by a rebuild of that index.
 */
#include "engine/inspector/protocol_value.h"

#include <math.h>
#include <string.h>

#include "base/check/check.h"
#include "base/text/double_conversion.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendAscii(StringAccumulator* out, const char* text, uint32_t length) {
  out->AppendCharacters8(reinterpret_cast<const uint8_t*>(text), length);
}

// Digits are produced from the last to the first, so they fill the buffer from its end. The
// longest text, "-2147483648", takes 11 of the 12 bytes; no terminator is needed because the
// length is passed on.
void AppendInteger(StringAccumulator* out, int32_t value) {
  char buffer[12];
  char* end = buffer + sizeof(buffer);
  char* p = end;
  // Work on the magnitude as unsigned so the smallest integer has one too.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  // The body runs before the test so that 0 still writes one digit.
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = '-';
  AppendAscii(out, p, static_cast<uint32_t>(end - p));
}

// The shortest text that reads back as the same double, in JSON's number grammar: the base
// conversion drops the zero before a leading point (".5"), which JSON requires.
void AppendDouble(StringAccumulator* out, double value) {
  // JSON has no spelling for infinities or NaN, so they become null; a reader will not get a
  // number back.
  if (!isfinite(value)) {
    AppendAscii(out, "null", 4);
    return;
  }
  char buffer[base::kShortestDoubleBufferSize];
  const char* text = base::FormatDoubleShortest(buffer, value);
  // The sign is written first so that the test for a leading point sees the digits: "-.5" becomes
  // "-", "0", ".5", that is -0.5.
  if (text[0] == '-') {
    out->AppendByte('-');
    ++text;
  }
  if (text[0] == '.') out->AppendByte('0');
  AppendAscii(out, text, static_cast<uint32_t>(strlen(text)));
}

// Characters written as they stand: printable ASCII but '"', '\\', '<' and '>'.
constexpr bool IsPlain(char16_t unit) {
  return unit >= 32 && unit <= 126 && unit != '"' && unit != '\\' && unit != '<' && unit != '>';
}

// The two-character escape of backspace, tab, line feed, form feed, carriage return, '"' and
// '\\'; false for any other unit.
bool WriteJsonShortEscape(char16_t unit, StringAccumulator* out) {
  char escape = 0;
  switch (unit) {
    case 8:
      escape = 'b';
      break;
    case 9:
      escape = 't';
      break;
    case 10:
      escape = 'n';
      break;
    case 12:
      escape = 'f';
      break;
    case 13:
      escape = 'r';
      break;
    case '"':
      escape = '"';
      break;
    case '\\':
      escape = '\\';
      break;
    default:
      return false;
  }
  out->AppendByte('\\');
  out->AppendByte(static_cast<uint8_t>(escape));
  return true;
}

// "\u" and the unit's four hexadecimal digits, most significant first.
void WriteJsonUnicodeEscape(char16_t unit, StringAccumulator* out) {
  char text[6] = {'\\',
                  'u',
                  kHexDigits[(unit >> 12) & 0xF],
                  kHexDigits[(unit >> 8) & 0xF],
                  kHexDigits[(unit >> 4) & 0xF],
                  kHexDigits[unit & 0xF]};
  AppendAscii(out, text, 6);
}

template <typename Unit>
void WriteEscaped(const Unit* units, uint32_t length, StringAccumulator* out) {
  for (uint32_t i = 0; i < length; ++i) {
    // Optimization: 8-bit runs that need no escape are appended in one piece.
    if constexpr (sizeof(Unit) == 1) {
      uint32_t run = i;
      while (run < length && IsPlain(units[run])) ++run;
      if (run != i) {
        out->AppendCharacters8(units + i, run - i);
        i = run;
        // When the run reaches the end there is no unit left to escape, and reading units[i] would
        // go past the text.
        if (i == length) return;
      }
    }
    char16_t unit = units[i];
    if (WriteJsonShortEscape(unit, out)) continue;
    // Reached by plain characters of 16-bit text only, as the run above has consumed those of
    // 8-bit text. Quote and backslash need no test here because the short escapes have taken them.
    if (unit >= 32 && unit <= 126 && unit != '<' && unit != '>') {
      out->AppendByte(static_cast<uint8_t>(unit));
      continue;
    }
    WriteJsonUnicodeEscape(unit, out);
  }
}

void WriteQuoted(const RefStringSpan& text, StringAccumulator* out) {
  out->AppendByte('"');
  ProtocolValue::WriteJsonString(text, out);
  out->AppendByte('"');
}

}  // namespace

// The reserve only avoids early growth; longer texts are not cut off.
RefString ProtocolValue::ToJsonText() const {
  StringAccumulator out;
  out.EnsureBuffer8(512);
  WriteJson(&out);
  RefString text;
  out.ToString(&text);
  return text;
}

// These defaults refuse every request, so a kind overrides just the accessors it can satisfy and
// null needs no class of its own.
bool ProtocolValue::AsBoolean(bool*) const { return false; }
bool ProtocolValue::AsDouble(double*) const { return false; }
bool ProtocolValue::AsInteger(int32_t*) const { return false; }
bool ProtocolValue::AsString(RefString*) const { return false; }

void ProtocolValue::WriteJson(StringAccumulator* out) const { AppendAscii(out, "null", 4); }

// Makes a plain null, so a derived class must override this or its copies would lose their
// content.
std::unique_ptr<ProtocolValue> ProtocolValue::Clone() const {
  return std::make_unique<ProtocolValue>();
}

void ProtocolValue::WriteJsonString(const RefStringSpan& text, StringAccumulator* out) {
  if (text.Is8Bit()) {
    WriteEscaped(text.Characters8(), text.length, out);
  } else {
    WriteEscaped(text.Characters16(), text.length, out);
  }
}

void ProtocolValue::WriteJsonQuoted(const RefString& text, StringAccumulator* out) {
  WriteQuoted(RefStringSpan::FromRefString(text), out);
}

void ProtocolValue::WriteJsonInteger(int32_t value, StringAccumulator* out) {
  AppendInteger(out, value);
}

void ProtocolValue::WriteJsonDouble(double value, StringAccumulator* out) {
  AppendDouble(out, value);
}

// The caller tracks whether this is the first member and must write the value right after. For a
// second key "id" the output is `,"id":`.
void ProtocolValue::WriteJsonKey(const char* key, bool first, StringAccumulator* out) {
  if (!first) out->AppendByte(',');
  out->AppendByte('"');
  WriteJsonString(SpanFromCString(key), out);
  out->AppendByte('"');
  out->AppendByte(':');
}

// The kind decides which union member was set, so it is checked before the member is read, here
// and in the accessors below.
bool ProtocolScalar::AsBoolean(bool* out) const {
  if (kind() != ProtocolValueKind::kBoolean) return false;
  *out = boolean_;
  return true;
}

bool ProtocolScalar::AsDouble(double* out) const {
  if (kind() == ProtocolValueKind::kDouble) {
    *out = double_;
    return true;
  }
  // Integers widen to double without loss, since a double holds each 32-bit value exactly. The
  // reverse is refused in AsInteger.
  if (kind() == ProtocolValueKind::kInteger) {
    *out = integer_;
    return true;
  }
  return false;
}

bool ProtocolScalar::AsInteger(int32_t* out) const {
  if (kind() != ProtocolValueKind::kInteger) return false;
  *out = integer_;
  return true;
}

void ProtocolScalar::WriteJson(StringAccumulator* out) const {
  switch (kind()) {
    case ProtocolValueKind::kBoolean:
      if (boolean_) {
        AppendAscii(out, "true", 4);
      } else {
        AppendAscii(out, "false", 5);
      }
      return;
    case ProtocolValueKind::kInteger:
      AppendInteger(out, integer_);
      return;
    case ProtocolValueKind::kDouble:
      AppendDouble(out, double_);
      return;
    // The remaining kinds are listed instead of using a default, which lets the compiler warn when
    // a new kind is not handled. They reach the check below, as no constructor of this class sets
    // them.
    case ProtocolValueKind::kNull:
    case ProtocolValueKind::kString:
    case ProtocolValueKind::kObject:
    case ProtocolValueKind::kArray:
    case ProtocolValueKind::kJsonText:
      break;
  }
  KILN_CHECK(false, "a protocol scalar holds a boolean, an integer or a double");
}

std::unique_ptr<ProtocolValue> ProtocolScalar::Clone() const {
  switch (kind()) {
    case ProtocolValueKind::kBoolean:
      return std::make_unique<ProtocolScalar>(boolean_);
    case ProtocolValueKind::kInteger:
      return std::make_unique<ProtocolScalar>(integer_);
    // Only the double is left, given the three constructors.
    default:
      return std::make_unique<ProtocolScalar>(double_);
  }
}

bool ProtocolString::AsString(RefString* out) const {
  *out = text_;
  return true;
}

void ProtocolString::WriteJson(StringAccumulator* out) const {
  WriteQuoted(RefStringSpan::FromRefString(text_), out);
}

std::unique_ptr<ProtocolValue> ProtocolString::Clone() const {
  return std::make_unique<ProtocolString>(text_);
}

// The text is neither validated nor escaped, so it must be one complete JSON value or the whole
// message becomes malformed. The class does not override AsString, so the text cannot be read as a
// string value.
void ProtocolJsonText::WriteJson(StringAccumulator* out) const {
  out->AppendSpan(RefStringSpan::FromRefString(json_));
}

std::unique_ptr<ProtocolValue> ProtocolJsonText::Clone() const {
  return std::make_unique<ProtocolJsonText>(json_);
}

ProtocolObject::~ProtocolObject() = default;

// Returns the key's position in entries_, or -1. An empty index means the object is small enough
// to scan; otherwise the index must cover every entry, since there is no fallback to the scan.
int32_t ProtocolObject::IndexOf(const RefStringSpan& key) const {
  if (index_.size() == 0) {
    for (uint32_t i = 0; i < entries_.size(); ++i) {
      if (runtime_base::StringSpansEqual(RefStringSpan::FromRefString(entries_[i].key), key)) {
        return static_cast<int32_t>(i);
      }
    }
    return -1;
  }
  // The index is keyed by records: a key that is not a whole record is looked up through one.
  RefString probe;
  // A span over a whole record can lend that record to the lookup. A part of a string or a C
  // string needs a temporary record with the same characters, which costs an allocation per lookup
  // in large objects.
  if (key.CoversWholeRecord()) {
    probe = RefString(const_cast<RefStringRecord*>(key.record));
  } else if (key.Is8Bit()) {
    probe = RefString::Adopt(runtime_base::MakeStringRecord8(key.Characters8(), key.length));
  } else {
    probe = MakeRefString16(key.Characters16(), key.length);
  }
  auto* bucket = index_.Find(probe.record());
  return bucket == nullptr ? -1 : static_cast<int32_t>(bucket->value);
}

// Starts from nothing because an erase shifts later positions. At 8 keys or fewer the index is
// left empty, which is also the signal IndexOf uses to go back to scanning.
void ProtocolObject::RebuildIndex() {
  index_.Clear();
  if (entries_.size() <= kLinearSearchLimit) return;
  for (uint32_t i = 0; i < entries_.size(); ++i) index_.Add(entries_[i].key.record(), i);
}

void ProtocolObject::Put(RefString key, std::unique_ptr<ProtocolValue> value) {
  KILN_CHECK(value != nullptr, "an object holds values, never nothing");
  // A null string is stored as the empty key, so each entry has a record that can be hashed and
  // compared.
  if (key.IsNull()) key = MakeProtocolText("");
  int32_t position = IndexOf(RefStringSpan::FromRefString(key));
  if (position >= 0) {
    // The position does not change, so the index stays valid. The old value is destroyed, and
    // pointers to it obtained from Get end here.
    entries_[position].value = std::move(value);
    return;
  }
  entries_.push_back(Entry{std::move(key), std::move(value)});
  // The ninth key crosses the limit, and all nine entries are indexed at once. From the tenth on
  // only the new entry is added: the tenth gets position 9.
  if (entries_.size() == kLinearSearchLimit + 1) {
    RebuildIndex();
  } else if (entries_.size() > kLinearSearchLimit + 1) {
    index_.Add(entries_.back().key.record(), static_cast<uint32_t>(entries_.size() - 1));
  }
}

void ProtocolObject::Put(const char* key, std::unique_ptr<ProtocolValue> value) {
  Put(MakeProtocolText(key), std::move(value));
}

void ProtocolObject::SetBoolean(const char* key, bool value) {
  Put(key, std::make_unique<ProtocolScalar>(value));
}
void ProtocolObject::SetInteger(const char* key, int32_t value) {
  Put(key, std::make_unique<ProtocolScalar>(value));
}
void ProtocolObject::SetDouble(const char* key, double value) {
  Put(key, std::make_unique<ProtocolScalar>(value));
}
void ProtocolObject::SetString(const char* key, RefString value) {
  Put(key, std::make_unique<ProtocolString>(std::move(value)));
}

// The pointer lasts until the key is replaced or removed or the object is destroyed. Adding other
// keys does not disturb it, because growth of the vector moves the owning pointers and not the
// values.
ProtocolValue* ProtocolObject::Get(const RefStringSpan& key) const {
  int32_t position = IndexOf(key);
  return position < 0 ? nullptr : entries_[position].value.get();
}

ProtocolObject* ProtocolObject::GetObject(const char* key) const {
  ProtocolValue* value = Get(key);
  return value == nullptr ? nullptr : value->AsObject();
}

bool ProtocolObject::GetDouble(const char* key, double* out) const {
  ProtocolValue* value = Get(key);
  return value != nullptr && value->AsDouble(out);
}

bool ProtocolObject::GetString(const char* key, RefString* out) const {
  ProtocolValue* value = Get(key);
  return value != nullptr && value->AsString(out);
}

// The fallback covers an absent key and a value of another kind alike, so callers cannot tell the
// two apart. DoubleOr works the same way, but takes integers as well.
bool ProtocolObject::BooleanOr(const char* key, bool fallback) const {
  ProtocolValue* value = Get(key);
  bool result = fallback;
  if (value != nullptr && value->AsBoolean(&result)) return result;
  return fallback;
}

double ProtocolObject::DoubleOr(const char* key, double fallback) const {
  ProtocolValue* value = Get(key);
  double result = fallback;
  if (value != nullptr && value->AsDouble(&result)) return result;
  return fallback;
}

bool ProtocolObject::Remove(const char* key) { return RemoveSpan(SpanFromCString(key)); }

bool ProtocolObject::Remove(const RefString& key) {
  return RemoveSpan(RefStringSpan::FromRefString(key));
}

bool ProtocolObject::RemoveSpan(const RefStringSpan& key) {
  int32_t position = IndexOf(key);
  if (position < 0) return false;
  // The rebuild must follow at once: the index still maps later keys to their positions before the
  // erase. Removing therefore takes time proportional to the object's size.
  entries_.erase(entries_.begin() + position);
  RebuildIndex();
  return true;
}

void ProtocolObject::WriteJson(StringAccumulator* out) const {
  out->AppendByte('{');
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    if (i != 0) out->AppendByte(',');
    WriteQuoted(RefStringSpan::FromRefString(entries_[i].key), out);
    out->AppendByte(':');
    entries_[i].value->WriteJson(out);
  }
  out->AppendByte('}');
}

std::unique_ptr<ProtocolValue> ProtocolObject::Clone() const { return CloneObject(); }

std::unique_ptr<ProtocolObject> ProtocolObject::CloneObject() const {
  auto copy = std::make_unique<ProtocolObject>();
  copy->entries_.reserve(entries_.size());
  // Entries are added in order through Put, which keeps the key order and builds the copy's own
  // index when it passes the limit. Values are cloned recursively, so the trees share no value
  // nodes.
  for (const Entry& entry : entries_) copy->Put(entry.key, entry.value->Clone());
  return copy;
}

void ProtocolArray::WriteJson(StringAccumulator* out) const {
  out->AppendByte('[');
  for (uint32_t i = 0; i < elements_.size(); ++i) {
    if (i != 0) out->AppendByte(',');
    // Elements are dereferenced here and in Clone without a test, so a JSON null has to be
    // appended as a ProtocolValue, not as a null pointer.
    elements_[i]->WriteJson(out);
  }
  out->AppendByte(']');
}

std::unique_ptr<ProtocolValue> ProtocolArray::Clone() const {
  auto copy = std::make_unique<ProtocolArray>();
  copy->elements_.reserve(elements_.size());
  for (const auto& element : elements_) copy->Append(element->Clone());
  return copy;
}

RefString MakeProtocolText(const char* text) {
  RefString made;
  MakeRefString(&made, text);
  return made;
}

// Takes an explicit length, so unlike MakeProtocolText it does not depend on a terminating NUL.
RefString MakeProtocolTextFromUtf8(std::string_view text) {
  RefString made;
  MakeRefStringFromUtf8(&made, text.data(), text.size());
  return made;
}

std::string ProtocolTextToUtf8(const RefString& text) { return RefStringToUtf8(text); }

}  // namespace engine
