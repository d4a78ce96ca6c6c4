// Selector: one simple selector of a parsed selector list, a 16-byte record (a flag word and a
// value pointer); SelectorArray: the flat array of records that holds a whole selector list; and
// SelectorList, the one owner of such an array.
//
//   SelectorList list = SelectorParser::ParseSelector(text, *context, sheet);   // "div.a > #b"
//   for (const Selector* s = list.First(); s != nullptr; s = SelectorArray::NextComplex(s))
//     uint32_t specificity = s->ComputeSpecificity();
//   RefString text = list.ToText();                                           // "div.a > #b"
//
// Layout of the array: complex selectors one after the other; inside a complex selector the
// compounds from the rightmost (the subject) leftwards; inside a compound the records in written
// order with the type selector (written or implicit) first. The relation on the last record of a
// compound says how that compound relates to the next compound of the array (the one written to
// its left): "div.a > span#b" is span, #b (relation child), div, .a. Bit 17 marks the last record
// of every complex selector, bit 16 the last record of the list.
//
// The value pointer holds a counted reference: a QualifiedName for a type selector (static names
// are not counted), a SelectorExtraData when bit 18 is set, else an interned string record (id,
// class or pseudo name) or null. Extra data holds the attribute name and flag, the An+B numbers,
// the argument of :lang() and a nested selector list; it is counted so that copies of an array
// share it. Records are written while parsing and read-only once packed. Everything here belongs
// to the document engine's main thread (names, strings and counts are not thread-safe).

#ifndef ENGINE_CSS_SELECTORS_SELECTOR_H_
#define ENGINE_CSS_SELECTORS_SELECTOR_H_

#include <stdint.h>

#include <utility>

#include "engine/heap/ref_string.h"

namespace engine {

class QualifiedName;
class SelectorBuilderNodeVector;
class SelectorList;
struct SelectorBuilderNode;

// Relations (bits 0..3): how the compound ending at a record relates to the next compound.
enum SelectorRelation : uint32_t {
  kRelationSubSelector = 0,  // same compound
  kRelationDescendant = 1,
  kRelationChild = 2,
  kRelationDirectAdjacent = 3,
  kRelationIndirectAdjacent = 4,
  kRelationShadowPiercing = 5,  // ">>>"
  kRelationDeep = 6,            // "/deep/"
  kRelationImplicitPseudo = 7,  // in front of pseudo-elements that stand on their host
  kRelationImplicitSlotted = 8,
};

// Match kinds (bits 4..7).
enum SelectorMatch : uint32_t {
  kMatchUnknown = 0,
  kMatchTag = 1,
  kMatchId = 2,
  kMatchClass = 3,
  kMatchPseudoClass = 4,
  kMatchPseudoElement = 5,
  kMatchPagePseudoClass = 6,
  kMatchAttributeExact = 7,
  kMatchAttributeSet = 8,
  kMatchAttributeHyphen = 9,
  kMatchAttributeList = 10,
  kMatchAttributeContain = 11,
  kMatchAttributeBegin = 12,
  kMatchAttributeEnd = 13,
};

// Pseudo types (bits 8..15). 0 is unknown.
enum SelectorPseudoType : uint32_t {
  kPseudoUnknown = 0,
  kPseudoEmpty = 1,
  kPseudoFirstChild = 2,
  kPseudoFirstOfType = 3,
  kPseudoLastChild = 4,
  kPseudoLastOfType = 5,
  kPseudoOnlyChild = 6,
  kPseudoOnlyOfType = 7,
  kPseudoFirstLine = 8,
  kPseudoFirstLetter = 9,
  kPseudoNthChild = 10,
  kPseudoNthOfType = 11,
  kPseudoNthLastChild = 12,
  kPseudoNthLastOfType = 13,
  kPseudoLink = 14,
  kPseudoVisited = 15,
  kPseudoAny = 16,
  kPseudoAnyLink = 17,
  kPseudoAutofill = 18,
  kPseudoHover = 19,
  kPseudoDrag = 20,
  kPseudoFocus = 21,
  kPseudoFocusWithin = 22,
  kPseudoActive = 23,
  kPseudoChecked = 24,
  kPseudoEnabled = 25,
  kPseudoFullPageMedia = 26,
  kPseudoDefault = 27,
  kPseudoDisabled = 28,
  kPseudoOptional = 29,
  kPseudoPlaceholderShown = 30,
  kPseudoRequired = 31,
  kPseudoReadOnly = 32,
  kPseudoReadWrite = 33,
  kPseudoValid = 34,
  kPseudoInvalid = 35,
  kPseudoIndeterminate = 36,
  kPseudoTarget = 37,
  kPseudoBefore = 38,
  kPseudoAfter = 39,
  kPseudoBackdrop = 40,
  kPseudoLang = 41,
  kPseudoNot = 42,
  kPseudoPlaceholder = 43,
  kPseudoResizer = 44,
  kPseudoRoot = 45,
  kPseudoScope = 46,
  kPseudoScrollbar = 47,
  kPseudoScrollbarButton = 48,
  kPseudoScrollbarCorner = 49,
  kPseudoScrollbarThumb = 50,
  kPseudoScrollbarTrack = 51,
  kPseudoScrollbarTrackPiece = 52,
  kPseudoWindowInactive = 53,
  kPseudoCornerPresent = 54,
  kPseudoDecrement = 55,
  kPseudoIncrement = 56,
  kPseudoHorizontal = 57,
  kPseudoVertical = 58,
  kPseudoStart = 59,
  kPseudoEnd = 60,
  kPseudoDoubleButton = 61,
  kPseudoSingleButton = 62,
  kPseudoNoButton = 63,
  kPseudoSelection = 64,
  kPseudoLeftPage = 65,
  kPseudoRightPage = 66,
  kPseudoFirstPage = 67,
  kPseudoInRange = 68,
  kPseudoOutOfRange = 69,
  kPseudoFullScreen = 70,
  kPseudoFullScreenAncestor = 71,
  kPseudoVendorElement = 72,    // any unknown name with the vendor prefix
  kPseudoInternalElement = 73,  // any unknown name with the internal prefix
  kPseudoCue = 74,
  kPseudoFuture = 75,
  kPseudoPast = 76,
  kPseudoUnresolved = 77,
  kPseudoDefined = 78,
  kPseudoShadow = 79,
  kPseudoHost = 80,
  kPseudoHostContext = 81,
  kPseudoContent = 82,
  kPseudoSpatialNavigationFocus = 83,
  kPseudoListBox = 84,
  kPseudoHostHasAppearance = 85,
  kPseudoSlotted = 86,
  kPseudoPlaying = 87,
  kPseudoPaused = 88,
  kPseudoModal = 89,  // an element of the top layer that makes the rest inert (a modal dialog)
};
inline constexpr uint32_t kLastPseudoType = 89;

// The pseudo type of a lower-case name: the tables (plain names, or functional names when
// `has_arguments`), then the vendor and internal prefixes; 0 when unknown. 16-bit names are never
// in the tables.
uint32_t PseudoTypeFromName(const RefString& name, bool has_arguments);
// The table lookup alone.
uint32_t FindPseudoTypeInTables(const RefString& name, bool has_arguments);
// The resizer and the scrollbar parts, the pseudo-elements that take the scrollbar states.
bool IsScrollbarPseudoElement(uint32_t pseudo_type);
// The computed-style pseudo-element id of a pseudo type (0 for none).
int32_t PseudoElementIdOf(uint32_t pseudo_type);
// The same for a name written with or without its leading colons.
int32_t PseudoElementIdFromName(const RefString& name);
// The vendor prefix ("-webkit-", 8 characters) and internal prefix ("-internal-", 10).
extern const char kVendorPseudoPrefix[];
extern const char kInternalPseudoPrefix[];

// Extra data of a record (bit 18): counted, shared by copies of an array.
class SelectorExtraData {
 public:
  int32_t reference_count() const { return count_; }
  const RefString& matching_value() const { return matching_value_; }
  const RefString& serializing_value() const { return serializing_value_; }
  int32_t nth_a() const { return nth_.a; }
  int32_t nth_b() const { return nth_.b; }
  int32_t attribute_flag() const { return nth_.a; }
  QualifiedName* attribute() const { return attribute_; }
  // A type selector's name as written, when that differs from its matching (lower-cased) name.
  QualifiedName* written_tag() const { return written_tag_; }
  const RefString& argument() const { return argument_; }
  const SelectorList* nested_list() const { return nested_; }

  // Whether the 1-based `position` is one the An+B numbers select.
  bool MatchesAnPlusB(int32_t position) const;

 private:
  friend class Selector;
  SelectorExtraData() = default;
  static SelectorExtraData* Create(const RefString& value);
  static void Release(SelectorExtraData* data);

  int32_t count_ = 1;
  RefString matching_value_;
  RefString serializing_value_;
  struct {
    int32_t a = 0;  // the attribute flag for attribute kinds
    int32_t b = 0;
  } nth_;
  QualifiedName* attribute_ = nullptr;    // counted; the any-name until set; a type selector's name
  QualifiedName* written_tag_ = nullptr;  // counted; null unless a type selector's case differs
  RefString argument_;
  SelectorList* nested_ = nullptr;  // owned
};

class Selector {
 public:
  static constexpr uint32_t kLastInList = 1u << 16;
  static constexpr uint32_t kLastInComplex = 1u << 17;
  static constexpr uint32_t kHasExtraData = 1u << 18;
  static constexpr uint32_t kPageSelector = 1u << 19;
  static constexpr uint32_t kImplicitTag = 1u << 20;
  static constexpr uint32_t kRelationMark = 1u << 21;
  static constexpr uint32_t kCopiedBits = 0x3FFFFF;

  // A fresh record: relation 0, kind 0, pseudo type 0, last in its complex selector, null value.
  Selector() = default;
  ~Selector() {
    if (value_ != nullptr) Release();
  }
  Selector(const Selector&) = delete;
  Selector& operator=(const Selector&) = delete;

  uint32_t bits() const { return bits_; }
  uint32_t relation() const { return bits_ & 0xF; }
  uint32_t match() const { return (bits_ >> 4) & 0xF; }
  uint32_t pseudo_type() const { return (bits_ >> 8) & 0xFF; }
  bool IsLastInSelectorList() const { return (bits_ & kLastInList) != 0; }
  bool IsLastInComplexSelector() const { return (bits_ & kLastInComplex) != 0; }
  bool HasExtraData() const { return (bits_ & kHasExtraData) != 0; }
  bool IsPageSelector() const { return (bits_ & kPageSelector) != 0; }
  bool IsImplicitTag() const { return (bits_ & kImplicitTag) != 0; }
  bool HasRelationMark() const { return (bits_ & kRelationMark) != 0; }
  bool IsAttributeSelector() const { return match() >= kMatchAttributeExact; }

  void SetRelation(uint32_t relation) { bits_ = (bits_ & ~0xFu) | (relation & 0xF); }
  void SetMatch(uint32_t match) { bits_ = (bits_ & ~0xF0u) | ((match & 0xF) << 4); }
  void SetPseudoType(uint32_t type) { bits_ = (bits_ & ~0xFF00u) | ((type & 0xFF) << 8); }
  void SetFlag(uint32_t flag, bool on) { bits_ = on ? (bits_ | flag) : (bits_ & ~flag); }

  // Type selectors: the name (borrowed), lower-cased in an HTML document; and the name as
  // written, which elements of other namespaces than HTML match case-sensitively.
  QualifiedName* TagName() const;
  QualifiedName* WrittenTagName() const;
  // The value (id, class or pseudo name) as written; the matching value when it differs.
  RefString SerializingValue() const;
  RefString MatchingValue() const;
  SelectorExtraData* extra_data() const {
    return HasExtraData() ? static_cast<SelectorExtraData*>(value_) : nullptr;
  }
  // The nested selector list of the record, or null.
  const SelectorList* NestedList() const;

  // A type selector of `name` (a reference is added); `implicit` sets bit 20. A `written` name
  // other than `name` (the same name before it was lower-cased) is kept in extra data beside it.
  void InitTag(QualifiedName* name, bool implicit, QualifiedName* written = nullptr);
  // Stores `value` (interned). With `lower_case_matching` and an upper-case ASCII letter in the
  // value the record gets extra data whose matching value is the lower-cased text.
  void StoreValue(const RefString& value, bool lower_case_matching);
  void EnsureExtraData();
  // Takes over `list` (extra data is created).
  void AttachNestedList(SelectorList* list);
  void SetAttribute(QualifiedName* name, int32_t flag);
  void SetNth(int32_t a, int32_t b);
  void SetArgument(const RefString& argument);
  // Stores the name as value and resolves the pseudo type, checking it against the match kind.
  void ResolvePseudoName(const RefString& name, bool has_arguments);
  // The same for a name whose type PseudoTypeFromName already gave.
  void SetPseudoName(const RefString& name, uint32_t type);

  // The chain's `node` becomes a type selector of `name`, followed by the node's old record in
  // the same compound (relation 0) and the node's old successors (selector_builder.cc).
  static void PrependTag(SelectorBuilderNode* node, QualifiedName* name, bool implicit,
                         QualifiedName* written = nullptr);

  // Copies bits 0..21 and the value, adding one reference.
  void CopyFrom(const Selector& source);
  // Moves the record (the source becomes fresh).
  void MoveFrom(Selector* source);

  // Over the complex selector that starts at this record.
  uint32_t ComputeSpecificity() const;
  uint32_t SimpleSpecificity() const;
  uint32_t PageSpecificity() const;
  // Bit 0: may match an unvisited link; bit 1: may match a visited link.
  uint32_t LinkStateMask() const;
  bool IsSingleCompound() const;
  bool AnyRelationMark() const;
  bool UsesPseudoType86() const;
  bool UsesDeepRelation() const;
  bool UsesMarkOrPseudoType81Or86() const;
  // Whether the record may stand in a compound that must be one compound (host arguments).
  bool AllowedInSingleCompound() const;

  // The text of the complex selector that starts at this record, followed by `right_side`.
  // Compounds are written from the left, without recursion whatever their number.
  static RefString SerializeText(const Selector* first, const RefString& right_side);

 private:
  friend class SelectorList;
  void Release();

  uint32_t bits_ = kLastInComplex;
  void* value_ = nullptr;
};
static_assert(sizeof(Selector) == 16, "a selector record is 16 bytes");

// Operations over the flat arrays (partitioned memory, one owner).
struct SelectorArray {
  // The first record of the next complex selector, or null after the last.
  static const Selector* NextComplex(const Selector* record);
  // The number of records up to and including the one with bit 16.
  static uint32_t Length(const Selector* first);
  static Selector* Allocate(uint32_t count);
  static Selector* Copy(const Selector* source);
  // Releases every record and frees the block; null does nothing.
  static void Destroy(Selector* array);
};

// The owner of one array (null: no selectors). Move-only.
class SelectorList {
 public:
  SelectorList() = default;
  explicit SelectorList(Selector* adopted) : array_(adopted) {}
  SelectorList(SelectorList&& other) noexcept : array_(std::exchange(other.array_, nullptr)) {}
  SelectorList& operator=(SelectorList&& other) noexcept {
    if (this != &other) {
      if (array_ != nullptr) SelectorArray::Destroy(array_);
      array_ = std::exchange(other.array_, nullptr);
    }
    return *this;
  }
  // Optimization: a list moved from (a parse hands each one on a few times) calls nothing.
  ~SelectorList() {
    if (array_ != nullptr) SelectorArray::Destroy(array_);
  }

  bool IsValid() const { return array_ != nullptr; }
  const Selector* First() const { return array_; }
  Selector* MutableFirst() { return array_; }
  // The index of a record in the array.
  uint32_t IndexOf(const Selector* record) const { return static_cast<uint32_t>(record - array_); }
  uint32_t ComplexCount() const;
  SelectorList Copy() const;
  // Packs the chains into one array and consumes the vector, which must hold at least one node
  // (selector_builder.cc).
  static SelectorList AdoptSelectorVector(SelectorBuilderNodeVector* chains);
  Selector* Release() { return std::exchange(array_, nullptr); }
  // The text of the whole list: complex selectors joined by ", "; empty for no selectors.
  RefString ToText() const;

 private:
  Selector* array_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_CSS_SELECTORS_SELECTOR_H_
