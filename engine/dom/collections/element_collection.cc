/*
 * Selects elements of a live DOM tree by a matching rule and serves them by index, by length, and
 * by id or name. The base class supplies the tree walks; a subclass normally supplies just
 * Matches, while the table rows replace the walks too because their order is not tree order. Index
 * reads go through cache_, which calls back into those walks. Named reads first fill named_items_
 * from the indexed items and then look names up by interned record. Both caches describe one state
 * of the tree, so InvalidateCache drops them together.
 */
#include "engine/dom/collections/element_collection.h"
#include "engine/dom/collections/html_collection_record.h"

#include <string.h>

#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/shared_token_set.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/dom/nodes/live_collection_hooks.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/heap/ascii_case.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// The node before `node` in tree order, or null at `root`.
Node* PreviousNodeWithin(const Node* node, const Node* root) {
  // The root check comes first so that the walk cannot leave the subtree through the root's own
  // siblings or parent. For the root's first child the answer is the root itself, which is why
  // callers also stop at `node == root`.
  if (node == root) return nullptr;
  if (Node* sibling = node->previousSibling()) return TreeTraversal::DeepestLastDescendant(sibling);
  return node->parentNode();
}

// Built on first use and not destroyed, so a reference to it stays usable for the life of the
// process.
const InternedString& Wildcard() {
  static const InternedString* star = new InternedString("*");
  return *star;
}

}  // namespace

// The tree-scope flag is also handed to the base as its in-all-lists setting, so the two cannot
// differ for a collection.
ElementCollection::ElementCollection(ParentNode* owner, uint32_t type, uint32_t invalidation_type,
                                     bool children_only, bool rooted_at_tree_scope)
    : LiveListBase(owner, type, invalidation_type, /*in_all_lists_set=*/rooted_at_tree_scope),
      children_only_(children_only),
      rooted_at_tree_scope_(rooted_at_tree_scope) {}

ElementCollection::~ElementCollection() = default;

const WrapperTypeRecord* ElementCollection::GetWrapperTypeRecord() const {
  return IsNodeList() ? &NodeListWrapperRecord() : &HtmlCollectionWrapperRecord();
}

// Both maps are keyed by the interned string's record, so a lookup compares identities rather than
// text. Several elements may share an id or a name; a bucket's vector holds them in item order,
// which lets front() stand for the first match.
struct ElementCollection::NamedItemCache {
  using Map = OpenHashTable<InternedStringKeyTraits, std::vector<Element*>>;
  Map ids;
  Map names;
};

void ElementCollection::Trace(GcTracer* tracer) const {
  cache_.Trace(tracer);
  // The vectors hold plain Element pointers that the collector cannot find by itself, so each one
  // is reported here. The maps exist only after a named read.
  if (named_items_ != nullptr) {
    for (auto* map : {&named_items_->ids, &named_items_->names}) {
      map->ForEach([tracer](auto& bucket) {
        for (Element* element : bucket.value) tracer->TraceMember(element);
      });
    }
  }
  LiveListBase::Trace(tracer);
}

// The named map is built from the indexed items, so keeping it after the index cache is dropped
// could answer with elements that no longer belong to the collection.
void ElementCollection::InvalidateCache() {
  cache_.Invalidate();
  named_items_.reset();
}

// Worked out on each call rather than stored, because the owner may move in or out of a tree scope
// during the collection's life. An owner outside a scope falls back to itself, and only its own
// descendants are then walked.
Node* ElementCollection::TraversalRoot() const {
  Node* owner = root();
  if (rooted_at_tree_scope_ && owner->IsInTreeScope() && owner->scope() != nullptr) {
    return owner->scope()->root_node();
  }
  return owner;
}

// The root itself is not a candidate in either branch; the search starts with its children or
// descendants.
Element* ElementCollection::FirstItem() const {
  Node* root = TraversalRoot();
  if (children_only_) {
    for (Node* child = root->firstChild(); child != nullptr; child = child->nextSibling()) {
      if (child->IsElementNode() && Matches(static_cast<Element&>(*child))) {
        return static_cast<Element*>(child);
      }
    }
    return nullptr;
  }
  // Tree order puts a parent before its descendants, so an outer match is returned before one
  // nested in it.
  for (Element* element = TreeTraversal::FirstElementWithin(root); element != nullptr;
       element = TreeTraversal::NextElementWithin(element, root)) {
    if (Matches(*element)) return element;
  }
  return nullptr;
}

Element* ElementCollection::LastItem() const {
  Node* root = TraversalRoot();
  if (children_only_) {
    for (Node* child = root->lastChild(); child != nullptr; child = child->previousSibling()) {
      if (child->IsElementNode() && Matches(static_cast<Element&>(*child))) {
        return static_cast<Element*>(child);
      }
    }
    return nullptr;
  }
  // Walks tree order backwards. With root holding A (which holds A1) and B, the nodes visited are
  // B, A1, A, and the walk ends on reaching root. A root without children must end at once, which
  // the `node != root` test covers.
  for (Node* node = TreeTraversal::DeepestLastDescendant(root); node != nullptr && node != root;
       node = PreviousNodeWithin(node, root)) {
    if (node->IsElementNode() && Matches(static_cast<Element&>(*node))) {
      return static_cast<Element*>(node);
    }
  }
  return nullptr;
}

Element* ElementCollection::NextItem(const Element& item) const {
  if (children_only_) {
    // Siblings are followed without looking at the root, so `item` must be a child of it, as the
    // items of a children-only collection are.
    for (Node* node = item.nextSibling(); node != nullptr; node = node->nextSibling()) {
      if (node->IsElementNode() && Matches(static_cast<Element&>(*node))) {
        return static_cast<Element*>(node);
      }
    }
    return nullptr;
  }
  Node* root = TraversalRoot();
  // The walk goes into the item's own descendants first, so matches nested in a match are items as
  // well.
  for (Element* element = TreeTraversal::NextElementWithin(&item, root); element != nullptr;
       element = TreeTraversal::NextElementWithin(element, root)) {
    if (Matches(*element)) return element;
  }
  return nullptr;
}

Element* ElementCollection::PreviousItem(const Element& item) const {
  if (children_only_) {
    for (Node* node = item.previousSibling(); node != nullptr; node = node->previousSibling()) {
      if (node->IsElementNode() && Matches(static_cast<Element&>(*node))) {
        return static_cast<Element*>(node);
      }
    }
    return nullptr;
  }
  // Mirrors NextItem: the two must agree on one order, or an index reached from behind would name
  // a different element than the same index reached from the front.
  Node* root = TraversalRoot();
  for (Node* node = PreviousNodeWithin(&item, root); node != nullptr && node != root;
       node = PreviousNodeWithin(node, root)) {
    if (node->IsElementNode() && Matches(static_cast<Element&>(*node))) {
      return static_cast<Element*>(node);
    }
  }
  return nullptr;
}

// The cache gets this object as its item source and moves with the virtual walks, so a subclass
// changes the item order by overriding those and not this method. The walks must not call Item or
// Length themselves, since the cache is in the middle of answering when it runs them.
Node* ElementCollection::Item(uint32_t index) { return cache_.NodeAt(*this, index); }

uint32_t ElementCollection::Length() { return cache_.Length(*this); }

namespace {

// The tag is compared exactly as given, so callers pass it in lower case. An element of another
// namespace with the same local name, such as an SVG `a`, does not pass.
bool IsHtmlTag(const Element& element, const char* tag) {
  return element.IsHtmlElement() && element.localName().string().EqualsCString(tag);
}

// The HTML elements whose name makes them a named item of the all-elements collection.
bool IsNameVisibleInAllCollection(const Element& element) {
  static const char* const kTags[] = {"a",     "applet",   "button", "embed",  "form",
                                      "frame", "frameset", "iframe", "img",    "input",
                                      "map",   "meta",     "object", "select", "textarea"};
  for (const char* tag : kTags) {
    if (IsHtmlTag(element, tag)) return true;
  }
  return false;
}

InternedString AttributeValue(const Element& element, QualifiedName* name) {
  return InternedString(element.GetStoredAttribute(name));
}

}  // namespace

void ElementCollection::UpdateIdNameCache() {
  // Note: only collections whose caches are dropped on id and name changes keep their named
  // items; the others would answer from a stale map after such a change, so they build it anew.
  uint32_t type = invalidation_type();
  bool follows_ids_and_names = type == 2 || type == 5 || type == 7;
  // For the other types each named read walks the items again and replaces the map. A loop of
  // named reads over document.images, whose type is 0, therefore costs one pass over the
  // collection per read.
  if (named_items_ != nullptr && follows_ids_and_names) return;
  auto cache = std::make_unique<NamedItemCache>();
  const DomNames& names = GetDomNames();
  // The length is asked before the items because that makes the index cache keep all of them, and
  // the Item calls below then need no further walking.
  uint32_t length = Length();
  for (uint32_t i = 0; i < length; ++i) {
    Element* element = static_cast<Element*>(Item(i));
    InternedString id = AttributeValue(*element, names.id_attr);
    // Add yields the bucket for the id whether or not it already existed, so a duplicate id
    // appends to the same vector and item order is kept.
    if (!id.string().IsEmpty()) cache->ids.Add(id.record()).first->value.push_back(element);
    if (!element->IsHtmlElement()) continue;
    InternedString name = AttributeValue(*element, names.name_attr);
    // An element whose name equals its id is filed under ids alone. With id "x" and name "x" in
    // both maps it would appear twice in CollectNamedItems and take two positions in NamedItemAt.
    if (name.string().IsEmpty() || name == id) continue;
    if (kind() == kDocumentAllCollection && !IsNameVisibleInAllCollection(*element)) continue;
    cache->names.Add(name.record()).first->value.push_back(element);
  }
  named_items_ = std::move(cache);
}

Element* ElementCollection::NamedItem(const InternedString& key) {
  if (key.IsNull() || key.string().IsEmpty()) return nullptr;
  UpdateIdNameCache();
  // Ids are searched first over the whole collection, so an element late in the tree with the id
  // wins over an earlier one that merely has the name. A bucket is created only together with a
  // pushed element, so front() has one to return.
  if (auto* found = named_items_->ids.Find(key.record())) return found->value.front();
  if (auto* found = named_items_->names.Find(key.record())) return found->value.front();
  return nullptr;
}

Element* ElementCollection::NamedItemAt(const InternedString& name, uint32_t index) {
  if (name.IsNull() || name.string().IsEmpty()) return nullptr;
  UpdateIdNameCache();
  // The index runs over the items whose id is the name, then over those whose name is.
  for (auto* map : {&named_items_->ids, &named_items_->names}) {
    auto* found = map->Find(name.record());
    if (found == nullptr) continue;
    if (index < found->value.size()) return found->value[index];
    // Turns the index into a position in the next map. With two items by id and one by name, index
    // 2 fails the first size test, becomes 0 and picks the name match. The subtraction cannot
    // wrap, because the test above has shown the index to be at least the size.
    index -= static_cast<uint32_t>(found->value.size());
  }
  return nullptr;
}

void ElementCollection::CollectNamedItems(const InternedString& name, std::vector<Element*>* out) {
  if (name.IsNull() || name.string().IsEmpty()) return;
  UpdateIdNameCache();
  for (auto* map : {&named_items_->ids, &named_items_->names}) {
    if (auto* found = map->Find(name.record())) {
      // Appends without clearing, so whatever the caller already has in `out` stays in front.
      out->insert(out->end(), found->value.begin(), found->value.end());
    }
  }
}

// Reads the attributes directly instead of going through the named map, since the map has no order
// across its keys. The two must apply the same filters, or a listed name would fail to resolve in
// NamedItem.
std::vector<RefString> ElementCollection::SupportedPropertyNames() {
  std::vector<RefString> result;
  std::vector<RefStringRecord*> seen;
  auto add = [&](const InternedString& value) {
    if (value.string().IsEmpty()) return;
    // Equal interned strings share one record, so comparing pointers finds duplicates. The scan is
    // linear in the names found so far, which makes the whole listing quadratic in the number of
    // distinct names.
    for (RefStringRecord* record : seen) {
      if (record == value.record()) return;
    }
    seen.push_back(value.record());
    result.push_back(value.string());
  };
  const DomNames& names = GetDomNames();
  uint32_t length = Length();
  for (uint32_t i = 0; i < length; ++i) {
    Element* element = static_cast<Element*>(Item(i));
    // An element's id goes in before its name. For an `a` with id "x" and name "y", followed by an
    // `img` named "x", the result is x, y.
    add(AttributeValue(*element, names.id_attr));
    if (!element->IsHtmlElement()) continue;
    if (kind() == kDocumentAllCollection && !IsNameVisibleInAllCollection(*element)) continue;
    add(AttributeValue(*element, names.name_attr));
  }
  return result;
}

// The HTML Standard's collections. ----------------------------------------------------------------

namespace {

bool KindIsRootedAtTreeScope(uint32_t kind, const ParentNode* owner) {
  // Relies on the numbering of the kinds: 0 to 7 are the document-wide collections. A new kind
  // numbered in that range would be rooted at the tree scope without being mentioned here.
  if (kind <= kDocumentAllCollection) return true;
  if (kind == kWindowNamedItemsCollection || kind == kDocumentNamedItemsCollection) return true;
  if (kind == kFormControlsCollection) {
    // A fieldset's controls are sought below the fieldset; for another owner, such as a form, the
    // walk covers the owner's whole tree scope.
    return !(owner->IsElementNode() && IsHtmlTag(static_cast<const Element&>(*owner), "fieldset"));
  }
  return false;
}

// Select options are absent from this list although many are direct children, because options
// inside an optgroup are one level deeper. That kind walks all descendants and leaves the depth to
// IsSelectOptionItem.
bool KindIsChildrenOnly(uint32_t kind) {
  return kind == kChildrenCollection || kind == kTableBodiesCollection ||
         kind == kSectionRowsCollection || kind == kRowCellsCollection;
}

bool HasAttribute(const Element& element, QualifiedName* name) {
  // Tests for null and not for emptiness, so an attribute stored with an empty value still counts
  // as present.
  return !element.GetStoredAttribute(name).IsNull();
}

QualifiedName* NamedAttribute(const char* local) {
  // Interned once per process: the attribute names the collection tests read.
  static std::vector<std::pair<const char*, QualifiedName*>>* names =
      new std::vector<std::pair<const char*, QualifiedName*>>();
  for (auto& [text, name] : *names) {
    if (strcmp(text, local) == 0) return name;
  }
  // The text pointer is stored without copying, so `local` has to outlive the process's use of
  // this table; the callers here pass string literals. The returned QualifiedName pointer does not
  // point into the vector and stays valid when the vector grows.
  names->push_back({local, AttributeName(local)});
  return names->back().second;
}

// An embed or object is exposed when no object element above it shows it as fallback.
bool IsExposed(const Element& element) {
  // Goes up through every ancestor and does not stop at a collection's root, so an object element
  // enclosing the root hides the element as well.
  for (Node* node = element.parentNode(); node != nullptr; node = node->parentNode()) {
    if (node->IsElementNode() && IsHtmlTag(static_cast<Element&>(*node), "object")) return false;
  }
  return true;
}

// An option of a select: a child of the root, or of an optgroup child of the root.
bool IsSelectOptionItem(const Element& element, const Node* root) {
  if (!IsHtmlTag(element, "option")) return false;
  Node* parent = element.parentNode();
  if (parent == nullptr) return false;
  if (parent == root) return true;
  // One level of optgroup is accepted and no other wrapper. An option in select > optgroup
  // qualifies; one in select > div or in an optgroup nested in another optgroup does not.
  if (!parent->IsElementNode() || !IsHtmlTag(static_cast<Element&>(*parent), "optgroup")) {
    return false;
  }
  return parent->parentNode() == root;
}

// The listed elements a form's or fieldset's controls collection holds.
bool IsFormControl(const Element& element) {
  static const char* const kListed[] = {"button", "fieldset", "input",   "object",
                                        "output", "select",   "textarea"};
  for (const char* tag : kListed) {
    if (!IsHtmlTag(element, tag)) continue;
    // Image buttons are left out, as the HTML Standard's form controls collection does.
    if (strcmp(tag, "input") == 0) {
      RefString type = element.GetStoredAttribute(NamedAttribute("type"));
      // The value is lower-cased first, so type="IMAGE" is left out like "image". An input with no
      // type attribute is kept.
      if (!type.IsNull() && AsciiLowerCase(type).EqualsCString("image")) return false;
    }
    return true;
  }
  return false;
}

}  // namespace

// A kind whose test reads an attribute needs a type that follows that attribute, or its cached
// items outlive a change to it: links read href and get 6, anchors read name and get 3.
// UpdateIdNameCache depends on these numbers too, as it keeps the named map for types 2, 5 and 7.
uint32_t HtmlElementCollection::InvalidationTypeForKind(uint32_t kind) {
  switch (kind) {
    case kDocumentAppletsCollection:
    case kSelectedOptionsCollection:
    case kDataListOptionsCollection:
      return 7;
    case kDocumentLinksCollection:
      return 6;
    case kDocumentAnchorsCollection:
      return 3;
    case kFormControlsCollection:
      return 5;
    case kWindowNamedItemsCollection:
    case kDocumentNamedItemsCollection:
      return 2;
    case kClassNameCollectionType:
      return 1;
    default:
      return 0;
  }
}

HtmlElementCollection::HtmlElementCollection(ParentNode* owner, uint32_t kind,
                                             const InternedString& name)
    : ElementCollection(owner, kind, InvalidationTypeForKind(kind), KindIsChildrenOnly(kind),
                        KindIsRootedAtTreeScope(kind, owner)),
      name_(name) {}

// Allocates a new collection on each call and looks for no existing one, so reuse is up to the
// caller.
ElementCollection* CreateNameCollectionA(ParentNode* root, const InternedString& name) {
  return MakeGarbageCollected<HtmlElementCollection>(root, kDocumentNamedItemsCollection, name);
}

ElementCollection* CreateNameCollectionB(ParentNode* root, const InternedString& name) {
  return MakeGarbageCollected<HtmlElementCollection>(root, kWindowNamedItemsCollection, name);
}

bool HtmlElementCollection::Matches(const Element& element) const {
  switch (kind()) {
    case kDocumentAllCollection:
    case kChildrenCollection:
      return true;
    case kWindowNamedItemsCollection: {
      const DomNames& names = GetDomNames();
      // A name attribute counts for these four tags, whereas an id counts on any element,
      // including those outside the HTML namespace. That is why this kind is decided here and not
      // behind the HTML check of the default branch.
      if (IsHtmlTag(element, "img") || IsHtmlTag(element, "form") || IsHtmlTag(element, "embed") ||
          IsHtmlTag(element, "object")) {
        if (AttributeValue(element, names.name_attr) == name_) return true;
      }
      return !name_.string().IsEmpty() && AttributeValue(element, names.id_attr) == name_;
    }
    default:
      // The remaining kinds hold HTML elements only, and a kind that HtmlElementMatches does not
      // know matches nothing.
      return element.IsHtmlElement() && HtmlElementMatches(element);
  }
}

bool HtmlElementCollection::HtmlElementMatches(const Element& element) const {
  const DomNames& names = GetDomNames();
  switch (kind()) {
    case kDocumentImagesCollection:
      return IsHtmlTag(element, "img");
    case kDocumentAppletsCollection:
      // The tag test must come first: it establishes that the element is an HTML element, which
      // the cast depends on.
      return IsHtmlTag(element, "object") &&
             static_cast<const HtmlElement&>(element).ContainsApplet();
    case kDocumentEmbedsCollection:
      return IsHtmlTag(element, "embed");
    case kDocumentFormsCollection:
      return IsHtmlTag(element, "form");
    case kDocumentLinksCollection:
      return (IsHtmlTag(element, "a") || IsHtmlTag(element, "area")) &&
             HasAttribute(element, NamedAttribute("href"));
    case kDocumentAnchorsCollection:
      return IsHtmlTag(element, "a") && HasAttribute(element, names.name_attr);
    case kDocumentScriptsCollection:
      return IsHtmlTag(element, "script");
    case kTableBodiesCollection:
      return IsHtmlTag(element, "tbody");
    case kSectionRowsCollection:
      return IsHtmlTag(element, "tr");
    case kRowCellsCollection:
      return IsHtmlTag(element, "td") || IsHtmlTag(element, "th");
    case kSelectOptionsCollection:
      // This kind is not rooted at the tree scope, so TraversalRoot is the owner itself and the
      // depth test is made against the owner.
      return IsSelectOptionItem(element, TraversalRoot());
    case kSelectedOptionsCollection:
      // The form layer registers a select's own list, which reads the options' selectedness;
      // without it (a node tree without the HTML classes) the selected attribute stands in.
      return IsHtmlTag(element, "option") && HasAttribute(element, NamedAttribute("selected"));
    case kDataListOptionsCollection:
      return IsHtmlTag(element, "option");
    case kMapAreasCollection:
      return IsHtmlTag(element, "area");
    case kFormControlsCollection:
      return IsFormControl(element);
    case kDocumentNamedItemsCollection: {
      bool by_name = AttributeValue(element, names.name_attr) == name_;
      bool by_id = AttributeValue(element, names.id_attr) == name_;
      // The empty name is refused before either comparison is used, since an element lacking the
      // attribute could compare equal to it.
      if (name_.string().IsEmpty()) return false;
      if (IsHtmlTag(element, "form") || IsHtmlTag(element, "iframe")) return by_name;
      if (IsHtmlTag(element, "embed")) return by_name && IsExposed(element);
      if (IsHtmlTag(element, "object")) return (by_name || by_id) && IsExposed(element);
      if (IsHtmlTag(element, "img")) {
        // An id alone does not expose an image on the document; it must carry a name attribute as
        // well. An `img` with id "logo" and no name is thus found by the window's collection for
        // "logo" but not by the document's.
        return by_name || (by_id && element.HasFlag(kNodeHasNameAttribute));
      }
      return false;
    }
    default:
      return false;
  }
}

// Table rows. -------------------------------------------------------------------------------------

namespace {

// Accepts null, so the row walks can pass a parent or sibling without checking it first.
bool IsHtmlElementTagged(const Node* node, const char* tag) {
  return node != nullptr && node->IsElementNode() &&
         static_cast<const Element*>(node)->IsHtmlElement() &&
         IsHtmlTag(static_cast<const Element&>(*node), tag);
}

Element* FirstRowChild(const Node* section) {
  // Looks at direct children only, so rows of a table nested in a cell are not picked up. Null
  // means a section without rows, and the callers then go on to the next section.
  for (Node* child = section->firstChild(); child != nullptr; child = child->nextSibling()) {
    if (IsHtmlElementTagged(child, "tr")) return static_cast<Element*>(child);
  }
  return nullptr;
}

Element* LastRowChild(const Node* section) {
  for (Node* child = section->lastChild(); child != nullptr; child = child->previousSibling()) {
    if (IsHtmlElementTagged(child, "tr")) return static_cast<Element*>(child);
  }
  return nullptr;
}

Element* NextRowSibling(const Node* row) {
  for (Node* next = row->nextSibling(); next != nullptr; next = next->nextSibling()) {
    if (IsHtmlElementTagged(next, "tr")) return static_cast<Element*>(next);
  }
  return nullptr;
}

// Whether `row`'s parent is an HTML section of `tag`.
bool LiesIn(const Element* row, const char* tag) {
  // A null row lies in no section, which lets RowAfter ask about `previous` before knowing whether
  // there is one.
  return row != nullptr && IsHtmlElementTagged(row->parentNode(), tag);
}

}  // namespace

// Keeps no state: the place in the walk is derived from `previous`'s parent, and the head, body
// and foot phases are then tried in turn. For a table with the children tfoot(f), tbody(b),
// thead(h), tr(r), repeated calls give h, b, r, f and then null.
Element* TableRowsCollection::RowAfter(const Node& table, const Element* previous) {
  // A row inside a section continues with its next sibling row.
  if (previous != nullptr && previous->parentNode() != &table) {
    // Rows that are direct children of the table must not take this shortcut. With the children
    // tr1, tbody(tr2), tr3, the next sibling row of tr1 is tr3, and tr2 would be skipped.
    if (Element* next = NextRowSibling(previous)) return next;
  }
  // Head rows: the first head section after the place, with a row.
  const Node* start = nullptr;
  bool has_start = true;
  if (previous == nullptr) {
    start = table.firstChild();
  } else if (LiesIn(previous, "thead")) {
    // The section of `previous` has no further row at this point, so the search resumes after the
    // section itself.
    start = previous->parentNode()->nextSibling();
  } else {
    // A row of a body, a foot or the table itself is past the head group, so the head sections are
    // not searched again.
    has_start = false;
  }
  if (has_start) {
    for (const Node* child = start; child != nullptr; child = child->nextSibling()) {
      if (!IsHtmlElementTagged(child, "thead")) continue;
      if (Element* row = FirstRowChild(child)) return row;
    }
  }
  // Body rows and rows of the table itself, in tree order.
  has_start = true;
  if (previous == nullptr || LiesIn(previous, "thead")) {
    // After the last head row the body search starts from the table's first child and not from the
    // head's place, because a body may stand before the head in the tree.
    start = table.firstChild();
  } else if (previous->parentNode() == &table) {
    start = previous->nextSibling();
  } else if (LiesIn(previous, "tbody")) {
    start = previous->parentNode()->nextSibling();
  } else {
    // Reached for a foot row: the bodies are finished, and searching them again would make the
    // walk loop.
    has_start = false;
  }
  if (has_start) {
    for (const Node* child = start; child != nullptr; child = child->nextSibling()) {
      if (IsHtmlElementTagged(child, "tr")) return static_cast<Element*>(const_cast<Node*>(child));
      if (!IsHtmlElementTagged(child, "tbody")) continue;
      if (Element* row = FirstRowChild(child)) return row;
    }
  }
  // Foot rows.
  start = LiesIn(previous, "tfoot") ? previous->parentNode()->nextSibling() : table.firstChild();
  // From a foot row the search goes on behind its section; from anywhere else it starts at the
  // table's first child, since a foot may precede the bodies.
  for (const Node* child = start; child != nullptr; child = child->nextSibling()) {
    if (!IsHtmlElementTagged(child, "tfoot")) continue;
    if (Element* row = FirstRowChild(child)) return row;
  }
  return nullptr;
}

// Runs the groups of RowAfter in reverse: feet, then bodies with the table's own rows, then heads,
// each from the last child. It has to name the row after which RowAfter answers null, so a change
// to the order in one must be made in the other.
Element* TableRowsCollection::LastRow(const Node& table) {
  for (Node* child = table.lastChild(); child != nullptr; child = child->previousSibling()) {
    if (!IsHtmlElementTagged(child, "tfoot")) continue;
    if (Element* row = LastRowChild(child)) return row;
  }
  for (Node* child = table.lastChild(); child != nullptr; child = child->previousSibling()) {
    if (IsHtmlElementTagged(child, "tr")) return static_cast<Element*>(child);
    if (!IsHtmlElementTagged(child, "tbody")) continue;
    if (Element* row = LastRowChild(child)) return row;
  }
  for (Node* child = table.lastChild(); child != nullptr; child = child->previousSibling()) {
    if (!IsHtmlElementTagged(child, "thead")) continue;
    if (Element* row = LastRowChild(child)) return row;
  }
  return nullptr;
}

TableRowsCollection::TableRowsCollection(ParentNode* table)
    : ElementCollection(table, kTableRowsCollection, 0) {}

bool TableRowsCollection::Matches(const Element& element) const {
  // A tag test and nothing more; it does not check which table the row belongs to. Membership and
  // order come from RowAfter and LastRow, which do not call this.
  return IsHtmlElementTagged(&element, "tr");
}

Element* TableRowsCollection::VirtualItemAfter(const Element* previous) const {
  return RowAfter(*TraversalRoot(), previous);
}

Element* TableRowsCollection::FirstItem() const { return VirtualItemAfter(nullptr); }

Element* TableRowsCollection::NextItem(const Element& item) const {
  return VirtualItemAfter(&item);
}

Element* TableRowsCollection::LastItem() const { return LastRow(*TraversalRoot()); }

// Tag names. --------------------------------------------------------------------------------------

TagNameCollection::TagNameCollection(ParentNode* root, const InternedString& namespace_uri,
                                     const InternedString& local_name)
    : ElementCollection(root, kTagNameCollectionType, 0),
      namespace_uri_(namespace_uri),
      local_name_(local_name),
      by_qualified_name_(false) {}

// Passes the type on to the protected constructor, which HtmlTagNameCollection uses with a type of
// its own.
TagNameCollection::TagNameCollection(ParentNode* root, const InternedString& qualified_name)
    : TagNameCollection(root, kTagNameCollectionType, qualified_name) {}

// The wildcard namespace is a filler here: with by_qualified_name_ set, Matches returns before it
// reads the namespace.
TagNameCollection::TagNameCollection(ParentNode* root, uint32_t type, const InternedString& name)
    : ElementCollection(root, type, 0),
      namespace_uri_(Wildcard()),
      local_name_(name),
      by_qualified_name_(true) {}

namespace {

// Whether the element's qualified name text ("prefix:local", or the local name) is `name`.
bool QualifiedTextIs(const Element& element, const InternedString& name) {
  // Without a prefix the qualified name is the local name, so the interned names are compared
  // directly and no text is built. With one, the whole text has to agree: "rect" does not match an
  // element written as svg:rect.
  if (element.prefix().string().IsEmpty()) {
    return element.localName() == name;
  }
  return InternedString(element.TagQName()->ToString()) == name;
}

}  // namespace

bool TagNameCollection::Matches(const Element& element) const {
  if (local_name_ == Wildcard() && by_qualified_name_) return true;
  if (by_qualified_name_) return QualifiedTextIs(element, local_name_);
  // Local name and namespace are independent conditions, each lifted by its own wildcard. A
  // namespace of "*" with the local name "circle" finds circle elements of every namespace.
  if (!(local_name_ == Wildcard()) && !(element.localName() == local_name_)) return false;
  if (namespace_uri_ == Wildcard()) return true;
  // The empty namespace argument stands for no namespace.
  const InternedString& own = element.namespaceURI();
  if (namespace_uri_.string().IsEmpty()) {
    return own.string().IsEmpty();
  }
  return own == namespace_uri_;
}

HtmlTagNameCollection::HtmlTagNameCollection(ParentNode* root, const InternedString& qualified_name)
    : TagNameCollection(root, kHtmlTagNameCollectionType, qualified_name),
      lowered_name_(AsciiLowerCase(qualified_name.string())) {}

// Both spellings are kept because the element decides which applies. Asked for "linearGradient",
// an SVG element is compared with that text, while an HTML element is compared with
// "lineargradient".
bool HtmlTagNameCollection::Matches(const Element& element) const {
  if (name() == Wildcard()) return true;
  if (element.IsHtmlElement()) return QualifiedTextIs(element, lowered_name_);
  return QualifiedTextIs(element, name());
}

// Class names. ------------------------------------------------------------------------------------

ClassNameCollection::ClassNameCollection(ParentNode* root, const InternedString& class_names)
    : ElementCollection(root, kClassNameCollectionType, 1), argument_(class_names) {
  Document* document = root->document();
  // The mode is read once, at construction; a collection without a document uses the
  // case-sensitive mode 0.
  int32_t case_mode = document != nullptr && document->InQuirksMode() ? 1 : 0;
  SharedTokenSet::Set(&classes_, class_names, case_mode);
}

// Pairs with the Set in the constructor, giving up this collection's hold on the shared token set.
ClassNameCollection::~ClassNameCollection() { SharedTokenSet::Release(&classes_); }

bool ClassNameCollection::Matches(const Element& element) const {
  // An argument with no class tokens selects nothing. Without this check the containment test
  // below would be asked about an empty set, which every set contains.
  if (classes_ == nullptr || classes_->size() == 0) return false;
  const ElementAttributeStore* store = element.attribute_store();
  // An element without an attribute store or class tokens cannot carry the classes, and
  // ContainsAll needs a token set to run on.
  if (store == nullptr || store->class_tokens() == nullptr) return false;
  return store->class_tokens()->ContainsAll(classes_);
}

// Names. ------------------------------------------------------------------------------------------

NameNodeList::NameNodeList(ParentNode* root, const InternedString& name)
    : ElementCollection(root, kNameNodeListType, 3), name_(name) {}

bool NameNodeList::Matches(const Element& element) const {
  // The flag is tested before the attribute is read, so elements without a name are turned away
  // without a lookup.
  if (!element.IsHtmlElement() || !element.HasFlag(kNodeHasNameAttribute)) return false;
  return InternedString(element.GetStoredAttribute(GetDomNames().name_attr)) == name_;
}

// HTMLCollection's record; its bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord kHtmlCollectionRecord = {
    kEngineOwnedWrapperTag,   nullptr, nullptr, nullptr, nullptr, "HTMLCollection",
    kWrapperClassIdOther << 1};

// Hands out the one record by mutable reference, since its operations are filled in from elsewhere
// and all wrappers must see the same object.
WrapperTypeRecord& HtmlCollectionWrapperRecord() { return kHtmlCollectionRecord; }

// The nodes' caches pass the changes their tag-name collections follow, and trace them, through
// these
// (engine/dom/nodes/live_collection_hooks.h).
[[maybe_unused]] const bool kTagNameCollectionLiveCollectionHooksFilledIn = [] {
  // Runs as part of static initialization; the bool exists only to give the lambda a place to run.
  // The lambdas capture nothing, so they need no state that would have to be alive when a hook is
  // called.
  SetLiveCollectionHooks(
      {.tag_list_invalidate_for_attribute =
           [](TagNameCollection* list, const QualifiedName* name) {
             list->InvalidateCacheForAttribute(name);
           },
       .tag_list_moved_to_document =
           [](TagNameCollection* list, Document* old_document, Document* new_document) {
             list->DidMoveToDocument(old_document, new_document);
           },
       .trace_tag_list = [](const TagNameCollection* list,
                            GcTracer* tracer) { tracer->TraceMember(list); }});
  return true;
}();

}  // namespace engine
