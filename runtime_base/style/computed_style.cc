/*
 * Builds, copies, merges and frees styles, and keeps the growable list of derived styles that a
 * style may own. A new style either creates its groups or takes references to those of another,
 * and then registers an image root of its own. Releases run the other way and can recurse, because
 * freeing a style clears its derived list, which releases further styles. Merging works on the
 * four words by bit mask and on the groups by pointer, with the paint group split between the two
 * kinds of inheritance. Setters compare through the shared groups first, so that an unchanged
 * value causes no copy.
 */
#include "runtime_base/style/computed_style.h"

#include <string.h>

#include <new>
#include <utility>

#include "runtime_base/heap/partitioned_allocator.h"

namespace runtime_base {

// --- DerivedStyleList ---

void DerivedStyleList::Append(ComputedStyle* style) {
  if (size_ == capacity_) {
    // The limit is tested before doubling: a full list of 2^20 slots may still grow to 2^21, and
    // the next growth fails the check.
    KILN_CHECK(capacity_ <= (1u << 20), "derived style list too long");
    uint32_t grown = capacity_ * 2;
    auto** data = static_cast<ComputedStyle**>(
        PartitionedAllocator::AllocateBuffer(grown * sizeof(ComputedStyle*), "DerivedStyleList"));
    memcpy(data, data_, size_ * sizeof(ComputedStyle*));
    // The first buffer is the inline array inside the list itself, which the allocator never
    // handed out, so only later buffers are freed.
    if (data_ != inline_) PartitionedAllocator::FreeBuffer(data_);
    data_ = data;
    capacity_ = grown;
  }
  // A null entry still takes an index and counts in the size; Release later skips it.
  if (style != nullptr) style->Retain();
  data_[size_++] = style;
}

void DerivedStyleList::RemoveAt(uint32_t index) {
  KILN_CHECK(index < size_, "derived style index in range");
  ComputedStyle* removed = data_[index];
  // Removing index 1 from [a, b, c] leaves [a, c] and a null in the vacated third slot.
  for (uint32_t i = index + 1; i < size_; ++i) data_[i - 1] = data_[i];
  data_[--size_] = nullptr;
  // Released last, when the list is already consistent, because this may free the style and
  // everything it owns.
  ComputedStyle::Release(removed);
}

void DerivedStyleList::Clear() {
  // The entries are taken out first: the list is empty and back on its inline slots by the time
  // their releases (which may free whole trees of styles) run.
  ComputedStyle** data = data_;
  uint32_t size = size_;
  data_ = inline_;
  capacity_ = 4;
  size_ = 0;
  for (uint32_t i = 0; i < size; ++i) ComputedStyle::Release(data[i]);
  // A heap buffer can go only after the loop above has read its entries. On the inline path the
  // slots still hold the released pointers and are nulled instead.
  if (data != inline_) {
    PartitionedAllocator::FreeBuffer(data);
  } else {
    for (ComputedStyle*& slot : inline_) slot = nullptr;
  }
}

// --- ComputedStyle ---

ComputedStyle* ComputedStyle::Create() {
  void* memory = PartitionedAllocator::Allocate(sizeof(ComputedStyle), "ComputedStyle");
  auto* style = new (memory) ComputedStyle();
  style->size_ = StyleGroupRef<SizeData>::Create();
  style->rect_ = StyleGroupRef<ClipData>::Create();
  style->layers_ = StyleGroupRef<LayerData>::Create();
  style->box_ = StyleGroupRef<BoxData>::Create();
  style->extra_ = StyleGroupRef<ExtraData>::Create();
  style->inherited_extra_ = StyleGroupRef<InheritedExtraData>::Create();
  style->font_ = StyleGroupRef<FontData>::Create();
  style->paint_ = StyleGroupRef<PaintData>::Create();
  // The pool written to image_roots_ is kept because UnrootStyleImages needs it again when the
  // style is freed.
  style->image_root_ = RootStyleImages(style, &style->image_roots_);
  return style;
}

ComputedStyle* ComputedStyle::CreateCopy(const ComputedStyle& other) {
  void* memory = PartitionedAllocator::Allocate(sizeof(ComputedStyle), "ComputedStyle");
  auto* style = new (memory) ComputedStyle();
  // Only the words are copied raw. The count stays at the constructor's 1, and the derived list
  // stays null, since sharing that pointer would free the list twice.
  memcpy(style->words_, other.words_, sizeof(words_));
  style->size_ = other.size_;
  style->rect_ = other.rect_;
  style->layers_ = other.layers_;
  style->box_ = other.box_;
  style->extra_ = other.extra_;
  style->inherited_extra_ = other.inherited_extra_;
  style->font_ = other.font_;
  style->paint_ = other.paint_;
  // The copy needs a root of its own even though the groups are shared: each style drops its root
  // when it is freed, whichever goes first.
  style->image_root_ = RootStyleImages(style, &style->image_roots_);
  return style;
}

void ComputedStyle::Release(ComputedStyle* style) {
  if (style == nullptr) return;
  KILN_CHECK(style->count_ > 0, "a computed style is released no more often than retained");
  if (--style->count_ != 0) return;
  // The root goes while the groups are still in place, and the field is nulled before the call.
  UnrootStyleImages(std::exchange(style->image_root_, nullptr), style->image_roots_);
  ReleaseDataGroups(style);
  style->~ComputedStyle();
  PartitionedAllocator::Free(style);
}

void ComputedStyle::ReleaseDataGroups(ComputedStyle* style) {
  style->paint_.Reset();
  // derived_ is a raw pointer that the defaulted destructor would not free. The list's destructor
  // releases its entries, so this can re-enter Release for each of them.
  if (DerivedStyleList* derived = std::exchange(style->derived_, nullptr)) {
    derived->~DerivedStyleList();
    PartitionedAllocator::Free(derived);
  }
  style->font_.Reset();
  style->inherited_extra_.Reset();
  style->extra_.Reset();
  style->box_.Reset();
  style->layers_.Reset();
  style->rect_.Reset();
  style->size_.Reset();
}

DerivedStyleList* ComputedStyle::EnsureDerivedStyles() {
  if (derived_ == nullptr) {
    void* memory = PartitionedAllocator::Allocate(sizeof(DerivedStyleList), "DerivedStyleList");
    derived_ = new (memory) DerivedStyleList();
  }
  return derived_;
}

namespace {

// The paint group holds inherited sub-groups (fill, stroke, gradient stops) beside two that are
// not inherited (the filter paint with the baseline shift, and the shape geometry): `paint` takes
// those two from `from`, sharing them.
void TakeNonInheritedPaint(StyleGroupRef<PaintData>* paint, const PaintData& from) {
  // Comparing pointers first avoids a needless MutableAccess, which would copy a paint group that
  // other styles share.
  if ((*paint)->filter_paint.get() != from.filter_paint.get()) {
    PaintData::MutableAccess(paint)->filter_paint = from.filter_paint;
  }
  if ((*paint)->geometry.get() != from.geometry.get()) {
    PaintData::MutableAccess(paint)->geometry = from.geometry;
  }
}

}  // namespace

void ComputedStyle::InheritFrom(const ComputedStyle& parent, const uint32_t inherited_bits[4]) {
  for (int i = 0; i < 4; ++i) {
    // With word 1100, parent word 0011 and mask 1010, the style keeps 0100, takes 0010 and ends as
    // 0110.
    words_[i] = (words_[i] & ~inherited_bits[i]) | (parent.words_[i] & inherited_bits[i]);
  }
  font_ = parent.font_;
  inherited_extra_ = parent.inherited_extra_;
  // This extra reference keeps the old paint group alive once paint_ is overwritten, as its
  // non-inherited parts are still to be read.
  StyleGroupRef<PaintData> own = paint_;
  paint_ = parent.paint_;
  TakeNonInheritedPaint(&paint_, *own);
}

void ComputedStyle::CopyNonInheritedFrom(const ComputedStyle& other,
                                         const uint32_t inherited_bits[4]) {
  for (int i = 0; i < 4; ++i) {
    // The mask works the opposite way to InheritFrom: word 1100, other word 0011 and mask 1010
    // give 1000 | 0001 = 1001.
    words_[i] = (words_[i] & inherited_bits[i]) | (other.words_[i] & ~inherited_bits[i]);
  }
  size_ = other.size_;
  rect_ = other.rect_;
  layers_ = other.layers_;
  box_ = other.box_;
  extra_ = other.extra_;
  // The paint group cannot be shared whole like the others, because this style's inherited fill
  // and stroke must stay.
  TakeNonInheritedPaint(&paint_, *other.paint_);
}

bool ComputedStyle::GetAccentColor(uint32_t* color) const {
  const InheritedExtraData& data = *inherited_extra_;
  if (data.accent_color_kind == 0) return false;
  *color = data.accent_color_kind == 1 ? font_->color : data.accent_color;
  return true;
}

bool ComputedStyle::PrefersDarkColorScheme() const {
  // The schemes are packed two bits each, lowest first, with 2 meaning dark. For 1001 the loop
  // sees 1, then 2, and returns true; for 0 it does not run.
  for (uint32_t scheme = inherited_extra_->color_scheme; scheme != 0; scheme >>= 2) {
    if ((scheme & 3) == 2) return true;
  }
  return false;
}

// --- Packed widths and colours ---

int32_t ComputedStyle::PackedWidth225() const {
  const EdgeRecord& edge = extra_->outline.edge;
  if ((edge.word & (0xFu << 27)) == 0) return 0;
  // Widths are stored in 64ths of a pixel and the cast truncates: 100 units are 1.5625 pixels and
  // give 1, while 63 units give 0.
  return static_cast<int32_t>(static_cast<float>(edge.WidthUnits()) / 64);
}

PropertyColor ComputedStyle::StyleColor222() const {
  const OutlineRecord& outline = extra_->outline;
  // The flag takes precedence over whatever the stored colour word holds.
  if (outline.edge.IsCurrentColor()) return PropertyColor::Current();
  return PropertyColor::Plain(outline.color);
}

PropertyColor ComputedStyle::StyleColor399() const {
  const InheritedExtraData& data = *inherited_extra_;
  if ((data.bits_a & InheritedExtraData::kEmphasisColorIsCurrent) != 0)
    return PropertyColor::Current();
  return PropertyColor::Plain(data.text_emphasis_color);
}

bool ComputedStyle::SetLengthPairIfChanged(const LengthPair& pair) {
  if (LengthPair::Equals(extra_->perspective_origin, pair)) return false;
  LengthPair::Assign(&MutableExtra()->perspective_origin, pair);
  return true;
}

namespace {

// Writes a tri-state colour whose auto and current bits are `auto_bit` and `current_bit` of the
// inherited extra group's first flag word.
bool SetTriState(ComputedStyle* style, uint32_t auto_bit, uint32_t current_bit,
                 uint32_t InheritedExtraData::*slot, uint32_t kind, uint32_t color) {
  const InheritedExtraData& data = style->inherited_extra();
  // The auto bit is tested first, so it wins if both bits are set; with neither set, the slot
  // holds a plain colour.
  const uint32_t stored_kind = (data.bits_a & auto_bit) != 0      ? 0
                               : (data.bits_a & current_bit) != 0 ? 1
                                                                  : 2;
  // The colour matters only for kind 2, so setting auto again with a different colour writes
  // nothing.
  if (stored_kind == kind && (kind != 2 || data.*slot == color)) return false;
  InheritedExtraData* writable = style->MutableInheritedExtra();
  writable->*slot = kind == 2 ? color : 0;
  // Both bits are cleared before one is set, so that a change from auto to current colour cannot
  // leave the two set together.
  writable->bits_a &= ~(auto_bit | current_bit);
  if (kind == 0) writable->bits_a |= auto_bit;
  if (kind == 1) writable->bits_a |= current_bit;
  return true;
}

ComputedStyle::InitialStyleCreator g_initial_style_creator = nullptr;

}  // namespace

bool ComputedStyle::SetTriStateColorIfChanged(uint32_t kind, uint32_t color) {
  return SetTriState(this, InheritedExtraData::kCaretColorIsAuto,
                     InheritedExtraData::kCaretColorIsCurrent, &InheritedExtraData::caret_color,
                     kind, color);
}

bool ComputedStyle::SetVisitedTriStateColorIfChanged(uint32_t kind, uint32_t color) {
  return SetTriState(this, InheritedExtraData::kVisitedCaretColorIsAuto,
                     InheritedExtraData::kVisitedCaretColorIsCurrent,
                     &InheritedExtraData::visited_caret_color, kind, color);
}

// --- The initial style ---

const ComputedStyle& ComputedStyle::InitialStyle() {
  // The static is initialised once, so a creator has to be installed before the first call; one
  // set later has no effect on this style. The creator must not call InitialStyle itself, since
  // re-entering a static's initialisation is undefined. The reference is held for the life of the
  // process.
  static ComputedStyle* const style =
      g_initial_style_creator != nullptr ? g_initial_style_creator() : Create();
  return *style;
}

ComputedStyle::InitialStyleCreator ComputedStyle::SetInitialStyleCreator(
    InitialStyleCreator creator) {
  // Passing the returned creator back in restores the earlier state, including null for none.
  return std::exchange(g_initial_style_creator, creator);
}

}  // namespace runtime_base
