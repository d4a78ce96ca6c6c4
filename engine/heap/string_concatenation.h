// Concatenation of engine strings in one expression, and StringPair.
//
//   engine::RefString path;
//   engine::MakeConcatenatedString(engine::CStringPart{"/"} + directory + "/" + name, &path);
//
// A concatenation is a left-leaning tree of parts (RefStrings, NUL-terminated 8-bit literals and
// nested concatenations); each node holds a reference to every RefString inside it until it dies.
// MakeConcatenatedString measures the total (every addition checked: a total past 2^32 - 1 is a
// fatal trap, before anything is allocated), allocates one record of exactly that length, 8-bit
// when every RefString part is 8-bit (literals always are), and writes the parts in order,
// widening 8-bit parts in a 16-bit result. Single-threaded, like the strings it reads.

#ifndef ENGINE_HEAP_STRING_CONCATENATION_H_
#define ENGINE_HEAP_STRING_CONCATENATION_H_

#include <stdint.h>
#include <string.h>

#include <utility>

#include "base/check/check.h"
#include "engine/heap/ref_string.h"

namespace engine {

// An 8-bit NUL-terminated literal part.
struct CStringPart {
  const char* text;
};

template <typename Left, typename Right>
struct ConcatenationNode {
  Left left;
  Right right;
};

namespace internal {

inline uint32_t CheckedAdd(uint32_t a, uint32_t b) {
  uint32_t sum = a + b;
  KILN_CHECK(sum >= a, "concatenated string length overflows");
  return sum;
}

inline uint32_t PartLength(const RefString& part) { return part.Length(); }
inline uint32_t PartLength(const CStringPart& part) {
  size_t length = part.text == nullptr ? 0 : strlen(part.text);
  KILN_CHECK(length <= UINT32_MAX, "concatenated string length overflows");
  return static_cast<uint32_t>(length);
}
template <typename L, typename R>
uint32_t PartLength(const ConcatenationNode<L, R>& node) {
  return CheckedAdd(PartLength(node.left), PartLength(node.right));
}

inline bool PartIs8Bit(const RefString& part) { return part.Is8Bit(); }
inline bool PartIs8Bit(const CStringPart&) { return true; }
template <typename L, typename R>
bool PartIs8Bit(const ConcatenationNode<L, R>& node) {
  return PartIs8Bit(node.left) && PartIs8Bit(node.right);
}

template <typename Character>
void WritePart(const RefString& part, Character* destination) {
  if (part.IsEmpty()) return;
  const RefStringRecord* record = part.record();
  if (record->Is8Bit()) {
    for (uint32_t i = 0; i < record->length; ++i) destination[i] = record->Characters8()[i];
  } else {
    if constexpr (sizeof(Character) == 2) {
      memcpy(destination, record->Characters16(), record->length * sizeof(char16_t));
    } else {
      KILN_NOTREACHED("a 16-bit part in an 8-bit concatenation");
    }
  }
}
template <typename Character>
void WritePart(const CStringPart& part, Character* destination) {
  uint32_t length = PartLength(part);
  for (uint32_t i = 0; i < length; ++i) destination[i] = static_cast<uint8_t>(part.text[i]);
}
template <typename Character, typename L, typename R>
void WritePart(const ConcatenationNode<L, R>& node, Character* destination) {
  WritePart(node.left, destination);
  WritePart(node.right, destination + PartLength(node.left));
}

template <typename T>
struct IsConcatenationPart : std::false_type {};
template <>
struct IsConcatenationPart<RefString> : std::true_type {};
template <>
struct IsConcatenationPart<CStringPart> : std::true_type {};
template <typename L, typename R>
struct IsConcatenationPart<ConcatenationNode<L, R>> : std::true_type {};

template <typename T>
auto AsPart(T&& value) {
  if constexpr (std::is_convertible_v<T, const char*>) {
    return CStringPart{value};
  } else {
    return std::decay_t<T>(std::forward<T>(value));
  }
}

}  // namespace internal

// The total length, with an overflow trap at every addition.
template <typename L, typename R>
uint32_t ConcatenatedLength(const ConcatenationNode<L, R>& node) {
  return internal::PartLength(node);
}

template <typename L, typename R>
bool ConcatenationIs8Bit(const ConcatenationNode<L, R>& node) {
  return internal::PartIs8Bit(node);
}

template <typename L, typename R>
void WriteConcatenationParts8(const ConcatenationNode<L, R>& node, uint8_t* destination) {
  internal::WritePart(node, destination);
}

template <typename L, typename R>
void WriteConcatenationParts16(const ConcatenationNode<L, R>& node, char16_t* destination) {
  internal::WritePart(node, destination);
}

// Builds the concatenated record and moves it into `*out`.
template <typename L, typename R>
void MakeConcatenatedString(const ConcatenationNode<L, R>& node, RefString* out) {
  bool is_8bit = ConcatenationIs8Bit(node);
  uint32_t length = ConcatenatedLength(node);
  if (is_8bit) {
    uint8_t* characters = nullptr;
    RefString made =
        RefString::Adopt(runtime_base::MakeUninitializedStringRecord8(length, &characters));
    WriteConcatenationParts8(node, characters);
    *out = std::move(made);
  } else {
    char16_t* characters = nullptr;
    RefString made =
        RefString::Adopt(runtime_base::MakeUninitializedStringRecord16(length, &characters));
    WriteConcatenationParts16(node, characters);
    *out = std::move(made);
  }
}

// The expression operators: a node copies its left side (with the references inside it) and adds
// the right operand.
template <typename L, typename R>
requires(internal::IsConcatenationPart<std::decay_t<L>>::value ||
         internal::IsConcatenationPart<std::decay_t<R>>::value) auto
operator+(L&& left, R&& right) {
  using LeftPart = decltype(internal::AsPart(std::forward<L>(left)));
  using RightPart = decltype(internal::AsPart(std::forward<R>(right)));
  return ConcatenationNode<LeftPart, RightPart>{internal::AsPart(std::forward<L>(left)),
                                                internal::AsPart(std::forward<R>(right))};
}

// Two strings.
struct StringPair {
  RefString first;
  RefString second;

  // Stores both with a reference each; the handed-over second handle is released, so the second
  // record keeps its count when the caller moves it in.
  static void Construct(StringPair* pair, const RefString& first, RefString second) {
    new (&pair->first) RefString(first);
    new (&pair->second) RefString(second);
  }
};

}  // namespace engine

#endif  // ENGINE_HEAP_STRING_CONCATENATION_H_
