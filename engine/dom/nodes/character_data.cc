/*
 * Implements the nodes that carry text, plus the document type node. The edit methods check their
 * offsets, build the new string with Splice, and hand it to SetDataAndUpdate, which stores it and
 * informs layout, the document, live ranges, mutation observers, the parent and finally script
 * listeners. That order matters, because listeners may edit the data again. Clones are built
 * through the factory functions, and document type nodes register with their document as they are
 * inserted and removed.
 */
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/nodes/character_data.h"

#include <string>
#include <type_traits>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/events/mutation_event.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/live_range_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"

namespace engine {
namespace {

RefString FixedText(const char* text) {
  // The node names are few and asked often: one interned record each.
  return InternedString(text).string();
}

LiveRangeHooks* g_live_range_hooks = nullptr;

// `text` with `removed` units at `offset` replaced by `inserted` (8-bit when both are).
RefString Splice(const RefString& text, uint32_t offset, uint32_t removed,
                 const RefString& inserted) {
  // Needs offset + removed <= length, which callers ensure by validating first. "abcdef" with
  // offset 2, removed 3 and inserted "XY" gives 6 - 3 + 2 = 5 units: "abXYf".
  uint32_t length = text.Length();
  uint32_t added = inserted.Length();
  // Computed in 64 bits, so that an oversized sum reaches the check below instead of wrapping to a
  // small allocation.
  uint64_t total = uint64_t{length} - removed + added;
  KILN_CHECK(total <= UINT32_MAX, "character data longer than 2^32 - 1 units");
  auto n = static_cast<uint32_t>(total);
  // Writes exactly n units: the head, the insertion, then the tail. The buffers below start
  // uninitialized, so a gap would expose garbage.
  auto fill = [&](auto* out) {
    using Unit = std::remove_pointer_t<decltype(out)>;
    uint32_t k = 0;
    for (uint32_t i = 0; i < offset; ++i) out[k++] = static_cast<Unit>(text[i]);
    for (uint32_t i = 0; i < added; ++i) out[k++] = static_cast<Unit>(inserted[i]);
    for (uint32_t i = offset + removed; i < length; ++i) out[k++] = static_cast<Unit>(text[i]);
  };
  // If either side is 16-bit the result is too, as narrowing could cut units. A 16-bit text stays
  // 16-bit even when its wide units are removed.
  if (text.Is8Bit() && inserted.Is8Bit()) {
    uint8_t* out = nullptr;
    RefString result = RefString::Adopt(runtime_base::MakeUninitializedStringRecord8(n, &out));
    fill(out);
    return result;
  }
  char16_t* out = nullptr;
  RefString result = RefString::Adopt(runtime_base::MakeUninitializedStringRecord16(n, &out));
  fill(out);
  return result;
}

std::string OffsetMessage(uint32_t offset, uint32_t length) {
  return "The offset " + std::to_string(offset) + " is larger than the node's length (" +
         std::to_string(length) + ").";
}

}  // namespace

// Returns the hooks in force before, so that a caller can put them back. The pointer is merely
// stored here, never deleted.
LiveRangeHooks* SetLiveRangeHooks(LiveRangeHooks* hooks) {
  LiveRangeHooks* previous = g_live_range_hooks;
  g_live_range_hooks = hooks;
  return previous;
}

LiveRangeHooks* GetLiveRangeHooks() { return g_live_range_hooks; }

// A text without units passes, since the loop finds nothing to reject. Other spaces, such as the
// no-break space, make it fail.
bool IsNullOrWhitespaceOnly(const RefString& text) {
  for (uint32_t i = 0; i < text.Length(); ++i) {
    char16_t c = text[i];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\f' && c != '\r') return false;
  }
  return true;
}

CharacterData::CharacterData(Document* document, const RefString& data, uint32_t flags)
    : Node(ScopeOf(document), flags) {
  StoreData(data);
}

// Turns null into the empty string so that data_ starts out non-null. It informs nobody, which
// suits the constructor.
void CharacterData::StoreData(const RefString& data) {
  if (data.IsNull()) {
    MakeRefString(&data_, "");
  } else {
    data_ = data;
  }
}

// An offset equal to the length is valid. For length 5, offset 3 with count 10 gives 2, offset 5
// gives 0, and offset 6 throws. On failure `effective_count` is not written, so callers must
// return at once.
bool CharacterData::ValidateOffsetAndCount(uint32_t offset, uint32_t count, uint32_t length,
                                           uint32_t* effective_count, BindingErrorState* errors) {
  if (offset > length) {
    errors->ThrowDomException(kIndexSizeErrorCode, OffsetMessage(offset, length).c_str());
    return false;
  }
  // Counts are never an error: a count past the end (or one whose sum wraps) stops at the end.
  uint32_t rest = length - offset;
  *effective_count = count > rest ? rest : count;
  return true;
}

// For "hello", offset 1 and count 3, the first cut leaves "ello" and the second removes 4 - 3 = 1
// unit at 3, giving "ell". On a bad offset the result is the null string.
RefString CharacterData::SubstringData(uint32_t offset, uint32_t count,
                                       BindingErrorState* errors) const {
  uint32_t effective = 0;
  if (!ValidateOffsetAndCount(offset, count, length(), &effective, errors)) return RefString();
  // The units before and after the substring are cut away.
  RefString tail = Splice(data_, 0, offset, RefString());
  return Splice(tail, effective, tail.Length() - effective, RefString());
}

void CharacterData::AppendData(const RefString& data) {
  uint32_t old_length = length();
  // Ranges need nothing: no boundary lies past the old end.
  SetDataAndUpdate(Splice(data_, old_length, 0, data), old_length, 0, data.Length(),
                   MutationSource::kScript, RangeChange{});
}

// Differs from AppendData by its source alone: the tree change notifier and the mutation events
// are skipped, while mutation records, the tree version and the parent's children change still
// happen.
void CharacterData::AppendDataQuietly(const RefString& data) {
  uint32_t old_length = length();
  SetDataAndUpdate(Splice(data_, old_length, 0, data), old_length, 0, data.Length(),
                   MutationSource::kQuiet, RangeChange{});
}

// With a count of 0 the validation reduces to the offset check.
void CharacterData::InsertData(uint32_t offset, const RefString& data, BindingErrorState* errors) {
  uint32_t unused = 0;
  if (!ValidateOffsetAndCount(offset, 0, length(), &unused, errors)) return;
  SetDataAndUpdate(Splice(data_, offset, 0, data), offset, 0, data.Length(),
                   MutationSource::kScript, RangeChange{offset, 0, data.Length(), false, true});
}

void CharacterData::DeleteData(uint32_t offset, uint32_t count, BindingErrorState* errors) {
  uint32_t effective = 0;
  if (!ValidateOffsetAndCount(offset, count, length(), &effective, errors)) return;
  // The clamped count goes everywhere, so ranges and observers never hear of units that did not
  // exist.
  SetDataAndUpdate(Splice(data_, offset, effective, RefString()), offset, effective, 0,
                   MutationSource::kScript, RangeChange{offset, effective, 0, true, false});
}

// Ranges hear of a removal and then an insertion at the same offset, whereas the data itself
// changes in one step.
void CharacterData::ReplaceData(uint32_t offset, uint32_t count, const RefString& data,
                                BindingErrorState* errors) {
  uint32_t effective = 0;
  if (!ValidateOffsetAndCount(offset, count, length(), &effective, errors)) return;
  SetDataAndUpdate(Splice(data_, offset, effective, data), offset, effective, data.Length(),
                   MutationSource::kScript,
                   RangeChange{offset, effective, data.Length(), true, true});
}

// A whole replacement is told to the ranges as a removal of the old text with no insertion, unlike
// ReplaceData. The notifier still receives the new length.
void CharacterData::SetData(const RefString& data) {
  RefString new_data = data;
  if (new_data.IsNull()) MakeRefString(&new_data, "");
  uint32_t old_length = length();
  SetDataAndUpdate(new_data, 0, old_length, new_data.Length(), MutationSource::kScript,
                   RangeChange{0, old_length, 0, true, false});
}

// Swaps the string record for its interned twin. The characters stay the same, so nobody is
// informed.
void CharacterData::AtomizeData() {
  if (data_.record() != nullptr && !data_.record()->IsInterned()) data_ = data_.ToInterned();
}

// Here `old_length` and `new_length` are the units replaced and inserted at `offset`, not the
// lengths of the whole data: appending "cd" to "ab" passes 2, 0 and 2.
void CharacterData::SetDataAndUpdate(const RefString& new_data, uint32_t offset,
                                     uint32_t old_length, uint32_t new_length,
                                     MutationSource source, const RangeChange& ranges) {
  // Holds on to the previous string, which the mutation record and the mutation event need after
  // data_ is overwritten.
  RefString old_data = data_;
  data_ = new_data;
  if (IsTextNode()) static_cast<Text*>(this)->UpdateLayoutNodeText(offset, old_length);
  Document* document = this->document();
  if (source == MutationSource::kScript && document != nullptr) {
    document->tree_change_notifier().NotifyCharacterDataUpdated(this, offset, old_length,
                                                                new_length);
  }
  // A node without a document has no version to raise and no ranges to move, but its records and
  // parent notice below still go out.
  if (document != nullptr) {
    document->IncrementTreeVersion();
    // Note: the live ranges follow the data before anyone else hears of the change, so that a
    // mutation listener that edits the data again finds them consistent with what it sees.
    if (ranges.tell_removal) document->DidRemoveText(this, ranges.offset, ranges.removed);
    if (ranges.tell_insertion) document->DidInsertText(this, ranges.offset, ranges.inserted);
  }
  DidModifyData(old_data, source);
  // A style-sheet instruction reads its new data.
  DidChangeData();
}

// Observers and probes come first, then the parent, and the synchronous events last, since their
// listeners can run script that changes the tree.
void CharacterData::DidModifyData(const RefString& old_data, MutationSource source) {
  DomServices::Current().mutations->QueueCharacterDataRecord(this, old_data);
  DomServices::Current().probes->DidModifyCharacterData(this);
  // A node without a parent skips this step.
  if (ParentNode* parent = parentNode()) {
    ChildrenChangeRecord change;
    change.type = ChildrenChangeRecord::kTextChanged;
    change.changed_node = this;
    change.sibling_before = previousSibling();
    change.sibling_after = nextSibling();
    change.source = ChildrenChangeRecord::kFromScript;
    parent->ChildrenChanged(change);
  }
  Document* document = this->document();
  // Mutation events are limited to script edits outside shadow trees. The listener checks avoid
  // creating events that nobody would receive.
  if (source == MutationSource::kScript && !IsInShadowTree() && document != nullptr) {
    if (document->HasListenerType(kCharacterDataModifiedListener)) {
      // `old_data` refers to the copy held by SetDataAndUpdate, so a nested edit from a listener
      // does not alter it.
      DispatchScopedEvent(
          MutationEvent::Create(kDomCharacterDataModifiedEvent, nullptr, old_data, data_));
    }
    if (document->HasListenerType(kSubtreeModifiedListener)) {
      DispatchScopedEvent(MutationEvent::Create(kDomSubtreeModifiedEvent, nullptr));
    }
  }
}

Text* Text::Create(Document* document, const RefString& data) {
  return MakeNode<Text>(document, data);
}

// The special construction flags are not carried over by Clone, which goes through Create and
// yields an ordinary text node.
Text* Text::CreateEditingText(Document* document, const RefString& data) {
  return MakeNode<Text>(document, data, kEditingTextConstructionFlags);
}

RefString Text::nodeName() const { return FixedText("#text"); }

Node* Text::Clone(bool) { return CloneWithData(data()); }

Text* Text::CloneWithData(const RefString& data) { return Create(document(), data); }

CdataSection* CdataSection::Create(Document* document, const RefString& data) {
  return MakeNode<CdataSection>(document, data);
}

RefString CdataSection::nodeName() const { return FixedText("#cdata-section"); }

Node* CdataSection::Clone(bool) { return Create(document(), data()); }

// Keeps the node a CDATA section where Text's own version would produce plain text.
Text* CdataSection::CloneWithData(const RefString& data) { return Create(document(), data); }

Comment* Comment::Create(Document* document, const RefString& data) {
  return MakeNode<Comment>(document, data);
}

RefString Comment::nodeName() const { return FixedText("#comment"); }

Node* Comment::Clone(bool) { return Create(document(), data()); }

DocumentType::DocumentType(Document* document, const RefString& name, const RefString& public_id,
                           const RefString& system_id)
    : Node(ScopeOf(document), kLeafConstructionFlags),
      name_(name),
      public_id_(public_id),
      system_id_(system_id) {}

// The copy belongs to the same document but is not its doctype until it is inserted.
Node* DocumentType::Clone(bool) {
  return MakeNode<DocumentType>(document(), name_, public_id_, system_id_);
}

// The base class runs first and supplies the result. The parent test restricts registration to a
// direct child of the document.
int32_t DocumentType::InsertedInto(ParentNode* insertion_point) {
  int32_t result = Node::InsertedInto(insertion_point);
  Document* document = this->document();
  if (document != nullptr && parentNode() == document) document->SetDoctype(this);
  return result;
}

void DocumentType::RemovedFrom(ParentNode* insertion_point) {
  Document* document = this->document();
  // The comparison protects the registration of another doctype: removing a node that is not the
  // current one leaves the document as it was.
  if (document != nullptr && document->doctype() == this) document->SetDoctype(nullptr);
  Node::RemovedFrom(insertion_point);
}


// The wrapper type records of the classes defined here; their bindings fill in the operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord CharacterData::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "CharacterData", kWrapperClassIdNode << 1};
// constinit demands constant initialization, so the records exist before any dynamic initializer
// runs; they are not const, because the bindings write to them later.
constinit WrapperTypeRecord Comment::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "Comment", kWrapperClassIdNode << 1};
constinit WrapperTypeRecord DocumentType::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "DocumentType", kWrapperClassIdNode << 1};
constinit WrapperTypeRecord Text::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "Text", kWrapperClassIdNode << 1};

}  // namespace engine
