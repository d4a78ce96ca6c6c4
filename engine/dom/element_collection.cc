/*
 * Keeps live lists of matching elements by walking the tree below a root on demand, with each
 * subclass supplying its rule through Matches. Item does the walking: it steps a cursor, current_
 * with current_index_, from one match to the next, and records the count when a step finds nothing
 * more. Length reuses that walk instead of counting by itself. The cursor and count hold only
 * while the tree stays as it was walked, so InvalidateCache must run before the next read once it
 * has changed.
 */
#include "engine/dom/element_collection.h"

#include "engine/dom/document.h"
#include "engine/dom/dom_names.h"
#include "engine/dom/element.h"
#include "engine/dom/element_attribute_store.h"
#include "engine/dom/node.h"
#include "engine/dom/shared_token_set.h"
#include "engine/dom/tree_traversal.h"
#include "engine/heap/ascii_case.h"

namespace engine {
namespace {

// Allocated on first use and never freed, so the reference stays valid even while other statics
// are destroyed at exit.
const InternedString& Wildcard() {
  static const InternedString* star = new InternedString("*");
  return *star;
}

}  // namespace

ElementCollection::ElementCollection(ParentNode* root, uint32_t type, uint32_t invalidation_type)
    : LiveListBase(root, type, invalidation_type, /*in_all_lists_set=*/false) {}

const WrapperTypeRecord* ElementCollection::GetWrapperTypeRecord() const {
  return IsNodeList() ? &NodeListWrapperRecord() : &HtmlCollectionWrapperRecord();
}

// The cursor is traced so that the element it points at stays alive between two reads.
void ElementCollection::Trace(GcTracer* tracer) const {
  tracer->TraceMember(current_);
  LiveListBase::Trace(tracer);
}

// count_ may keep its old value, since it is read only while count_valid_ is true.
void ElementCollection::InvalidateCache() {
  current_ = nullptr;
  current_index_ = 0;
  count_valid_ = false;
}

Element* ElementCollection::FirstMatch() const {
  for (Element* element = TreeTraversal::FirstElementWithin(root()); element != nullptr;
       element = TreeTraversal::NextElementWithin(element, root())) {
    if (Matches(*element)) return element;
  }
  return nullptr;
}

// Starts strictly after `after`, which must lie below the root; the element itself is not tested
// again.
Element* ElementCollection::NextMatch(const Element* after) const {
  for (Element* element = TreeTraversal::NextElementWithin(after, root()); element != nullptr;
       element = TreeTraversal::NextElementWithin(element, root())) {
    if (Matches(*element)) return element;
  }
  return nullptr;
}

// Returns null past the end. With matches A, B, C and no cache, Item(2) starts at A and steps
// twice; Item(1) then lies behind the cursor and starts over at A; Item(5) steps to C, finds no
// more and records a count of 3.
Node* ElementCollection::Item(uint32_t index) {
  // Once the end is known, an index past it costs no walk.
  if (count_valid_ && index >= count_) return nullptr;
  if (current_ == nullptr || index < current_index_) {
    current_ = FirstMatch();
    current_index_ = 0;
    if (current_ == nullptr) {
      count_ = 0;
      count_valid_ = true;
      return nullptr;
    }
  }
  while (current_index_ < index) {
    Element* next = NextMatch(current_);
    if (next == nullptr) {
      // The cursor stays on the last match, so its index plus one is the count, and a following
      // read of the last item needs no step.
      count_ = current_index_ + 1;
      count_valid_ = true;
      return nullptr;
    }
    current_ = next;
    ++current_index_;
  }
  return current_;
}

uint32_t ElementCollection::Length() {
  // An index no walk reaches, so Item runs off the end and sets count_ as a side effect, or sets
  // it to 0 when nothing matches.
  if (!count_valid_) Item(UINT32_MAX);
  return count_;
}

// Tag names. --------------------------------------------------------------------------------------

TagNameCollection::TagNameCollection(ParentNode* root, const InternedString& namespace_uri,
                                     const InternedString& local_name)
    : ElementCollection(root, kTagNameCollectionType, 0),
      namespace_uri_(namespace_uri),
      local_name_(local_name),
      by_qualified_name_(false) {}

// The type constant in second place selects the protected constructor rather than the one taking a
// namespace.
TagNameCollection::TagNameCollection(ParentNode* root, const InternedString& qualified_name)
    : TagNameCollection(root, kTagNameCollectionType, qualified_name) {}

TagNameCollection::TagNameCollection(ParentNode* root, uint32_t type, const InternedString& name)
    : ElementCollection(root, type, 0),
      namespace_uri_(Wildcard()),
      local_name_(name),
      by_qualified_name_(true) {}

namespace {

// Whether the element's qualified name text ("prefix:local", or the local name) is `name`.
bool QualifiedTextIs(const Element& element, const InternedString& name) {
  // Without a prefix the local name is the whole qualified name, so no text has to be built.
  if (element.prefix().string().IsEmpty()) {
    return element.localName() == name;
  }
  return InternedString(element.TagQName()->ToString()) == name;
}

}  // namespace

// A qualified-name collection is decided by the first two tests and never reaches the namespace.
// Otherwise the local name must pass first, then the namespace, each skipped when it is the
// wildcard.
bool TagNameCollection::Matches(const Element& element) const {
  if (local_name_ == Wildcard() && by_qualified_name_) return true;
  if (by_qualified_name_) return QualifiedTextIs(element, local_name_);
  if (!(local_name_ == Wildcard()) && !(element.localName() == local_name_)) return false;
  if (namespace_uri_ == Wildcard()) return true;
  // The empty namespace argument stands for no namespace.
  const InternedString& own = element.namespaceURI();
  if (namespace_uri_.string().IsEmpty()) {
    return own.string().IsEmpty();
  }
  return own == namespace_uri_;
}

// Both spellings are kept: for "DIV", name() stays "DIV" and lowered_name_ is "div". Lowering once
// here saves doing it for each element tested.
HtmlTagNameCollection::HtmlTagNameCollection(ParentNode* root, const InternedString& qualified_name)
    : TagNameCollection(root, kHtmlTagNameCollectionType, qualified_name),
      lowered_name_(AsciiLowerCase(qualified_name.string())) {}

bool HtmlTagNameCollection::Matches(const Element& element) const {
  if (name() == Wildcard()) return true;
  if (element.IsHtmlElement()) return QualifiedTextIs(element, lowered_name_);
  return QualifiedTextIs(element, name());
}

// Class names. ------------------------------------------------------------------------------------

ClassNameCollection::ClassNameCollection(ParentNode* root, const InternedString& class_names)
    : ElementCollection(root, kClassNameCollectionType, 1), argument_(class_names) {
  // The case mode is chosen once, when the collection is made; a root without a document gets mode
  // 0.
  Document* document = root->document();
  int32_t case_mode = document != nullptr && document->InQuirksMode() ? 1 : 0;
  SharedTokenSet::Set(&classes_, class_names, case_mode);
}

// Gives back the token set that the constructor's Set call stored.
ClassNameCollection::~ClassNameCollection() { SharedTokenSet::Release(&classes_); }

bool ClassNameCollection::Matches(const Element& element) const {
  // An argument without classes selects nothing, so ContainsAll is not asked about a null or empty
  // set.
  if (classes_ == nullptr || classes_->size() == 0) return false;
  const ElementAttributeStore* store = element.attribute_store();
  if (store == nullptr || store->class_tokens() == nullptr) return false;
  return store->class_tokens()->ContainsAll(classes_);
}

// Names. ------------------------------------------------------------------------------------------

NameNodeList::NameNodeList(ParentNode* root, const InternedString& name)
    : ElementCollection(root, kNameNodeListType, 3), name_(name) {}

bool NameNodeList::Matches(const Element& element) const {
  // The flag test spares elements without a name attribute the lookup and the interning below.
  if (!element.IsHtmlElement() || !element.HasFlag(kNodeHasNameAttribute)) return false;
  return InternedString(element.GetStoredAttribute(GetDomNames().name_attr)) == name_;
}

}  // namespace engine
