// The engine's side of spell checking as the embedding application serves it: SpellCheckClient
// (the page's spelling service: on/off state and the spelling panel) and TextChecker (the frame's
// checker of text: a word at once, or a paragraph answered later through a TextCheckingCompletion),
// and the findings they answer with.
//
//   engine::InstallSpellCheckClient(page, &client);       // the page's service; null: none
//   engine::InstallTextChecker(frame, &checker);          // the frame's checker; null: none
//   engine::SpellCheckClient* client = engine::SpellCheckClientOf(page);  // never null
//
// Nothing installed is owned: whoever installs a client or checker takes it off (installs null)
// before deleting it. Without a client the process-wide EmptySpellCheckClient answers (disabled,
// no panel). Findings come from outside the engine: their offsets are only trusted after the spell
// checker validated them against the checked text. Main thread only.

#ifndef ENGINE_EDITING_SPELLCHECK_SPELLING_CLIENTS_H_
#define ENGINE_EDITING_SPELLCHECK_SPELLING_CLIENTS_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/heap/ref_string.h"

namespace engine {

class InProcessFrame;
class Page;

// Kinds of CheckingFinding.
inline constexpr int32_t kCheckingFindingSpelling = 2;
inline constexpr int32_t kCheckingFindingGrammar = 4;

// One part of a grammar finding: where it lies relative to the finding, and what may replace it.
struct GrammarDetail {
  int32_t location = 0;
  int32_t length = 0;
  std::vector<RefString> guesses;
  RefString description;
};

// One finding of a check: its kind, where it lies in the checked text (UTF-16 units), and for a
// grammar finding the parts it marks.
struct CheckingFinding {
  int32_t kind = kCheckingFindingSpelling;
  int32_t location = 0;
  int32_t length = 0;
  std::vector<GrammarDetail> details;
  RefString description;
};

class SpellCheckClient {
 public:
  virtual ~SpellCheckClient() = default;
  virtual bool IsEnabled() = 0;
  virtual void ToggleEnabled() = 0;
  virtual void UpdateSpellingPanel(const RefString& word) = 0;
  virtual void ShowSpellingPanel(bool show) = 0;
  virtual bool SpellingPanelIsShowing() = 0;
};

// The client answering when a page has none: disabled, and nothing to show.
class EmptySpellCheckClient final : public SpellCheckClient {
 public:
  // The process-wide one, made on first use.
  static EmptySpellCheckClient* Get();

  bool IsEnabled() override { return false; }
  void ToggleEnabled() override {}
  void UpdateSpellingPanel(const RefString&) override {}
  void ShowSpellingPanel(bool) override {}
  bool SpellingPanelIsShowing() override { return false; }
};

// How a paragraph check answers: exactly one of the two, once.
class TextCheckingCompletion {
 public:
  virtual ~TextCheckingCompletion() = default;
  virtual void DidSucceed(const std::vector<CheckingFinding>& findings) = 0;
  virtual void DidCancel() = 0;
};

class TextChecker {
 public:
  virtual ~TextChecker() = default;
  // The first misspelling inside `word`: its location and length (length 0 when it is spelled
  // right).
  virtual void CheckSpelling(const RefString& word, int32_t* location, int32_t* length) = 0;
  // Checks `text` and answers `completion` once, now or later.
  virtual void RequestCheckingOfString(const RefString& text,
                                       std::unique_ptr<TextCheckingCompletion> completion) = 0;
};

void InstallSpellCheckClient(Page* page, SpellCheckClient* client);
// The page's client, or the empty client.
SpellCheckClient* SpellCheckClientOf(Page* page);
void InstallTextChecker(InProcessFrame* frame, TextChecker* checker);
// The frame's checker; null when none is installed.
TextChecker* TextCheckerOf(InProcessFrame* frame);
// Takes `client` and `checker` off every page and frame they are installed on (either may be
// null), as their owner does before deleting them.
void UninstallSpellingEverywhere(const SpellCheckClient* client, const TextChecker* checker);

}  // namespace engine

#endif  // ENGINE_EDITING_SPELLCHECK_SPELLING_CLIENTS_H_
