// StringAccumulator (engine/heap/string_accumulator.h) against std::string appends, side by
// side: a text of about 64 KB built from short words and single characters (8-bit text), and
// the same with one character above 255 early on (16-bit text, against std::u16string).

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/heap/string_accumulator.h"

namespace {

// Replays one list of random pieces into a string builder and takes a finished string out, once
// per iteration. Pieces makes the list before the timed loop from a fixed seed, so all four
// benchmarks append the same text. AppendPieces sends each piece to one of two callables,
// depending on whether its word is empty, and only those callables and the builder differ between
// benchmarks. The 16-bit pair starts with one wide character and then appends the same list.
struct Piece {
  std::string word;  // empty: a single character
  char16_t character;
};

std::vector<Piece> Pieces() {
  std::mt19937 random(2709);
  std::vector<Piece> pieces;
  size_t bytes = 0;
  while (bytes < 64 * 1024) {
    if (random() % 2 == 0) {
      // Words have 1 to 9 letters and so are never empty, which keeps the empty word free as the
      // mark of a single character. The last word can carry the total at most 8 past 65,536.
      std::string word(1 + random() % 9, 'a');
      for (char& c : word) c = static_cast<char>('a' + random() % 26);
      bytes += word.size();
      pieces.push_back({word, 0});
    } else {
      // Yields codes 32 to 121, all ASCII, so the narrowing casts in the 8-bit benchmarks lose
      // nothing.
      pieces.push_back({"", static_cast<char16_t>(' ' + random() % 90)});
      ++bytes;
    }
  }
  return pieces;
}

// Appends every piece: words through `append_word`, single characters through `append_unit`.
template <typename AppendWord, typename AppendUnit>
void AppendPieces(const std::vector<Piece>& pieces, AppendWord append_word,
                  AppendUnit append_unit) {
  for (const Piece& piece : pieces) {
    if (piece.word.empty()) {
      append_unit(piece.character);
    } else {
      append_word(piece.word);
    }
  }
}

void AppendWord(engine::StringAccumulator* text, const std::string& word) {
  text->AppendCharacters8(reinterpret_cast<const uint8_t*>(word.data()),
                          static_cast<uint32_t>(word.size()));
}

void BM_StringAccumulator8(benchmark::State& state) {
  std::vector<Piece> pieces = Pieces();
  for (auto _ : state) {
    engine::StringAccumulator text;
    AppendPieces(
        pieces, [&](const std::string& word) { AppendWord(&text, word); },
        [&](char16_t c) { text.AppendByte(static_cast<uint8_t>(c)); });
    engine::RefString out;
    text.ToString(&out);
    benchmark::DoNotOptimize(out.Length());
  }
}

void BM_StdString8(benchmark::State& state) {
  std::vector<Piece> pieces = Pieces();
  for (auto _ : state) {
    std::string text;
    AppendPieces(
        pieces, [&](const std::string& word) { text.append(word); },
        [&](char16_t c) { text.push_back(static_cast<char>(c)); });
    // The copy stands beside the ToString step of the accumulator: both sides end with a separate
    // result string.
    std::string out = text;
    benchmark::DoNotOptimize(out.size());
  }
}

void BM_StringAccumulator16(benchmark::State& state) {
  std::vector<Piece> pieces = Pieces();
  for (auto _ : state) {
    engine::StringAccumulator text;
    // 0x20AC does not fit in 8 bits, so the text needs 16-bit units from its first character on.
    text.AppendUnit16(0x20AC);
    AppendPieces(
        pieces, [&](const std::string& word) { AppendWord(&text, word); },
        [&](char16_t c) { text.AppendUnit16(c); });
    engine::RefString out;
    text.ToString(&out);
    benchmark::DoNotOptimize(out.Length());
  }
}

void BM_StdU16String(benchmark::State& state) {
  std::vector<Piece> pieces = Pieces();
  for (auto _ : state) {
    std::u16string text;
    text.push_back(0x20AC);
    // The iterator form of append widens each char to a char16_t, which keeps the value of ASCII
    // letters.
    AppendPieces(
        pieces, [&](const std::string& word) { text.append(word.begin(), word.end()); },
        [&](char16_t c) { text.push_back(c); });
    std::u16string out = text;
    benchmark::DoNotOptimize(out.size());
  }
}

BENCHMARK(BM_StringAccumulator8);
BENCHMARK(BM_StdString8);
BENCHMARK(BM_StringAccumulator16);
BENCHMARK(BM_StdU16String);

}  // namespace

BENCHMARK_MAIN();
