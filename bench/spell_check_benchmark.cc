// Spell checking a page's text, side by side: words split, normalised (NFKC, filtered to the
// language's script) and checked per second through the spell-check client with a provider whose
// checkWords accepts every word, against ICU's plain word-break iterator alone walking the same
// text. The text is about 64 KB of UTF-16 built from a fixed seed: Latin words with apostrophes,
// some Greek and Cyrillic words, digits, punctuation and an emoji now and then. The ratio shows
// what the rules, the normalisation and the calls into script cost over bare word breaking.

#include <benchmark/benchmark.h>
#include <unicode/ubrk.h>

#include <random>
#include <string>
#include <vector>

#include "app/api/page/spell_check_client.h"
#include "bench/engine_bench_instance.h"
#include "engine/editing/spellcheck/spelling_clients.h"

namespace {

constexpr size_t kTextUnits = 64 * 1024;

std::u16string BuildText() {
  const std::vector<std::u16string> words = {
      u"the",  u"quick",  u"brown",      u"fox's",    u"jumps", u"over",  u"lazy",
      u"dog",  u"don't",  u"café",       u"naïve",    u"über",  u"λόγος", u"слово",
      u"2024", u"e-mail", u"\U0001F600", u"Ｆｕｌｌ", u"it's",  u"résumé"};
  const std::vector<std::u16string> gaps = {u" ", u", ", u". ", u" - ", u"; "};
  std::mt19937 random(1234);
  std::u16string text;
  while (text.size() < kTextUnits) {
    text += words[random() % words.size()];
    text += gaps[random() % gaps.size()];
  }
  return text;
}

const std::u16string& Text() {
  static const std::u16string* text = new std::u16string(BuildText());
  return *text;
}

// The words ICU's word-break iterator finds in `text` (spans with a word rule status).
int64_t CountIcuWords(UBreakIterator* words) {
  int64_t count = 0;
  ubrk_first(words);
  while (ubrk_next(words) != UBRK_DONE) {
    if (ubrk_getRuleStatus(words) != UBRK_WORD_NONE) ++count;
  }
  return count;
}

int64_t WordsInText() {
  UErrorCode status = U_ZERO_ERROR;
  UBreakIterator* words =
      ubrk_open(UBRK_WORD, "en_US", reinterpret_cast<const UChar*>(Text().data()),
                static_cast<int32_t>(Text().size()), &status);
  if (U_FAILURE(status)) return 0;
  const int64_t count = CountIcuWords(words);
  ubrk_close(words);
  return count;
}

void ReportRates(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size() * 2));
  state.counters["words"] = benchmark::Counter(
      static_cast<double>(WordsInText() * static_cast<int64_t>(state.iterations())),
      benchmark::Counter::kIsRate);
}

EngineBenchInstance& Instance() {
  static EngineBenchInstance* instance = new EngineBenchInstance();
  return *instance;
}

void BM_SpellCheckClient(benchmark::State& state) {
  v8::Isolate* isolate = Instance().isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> provider = v8::Object::New(isolate);
  v8::Local<v8::Value> accept_all =
      v8::Script::Compile(context, v8::String::NewFromUtf8Literal(isolate, "(() => true)"))
          .ToLocalChecked()
          ->Run(context)
          .ToLocalChecked();
  provider->Set(context, v8::String::NewFromUtf8Literal(isolate, "checkWords"), accept_all).Check();
  app::SpellCheckClient client(u"en-US", isolate, provider);
  std::vector<engine::CheckingFinding> results;
  for (auto _ : state) {
    results.clear();
    client.CollectMisspellings(Text(), false, &results);
    benchmark::DoNotOptimize(results.data());
  }
  ReportRates(state);
}
BENCHMARK(BM_SpellCheckClient);

void BM_IcuWordBreakOnly(benchmark::State& state) {
  UErrorCode status = U_ZERO_ERROR;
  const std::u16string& text = Text();
  UBreakIterator* words = ubrk_open(UBRK_WORD, "en_US", reinterpret_cast<const UChar*>(text.data()),
                                    static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) {
    state.SkipWithError("ICU has no word iterator");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(CountIcuWords(words));
  ubrk_close(words);
  ReportRates(state);
}
BENCHMARK(BM_IcuWordBreakOnly);

}  // namespace

BENCHMARK_MAIN();
