#include "app/api/page/word_character_rules.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>
#include <unicode/utypes.h>

#include <string>

#include "base/process/logging.h"
#include "base/text/code_point_reader.h"
#include "base/text/format_string.h"
#include "base/text/utf_conversion.h"

namespace app {

namespace {

// The word-break rules, filled with (in order) the script's short name, the letter class, the
// extra letters, the letter extension and the contraction fragment. A word is a run of letters
// and digits with their combining marks; every word ends with rule status 200 and everything else
// (spaces, punctuation, lone marks) is passed over one character at a time with status 0.
constexpr char kRuleTemplate[] =
    "!!chain;\n"
    "$Letter = [\\p{script=%s}%s%s];\n"
    "$Extend = [%s];\n"
    "$Digit = [\\p{Nd}];\n"
    "$Part = $Digit* $Letter ($Letter | $Digit | $Extend)*;\n"
    "$Part%s {200};\n";

// Letters of the right-to-left scripts take their points and vowel marks as letters, so a
// pointed word is not cut at a mark.
constexpr char kRightToLeftLetterClass[] = "\\p{Alphabetic}\\p{Mn}";
constexpr char kLetterClass[] = "\\p{Alphabetic}";
// Hebrew writes geresh and gershayim with the apostrophe and the double quote inside words.
constexpr char kHebrewExtraLetters[] = "'\"";
// Scripts written without spaces between words, whose syllables combine spacing marks.
constexpr char kSyllableExtension[] = "\\p{Word_Break=Extend}\\p{Word_Break=Format}\\p{Mc}";
constexpr char kLetterExtension[] = "\\p{Word_Break=Extend}";
// An apostrophe (straight or typographic) or a middle dot between two parts keeps them one word.
constexpr char kContractionFragment[] = " ([\\u0027\\u2019\\u00B7] $Part)*";
constexpr char kFallbackScriptName[] = "Zyyy";

bool UsesSyllableExtension(int32_t script) {
  return script == kScriptHangul || script == kScriptKhmer || script == kScriptLao ||
         script == kScriptThai;
}

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

bool IsCommonOr(char32_t c, int32_t script) {
  UErrorCode status = U_ZERO_ERROR;
  const int32_t found = uscript_getScript(static_cast<UChar32>(c), &status);
  if (U_FAILURE(status)) return false;
  return found == script || found == kScriptCommon;
}

// The ICU rule texts quote literals between apostrophes; the Hebrew extras are escaped instead.
std::string EscapedExtraLetters(int32_t script) {
  if (script != kScriptHebrew) return std::string();
  std::string escaped;
  for (const char c : std::string_view(kHebrewExtraLetters)) {
    escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

void WordCharacterRules::SetLanguage(std::string_view language) {
  const std::string tag(language);
  UScriptCode codes[8];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t count = uscript_getCode(tag.c_str(), codes, 8, &status);
  if (status <= U_ZERO_ERROR && count > 0) script_ = codes[0];

  const char* name = uscript_getShortName(static_cast<UScriptCode>(script_));
  if (name == nullptr || *name == '\0') name = kFallbackScriptName;
  const bool right_to_left = script_ == kScriptArabic || script_ == kScriptHebrew;
  const char* letter_class = right_to_left ? kRightToLeftLetterClass : kLetterClass;
  const std::string extra = EscapedExtraLetters(script_);
  const char* extension = UsesSyllableExtension(script_) ? kSyllableExtension : kLetterExtension;
  rules_with_contractions_ = Widen(base::FormatString(
      kRuleTemplate, name, letter_class, extra.c_str(), extension, kContractionFragment));
  rules_without_contractions_ =
      Widen(base::FormatString(kRuleTemplate, name, letter_class, extra.c_str(), extension, ""));
}

std::u16string WordCharacterRules::GetRules(bool allow_contractions) const {
  return allow_contractions ? rules_with_contractions_ : rules_without_contractions_;
}

bool WordCharacterRules::AppendHangulCharacter(char32_t c, std::u16string* out) const {
  if (c >= 0xAC00 && c <= 0xD7A3) {
    const char32_t s = c - 0xAC00;
    out->push_back(static_cast<char16_t>(0x1100 + s / 588));
    out->push_back(static_cast<char16_t>(0x1161 + (s % 588) / 28));
    if (s % 28 != 0) out->push_back(static_cast<char16_t>(0x11A7 + s % 28));
    return true;
  }
  if (IsCommonOr(c, kScriptHangul)) base::AppendCodePointAsUtf16(c, out);
  return true;
}

bool DictionaryWordIterator::Initialize(const WordCharacterRules* rules, bool allow_contractions) {
  std::u16string text = rules->GetRules(allow_contractions);
  if (text.empty()) return false;
  auto iterator = std::make_unique<base::TextBoundaryIterator>(u"", 0, base::kTextBoundaryRules,
                                                               std::move(text));
  if (!iterator->Initialize()) return false;
  break_iterator_ = std::move(iterator);
  rules_ = rules;
  return true;
}

bool DictionaryWordIterator::SetText(const char16_t* text, size_t length) {
  if (break_iterator_ == nullptr || !break_iterator_->SetText(text, length)) {
    KILN_LOG(base::kLogError) << "the word iterator cannot take a text of " << length << " units";
    return false;
  }
  text_ = text;
  length_ = length;
  return true;
}

bool DictionaryWordIterator::NextWord(std::u16string* word, int32_t* start, int32_t* length) {
  if (break_iterator_ == nullptr || text_ == nullptr) return false;
  while (break_iterator_->Advance()) {
    if (!break_iterator_->IsWord()) continue;
    const int32_t from = static_cast<int32_t>(break_iterator_->previous());
    const int32_t count = static_cast<int32_t>(break_iterator_->current()) - from;
    word->clear();
    if (!CollectWordCharacters(*this, from, count, word)) continue;
    *start = from;
    *length = count;
    return true;
  }
  return false;
}

bool CollectWordCharacters(const DictionaryWordIterator& iterator, int32_t start, int32_t length,
                           std::u16string* out) {
  if (iterator.rules_ == nullptr || iterator.text_ == nullptr || start < 0 || length < 0 ||
      static_cast<size_t>(start) + static_cast<size_t>(length) > iterator.length_) {
    return false;
  }
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
  if (U_FAILURE(status)) return false;
  const UChar* source = reinterpret_cast<const UChar*>(iterator.text_ + start);
  // NFKC can grow a text (ligatures, compatibility forms): ask for the size first when needed.
  std::u16string normal(static_cast<size_t>(length) * 2 + 8, u'\0');
  int32_t size = unorm2_normalize(nfkc, source, length, reinterpret_cast<UChar*>(normal.data()),
                                  static_cast<int32_t>(normal.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    normal.assign(static_cast<size_t>(size), u'\0');
    size = unorm2_normalize(nfkc, source, length, reinterpret_cast<UChar*>(normal.data()),
                            static_cast<int32_t>(normal.size()), &status);
  }
  if (status != U_ZERO_ERROR && status != U_STRING_NOT_TERMINATED_WARNING) return false;
  normal.resize(static_cast<size_t>(size));

  const int32_t script = iterator.rules_->script();
  // Note: the walk goes by code point, so a character beyond U+FFFF is judged by its own script
  // and kept or dropped whole, never as two halves.
  for (int32_t i = 0; i < size; ++i) {
    uint32_t c = 0;
    if (!base::ReadUtf16CodePoint(normal.data(), size, &i, &c)) continue;
    switch (script) {
      case kScriptArabic:
        if (c >= 0x621 && c <= 0x64D) out->push_back(static_cast<char16_t>(c));
        break;
      case kScriptHangul:
        iterator.rules_->AppendHangulCharacter(c, out);
        break;
      case kScriptHebrew:
        if ((c >= 0x5D0 && c <= 0x5EA) || (c >= 0x5F3 && c <= 0x5F4) || c == '"' || c == '\'') {
          out->push_back(static_cast<char16_t>(c));
        }
        break;
      default:
        if (IsCommonOr(c, script)) base::AppendCodePointAsUtf16(c, out);
        break;
    }
  }
  return !out->empty();
}

}  // namespace app
