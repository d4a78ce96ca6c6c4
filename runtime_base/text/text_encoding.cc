/*
 * Holds one static record per encoding and a sorted table that maps labels to those records.
 * FindTextEncoding trims and lowercases a label, searches the table, and then asks IsAvailable
 * whether ICU can convert the record it found. Handles are just pointers to these records and
 * compare by address, so an encoding must have one record only, however many labels lead to it.
 * The ICU answers are the only state built at run time; they are worked out once, on the first
 * lookup that reaches an ICU encoding.
 */
#include "runtime_base/text/text_encoding.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <string>

namespace runtime_base {
namespace {

using Kind = TextCodecKind;

// The encodings, in the Encoding Standard's order.
constexpr TextEncodingRecord kUtf8{"UTF-8", nullptr, Kind::kUtf8};
// Labels that give no byte order, such as "utf-16" and "unicode", lead here and not to the
// big-endian record.
constexpr TextEncodingRecord kUtf16Le{"UTF-16LE", nullptr, Kind::kUtf16Le};
constexpr TextEncodingRecord kUtf16Be{"UTF-16BE", nullptr, Kind::kUtf16Be};
// No entry of kLabels points to the two UTF-32 records, so FindTextEncoding cannot return them;
// Utf32LeEncoding and Utf32BeEncoding hand them out.
constexpr TextEncodingRecord kUtf32Le{"UTF-32LE", nullptr, Kind::kUtf32Le};
constexpr TextEncodingRecord kUtf32Be{"UTF-32BE", nullptr, Kind::kUtf32Be};
// The ASCII and ISO-8859-1 labels lead here as well, so name() answers "windows-1252" for
// "us-ascii" and "latin1". With kind kWindows1252 it skips the ICU availability check.
constexpr TextEncodingRecord kWindows1252{"windows-1252", nullptr, Kind::kWindows1252};
// Stands in for encodings that are recognised but not decoded, such as "iso-2022-kr" and
// "hz-gb-2312". Their labels still give a valid handle, unlike an unknown label.
constexpr TextEncodingRecord kReplacement{"replacement", nullptr, Kind::kReplacement};
constexpr TextEncodingRecord kUserDefined{"x-user-defined", nullptr, Kind::kUserDefined};

// From here on each record needs a non-null icu_name, because IsAvailable passes it to ucnv_open,
// where null would mean ICU's default converter and not a missing one.
constexpr TextEncodingRecord kIbm866{"IBM866", "ibm-866", Kind::kIcu};
constexpr TextEncodingRecord kIso8859_2{"ISO-8859-2", "ISO-8859-2", Kind::kIcu};
constexpr TextEncodingRecord kIso8859_3{"ISO-8859-3", "ISO-8859-3", Kind::kIcu};
constexpr TextEncodingRecord kIso8859_4{"ISO-8859-4", "ISO-8859-4", Kind::kIcu};
constexpr TextEncodingRecord kIso8859_5{"ISO-8859-5", "ISO-8859-5", Kind::kIcu};
constexpr TextEncodingRecord kIso8859_6{"ISO-8859-6", "ISO-8859-6", Kind::kIcu};
constexpr TextEncodingRecord kIso8859_7{"ISO-8859-7", "ISO-8859-7", Kind::kIcu};
constexpr TextEncodingRecord kIso8859_8{"ISO-8859-8", "ISO-8859-8", Kind::kIcu};
// Shares its converter with ISO-8859-8, so the bytes map to the same characters. It stays a
// separate record because the name differs, and the two handles compare unequal: "visual" leads to
// the one above and "logical" to this one.
constexpr TextEncodingRecord kIso8859_8I{"ISO-8859-8-I", "ISO-8859-8", Kind::kIcu};
constexpr TextEncodingRecord kIso8859_10{"ISO-8859-10", "ISO-8859-10", Kind::kIcu};
constexpr TextEncodingRecord kIso8859_13{"ISO-8859-13", "ISO-8859-13", Kind::kIcu};
constexpr TextEncodingRecord kIso8859_14{"ISO-8859-14", "ISO-8859-14", Kind::kIcu};
constexpr TextEncodingRecord kIso8859_15{"ISO-8859-15", "ISO-8859-15", Kind::kIcu};
constexpr TextEncodingRecord kIso8859_16{"ISO-8859-16", "ISO-8859-16", Kind::kIcu};
constexpr TextEncodingRecord kKoi8R{"KOI8-R", "KOI8-R", Kind::kIcu};
constexpr TextEncodingRecord kKoi8U{"KOI8-U", "KOI8-U", Kind::kIcu};
constexpr TextEncodingRecord kMacintosh{"macintosh", "macintosh", Kind::kIcu};
// Also the target of "iso-8859-11" and "tis-620"; there is no record for ISO-8859-11 itself.
constexpr TextEncodingRecord kWindows874{"windows-874", "windows-874", Kind::kIcu};
constexpr TextEncodingRecord kWindows1250{"windows-1250", "windows-1250", Kind::kIcu};
constexpr TextEncodingRecord kWindows1251{"windows-1251", "windows-1251", Kind::kIcu};
constexpr TextEncodingRecord kWindows1253{"windows-1253", "windows-1253", Kind::kIcu};
// Also the target of the ISO-8859-9 labels, among them "latin5" and "l5".
constexpr TextEncodingRecord kWindows1254{"windows-1254", "windows-1254", Kind::kIcu};
constexpr TextEncodingRecord kWindows1255{"windows-1255", "windows-1255", Kind::kIcu};
constexpr TextEncodingRecord kWindows1256{"windows-1256", "windows-1256", Kind::kIcu};
constexpr TextEncodingRecord kWindows1257{"windows-1257", "windows-1257", Kind::kIcu};
constexpr TextEncodingRecord kWindows1258{"windows-1258", "windows-1258", Kind::kIcu};
constexpr TextEncodingRecord kMacCyrillic{"x-mac-cyrillic", "x-mac-cyrillic", Kind::kIcu};
// The GB2312 labels lead here too, since GBK extends GB2312.
constexpr TextEncodingRecord kGbk{"GBK", "GBK", Kind::kIcu};
constexpr TextEncodingRecord kGb18030{"gb18030", "gb18030", Kind::kIcu};
// The ICU name asks for the variant with the Hong Kong characters, while name() stays "Big5".
constexpr TextEncodingRecord kBig5{"Big5", "Big5-HKSCS", Kind::kIcu};
constexpr TextEncodingRecord kEucJp{"EUC-JP", "EUC-JP", Kind::kIcu};
// IsAsciiCompatible recognises this record by its address, so a second record for the same
// encoding would be taken for ASCII-compatible.
constexpr TextEncodingRecord kIso2022Jp{"ISO-2022-JP", "ISO-2022-JP", Kind::kIcu};
// The ICU name selects the Windows variant of Shift_JIS, which has characters beyond the basic
// set; "ms932" and "windows-31j" are labels of this same record.
constexpr TextEncodingRecord kShiftJis{"Shift_JIS", "windows-31j", Kind::kIcu};
// windows-949 extends EUC-KR with more Hangul syllables, so one converter serves the labels of
// both.
constexpr TextEncodingRecord kEucKr{"EUC-KR", "windows-949", Kind::kIcu};

// Labels are stored in lower case, because the lookup lowercases only its key. A new entry must go
// at its place in byte order, where '-' sorts before digits, digits before ':', and '_' before
// lower-case letters; out of order, the binary search can miss it or its neighbours.
struct Label {
  const char* label;
  const TextEncodingRecord* encoding;
};

// Every label of the Encoding Standard, sorted by label for the binary search.
constexpr Label kLabels[] = {
    {"866", &kIbm866},
    {"ansi_x3.4-1968", &kWindows1252},
    {"arabic", &kIso8859_6},
    {"ascii", &kWindows1252},
    {"asmo-708", &kIso8859_6},
    {"big5", &kBig5},
    {"big5-hkscs", &kBig5},
    {"chinese", &kGbk},
    {"cn-big5", &kBig5},
    {"cp1250", &kWindows1250},
    {"cp1251", &kWindows1251},
    {"cp1252", &kWindows1252},
    {"cp1253", &kWindows1253},
    {"cp1254", &kWindows1254},
    {"cp1255", &kWindows1255},
    {"cp1256", &kWindows1256},
    {"cp1257", &kWindows1257},
    {"cp1258", &kWindows1258},
    {"cp819", &kWindows1252},
    {"cp866", &kIbm866},
    {"csbig5", &kBig5},
    {"cseuckr", &kEucKr},
    {"cseucpkdfmtjapanese", &kEucJp},
    {"csgb2312", &kGbk},
    {"csibm866", &kIbm866},
    {"csiso2022jp", &kIso2022Jp},
    {"csiso2022kr", &kReplacement},
    {"csiso58gb231280", &kGbk},
    {"csiso88596e", &kIso8859_6},
    {"csiso88596i", &kIso8859_6},
    {"csiso88598e", &kIso8859_8},
    {"csiso88598i", &kIso8859_8I},
    {"csisolatin1", &kWindows1252},
    {"csisolatin2", &kIso8859_2},
    {"csisolatin3", &kIso8859_3},
    {"csisolatin4", &kIso8859_4},
    {"csisolatin5", &kWindows1254},
    {"csisolatin6", &kIso8859_10},
    {"csisolatin9", &kIso8859_15},
    {"csisolatinarabic", &kIso8859_6},
    {"csisolatincyrillic", &kIso8859_5},
    {"csisolatingreek", &kIso8859_7},
    {"csisolatinhebrew", &kIso8859_8},
    {"cskoi8r", &kKoi8R},
    {"csksc56011987", &kEucKr},
    {"csmacintosh", &kMacintosh},
    {"csshiftjis", &kShiftJis},
    {"csunicode", &kUtf16Le},
    {"cyrillic", &kIso8859_5},
    {"dos-874", &kWindows874},
    {"ecma-114", &kIso8859_6},
    {"ecma-118", &kIso8859_7},
    {"elot_928", &kIso8859_7},
    {"euc-jp", &kEucJp},
    {"euc-kr", &kEucKr},
    {"gb18030", &kGb18030},
    {"gb2312", &kGbk},
    {"gb_2312", &kGbk},
    {"gb_2312-80", &kGbk},
    {"gbk", &kGbk},
    {"greek", &kIso8859_7},
    {"greek8", &kIso8859_7},
    {"hebrew", &kIso8859_8},
    {"hz-gb-2312", &kReplacement},
    {"ibm819", &kWindows1252},
    {"ibm866", &kIbm866},
    {"iso-10646-ucs-2", &kUtf16Le},
    {"iso-2022-cn", &kReplacement},
    {"iso-2022-cn-ext", &kReplacement},
    {"iso-2022-jp", &kIso2022Jp},
    {"iso-2022-kr", &kReplacement},
    {"iso-8859-1", &kWindows1252},
    {"iso-8859-10", &kIso8859_10},
    {"iso-8859-11", &kWindows874},
    {"iso-8859-13", &kIso8859_13},
    {"iso-8859-14", &kIso8859_14},
    {"iso-8859-15", &kIso8859_15},
    {"iso-8859-16", &kIso8859_16},
    {"iso-8859-2", &kIso8859_2},
    {"iso-8859-3", &kIso8859_3},
    {"iso-8859-4", &kIso8859_4},
    {"iso-8859-5", &kIso8859_5},
    {"iso-8859-6", &kIso8859_6},
    {"iso-8859-6-e", &kIso8859_6},
    {"iso-8859-6-i", &kIso8859_6},
    {"iso-8859-7", &kIso8859_7},
    {"iso-8859-8", &kIso8859_8},
    {"iso-8859-8-e", &kIso8859_8},
    {"iso-8859-8-i", &kIso8859_8I},
    {"iso-8859-9", &kWindows1254},
    {"iso-ir-100", &kWindows1252},
    {"iso-ir-101", &kIso8859_2},
    {"iso-ir-109", &kIso8859_3},
    {"iso-ir-110", &kIso8859_4},
    {"iso-ir-126", &kIso8859_7},
    {"iso-ir-127", &kIso8859_6},
    {"iso-ir-138", &kIso8859_8},
    {"iso-ir-144", &kIso8859_5},
    {"iso-ir-148", &kWindows1254},
    {"iso-ir-149", &kEucKr},
    {"iso-ir-157", &kIso8859_10},
    {"iso-ir-58", &kGbk},
    {"iso8859-1", &kWindows1252},
    {"iso8859-10", &kIso8859_10},
    {"iso8859-11", &kWindows874},
    {"iso8859-13", &kIso8859_13},
    {"iso8859-14", &kIso8859_14},
    {"iso8859-15", &kIso8859_15},
    {"iso8859-2", &kIso8859_2},
    {"iso8859-3", &kIso8859_3},
    {"iso8859-4", &kIso8859_4},
    {"iso8859-5", &kIso8859_5},
    {"iso8859-6", &kIso8859_6},
    {"iso8859-7", &kIso8859_7},
    {"iso8859-8", &kIso8859_8},
    {"iso8859-9", &kWindows1254},
    {"iso88591", &kWindows1252},
    {"iso885910", &kIso8859_10},
    {"iso885911", &kWindows874},
    {"iso885913", &kIso8859_13},
    {"iso885914", &kIso8859_14},
    {"iso885915", &kIso8859_15},
    {"iso88592", &kIso8859_2},
    {"iso88593", &kIso8859_3},
    {"iso88594", &kIso8859_4},
    {"iso88595", &kIso8859_5},
    {"iso88596", &kIso8859_6},
    {"iso88597", &kIso8859_7},
    {"iso88598", &kIso8859_8},
    {"iso88599", &kWindows1254},
    {"iso_8859-1", &kWindows1252},
    {"iso_8859-15", &kIso8859_15},
    {"iso_8859-1:1987", &kWindows1252},
    {"iso_8859-2", &kIso8859_2},
    {"iso_8859-2:1987", &kIso8859_2},
    {"iso_8859-3", &kIso8859_3},
    {"iso_8859-3:1988", &kIso8859_3},
    {"iso_8859-4", &kIso8859_4},
    {"iso_8859-4:1988", &kIso8859_4},
    {"iso_8859-5", &kIso8859_5},
    {"iso_8859-5:1988", &kIso8859_5},
    {"iso_8859-6", &kIso8859_6},
    {"iso_8859-6:1987", &kIso8859_6},
    {"iso_8859-7", &kIso8859_7},
    {"iso_8859-7:1987", &kIso8859_7},
    {"iso_8859-8", &kIso8859_8},
    {"iso_8859-8:1988", &kIso8859_8},
    {"iso_8859-9", &kWindows1254},
    {"iso_8859-9:1989", &kWindows1254},
    {"koi", &kKoi8R},
    {"koi8", &kKoi8R},
    {"koi8-r", &kKoi8R},
    {"koi8-ru", &kKoi8U},
    {"koi8-u", &kKoi8U},
    {"koi8_r", &kKoi8R},
    {"korean", &kEucKr},
    {"ks_c_5601-1987", &kEucKr},
    {"ks_c_5601-1989", &kEucKr},
    {"ksc5601", &kEucKr},
    {"ksc_5601", &kEucKr},
    {"l1", &kWindows1252},
    {"l2", &kIso8859_2},
    {"l3", &kIso8859_3},
    {"l4", &kIso8859_4},
    {"l5", &kWindows1254},
    {"l6", &kIso8859_10},
    {"l9", &kIso8859_15},
    {"latin1", &kWindows1252},
    {"latin2", &kIso8859_2},
    {"latin3", &kIso8859_3},
    {"latin4", &kIso8859_4},
    {"latin5", &kWindows1254},
    {"latin6", &kIso8859_10},
    {"logical", &kIso8859_8I},
    {"mac", &kMacintosh},
    {"macintosh", &kMacintosh},
    {"ms932", &kShiftJis},
    {"ms_kanji", &kShiftJis},
    {"replacement", &kReplacement},
    {"shift-jis", &kShiftJis},
    {"shift_jis", &kShiftJis},
    {"sjis", &kShiftJis},
    {"sun_eu_greek", &kIso8859_7},
    {"tis-620", &kWindows874},
    {"ucs-2", &kUtf16Le},
    {"unicode", &kUtf16Le},
    {"unicode-1-1-utf-8", &kUtf8},
    {"unicode11utf8", &kUtf8},
    {"unicode20utf8", &kUtf8},
    {"unicodefeff", &kUtf16Le},
    {"unicodefffe", &kUtf16Be},
    {"us-ascii", &kWindows1252},
    {"utf-16", &kUtf16Le},
    {"utf-16be", &kUtf16Be},
    {"utf-16le", &kUtf16Le},
    {"utf-8", &kUtf8},
    {"utf8", &kUtf8},
    {"visual", &kIso8859_8},
    {"windows-1250", &kWindows1250},
    {"windows-1251", &kWindows1251},
    {"windows-1252", &kWindows1252},
    {"windows-1253", &kWindows1253},
    {"windows-1254", &kWindows1254},
    {"windows-1255", &kWindows1255},
    {"windows-1256", &kWindows1256},
    {"windows-1257", &kWindows1257},
    {"windows-1258", &kWindows1258},
    {"windows-31j", &kShiftJis},
    {"windows-874", &kWindows874},
    {"windows-949", &kEucKr},
    {"x-cp1250", &kWindows1250},
    {"x-cp1251", &kWindows1251},
    {"x-cp1252", &kWindows1252},
    {"x-cp1253", &kWindows1253},
    {"x-cp1254", &kWindows1254},
    {"x-cp1255", &kWindows1255},
    {"x-cp1256", &kWindows1256},
    {"x-cp1257", &kWindows1257},
    {"x-cp1258", &kWindows1258},
    {"x-euc-jp", &kEucJp},
    {"x-gbk", &kGbk},
    {"x-mac-cyrillic", &kMacCyrillic},
    {"x-mac-roman", &kMacintosh},
    {"x-mac-ukrainian", &kMacCyrillic},
    {"x-sjis", &kShiftJis},
    {"x-unicode20utf8", &kUtf8},
    {"x-user-defined", &kUserDefined},
    {"x-x-big5", &kBig5},
};

// Five characters, without the vertical tab that isspace would also accept, and independent of the
// locale.
bool IsAsciiWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Whether ICU opens a converter of this name (asked once per name; the answer does not change).
bool IcuConverts(const char* icu_name) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(icu_name, &status);
  // Only the question matters here, so the converter is closed at once; users of the encoding open
  // their own.
  if (converter != nullptr) ucnv_close(converter);
  return U_SUCCESS(status) && converter != nullptr;
}

// Other kinds return before the table is touched, so looking up "utf-8" never makes ICU open
// converters. The first lookup of an ICU encoding pays for testing all of them; later ones only
// scan the answers.
bool IsAvailable(const TextEncodingRecord* record) {
  if (record->kind != Kind::kIcu) return true;
  // One answer per record, filled on first use; thread-safe through the static's initialisation.
  static const auto* answers = [] {
    // Has one slot per label, not per record, which spares a separate list of records. The table
    // stays for the life of the process, so it is never deleted and remains readable while other
    // statics are destroyed at exit.
    auto* table = new std::pair<const TextEncodingRecord*, bool>[std::size(kLabels)];
    for (size_t i = 0; i < std::size(kLabels); ++i) {
      const TextEncodingRecord* encoding = kLabels[i].encoding;
      // The kind is tested first because icu_name is null for the other kinds.
      table[i] = {encoding, encoding->kind != Kind::kIcu || IcuConverts(encoding->icu_name)};
    }
    return table;
  }();
  for (size_t i = 0; i < std::size(kLabels); ++i) {
    // A record with several labels fills several slots with the same answer, so the first match is
    // enough: for GBK that is the slot of "chinese".
    if (answers[i].first == record) return answers[i].second;
  }
  // Reached only by an ICU record that no label names.
  return false;
}

}  // namespace

// Requires a valid handle, as it reads the record without a null check.
bool TextEncoding::IsAsciiCompatible() const {
  switch (record_->kind) {
    case Kind::kUtf16Le:
    case Kind::kUtf16Be:
    case Kind::kUtf32Le:
    case Kind::kUtf32Be:
    // The replacement encoding does not turn ASCII bytes into the same characters, so markup
    // cannot be scanned in its bytes.
    case Kind::kReplacement:
      return false;
    case Kind::kIcu:
      // The escape-based encoding changes the meaning of ASCII bytes after an escape.
      return record_ != &kIso2022Jp;
    case Kind::kUtf8:
    case Kind::kWindows1252:
    case Kind::kUserDefined:
      return true;
  }
  // All kinds are listed above and there is no default case, so a compiler can warn when a new
  // kind is not handled here.
  return true;
}

TextEncoding TextEncoding::ClosestByteBasedEquivalent() const {
  // The invalid handle passes through unchanged, so a caller may chain this onto FindTextEncoding
  // without testing the result in between.
  if (record_ == nullptr) return *this;
  switch (record_->kind) {
    case Kind::kUtf16Le:
    case Kind::kUtf16Be:
    case Kind::kUtf32Le:
    case Kind::kUtf32Be:
      // A declaration that could be read as ASCII bytes cannot be telling the truth when it names
      // UTF-16: a meta tag saying "utf-16" therefore means UTF-8.
      return Utf8Encoding();
    case Kind::kUtf8:
    case Kind::kWindows1252:
    // Replacement is kept even though it is not ASCII-compatible, so this is not simply the
    // negation of IsAsciiCompatible.
    case Kind::kReplacement:
    case Kind::kUserDefined:
    case Kind::kIcu:
      return *this;
  }
  return *this;
}

// These six skip the availability check of FindTextEncoding and always give valid handles, which
// holds because none of their records is of kind kIcu.
TextEncoding Utf8Encoding() { return TextEncoding(&kUtf8); }
TextEncoding Utf16LeEncoding() { return TextEncoding(&kUtf16Le); }
TextEncoding Utf16BeEncoding() { return TextEncoding(&kUtf16Be); }
TextEncoding Utf32LeEncoding() { return TextEncoding(&kUtf32Le); }
TextEncoding Utf32BeEncoding() { return TextEncoding(&kUtf32Be); }
TextEncoding Latin1Encoding() { return TextEncoding(&kWindows1252); }

// Example: " Latin1\n" is trimmed to "Latin1", lowercased to "latin1", found in kLabels and
// answered with windows-1252. Only the ends are trimmed; a space inside a label makes it unknown.
TextEncoding FindTextEncoding(std::string_view label) {
  while (!label.empty() && IsAsciiWhitespace(label.front())) label.remove_prefix(1);
  while (!label.empty() && IsAsciiWhitespace(label.back())) label.remove_suffix(1);
  // The longest label has 19 characters; anything longer names nothing.
  if (label.empty() || label.size() > 24) return TextEncoding();
  // The view may point into the caller's text, so the lowercasing works on a copy. The length test
  // above keeps that copy short whatever the input.
  std::string lower(label);
  for (char& c : lower) {
    // Only A to Z change; other bytes, including those above 0x7F, stay as they are and match no
    // label.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const Label* end = std::end(kLabels);
  // Finds the first entry that is not less than the key; the comparison answers whether the entry
  // sorts before it.
  const Label* found = std::lower_bound(
      std::begin(kLabels), end, lower,
      [](const Label& entry, const std::string& key) { return key.compare(entry.label) > 0; });
  // The search gives a position even for unknown labels, so equality must be checked: "latin7"
  // stops at "logical", and a key after "x-x-big5" stops at the end, which must not be read. The
  // comparison covers the key's full length, so a label with a null character inside does not
  // match its first part.
  if (found == end || lower != found->label) return TextEncoding();
  // A known label whose converter ICU lacks looks the same to the caller as an unknown one.
  return IsAvailable(found->encoding) ? TextEncoding(found->encoding) : TextEncoding();
}

bool DetectTextEncoding(const uint8_t*, size_t, const char*, std::string_view, const char*,
                        TextEncoding*) {
  // FIXME: no statistical detection yet; documents without a declaration keep their default.
  return false;
}

}  // namespace runtime_base
