// The read-only questions asked about the tree (containment, position, roots, the shadow tree a
// node lies in) and the DOM Standard operations built on them: compareDocumentPosition, contains,
// getRootNode, isEqualNode, lookupNamespaceURI, textContent and normalize.

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/child_list_change_collector.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/string_accumulator.h"

namespace engine {
namespace {

// These are bits that are combined into one answer: a node inside this one is contained and
// following, 16 + 4 = 20.
inline constexpr uint16_t kPositionDisconnected = 1;
inline constexpr uint16_t kPositionPreceding = 2;
inline constexpr uint16_t kPositionFollowing = 4;
inline constexpr uint16_t kPositionContains = 8;
inline constexpr uint16_t kPositionContainedBy = 16;
inline constexpr uint16_t kPositionImplementationSpecific = 32;

// The answer for nodes of different trees: by address, so that both directions agree.
// Note: addresses are stable here because the node arena does not move nodes while they live.
uint16_t DisconnectedPosition(const Node* self, const Node* other) {
  // Swapping the two nodes swaps the direction bit: one call gives 1 + 32 + 2 = 35 and the other 1
  // + 32 + 4 = 37.
  return kPositionDisconnected | kPositionImplementationSpecific |
         (other < self ? kPositionPreceding : kPositionFollowing);
}

// The ancestor chain used by the position comparison: the attribute first (when there is one),
// then the node and every node up the parent fields.
using Chain = InlineVector<const Node*, 16>;
// The outermost node ends up last, so two chains are compared from their backs. The climb goes
// through shadow roots to their hosts.
void BuildChain(const Node* attr, const Node* node, Chain* chain) {
  if (attr != nullptr) chain->Append(attr);
  for (const Node* current = node; current != nullptr;
       current = current->ParentOrShadowHostNode()) {
    chain->Append(current);
  }
}

const Element* OwnerOf(const Node* node) {
  return node->IsAttributeNode() ? static_cast<const Attr*>(node)->owner_element()
                                 : static_cast<const Element*>(nullptr);
}

// The next node of normalisation's post-order walk below `root`.
Node* NextInPostOrder(Node* node, const Node* root) {
  // A next sibling is entered at its deepest first child, and without a sibling the parent comes
  // next, so a parent is reached after its children. Reaching the root ends the walk.
  if (node == root) return nullptr;
  Node* next = node->nextSibling();
  if (next == nullptr) return node->parentNode();
  while (Node* child = next->firstChild()) next = child;
  return next;
}

}  // namespace

// A node contains itself, and null is contained by nothing.
bool Node::Contains(const Node* other) const {
  if (other == nullptr) return false;
  return other == this || other->IsDescendantOf(this);
}

// The answer tells where `other` lies as seen from this node: following means that `other` comes
// later. `other` must not be null. An attribute takes part through its owner element, with the
// attribute itself as the innermost link of the chain.
uint16_t Node::CompareDocumentPosition(const Node* other) const {
  if (other == this) return 0;
  const Node* attr1 = IsAttributeNode() ? this : nullptr;
  const Node* attr2 = other->IsAttributeNode() ? other : nullptr;
  const Node* node1 = attr1 != nullptr ? OwnerOf(attr1) : this;
  const Node* node2 = attr2 != nullptr ? OwnerOf(attr2) : other;
  // An attribute without an owner has no place in a tree, so the addresses decide.
  if (node1 == nullptr || node2 == nullptr) return DisconnectedPosition(this, other);
  if (attr1 != nullptr && attr2 != nullptr && node1 == node2) {
    // Two attributes of one element: their order in the element's list.
    const QualifiedName* name1 = static_cast<const Attr*>(attr1)->name();
    const QualifiedName* name2 = static_cast<const Attr*>(attr2)->name();
    // Whichever name turns up first in the list belongs to the earlier attribute. If it is this
    // node's, `other` follows and the answer is 32 + 4 = 36; otherwise it is 32 + 2 = 34.
    for (const AttributeEntry& entry :
         static_cast<const Element*>(node1)->StoredAttributeEntries()) {
      if (entry.name.get() == name1) return kPositionImplementationSpecific | kPositionFollowing;
      if (entry.name.get() == name2) return kPositionImplementationSpecific | kPositionPreceding;
    }
  }
  // Nodes in different scopes count as disconnected even where one scope's host lies in the other,
  // so the chains below are compared for nodes of one scope.
  if (node1->IsConnected() != node2->IsConnected() || node1->scope() != node2->scope()) {
    return DisconnectedPosition(this, other);
  }
  Chain chain1;
  Chain chain2;
  BuildChain(attr1, node1, &chain1);
  BuildChain(attr2, node2, &chain2);
  uint32_t index1 = chain1.size();
  uint32_t index2 = chain2.size();
  // Two detached trees can share a scope and still have different topmost nodes.
  if (chain1[index1 - 1] != chain2[index2 - 1]) return DisconnectedPosition(this, other);
  // Strips the shared ancestors from the outer end. Afterwards each index is the number of links
  // left below the deepest shared node, and the link at index - 1 is the child where the paths
  // part.
  while (index1 > 0 && index2 > 0 && chain1[index1 - 1] == chain2[index2 - 1]) {
    --index1;
    --index2;
  }
  // This node's whole chain was shared, so it is an ancestor of `other`: 16 + 4 = 20. The opposite
  // case on the next line gives 8 + 2 = 10.
  if (index1 == 0) return kPositionContainedBy | kPositionFollowing;
  if (index2 == 0) return kPositionContains | kPositionPreceding;
  const Node* child1 = chain1[index1 - 1];
  const Node* child2 = chain2[index2 - 1];
  // An attribute comes before the children of its element, so a branch that begins with one
  // precedes the other branch.
  if (child1->IsAttributeNode()) return kPositionFollowing;
  if (child2->IsAttributeNode()) return kPositionPreceding;
  // A last child follows its siblings, which spares the walk below when either branch is one.
  if (child2->nextSibling() == nullptr) return kPositionFollowing;
  if (child1->nextSibling() == nullptr) return kPositionPreceding;
  // Looks backwards from the branch of `other`: meeting this node's branch means `other` comes
  // later, and running out of siblings means it comes earlier.
  for (const Node* sibling = child2->previousSibling(); sibling != nullptr;
       sibling = sibling->previousSibling()) {
    if (sibling == child1) return kPositionFollowing;
  }
  return kPositionPreceding;
}

// The caller's function defines what a parent is, so the same search serves different notions of
// the tree. Answers null when the nodes belong to different documents or share no ancestor.
Node* CommonAncestorByParentFunction(Node* a, Node* b, Node* (*parent)(const Node*)) {
  if (a == b) return a;
  if (a->document() != b->document()) return nullptr;
  uint32_t depth_a = 0;
  for (Node* node = a; node != nullptr; node = parent(node)) {
    // If one node is an ancestor of the other, it is the answer and no levelling is needed.
    if (node == b) return b;
    ++depth_a;
  }
  uint32_t depth_b = 0;
  for (Node* node = b; node != nullptr; node = parent(node)) {
    if (node == a) return a;
    ++depth_b;
  }
  // Brings both nodes to the same depth: with depths 5 and 3, `a` climbs two steps and `b` none.
  for (; depth_a > depth_b; --depth_a) a = parent(a);
  for (; depth_b > depth_a; --depth_b) b = parent(b);
  // From equal depths both sides run out together, so without a shared ancestor the loop ends with
  // null.
  while (a != nullptr && a != b) {
    a = parent(a);
    b = parent(b);
  }
  return a;
}

// Without `composed` the answer stays inside the node's own tree, so it can be a shadow root. With
// it, the climb goes on from each shadow root to the root of its host's tree.
Node* Node::GetRootNode(bool composed) const {
  if (!composed) return TreeRoot();
  // A connected node's composed root is its document, so no climb is needed.
  if (IsConnected()) return document();
  Node* root = TreeRoot();
  while (root->IsShadowRoot()) root = root->ParentOrShadowHostNode()->TreeRoot();
  return root;
}

// Counts the siblings before this node, so a third child answers 2. The cost grows with the
// position; avoid calling it for each child in a loop.
uint32_t Node::NodeIndex() const {
  uint32_t index = 0;
  for (const Node* node = previousSibling(); node != nullptr; node = node->previousSibling()) {
    ++index;
  }
  return index;
}

// Takes the root from the node's scope instead of climbing the parents, so the cost does not
// depend on depth.
ShadowRoot* Node::ContainingShadowRoot() const {
  if (!IsInShadowTree() || scope() == nullptr) return nullptr;
  Node* root = scope()->root_node();
  return root->IsShadowRoot() ? static_cast<ShadowRoot*>(root) : nullptr;
}

Element* Node::OwnerShadowHost() const {
  ShadowRoot* root = ContainingShadowRoot();
  return root != nullptr ? root->host() : nullptr;
}

Element* Node::ParentElementOrShadowHost() const {
  Node* parent = ParentOrShadowHostNode();
  if (parent == nullptr) return nullptr;
  // For a direct child of a shadow root the host stands in for the parent element.
  if (parent->IsShadowRoot()) return static_cast<ShadowRoot*>(parent)->host();
  // The parent of a shadow root in this sense is its host, which is an element.
  if (IsShadowRoot()) return static_cast<Element*>(parent);
  return parent->IsElementNode() ? static_cast<Element*>(parent) : nullptr;
}

// A document has no owner document, so it answers null for itself.
Document* Node::OwnerDocument() const {
  Document* document = this->document();
  return document == this ? nullptr : document;
}

bool Node::IsInOpenOrClosedShadowTree() const {
  ShadowRoot* root = ContainingShadowRoot();
  return root != nullptr && (root->kind() == kShadowRootOpen || root->kind() == kShadowRootClosed);
}

bool Node::IsInBuiltInOrLegacyShadowTree() const {
  ShadowRoot* root = ContainingShadowRoot();
  return root != nullptr &&
         (root->kind() == kShadowRootBuiltIn || root->kind() == kShadowRootLegacy);
}

namespace {

// The root a host shows: the legacy walk from its first root (null without shadow roots).
ShadowRoot* ShownShadowRootOfParent(const Node* node) {
  // A shadow root is not one of its host's children, so it has no parent whose shown root would
  // matter.
  if (node->IsShadowRoot()) return nullptr;
  Element* parent = node->parentElement();
  return parent != nullptr ? parent->FirstNonLegacyShadowRoot() : nullptr;
}

}  // namespace

bool Node::IsChildOfAuthorShadowHost() const {
  ShadowRoot* root = ShownShadowRootOfParent(this);
  return root != nullptr && (root->kind() == kShadowRootOpen || root->kind() == kShadowRootClosed);
}

bool Node::IsChildOfLegacyShadowHost() const {
  ShadowRoot* root = ShownShadowRootOfParent(this);
  return root != nullptr &&
         (root->kind() == kShadowRootBuiltIn || root->kind() == kShadowRootLegacy);
}

// Finds the nearest closed or built-in root around this node, then asks whether `other` is inside
// that root's scope or a scope nested in it. Open and legacy roots hide nothing themselves and are
// passed over. For a node in an open tree within a closed one, the closed root decides.
bool Node::IsClosedShadowHiddenFrom(const Node* other) const {
  if (!IsInShadowTree() || scope() == other->scope()) return false;
  NodeScope* hiding = scope();
  for (; hiding != nullptr; hiding = hiding->parent_scope()) {
    Node* root = hiding->root_node();
    if (!root->IsShadowRoot()) continue;
    int32_t kind = static_cast<ShadowRoot*>(root)->kind();
    if (kind == kShadowRootBuiltIn || kind == kShadowRootClosed) break;
  }
  if (hiding == nullptr) return false;
  // Reaching the hiding scope from `other` means both are on the inner side of it, so nothing is
  // hidden.
  for (NodeScope* scope = other->scope(); scope != nullptr; scope = scope->parent_scope()) {
    if (scope == hiding) return false;
  }
  return true;
}

// Compares the nodes' own data first and then the children pairwise by recursion, so a difference
// near the top ends the work early. For attributes the prefix is left out: local name, namespace
// and value decide.
bool Node::IsEqualNode(const Node* other) const {
  if (other == nullptr || nodeType() != other->nodeType()) return false;
  if (!(nodeValue() == other->nodeValue())) return false;
  if (IsAttributeNode()) {
    const QualifiedName* a = static_cast<const Attr*>(this)->name();
    const QualifiedName* b = static_cast<const Attr*>(other)->name();
    if (!(a->local_name() == b->local_name()) || !(a->namespace_uri() == b->namespace_uri())) {
      return false;
    }
  } else if (IsElementNode()) {
    auto* a = const_cast<Element*>(static_cast<const Element*>(this));
    auto* b = const_cast<Element*>(static_cast<const Element*>(other));
    if (a->TagQName() != b->TagQName() || !Element::HasSameAttributes(a, b)) return false;
  } else if (!(nodeName() == other->nodeName())) {
    return false;
  }
  const Node* child = firstChild();
  const Node* other_child = other->firstChild();
  for (; child != nullptr && other_child != nullptr;
       child = child->nextSibling(), other_child = other_child->nextSibling()) {
    if (!child->IsEqualNode(other_child)) return false;
  }
  // The loop stops at the shorter list, so a child left over on either side means the counts
  // differ.
  if (child != nullptr || other_child != nullptr) return false;
  if (nodeType() == kDocumentTypeNode) {
    auto* a = static_cast<const DocumentType*>(this);
    auto* b = static_cast<const DocumentType*>(other);
    if (!(a->public_id() == b->public_id()) || !(a->system_id() == b->system_id())) return false;
  }
  return true;
}

RefString Node::LookupNamespaceUri(const RefString& prefix_text) const {
  // An empty prefix is turned into null, so both forms ask for the default namespace.
  RefString prefix = prefix_text.IsEmpty() ? RefString() : prefix_text;
  switch (nodeType()) {
    case kElementNode: {
      auto* element = const_cast<Element*>(static_cast<const Element*>(this));
      const InternedString& own_prefix = element->prefix();
      bool prefix_matches = prefix.IsNull() ? own_prefix.IsNull() : own_prefix.string() == prefix;
      // The element's own namespace is tried before its declarations, and so it wins when the
      // prefixes match.
      if (!element->namespaceURI().IsNull() && prefix_matches) {
        return element->namespaceURI().string();
      }
      const InternedString& xmlns = GetDomNames().xmlns_prefix;
      for (const AttributeEntry& entry : element->AttributeEntries()) {
        const QualifiedName* name = entry.name.get();
        // The default namespace is declared by an attribute named xmlns without a prefix. For the
        // prefix svg it is xmlns:svg, with xmlns as the attribute's prefix and svg as its local
        // name.
        bool declares = prefix.IsNull()
                            ? name->prefix().IsNull() && name->local_name() == xmlns
                            : name->prefix() == xmlns && name->local_name().string() == prefix;
        // An empty declaration answers null and stops the search here, so an ancestor's
        // declaration does not show through it.
        if (declares) return entry.value.IsEmpty() ? RefString() : entry.value;
      }
      Element* parent = parentElement();
      return parent != nullptr ? parent->LookupNamespaceUri(prefix) : RefString();
    }
    case kDocumentNode: {
      Element* root = static_cast<const Document*>(this)->documentElement();
      return root != nullptr ? root->LookupNamespaceUri(prefix) : RefString();
    }
    case kAttributeNode: {
      Element* owner = static_cast<const Attr*>(this)->owner_element();
      return owner != nullptr ? owner->LookupNamespaceUri(prefix) : RefString();
    }
    case kDocumentTypeNode:
    case kDocumentFragmentNode:
      return RefString();
    case kTextNode:
    case kCdataSectionNode:
    case kProcessingInstructionNode:
    case kCommentNode: {
      Element* parent = parentElement();
      return parent != nullptr ? parent->LookupNamespaceUri(prefix) : RefString();
    }
  }
  return RefString();
}

RefString Node::TextContent(bool convert_line_breaks) const {
  if (IsCharacterDataNode()) return static_cast<const CharacterData*>(this)->data();
  if (IsAttributeNode()) return static_cast<const Attr*>(this)->Value();
  // Documents and nodes that cannot have children, such as a doctype, answer null, whereas an
  // element without text goes through the accumulator.
  if (IsDocumentNode() || !IsContainerNode()) return RefString();
  static const InternedString* const kLineBreak = new InternedString("br");
  StringAccumulator text;
  for (const Node* node = this; node != nullptr; node = TreeTraversal::NextWithin(node, this)) {
    // Comments and processing instructions inside the subtree add nothing. For a paragraph holding
    // a, a br element and b the result is ab, or a and b with a line feed between them when line
    // breaks are converted.
    if (node->nodeType() == kTextNode || node->nodeType() == kCdataSectionNode) {
      const RefString& data = static_cast<const CharacterData*>(node)->data();
      if (!data.IsEmpty()) text.AppendSpan(RefStringSpan::FromRefString(data));
    } else if (convert_line_breaks && node->IsElementNode() &&
               static_cast<const Element*>(node)->HasHtmlTagName(*kLineBreak)) {
      text.AppendUnit16(u'\n');
    }
  }
  RefString result;
  text.ToString(&result);
  return result;
}

void ParentNode::ReplaceChildrenWithTextNode(const RefString& text) {
  Node* child = first_child();
  // With a lone text child that already holds this text, the child stays the same node and no
  // change to the child list takes place.
  if (child != nullptr && child->nextSibling() == nullptr && child->nodeType() == kTextNode &&
      !text.IsEmpty() && static_cast<CharacterData*>(child)->data() == text) {
    return;
  }
  // One scope spans the removal and the insertion, so it must be opened before the first child
  // goes.
  ChildListScope scope(this);
  if (text.IsEmpty()) {
    RemoveChildren(0);
    return;
  }
  // The argument is 1 here because one text node is appended next, and 0 above where nothing
  // follows.
  RemoveChildren(1);
  // This method has no way to report an error, so one raised by the insertion ends in this local
  // state.
  BindingErrorState silent;
  AppendChild(Text::Create(document(), text), &silent);
}

// Elements and fragments replace their children, while attributes and character data change their
// value. On documents and doctypes the call does nothing.
void Node::SetTextContent(const RefString& text) {
  switch (nodeType()) {
    case kElementNode:
      // An element class may follow its text (the title element tells its document once).
      static_cast<Element*>(this)->ReplaceChildrenWithText(text);
      return;
    case kDocumentFragmentNode:
      static_cast<ParentNode*>(this)->ReplaceChildrenWithTextNode(text);
      return;
    case kAttributeNode:
    case kTextNode:
    case kCdataSectionNode:
    case kProcessingInstructionNode:
    case kCommentNode:
      SetNodeValue(text);
      return;
    case kDocumentNode:
    case kDocumentTypeNode:
      return;
  }
}

// Starts at the deepest first child and walks in post-order, so the text inside a child is handled
// before the child itself. The walk ends on coming back up to this node.
void Node::Normalize() {
  // FIXME: slot distribution is brought up to date first once distribution runs.
  Node* node = firstChild();
  if (node == nullptr) return;
  while (Node* child = node->firstChild()) node = child;
  while (node != nullptr && node != this) {
    if (node->nodeType() == kTextNode) {
      // The merge itself answers the node to go on with, as the siblings after this text may have
      // changed.
      node = static_cast<Text*>(node)->MergeFollowingTextSiblings();
    } else {
      node = NextInPostOrder(node, this);
    }
  }
}

}  // namespace engine
