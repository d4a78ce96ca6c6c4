// UTF-8 <-> UTF-16 conversion: ours (base/text/utf_conversion.h) against ICU's converters on
// the same texts, side by side. Each text is about 256 KB of UTF-8, built from a fixed seed:
//   ascii   plain ASCII prose
//   latin   Western European prose: ASCII with about one accented letter in eight
//   cjk     Chinese and Japanese characters (three bytes each) with some ASCII punctuation
//   emoji   four-byte characters separated by spaces
//   mixed   the tweets benchmark file (UTF-8 JSON with Japanese text), as it is
//   broken  latin with one stray byte in every 64: ill-formed input, for which ICU's converter
//           with a substitution character is used; it replaces by its own rule, so only the
//           speeds compare here, not the outputs
// Both sides write into output buffers that are reused from one iteration to the next.

#include <benchmark/benchmark.h>
#include <unicode/ustring.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/check/check.h"
#include "base/text/utf_conversion.h"
#include "bench/bench_data.h"

namespace {

constexpr size_t kTextBytes = 256 * 1024;

std::string Build(const std::vector<uint32_t>& alphabet, const std::vector<uint32_t>& rare,
                  int rare_one_in) {
  std::mt19937 random(2024);
  std::string text;
  while (text.size() < kTextBytes) {
    const bool pick_rare = !rare.empty() && static_cast<int>(random() % rare_one_in) == 0;
    const std::vector<uint32_t>& from = pick_rare ? rare : alphabet;
    base::AppendCodePointAsUtf8(from[random() % from.size()], &text);
  }
  return text;
}

std::vector<uint32_t> Range(uint32_t first, uint32_t last) {
  std::vector<uint32_t> out;
  for (uint32_t c = first; c <= last; ++c) out.push_back(c);
  return out;
}

std::vector<uint32_t> AsciiProse() {
  std::vector<uint32_t> letters = Range('a', 'z');
  for (int i = 0; i < 5; ++i) letters.push_back(' ');
  letters.push_back('.');
  letters.push_back(',');
  return letters;
}

const std::string& Text(int which) {
  static const std::vector<std::string>* const kTexts = [] {
    auto* texts = new std::vector<std::string>();
    texts->push_back(Build(AsciiProse(), {}, 1));
    texts->push_back(Build(AsciiProse(), {0xE9, 0xE8, 0xE0, 0xFC, 0xF6, 0xE4, 0xDF, 0xE7}, 8));
    std::vector<uint32_t> cjk = Range(0x4E00, 0x4FFF);
    for (uint32_t c : Range(0x3041, 0x3096)) cjk.push_back(c);
    texts->push_back(Build(cjk, {0x3002, ',', ' ', '1'}, 10));
    texts->push_back(Build(Range(0x1F600, 0x1F64F), {' '}, 2));
    texts->push_back(ReadBenchData("json/twitter.json"));
    std::string broken = (*texts)[1];
    for (size_t i = 37; i < broken.size(); i += 64) broken[i] = '\xFF';
    texts->push_back(broken);
    return texts;
  }();
  return (*kTexts)[which];
}

const char* const kNames[] = {"ascii", "latin", "cjk", "emoji", "mixed", "broken"};

// False after marking the benchmark skipped when its text is a document whose file is missing.
bool HaveText(benchmark::State& state, int which) {
  if (!Text(which).empty()) return true;
  state.SkipWithError("the document's file is not installed");
  return false;
}

void SetLabels(benchmark::State& state, int which) {
  state.SetLabel(kNames[which]);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Text(which).size()));
}

void BM_Utf8ToUtf16_Ours(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  if (!HaveText(state, which)) return;
  const std::string& text = Text(which);
  std::u16string out;
  for (auto _ : state) {
    base::ConvertUtf8ToWideInto(text.data(), text.size(), &out);
    benchmark::DoNotOptimize(out.data());
  }
  SetLabels(state, which);
}

void BM_Utf8ToUtf16_Icu(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  if (!HaveText(state, which)) return;
  const std::string& text = Text(which);
  std::vector<UChar> out(text.size() + 1);
  for (auto _ : state) {
    UErrorCode error = U_ZERO_ERROR;
    int32_t length = 0;
    if (which == 5) {
      u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                           static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &error);
    } else {
      u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                    static_cast<int32_t>(text.size()), &error);
    }
    KILN_CHECK(U_SUCCESS(error), "conversion failed");
    benchmark::DoNotOptimize(out.data());
  }
  SetLabels(state, which);
}

// The UTF-16 side of each text, made with our converter (valid texts give the same units
// either way).
const std::u16string& WideText(int which) {
  static std::u16string texts[6];
  if (texts[which].empty()) texts[which] = base::ConvertUtf8ToWide(Text(which));
  return texts[which];
}

void BM_Utf16ToUtf8_Ours(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  if (!HaveText(state, which)) return;
  const std::u16string& text = WideText(which);
  std::string out;
  for (auto _ : state) {
    base::ConvertWideToUtf8Into(text.data(), text.size(), &out);
    benchmark::DoNotOptimize(out.data());
  }
  SetLabels(state, which);
}

void BM_Utf16ToUtf8_Icu(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  if (!HaveText(state, which)) return;
  const std::u16string& text = WideText(which);
  std::vector<char> out(3 * text.size() + 1);
  for (auto _ : state) {
    UErrorCode error = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                static_cast<int32_t>(text.size()), &error);
    KILN_CHECK(U_SUCCESS(error), "conversion failed");
    benchmark::DoNotOptimize(out.data());
  }
  SetLabels(state, which);
}

// The broken text is UTF-8 only: its UTF-16 side would be valid text again.
BENCHMARK(BM_Utf8ToUtf16_Ours)->DenseRange(0, 5);
BENCHMARK(BM_Utf8ToUtf16_Icu)->DenseRange(0, 5);
BENCHMARK(BM_Utf16ToUtf8_Ours)->DenseRange(0, 4);
BENCHMARK(BM_Utf16ToUtf8_Icu)->DenseRange(0, 4);

}  // namespace

BENCHMARK_MAIN();
