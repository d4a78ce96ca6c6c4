/*
 * Matches text against a wildcard pattern by backtracking, with one template serving both UTF-8
 * and UTF-16 spans. Match compares literal characters through the NextCharacter overload for the
 * span, then calls itself for the ways a wildcard could be satisfied. Positions advance in code
 * units, and the whole state of an attempt travels in the arguments.
 */
#include "base/values/match_wildcard.h"

#include <stdint.h>

#include "base/text/utf_conversion.h"

namespace base {

namespace {

constexpr int kMaxDepth = 16;
// What an undecodable character reads as: equal to nothing, itself included.
constexpr uint32_t kNoCharacter = kInvalidCodePoint;

// Reads the character at *at and moves past it.
uint32_t NextCharacter(StringSpan text, uint64_t* at) {
  const uint8_t lead = static_cast<uint8_t>(text[*at]);
  ++*at;
  if (lead < 0x80) return lead;
  if (lead < 0xC0 || lead > 0xFD) return kNoCharacter;
  // Positions are within 31 bits: longer texts are cut to that by the caller.
  int32_t index = static_cast<int32_t>(*at);
  const uint32_t code_point =
      DecodeUtf8Sequence(text.data(), &index, static_cast<int32_t>(text.size()), lead);
  *at = static_cast<uint64_t>(index);
  return code_point;
}

uint32_t NextCharacter(WideStringSpan text, uint64_t* at) {
  const uint32_t unit = text[*at];
  ++*at;
  if (unit >= 0xD800 && unit <= 0xDBFF && *at < text.size() && text[*at] >= 0xDC00 &&
      text[*at] <= 0xDFFF) {
    const uint32_t trail = text[*at];
    ++*at;
    // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    return 0x10000 + ((unit - 0xD800) << 10) + (trail - 0xDC00);
  }
  return unit;
}

template <typename Span>
uint64_t SkipWildcards(Span pattern, uint64_t p) {
  while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?')) ++p;
  return p;
}

template <typename Span>
bool Match(Span text, uint64_t t, Span pattern, uint64_t p, int depth) {
  // Consume equal characters.
  while (t < text.size() && p < pattern.size() && pattern[p] != '*' && pattern[p] != '?') {
    uint64_t next_p = p;
    if (pattern[next_p] == '\\') {
      ++next_p;  // the next pattern character is literal
      // A '\' that ends the pattern has nothing to make literal: p stays on it, and the match
      // fails below.
      if (next_p == pattern.size()) break;
    }
    uint64_t next_t = t;
    const uint32_t want = NextCharacter(pattern, &next_p);
    const uint32_t have = NextCharacter(text, &next_t);
    // Two undecodable characters would compare equal, so want is tested by itself.
    if (want == kNoCharacter || want != have) break;  // p stays on a '\' that did not match
    p = next_p;
    t = next_t;
  }
  if (t == text.size()) return SkipWildcards(pattern, p) == pattern.size();
  if (p == pattern.size()) return false;
  const auto c = pattern[p];
  const uint64_t after = p + 1;
  ++depth;
  if (c == '?') {
    if (depth <= kMaxDepth && Match(text, t, pattern, after, depth)) return true;
    uint64_t next_t = t;
    NextCharacter(text, &next_t);
    return depth <= kMaxDepth && Match(text, next_t, pattern, after, depth);
  }
  if (c != '*') return false;
  // Here rest is the pattern's end or the start of a literal, so a t2 inside a UTF-8 sequence
  // reads as kNoCharacter and fails.
  const uint64_t rest = SkipWildcards(pattern, after);
  for (uint64_t t2 = t; t2 < text.size(); ++t2) {
    if (depth <= kMaxDepth && Match(text, t2, pattern, rest, depth)) return true;
  }
  // The loop leaves out the end of the text, where only a pattern with nothing but wildcards left
  // can match.
  return SkipWildcards(pattern, p) == pattern.size();
}

template <typename Span>
Span CutTo31Bits(Span text) {
  return text.Substring(0, 0x7FFFFFFF);
}

}  // namespace

bool MatchWildcard(StringSpan text, StringSpan pattern) {
  return Match(CutTo31Bits(text), 0, CutTo31Bits(pattern), 0, 0);
}

bool MatchWildcard16(WideStringSpan text, WideStringSpan pattern) {
  // No cut is needed, since decoding UTF-16 keeps its positions in 64 bits.
  return Match(text, 0, pattern, 0, 0);
}

}  // namespace base
