// The token records of the markup parser: MarkupToken, which the tokenizer fills character by
// character and the parser reuses for every token; DoctypeData; and TreeBuilderToken, the form
// the tree builder takes, with interned names and owned texts.
//
//   runtime_base::MarkupToken token;
//   while (tokenizer.NextToken(&input, &token)) {
//     runtime_base::TreeBuilderToken built(&token);   // names interned, attributes deduplicated
//     token.Clear();                                  // the built token owns what it needs
//     tree_builder.ConstructTree(&built);
//   }
//
// Token types: 0 uninitialised, 1 doctype, 2 start tag, 3 end tag, 4 comment, 5 character, 6 end
// of file. A MarkupToken's characters hold the tag or doctype name (types 1-3) or the text
// (types 4-5); its mask is the OR of every unit put into them, so that mask <= 255 says the text
// fits 8 bits. A character token keeps its text, and a tag its name and attribute names, in 8
// bits while every unit fits and no 16-bit units were appended (8-bit input stays 8-bit up to its
// string record, and names are interned from their 8-bit units without a record made first);
// asking for the 16-bit characters widens them for good. A TreeBuilderToken's character text is a
// view of the MarkupToken it came from (character tokens are not cleared before the tree builder
// takes them), 8-bit or 16-bit; every other text it owns. Duplicate attributes keep the first (the
// HTML Standard's rule) and attributes with an empty name are dropped. One parser's, on its thread.

#ifndef RUNTIME_BASE_MARKUP_MARKUP_TOKEN_H_
#define RUNTIME_BASE_MARKUP_MARKUP_TOKEN_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime_base/markup/html_names.h"
#include "runtime_base/markup/markup_text.h"

namespace runtime_base {

enum MarkupTokenType : int32_t {
  kUninitializedToken = 0,
  kDoctypeToken = 1,
  kStartTagToken = 2,
  kEndTagToken = 3,
  kCommentToken = 4,
  kCharacterToken = 5,
  kEndOfFileToken = 6,
};

struct DoctypeData {
  bool has_public_identifier = false;
  bool has_system_identifier = false;
  std::u16string public_identifier;
  std::u16string system_identifier;
  bool force_quirks = false;
};

// Appends `length` units to `out` (ASCII letters lower-cased when `lower`) and returns the OR of
// the units appended.
char16_t AppendMarkupUnits(std::u16string* out, const uint8_t* units, size_t length, bool lower);
char16_t AppendMarkupUnits(std::u16string* out, const char16_t* units, size_t length, bool lower);

// A growable run of 16-bit units that hands out room for new units without filling it first, so
// that units widened (and lower-cased) from 8-bit input are written once, straight into place.
class MarkupCharacters {
 public:
  MarkupCharacters() = default;
  MarkupCharacters(const MarkupCharacters& other) { append(other.data(), other.size()); }
  MarkupCharacters& operator=(const MarkupCharacters& other) {
    if (this != &other) {
      clear();
      append(other.data(), other.size());
    }
    return *this;
  }
  MarkupCharacters(MarkupCharacters&& other) noexcept
      : units_(std::move(other.units_)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  MarkupCharacters& operator=(MarkupCharacters&& other) noexcept {
    units_ = std::move(other.units_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
  }

  const char16_t* data() const { return units_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::u16string_view view() const { return std::u16string_view(units_.get(), size_); }
  // Empty again; the room stays.
  void clear() { size_ = 0; }
  void push_back(char16_t c) {
    if (size_ == capacity_) Reserve(size_ + 1);
    units_[size_++] = c;
  }
  void append(const char16_t* units, size_t length);
  // Room for `length` more units, counted in the size at once; the caller writes every one.
  char16_t* Grow(size_t length) {
    if (capacity_ - size_ < length) Reserve(size_ + length);
    char16_t* room = units_.get() + size_;
    size_ += length;
    return room;
  }
  void Reserve(size_t capacity);

 private:
  std::unique_ptr<char16_t[]> units_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Appends `length` units to `out` (ASCII letters lower-cased when `lower`) and returns the OR of
// the units appended.
char16_t AppendMarkupUnits(MarkupCharacters* out, const uint8_t* units, size_t length, bool lower);
char16_t AppendMarkupUnits(MarkupCharacters* out, const char16_t* units, size_t length, bool lower);

// The 8-bit counterpart of MarkupCharacters: a growable run of 8-bit units.
class MarkupCharacters8 {
 public:
  MarkupCharacters8() = default;
  MarkupCharacters8(const MarkupCharacters8& other) { append(other.data(), other.size()); }
  MarkupCharacters8& operator=(const MarkupCharacters8& other) {
    if (this != &other) {
      clear();
      append(other.data(), other.size());
    }
    return *this;
  }
  MarkupCharacters8(MarkupCharacters8&& other) noexcept
      : units_(std::move(other.units_)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  MarkupCharacters8& operator=(MarkupCharacters8&& other) noexcept {
    units_ = std::move(other.units_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
  }

  const uint8_t* data() const { return units_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Empty again; the room stays.
  void clear() { size_ = 0; }
  void push_back(uint8_t c) {
    if (size_ == capacity_) Reserve(size_ + 1);
    units_[size_++] = c;
  }
  void append(const uint8_t* units, size_t length);
  // Appends `length` units with ASCII letters lower-cased.
  void AppendLowered(const uint8_t* units, size_t length);
  void Reserve(size_t capacity);

 private:
  std::unique_ptr<uint8_t[]> units_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Text built unit by unit, held in 8 bits while every unit fits and widened to 16 bits when one
// does not, so that 8-bit input reaches its string record without a round trip through 16-bit
// units.
class MarkupUnits {
 public:
  MarkupUnits() = default;
  explicit MarkupUnits(const std::u16string& text) { Append(text.data(), text.size()); }

  bool Is8Bit() const { return !wide_; }
  size_t size() const { return wide_ ? wide_units_.size() : narrow_.size(); }
  bool empty() const { return size() == 0; }
  // Empty and 8-bit again (the buffers keep their room).
  void clear() {
    narrow_.clear();
    wide_units_.clear();
    wide_ = false;
  }
  void push_back(char16_t c) {
    if (!wide_ && c < 0x100) {
      narrow_.push_back(static_cast<char>(c));
      return;
    }
    PushWide(c);
  }
  // A code point, as a surrogate pair above U+FFFF.
  void AppendCodePoint(uint32_t c);
  void Append(const uint8_t* units, size_t length);
  void Append(const char16_t* units, size_t length);

  // The units, by width: Characters8 while Is8Bit, else Characters16.
  const uint8_t* Characters8() const { return reinterpret_cast<const uint8_t*>(narrow_.data()); }
  const char16_t* Characters16() const { return wide_units_.data(); }
  std::u16string ToUtf16() const;
  // A string record of the units (8-bit while they fit).
  RefStringRecord* MakeRecord() const;

 private:
  void PushWide(char16_t c);
  void Widen();

  std::string narrow_;
  std::u16string wide_units_;
  bool wide_ = false;
};

// A name built unit by unit: held in 8 bits while it comes from 8-bit input and every unit fits,
// so that it is interned straight from those units; asking for its 16-bit view widens it for good.
class MarkupNameUnits {
 public:
  // Whether the units are held in 8 bits (data8() holds them); an empty name is.
  bool Holds8Bit() const { return wide_.empty(); }
  const uint8_t* data8() const { return narrow_.data(); }
  size_t size() const { return narrow_.size() + wide_.size(); }
  bool empty() const { return narrow_.empty() && wide_.empty(); }
  // Empty and 8-bit again (the buffers keep their room).
  void clear() {
    narrow_.clear();
    wide_.clear();
  }
  void push_back(char16_t c) {
    if (c < 0x100 && wide_.empty()) {
      narrow_.push_back(static_cast<uint8_t>(c));
      return;
    }
    PushWide(c);
  }
  // Appends units, ASCII letters lower-cased when `lower`. 16-bit units are held 16-bit.
  void Append(const uint8_t* units, size_t length, bool lower);
  void Append(const char16_t* units, size_t length, bool lower);
  void append(const char16_t* units, size_t length) { Append(units, length, false); }
  // The units as 16-bit units (8-bit ones are widened first).
  std::u16string_view view() const {
    if (!narrow_.empty()) Widen();
    return wide_.view();
  }

 private:
  void PushWide(char16_t c);
  void Widen() const;

  // The units live in one of the two at a time: narrow_ until a 16-bit unit comes.
  mutable MarkupCharacters8 narrow_;
  mutable MarkupCharacters wide_;
};

// One attribute as the tokenizer builds it.
struct MarkupTokenAttribute {
  MarkupNameUnits name;
  MarkupUnits value;
  // The zero-based line of the source the attribute's name starts on.
  uint32_t line = 0;
};

class MarkupToken {
 public:
  MarkupToken();
  ~MarkupToken();
  MarkupToken(const MarkupToken&) = delete;
  MarkupToken& operator=(const MarkupToken&) = delete;

  MarkupTokenType type() const { return type_; }
  void set_type(MarkupTokenType type) { type_ = type; }
  // Type, characters, mask, self-closing and attributes back to empty (buffers keep their room).
  // Optimization: inline, as every token is cleared once or twice.
  void Clear() {
    type_ = kUninitializedToken;
    characters_.clear();
    characters8_.clear();
    mask_ = 0;
    self_closing_ = false;
    attribute_count_ = 0;
    if (doctype_) doctype_.reset();
  }

  // The characters as 16-bit units (a character token held in 8 bits is widened first).
  std::u16string_view characters() const {
    if (!characters8_.empty()) Widen();
    return characters_.view();
  }
  // Whether the characters are held in 8 bits (a character token's text or a tag's name whose
  // every unit fits, and no 16-bit units were appended); then characters8() holds them.
  bool HoldsCharacters8() const { return !characters8_.empty(); }
  const MarkupCharacters8& characters8() const { return characters8_; }
  char16_t mask() const;
  void AppendCharacter(char16_t c) {
    if (c < 0x100 && characters_.empty() && Keeps8Bit()) {
      characters8_.push_back(static_cast<uint8_t>(c));
      return;
    }
    AppendWideCharacter(c);
  }
  void AppendCharacters(const char16_t* text, size_t length);
  // Appends 8-bit or 16-bit units, lower-casing ASCII letters when `lower`.
  void AppendUnits(const uint8_t* units, size_t length, bool lower);
  void AppendUnits(const char16_t* units, size_t length, bool lower);
  bool self_closing() const { return self_closing_; }
  void set_self_closing() { self_closing_ = true; }

  // The attributes in source order; the last one is being built.
  uint32_t attribute_count() const { return attribute_count_; }
  const MarkupTokenAttribute& attribute(uint32_t i) const { return attributes_[i]; }
  MarkupTokenAttribute* AddAttribute();
  MarkupTokenAttribute* current_attribute() { return &attributes_[attribute_count_ - 1]; }

  DoctypeData* doctype_data() const { return doctype_.get(); }
  DoctypeData* EnsureDoctypeData();
  std::unique_ptr<DoctypeData> TakeDoctypeData() { return std::move(doctype_); }

 private:
  // Character tokens and tag names keep 8-bit units as they are; comments and doctype names are
  // always built 16-bit.
  bool Keeps8Bit() const {
    return type_ == kCharacterToken || type_ == kStartTagToken || type_ == kEndTagToken;
  }
  void AppendWideCharacter(char16_t c);
  // Moves the 8-bit characters into the 16-bit ones.
  void Widen() const;

  MarkupTokenType type_ = kUninitializedToken;
  // A token's characters live in one of the two at a time: characters8_ while a character token
  // or a tag name stays 8-bit (its units then take no part in mask_), else characters_.
  mutable MarkupCharacters characters_;
  mutable MarkupCharacters8 characters8_;
  mutable char16_t mask_ = 0;
  bool self_closing_ = false;
  std::vector<MarkupTokenAttribute> attributes_;
  uint32_t attribute_count_ = 0;
  std::unique_ptr<DoctypeData> doctype_;
};

// An attribute as the tree builder and its sink see it: a name (with the prefix and namespace
// that foreign content gives some names) and its value.
struct MarkupAttribute {
  MarkupName prefix = nullptr;
  MarkupName local_name = nullptr;
  MarkupNamespace ns = MarkupNamespace::kNone;
  MarkupText value;
  // The zero-based source line of the attribute; -1 for attributes the tree builder made.
  int32_t line = -1;
};

class TreeBuilderToken {
 public:
  // From the tokenizer's token; a doctype's data moves out of it.
  explicit TreeBuilderToken(MarkupToken* token);
  // The same, with the attributes gathered into `attribute_storage` (emptied first): a vector
  // whose room the caller keeps from token to token.
  TreeBuilderToken(MarkupToken* token, std::vector<MarkupAttribute> attribute_storage);
  // A token made by the tree builder itself: a start or end tag of `tag`, or a character
  // token over `length` characters.
  TreeBuilderToken(MarkupTokenType type, HtmlTag tag);
  TreeBuilderToken(const char16_t* characters, uint32_t length, bool fits_8bit);
  // An empty token, for Refill: a parser keeps one and fills it for token after token, so that
  // the hand-over makes and drops no token and its attribute list keeps its room.
  TreeBuilderToken() : type(kUninitializedToken) {}
  TreeBuilderToken(const TreeBuilderToken&) = delete;
  TreeBuilderToken& operator=(const TreeBuilderToken&) = delete;

  MarkupTokenType type;
  // Tags and doctypes: the interned name and, for tags, its number (kUnknownTag for others).
  MarkupName name = nullptr;
  HtmlTag tag = HtmlTag::kUnknownTag;
  bool self_closing = false;
  std::vector<MarkupAttribute> attributes;
  std::unique_ptr<DoctypeData> doctype;
  // Comments: the text.
  MarkupText data;
  // Characters: a view of the source token's characters, and whether they all fit 8 bits. Held
  // 8-bit, they are in characters8 (and characters is null); else in characters.
  const char16_t* characters = nullptr;
  const uint8_t* characters8 = nullptr;
  uint32_t length = 0;
  bool fits_8bit = true;

  // The value of the attribute with this local name (no namespace), or null.
  const MarkupAttribute* FindAttribute(MarkupName local_name) const;

  // Makes this token what TreeBuilderToken(token) makes, in place: what it held before (its
  // attributes' values, a comment's text, a doctype's data) is released first.
  void Refill(MarkupToken* token);

 private:
  void TakeFrom(MarkupToken* token);
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_MARKUP_MARKUP_TOKEN_H_
