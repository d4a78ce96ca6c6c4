// WordCharacterRules and DictionaryWordIterator: how the spell checker splits text into the words
// a dictionary of one language accepts. WordCharacterRules knows the language's writing system
// (an ICU script code) and builds the two ICU word-break rule texts for it: one that keeps
// contractions together ("don't" is one word) and one that splits them. DictionaryWordIterator
// runs one of those rule sets over a text (base::TextBoundaryIterator) and turns a found span
// into the normalised characters the dictionary is asked about (CollectWordCharacters).
//
//   app::WordCharacterRules rules;             // Latin until a language is set
//   rules.SetLanguage("he");
//   app::DictionaryWordIterator words;
//   if (!words.Initialize(&rules, /*allow_contractions=*/true)) return;
//   if (!words.SetText(text.data(), text.size())) return;
//   std::u16string word;
//   while (words.NextWord(&word, &start, &length)) Check(word);
//
// The iterator does not own its rules or its text: both must outlive it (the text until the
// next SetText). One thread.

#ifndef APP_API_PAGE_WORD_CHARACTER_RULES_H_
#define APP_API_PAGE_WORD_CHARACTER_RULES_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/text/text_boundary_iterator.h"

namespace app {

// ICU script codes the rules single out.
inline constexpr int32_t kScriptCommon = 0;
inline constexpr int32_t kScriptArabic = 2;
inline constexpr int32_t kScriptHangul = 18;
inline constexpr int32_t kScriptHebrew = 19;
inline constexpr int32_t kScriptKhmer = 23;
inline constexpr int32_t kScriptLao = 24;
inline constexpr int32_t kScriptLatin = 25;
inline constexpr int32_t kScriptThai = 38;

class WordCharacterRules {
 public:
  WordCharacterRules() = default;

  // Takes the first script ICU gives for `language` (a tag such as "en-US" or "he") and builds
  // both rule texts for it. A language ICU cannot map keeps the previous script.
  void SetLanguage(std::string_view language);

  // A copy of the rules that keep contractions together (true) or split them (false); empty
  // before SetLanguage.
  std::u16string GetRules(bool allow_contractions) const;

  // Appends `c` as the dictionary takes Hangul: a precomposed syllable as its leading consonant,
  // vowel and (when it has one) trailing consonant; any other character when its script is
  // Hangul or common; nothing otherwise. Always true.
  bool AppendHangulCharacter(char32_t c, std::u16string* out) const;

  int32_t script() const { return script_; }
  void set_script(int32_t script) { script_ = script; }

 private:
  std::u16string rules_with_contractions_;
  std::u16string rules_without_contractions_;
  int32_t script_ = kScriptLatin;
};

class DictionaryWordIterator {
 public:
  DictionaryWordIterator() = default;
  DictionaryWordIterator(const DictionaryWordIterator&) = delete;
  DictionaryWordIterator& operator=(const DictionaryWordIterator&) = delete;

  // Builds the break iterator from `rules` (which must outlive this); false when the rule text
  // is empty or ICU refuses it, and then nothing changes.
  [[nodiscard]] bool Initialize(const WordCharacterRules* rules, bool allow_contractions);
  // Starts over on `text`; false (logged) when there is no break iterator or ICU refuses it.
  [[nodiscard]] bool SetText(const char16_t* text, size_t length);
  // Moves to the next span ICU marks as a word that keeps characters after the filtering of
  // CollectWordCharacters; writes those characters, the span's start and length (UTF-16 units).
  // False at the end of the text.
  bool NextWord(std::u16string* word, int32_t* start, int32_t* length);

  const WordCharacterRules* rules() const { return rules_; }

 private:
  friend bool CollectWordCharacters(const DictionaryWordIterator& iterator, int32_t start,
                                    int32_t length, std::u16string* out);

  const char16_t* text_ = nullptr;
  size_t length_ = 0;
  const WordCharacterRules* rules_ = nullptr;
  std::unique_ptr<base::TextBoundaryIterator> break_iterator_;
};

// Normalises text[start, start + length) of the iterator's text (NFKC) and appends the
// characters that belong to a word of the rules' script to `out`, code point by code point:
// Arabic letters U+0621..U+064D; Hebrew letters, geresh and gershayim (also as ' and ");
// Hangul as AppendHangulCharacter; for other scripts, characters of that script or of the
// common script. True when `out` is not empty afterwards; false (out unchanged) when
// normalisation fails or the span lies outside the text.
bool CollectWordCharacters(const DictionaryWordIterator& iterator, int32_t start, int32_t length,
                           std::u16string* out);

}  // namespace app

#endif  // APP_API_PAGE_WORD_CHARACTER_RULES_H_
