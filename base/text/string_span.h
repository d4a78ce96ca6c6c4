// Non-owning views of 8-bit and 16-bit text with the searches the text code is built on.
//
//   StringSpan name("enable-features");
//   uint64_t dash = name.Find('-', 0);           // 6
//   StringSpan tail = name.Substring(dash + 1);   // "features"
//
// `StringSpan` (8-bit) and `WideStringSpan` (16-bit) are a pointer and a 64-bit length passed by
// value. They never own their characters: the text they view must outlive them. Every search
// returns a position or `kNone` (all bits set) when nothing is found, and never reads outside the
// view. Character sets are given as spans of their characters; narrow sets of two or more
// characters are tested through a 256-entry table built for the call. Any thread may use a view;
// the viewed text must not change while it is searched.

#ifndef BASE_TEXT_STRING_SPAN_H_
#define BASE_TEXT_STRING_SPAN_H_

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <iosfwd>
#include <string>
#include <string_view>

namespace base {

template <typename CharT>
class BasicStringSpan {
 public:
  using value_type = CharT;
  using String = std::basic_string<CharT>;
  using View = std::basic_string_view<CharT>;

  // The position every search gives when nothing is found.
  static constexpr uint64_t kNone = ~uint64_t{0};

  constexpr BasicStringSpan() = default;
  constexpr BasicStringSpan(const CharT* data, uint64_t length) : data_(data), length_(length) {}
  // A zero-terminated text; a null pointer is the empty span.
  constexpr BasicStringSpan(const CharT* text)  // NOLINT: implicit by design
      : data_(text), length_(text == nullptr ? 0 : std::char_traits<CharT>::length(text)) {}
  BasicStringSpan(const String& text)  // NOLINT: implicit by design
      : data_(text.data()), length_(text.size()) {}
  // Standard strings with another allocator, such as the texts of values.
  template <typename Traits, typename Allocator>
  BasicStringSpan(const std::basic_string<CharT, Traits, Allocator>& text)  // NOLINT: implicit
      : data_(text.data()), length_(text.size()) {}
  constexpr BasicStringSpan(View text)  // NOLINT: implicit by design
      : data_(text.data()), length_(text.size()) {}

  constexpr operator View() const { return View(data_, length_); }  // NOLINT

  constexpr const CharT* data() const { return data_; }
  constexpr uint64_t size() const { return length_; }
  constexpr uint64_t length() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  constexpr const CharT* begin() const { return data_; }
  constexpr const CharT* end() const { return data_ + length_; }
  // Requires index < size().
  constexpr CharT operator[](uint64_t index) const { return data_[index]; }

  // A copy of the text; an empty span gives an empty string.
  String ToString() const { return empty() ? String() : String(data_, length_); }
  // The out string becomes the text (cleared for an empty span).
  void CopyInto(String* out) const {
    if (empty()) {
      out->clear();
    } else {
      out->assign(data_, length_);
    }
  }
  // Appends the text (nothing for an empty span).
  void AppendInto(String* out) const {
    if (!empty()) out->append(data_, length_);
  }

  // Same length and the same units.
  static bool SameText(BasicStringSpan a, BasicStringSpan b) {
    if (a.length_ != b.length_) return false;
    return a.length_ == 0 || memcmp(a.data_, b.data_, a.length_ * sizeof(CharT)) == 0;
  }
  friend bool operator==(BasicStringSpan a, BasicStringSpan b) { return SameText(a, b); }

  // The first position at or after pos holding c; none when pos is not below the length.
  uint64_t Find(CharT c, uint64_t pos = 0) const {
    if (pos >= length_) return kNone;
    for (uint64_t i = pos; i < length_; ++i) {
      if (data_[i] == c) return i;
    }
    return kNone;
  }

  // The first position at or after pos where needle occurs completely. An empty needle gives
  // pos; none when pos is above the length.
  uint64_t Find(BasicStringSpan needle, uint64_t pos = 0) const {
    if (pos > length_) return kNone;
    if (needle.empty()) return pos;
    if (needle.length_ > length_ - pos) return kNone;
    const uint64_t last_start = length_ - needle.length_;
    for (uint64_t i = pos; i <= last_start; ++i) {
      if (data_[i] == needle.data_[0] &&
          memcmp(data_ + i, needle.data_, needle.length_ * sizeof(CharT)) == 0) {
        return i;
      }
    }
    return kNone;
  }

  // The last position at or before min(pos, length - 1) holding c.
  uint64_t ReverseFind(CharT c, uint64_t pos = kNone) const {
    if (empty()) return kNone;
    for (uint64_t i = std::min(pos, length_ - 1) + 1; i-- > 0;) {
      if (data_[i] == c) return i;
    }
    return kNone;
  }

  // The first position at or after pos whose unit is in the set.
  uint64_t FindFirstOf(BasicStringSpan set, uint64_t pos = 0) const {
    if (empty() || set.empty()) return kNone;
    const UnitSetMatcher in_set(set);
    for (uint64_t i = pos; i < length_; ++i) {
      if (in_set(data_[i])) return i;
    }
    return kNone;
  }

  // The first position at or after pos whose unit is not in the set; an empty set gives pos when
  // pos is inside the span.
  uint64_t FindFirstNotOf(BasicStringSpan set, uint64_t pos = 0) const {
    if (empty()) return kNone;
    if (set.empty()) return pos < length_ ? pos : kNone;
    const UnitSetMatcher in_set(set);
    for (uint64_t i = pos; i < length_; ++i) {
      if (!in_set(data_[i])) return i;
    }
    return kNone;
  }

  // The first position at or after pos whose unit differs from c.
  uint64_t FindFirstNotOf(CharT c, uint64_t pos) const {
    if (empty() || pos >= length_) return kNone;
    for (uint64_t i = pos; i < length_; ++i) {
      if (data_[i] != c) return i;
    }
    return kNone;
  }

  // The last position whose unit is in the set (the search always starts at the end).
  uint64_t FindLastOf(BasicStringSpan set) const {
    if (empty() || set.empty()) return kNone;
    const UnitSetMatcher in_set(set);
    for (uint64_t i = length_; i-- > 0;) {
      if (in_set(data_[i])) return i;
    }
    return kNone;
  }

  // The last position at or before min(pos, length - 1) whose unit is not in the set; an empty
  // set gives that start position.
  uint64_t FindLastNotOf(BasicStringSpan set, uint64_t pos = kNone) const {
    if (empty()) return kNone;
    const uint64_t start = std::min(pos, length_ - 1);
    if (set.empty()) return start;
    const UnitSetMatcher in_set(set);
    for (uint64_t i = start + 1; i-- > 0;) {
      if (!in_set(data_[i])) return i;
    }
    return kNone;
  }

  // The view from min(pos, length) of at most count units; never fails.
  constexpr BasicStringSpan Substring(uint64_t pos, uint64_t count = kNone) const {
    const uint64_t start = std::min(pos, length_);
    return BasicStringSpan(data_ + start, std::min(count, length_ - start));
  }

 private:
  // Membership in a character set: a 256-entry table for narrow sets of two or more bytes, a
  // comparison for one unit, a scan of the set for wide sets.
  class UnitSetMatcher {
   public:
    explicit UnitSetMatcher(BasicStringSpan set) : set_(set) {
      if constexpr (sizeof(CharT) == 1) {
        if (set.length_ >= 2) {
          memset(table_, 0, sizeof(table_));
          for (CharT c : set) table_[static_cast<unsigned char>(c)] = 1;
        }
      }
    }
    bool operator()(CharT c) const {
      if (set_.length_ == 1) return c == set_.data_[0];
      if constexpr (sizeof(CharT) == 1) {
        return table_[static_cast<unsigned char>(c)] != 0;
      } else {
        for (CharT s : set_) {
          if (s == c) return true;
        }
        return false;
      }
    }

   private:
    BasicStringSpan set_;
    unsigned char table_[sizeof(CharT) == 1 ? 256 : 1];
  };

  const CharT* data_ = nullptr;
  uint64_t length_ = 0;
};

using StringSpan = BasicStringSpan<char>;
using WideStringSpan = BasicStringSpan<char16_t>;

// Writes the span's bytes, unformatted.
std::ostream& operator<<(std::ostream& out, StringSpan text);

// The bytes from begin up to end; equal pointers give an empty string.
std::string NarrowStringFromRange(const char* begin, const char* end);

}  // namespace base

#endif  // BASE_TEXT_STRING_SPAN_H_
