/*
 * Turns 8-bit or 16-bit characters into a 24-bit hash, of either the exact units or their case
 * folds. Each free function runs a fresh StringHasher through one Add method and then Finish24; a
 * hasher can also be fed in several calls, because an odd last unit waits in it for the next one.
 * Plain 8-bit text has its own unrolled loop, and the other three Add methods share AddUnits. Both
 * loops repeat AddPair's arithmetic, so a change to the mixing belongs in all three places, or
 * equal texts would hash differently by width or split.
 */
#include "runtime_base/strings/string_hasher.h"

#include <unicode/uchar.h>

namespace runtime_base {

// u_foldCase(c, U_FOLD_CASE_DEFAULT) for every 8-bit character; a test compares the two.
const uint16_t LatinCaseFoldTable[256] = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B,
    0x000C, 0x000D, 0x000E, 0x000F, 0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017,
    0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073,
    0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F, 0x0080, 0x0081, 0x0082, 0x0083,
    0x0084, 0x0085, 0x0086, 0x0087, 0x0088, 0x0089, 0x008A, 0x008B, 0x008C, 0x008D, 0x008E, 0x008F,
    0x0090, 0x0091, 0x0092, 0x0093, 0x0094, 0x0095, 0x0096, 0x0097, 0x0098, 0x0099, 0x009A, 0x009B,
    0x009C, 0x009D, 0x009E, 0x009F, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x03BC, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00D7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3,
    0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB,
    0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

uint16_t FoldCaseUnit(char16_t unit) {
  // Optimization: the table is the library's fold for the first 256 units.
  if (unit < 256) return LatinCaseFoldTable[unit];
  // Units are folded one at a time, so surrogate halves stay as they are and letters beyond U+FFFF
  // keep their case.
  return static_cast<uint16_t>(u_foldCase(unit, U_FOLD_CASE_DEFAULT));
}

template <typename Character, typename Map>
void StringHasher::AddUnits(const Character* characters, uint32_t count, Map map) {
  // Optimization: the pairs are taken two characters at a time, so the pending unit is looked
  // at only at the ends.
  uint32_t i = 0;
  // An empty call must leave the pending unit waiting, hence the check of count before
  // characters[0] is read.
  if (has_pending_ && count != 0) {
    AddPair(pending_, map(characters[0]));
    has_pending_ = false;
    i = 1;
  }
  // The pairs are mixed in a local copy, which has to start after AddPair above has changed hash_
  // and be stored back before the method returns.
  uint32_t h = hash_;
  for (; i + 1 < count; i += 2) {
    uint16_t a = map(characters[i]);
    uint16_t b = map(characters[i + 1]);
    h += a;
    uint32_t t = (static_cast<uint32_t>(b) << 11) ^ h;
    h = (h << 16) ^ t;
    h += h >> 11;
  }
  hash_ = h;
  // Nothing is pending by now, so AddUnit only stores this unit and leaves hash_ alone.
  if (i < count) AddUnit(map(characters[i]));
}

void StringHasher::AddFoldedCharacters8(const uint8_t* characters, uint32_t count) {
  // The map's result is 16 bits wide, so 0xB5 enters the hash as 0x03BC, just as it does from
  // 16-bit text.
  AddUnits(characters, count, [](uint8_t c) { return LatinCaseFoldTable[c]; });
}

void StringHasher::AddFoldedCharacters16(const char16_t* characters, uint32_t count) {
  AddUnits(characters, count, [](char16_t c) { return FoldCaseUnit(c); });
}

// Must give the same hash as AddCharacters16 for the same text: the intern table compares hashes
// before characters, so a difference would let one text be interned twice.
void StringHasher::AddCharacters8(const uint8_t* characters, uint32_t count) {
  // Optimization: the plain 8-bit form (the hash of every interned name) needs no map, and takes
  // two pairs a step, by a pointer, which spares most of the loop's own work per pair.
  const uint8_t* at = characters;
  const uint8_t* end = characters + count;
  if (has_pending_ && at != end) {
    AddPair(pending_, *at++);
    has_pending_ = false;
  }
  uint32_t h = hash_;
  // The same mixing as AddPair, with the shifted b and the old h combined in one expression.
  auto pair = [&h](uint32_t a, uint32_t b) {
    h += a;
    h = (h << 16) ^ (b << 11) ^ h;
    h += h >> 11;
  };
  // With nothing pending, 7 characters take one step of four here, one pair below, and leave the
  // last one pending.
  for (; end - at >= 4; at += 4) {
    pair(at[0], at[1]);
    pair(at[2], at[3]);
  }
  if (end - at >= 2) {
    pair(at[0], at[1]);
    at += 2;
  }
  hash_ = h;
  if (at != end) AddUnit(*at);
}

void StringHasher::AddCharacters16(const char16_t* characters, uint32_t count) {
  AddUnits(characters, count, [](char16_t c) { return static_cast<uint16_t>(c); });
}

// Works on a copy and leaves the pending unit in place, so more characters can be added afterwards
// as if it had not been called.
uint32_t StringHasher::Finish24() const {
  uint32_t h = hash_;
  if (has_pending_) {
    h += pending_;
    h ^= h << 11;
    h += h >> 17;
  }
  h ^= h << 3;
  h += h >> 5;
  h ^= h << 2;
  h += h >> 15;
  h ^= h << 10;
  h &= 0xFFFFFF;
  // Texts whose low 24 bits come out as 0 share the value 0x800000 with those that reach it
  // directly, so equal hashes still need a comparison of the texts.
  return h == 0 ? 0x800000 : h;
}

namespace {

// The Add method is a template argument rather than a runtime pointer, so each instantiation calls
// a method fixed at compile time.
template <typename Character, void (StringHasher::*kAdd)(const Character*, uint32_t)>
uint32_t HashWith(const Character* characters, uint32_t count) {
  StringHasher hasher;
  (hasher.*kAdd)(characters, count);
  return hasher.Finish24();
}

}  // namespace

uint32_t ComputeStringHash8(const uint8_t* characters, uint32_t count) {
  return HashWith<uint8_t, &StringHasher::AddFoldedCharacters8>(characters, count);
}

uint32_t ComputeStringHash16(const char16_t* characters, uint32_t count) {
  return HashWith<char16_t, &StringHasher::AddFoldedCharacters16>(characters, count);
}

uint32_t ComputePlainStringHash8(const uint8_t* characters, uint32_t count) {
  return HashWith<uint8_t, &StringHasher::AddCharacters8>(characters, count);
}

uint32_t ComputePlainStringHash16(const char16_t* characters, uint32_t count) {
  return HashWith<char16_t, &StringHasher::AddCharacters16>(characters, count);
}

}  // namespace runtime_base
