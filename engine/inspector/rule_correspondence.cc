/*
 * Trims equal texts off both ends, then fills a dynamic-programming table for what is left and
 * walks it back from the last cell to emit pairs. A middle with too many cells is matched by
 * counting texts in a hash map instead. All routes write through Pair, which fills both maps
 * together, and their ranges do not overlap, so one call uses an index at most once per side.
 * Earlier entries stay in the maps unless overwritten.
 */
#include "engine/inspector/rule_correspondence.h"

#include <string>
#include <unordered_map>

#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

void Pair(uint32_t live, uint32_t parsed, RuleIndexMaps* maps) {
  maps->live_to_parsed[live] = parsed;
  maps->parsed_to_live[parsed] = live;
}

// Beyond the cell cap: a text found exactly once in each middle part pairs those two rules.
void PairUniqueTexts(const std::vector<RefString>& a, const std::vector<RefString>& b,
                     uint32_t from, uint32_t a_end, uint32_t b_end, RuleIndexMaps* maps) {
  struct Seen {
    uint32_t count_a = 0;
    uint32_t count_b = 0;
    uint32_t index_a = 0;
    uint32_t index_b = 0;
  };
  std::unordered_map<std::string, Seen> seen;
  for (uint32_t i = from; i < a_end; ++i) {
    Seen& s = seen[RefStringToUtf8(a[i])];
    ++s.count_a;
    // Later duplicates overwrite the index, which does no harm because it is read only when the
    // count is 1.
    s.index_a = i;
  }
  for (uint32_t i = from; i < b_end; ++i) {
    auto it = seen.find(RefStringToUtf8(b[i]));
    if (it == seen.end()) continue;
    ++it->second.count_b;
    it->second.index_b = i;
  }
  // Pairs may cross here, unlike in the table: X, Y against Y, X gives 0-1 and 1-0.
  for (const auto& [text, s] : seen) {
    if (s.count_a == 1 && s.count_b == 1) Pair(s.index_a, s.index_b, maps);
  }
}

}  // namespace

void AlignRuleTexts(const std::vector<RefString>& a, const std::vector<RefString>& b,
                    RuleIndexMaps* maps) {
  uint32_t n = static_cast<uint32_t>(a.size());
  uint32_t m = static_cast<uint32_t>(b.size());
  uint32_t prefix = 0;
  while (prefix < n && prefix < m && a[prefix] == b[prefix]) {
    Pair(prefix, prefix, maps);
    ++prefix;
  }
  uint32_t suffix = 0;
  // Subtracting the prefix keeps a rule from pairing twice: x, x against x uses up the parsed x as
  // prefix, and m - prefix is then 0.
  while (suffix < n - prefix && suffix < m - prefix && a[n - 1 - suffix] == b[m - 1 - suffix]) {
    Pair(n - 1 - suffix, m - 1 - suffix, maps);
    ++suffix;
  }
  uint32_t rows = n - prefix - suffix;
  uint32_t columns = m - prefix - suffix;
  if (rows == 0 || columns == 0) return;
  // Widened before multiplying, since 65536 x 65536 would wrap to 0 in 32 bits.
  if (uint64_t{rows} * columns > kMaxAlignmentCells) {
    PairUniqueTexts(a, b, prefix, n - suffix, m - suffix, maps);
    return;
  }
  // Row j runs over the live side, column l over the parsed side. Directions: 0 none, 1 up,
  // 2 left, 3 match; ties keep the earlier choice.
  std::vector<uint32_t> length(size_t{rows} * columns);
  std::vector<uint8_t> direction(size_t{rows} * columns);
  auto at = [columns](uint32_t j, uint32_t l) { return size_t{j} * columns + l; };
  for (uint32_t j = 0; j < rows; ++j) {
    for (uint32_t l = 0; l < columns; ++l) {
      uint32_t best = 0;
      uint8_t way = 0;
      if (j >= 1 && length[at(j - 1, l)] > 0) {
        best = length[at(j - 1, l)];
        way = 1;
      }
      if (l >= 1 && length[at(j, l - 1)] > best) {
        best = length[at(j, l - 1)];
        way = 2;
      }
      if (a[prefix + j] == b[prefix + l]) {
        uint32_t diagonal = (j == 0 || l == 0) ? 1 : length[at(j - 1, l - 1)] + 1;
        if (diagonal > best) {
          best = diagonal;
          way = 3;
        }
      }
      length[at(j, l)] = best;
      direction[at(j, l)] = way;
    }
  }
  // Signed, so that stepping past row or column 0 ends the loop.
  int64_t j = rows - 1;
  int64_t l = columns - 1;
  while (j >= 0 && l >= 0) {
    uint8_t way = direction[at(static_cast<uint32_t>(j), static_cast<uint32_t>(l))];
    // Zero means the texts up to this cell have nothing in common, so no pair is left to find.
    if (way == 0) break;
    if (way == 1) {
      --j;
    } else if (way == 2) {
      --l;
    } else {
      Pair(prefix + static_cast<uint32_t>(j), prefix + static_cast<uint32_t>(l), maps);
      --j;
      --l;
    }
  }
}

}  // namespace engine
