// SpellCheckClient: a spell checker whose dictionary is a page script's provider object. The
// document frame module makes one from a language and a provider with a `checkWords` function and
// installs it as the text checker of the page's frames and the spelling service of its page
// (the document engine's TextChecker and SpellCheckClient). Checking splits the text into words
// with the language's word rules (word_character_rules.h) and calls `provider.checkWords(word)`
// once per word; a word it answers `false` for, whose contraction parts are not all accepted
// either, is a misspelling.
//
//   app::SpellCheckClient client(u"en-US", isolate, provider);
//   int32_t at = 0, length = 0;
//   client.CheckSpelling(text, &at, &length);   // length 0: no misspelling
//
// Any answer that is not a boolean accepts the word, and so does a call that throws (the
// exception is dropped: a broken provider must not mark a whole document wrong). A provider
// without a `checkWords` function accepts everything. The client holds the provider and its
// function strongly; it lives until its owner replaces or deletes it, and the owner takes it off
// every frame and page first. The engine thread only, with the isolate locked; the provider's
// function runs in the context the provider was made in.

#ifndef APP_API_PAGE_SPELL_CHECK_CLIENT_H_
#define APP_API_PAGE_SPELL_CHECK_CLIENT_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include "app/api/page/word_character_rules.h"
#include "engine/editing/spellcheck/spelling_clients.h"
#include "runtime_base/page/text_check_client.h"

namespace app {

// The provider's member that answers whether a word is spelled right.
inline constexpr char kCheckWordsName[] = "checkWords";

class SpellCheckClient final : public runtime_base::ViewSpellCheckClient,
                               public runtime_base::TextCheckClient,
                               public engine::SpellCheckClient,
                               public engine::TextChecker {
 public:
  // Reads `provider`'s checkWords in the isolate's current context.
  SpellCheckClient(const std::u16string& language, v8::Isolate* isolate,
                   v8::Local<v8::Object> provider);
  SpellCheckClient(const SpellCheckClient&) = delete;
  SpellCheckClient& operator=(const SpellCheckClient&) = delete;
  ~SpellCheckClient() override;

  // The engine's text checker: the first misspelling of `word` (length 0 when there is none).
  void CheckSpelling(const engine::RefString& word, int32_t* location, int32_t* length) override;
  // Cancels a text without any character of a script of its own (digits, punctuation, spaces)
  // without asking the provider; otherwise checks it whole and succeeds with every misspelling.
  void RequestCheckingOfString(const engine::RefString& text,
                               std::unique_ptr<engine::TextCheckingCompletion> completion) override;

  // The engine's spelling service: checking is on until toggled; there is no spelling panel.
  bool IsEnabled() override { return enabled_; }
  void ToggleEnabled() override { enabled_ = !enabled_; }
  void UpdateSpellingPanel(const engine::RefString&) override {}
  void ShowSpellingPanel(bool) override {}
  bool SpellingPanelIsShowing() override { return false; }

  // Appends a misspelling finding for each rejected word of `text`, stopping after the first when
  // `stop_after_first`.
  void CollectMisspellings(const std::u16string& text, bool stop_after_first,
                           std::vector<engine::CheckingFinding>* results);

  bool has_check_function() const { return !check_function_.IsEmpty(); }
  const WordCharacterRules& rules() const { return rules_; }

 private:
  bool IsWordAccepted(const std::u16string& word);
  bool ArePartsAccepted(const std::u16string& word);

  WordCharacterRules rules_;
  std::unique_ptr<DictionaryWordIterator> text_words_;
  std::unique_ptr<DictionaryWordIterator> contraction_parts_;
  v8::Isolate* const isolate_;
  v8::Global<v8::Object> provider_;
  v8::Global<v8::Function> check_function_;
  bool enabled_ = true;
};

}  // namespace app

#endif  // APP_API_PAGE_SPELL_CHECK_CLIENT_H_
