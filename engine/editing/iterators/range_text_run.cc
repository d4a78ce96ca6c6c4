/*
 * Holds one run at a time and hands out its characters and its place in the tree. EmitCharacter,
 * EmitText and SetAfterNode replace the previous run, and SetReplacedText then adds text to a run
 * that SetAfterNode has placed. The readers look at the synthetic character first and at the slice
 * of the text second. Offsets are stored relative to the offset base and turned into real ones by
 * ApplyOffsetBase on the first read.
 */
#include "engine/editing/iterators/range_text_run.h"

#include <limits>

#include "engine/dom/nodes/node.h"
#include "engine/editing/positions/position.h"
#include "engine/heap/string_accumulator.h"

namespace engine {
namespace {

// Allocated once and never freed, so the reference stays valid through program exit.
const std::u16string& EmptyText() {
  static const std::u16string* empty = new std::u16string();
  return *empty;
}

// Whether [start, start + length) lies inside a text of `size` units (false on overflow).
bool SliceInside(int64_t start, int64_t length, size_t size) {
  return start >= 0 && length >= 0 && start + length <= static_cast<int64_t>(size);
}

}  // namespace

// Resets what describes the current run, so nothing leaks into the next one: a leftover single
// character would hide the next run's text from CharacterAt.
void RangeTextRun::Clear() {
  length_ = 0;
  text_ = nullptr;
  owned_text_.reset();
  single_character_ = 0;
  position_node_ = nullptr;
  offset_base_ = nullptr;
  start_offset_ = 0;
  end_offset_ = 0;
  text_start_offset_ = 0;
  slice_start_ = 0;
}

void RangeTextRun::EmitCharacter(char16_t character, Node* position_node, Node* offset_base,
                                 int32_t start, int32_t end) {
  Clear();
  position_node_ = position_node;
  offset_base_ = offset_base;
  start_offset_ = start;
  end_offset_ = end;
  length_ = 1;
  // Zero doubles as the mark for "no synthetic character", so U+0000 cannot be emitted this way.
  single_character_ = character;
  last_character_ = character;
  has_emitted_ = true;
}

void RangeTextRun::EmitText(Node* node, const std::u16string* text, int32_t start, int32_t end,
                            int32_t text_start, RangeTextWalkerFlags flags) {
  Clear();
  text_ = text;
  // The copy is made only when there is something to replace. One unit replaces one unit, so the
  // offsets into the layout text still fit the copy.
  if (flags.Has(RangeTextWalkerFlags::kNoBreakSpaceAsSpace) &&
      text->find(u'\u00A0') != std::u16string::npos) {
    auto copy = std::make_shared<std::u16string>(*text);
    for (char16_t& unit : *copy) {
      if (unit == u'\u00A0') unit = u' ';
    }
    owned_text_ = std::move(copy);
    text_ = owned_text_.get();
  }
  position_node_ = node;
  start_offset_ = start;
  end_offset_ = end;
  // For [2, 5) the length is 3 and the slice starts at unit 2 of the text.
  length_ = end - start;
  slice_start_ = start;
  // Read through text_, so a replaced no-break space counts as a plain space here. An end outside
  // the text gives 0.
  last_character_ = end > 0 && static_cast<size_t>(end) <= text_->size() ? (*text_)[end - 1] : 0;
  text_start_offset_ = text_start;
  has_emitted_ = true;
}

void RangeTextRun::SetAfterNode(Node* node) {
  Clear();
  Node* parent = DomParentOf(node);
  if (parent == nullptr) return;
  position_node_ = parent;
  // For a node that is child 3 the offsets 0 and 1 become 3 and 4 once the base is applied.
  offset_base_ = node;
  start_offset_ = 0;
  end_offset_ = 1;
}

// Does not clear or set a position: the caller places the run first with SetAfterNode, whose Clear
// would otherwise drop this text. The slice start is still 0 from that Clear. Empty text keeps the
// earlier last character and does not count as emitted.
void RangeTextRun::SetReplacedText(std::u16string text) {
  auto owned = std::make_shared<std::u16string>(std::move(text));
  length_ = static_cast<int32_t>(owned->size());
  last_character_ = owned->empty() ? last_character_ : owned->back();
  if (length_ > 0) has_emitted_ = true;
  text_ = owned.get();
  owned_text_ = std::move(owned);
}

const std::u16string& RangeTextRun::text() const {
  return text_ != nullptr ? *text_ : EmptyText();
}

// Dropping the base at the end makes this a one-time step; a second pass would add the index
// again. A run stored as (1, 1) after child 2 reads as (3, 3).
void RangeTextRun::ApplyOffsetBase() {
  if (offset_base_ == nullptr) return;
  const int32_t index = IndexOfNode(offset_base_);
  start_offset_ += index;
  end_offset_ += index;
  offset_base_ = nullptr;
}

int32_t RangeTextRun::start_offset() {
  ApplyOffsetBase();
  return start_offset_;
}

int32_t RangeTextRun::end_offset() {
  ApplyOffsetBase();
  return end_offset_;
}

char16_t RangeTextRun::CharacterAt(int32_t index) const {
  if (index < 0 || index >= length_) return 0;
  if (single_character_ != 0) return single_character_;
  if (text_ == nullptr) return 0;
  // Index 1 of a run whose slice starts at 2 is unit 3 of the text.
  const int64_t at = static_cast<int64_t>(slice_start_) + index;
  if (at < 0 || at >= static_cast<int64_t>(text_->size())) return 0;
  return (*text_)[static_cast<size_t>(at)];
}

void RangeTextRun::AppendTo(StringAccumulator* out) const {
  if (length_ <= 0) return;
  if (single_character_ != 0) {
    out->AppendUnit16(single_character_);
    return;
  }
  if (text_ == nullptr) return;
  const int64_t start = slice_start_;
  if (!SliceInside(start, length_, text_->size())) return;
  out->AppendCharacters16(text_->data() + start, static_cast<uint32_t>(length_));
}

void RangeTextRun::AppendToBuffer(std::vector<char16_t>* buffer, int32_t offset_in_run,
                                  int32_t count) {
  if (count <= 0) return;
  // The offset and count are ignored for a synthetic run, so asking for three units still appends
  // one.
  if (single_character_ != 0) {
    buffer->push_back(single_character_);
    return;
  }
  if (position_node_ == nullptr || text_ == nullptr) return;
  ApplyOffsetBase();
  const int64_t start = static_cast<int64_t>(slice_start_) + offset_in_run;
  if (!SliceInside(start, count, text_->size())) return;
  if (buffer->capacity() < buffer->size() + static_cast<size_t>(count)) {
    buffer->reserve(buffer->size() + static_cast<size_t>(count));
  }
  buffer->insert(buffer->end(), text_->begin() + start, text_->begin() + start + count);
}

void AppendLatin1AsUtf16(std::vector<char16_t>* buffer, const uint8_t* characters,
                         uint32_t count) {
  buffer->reserve(buffer->size() + count);
  // Latin-1 values equal the first 256 code points, so widening is the whole conversion: 0xE9
  // becomes U+00E9.
  for (uint32_t i = 0; i < count; ++i) buffer->push_back(static_cast<char16_t>(characters[i]));
}

}  // namespace engine
