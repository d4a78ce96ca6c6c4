// The values of path evaluation: conversions between numbers, texts and booleans, string-values
// of nodes, and the document order of node-sets.

#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/path_query/internal/path_tree_walk.h"
#include "engine/dom/path_query/path_evaluation.h"

namespace engine {
namespace {

using path_query_internal::NextInTree;
using path_query_internal::PathParent;

// Copies unit by unit through the text's own index operator and appends, so earlier content of the
// output stays; an empty text adds nothing.
void AppendUnits(std::u16string* out, const RefString& text) {
  for (uint32_t i = 0; i < text.Length(); ++i) out->push_back(text[i]);
}

// Just these four characters count as space. A no-break space, for instance, is not trimmed by
// PathNumberOfString and makes the result NaN.
bool IsPathSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The position of an attribute among its owner's attributes, counted from 1 (0: detached).
uint32_t AttributePosition(Attr* attr) {
  // Positions start at 1 because SortNodesInDocumentOrder gives an element and its attributes the
  // same rank and the element itself 0, which places the element first.
  Element* owner = attr->owner_element();
  if (owner == nullptr) return 0;
  QualifiedNameRef name = attr->EffectiveName();
  AttributeSpan entries = owner->StoredAttributeEntries();
  for (uint32_t i = 0; i < entries.count; ++i) {
    // Names are matched by the identity of the name object, not by comparing characters.
    if (entries.At(i).name.get() == name.get()) return i + 1;
  }
  // An attribute whose name matches no stored entry sorts after the stored ones: with three
  // entries it gets 4.
  return entries.count + 1;
}

}  // namespace

PathValue PathValue::OfNumber(double number) {
  PathValue value;
  value.type = Type::kNumber;
  value.number = number;
  return value;
}

PathValue PathValue::OfString(std::u16string text) {
  PathValue value;
  value.type = Type::kString;
  value.string = std::move(text);
  return value;
}

PathValue PathValue::OfBoolean(bool boolean) {
  PathValue value;
  value.type = Type::kBoolean;
  value.boolean = boolean;
  return value;
}

// The caller vouches for the flag: when it is true the list is never sorted and its duplicates are
// never dropped. Lists of zero or one node count as ordered in any case.
PathValue PathValue::OfNodes(std::vector<Node*> nodes, bool in_document_order) {
  PathValue value;
  value.nodes = std::move(nodes);
  // The size is read from the member, since the parameter has been moved from by now.
  value.in_document_order = in_document_order || value.nodes.size() < 2;
  return value;
}

// Sorts at most once and remembers it in the flag. Code that later adds to the nodes must clear
// the flag, or ToString may pick the wrong first node.
void PathValue::EnsureDocumentOrder() {
  if (type != Type::kNodeSet || in_document_order) return;
  SortNodesInDocumentOrder(&nodes);
  in_document_order = true;
}

double PathValue::ToNumber() {
  switch (type) {
    case Type::kNumber:
      return number;
    case Type::kBoolean:
      return boolean ? 1 : 0;
    case Type::kString:
      return PathNumberOfString(string);
    case Type::kNodeSet:
      // A node-set becomes a number by way of its text, so this call may reorder the nodes, and an
      // empty set gives NaN.
      return PathNumberOfString(ToString());
  }
  return NAN;
}

std::u16string PathValue::ToString() {
  switch (type) {
    case Type::kNumber:
      return PathStringOfNumber(number);
    case Type::kBoolean:
      return boolean ? u"true" : u"false";
    case Type::kString:
      return string;
    case Type::kNodeSet:
      if (nodes.empty()) return std::u16string();
      // The text of a set is that of its first node in document order, so the sort has to come
      // before front().
      EnsureDocumentOrder();
      return PathStringValueOfNode(nodes.front());
  }
  return std::u16string();
}

// Needs no sorting, as only emptiness matters for a node-set. A string is true by its length
// alone, so "false" and "0" are both true, and so is a set whose one node has no text.
bool PathValue::ToBoolean() const {
  switch (type) {
    case Type::kNumber:
      return number != 0 && !isnan(number);
    case Type::kBoolean:
      return boolean;
    case Type::kString:
      return !string.empty();
    case Type::kNodeSet:
      return !nodes.empty();
  }
  return false;
}

std::u16string PathStringValueOfNode(Node* node) {
  std::u16string out;
  switch (node->nodeType()) {
    case Node::kAttributeNode:
      AppendUnits(&out, static_cast<Attr*>(node)->Value());
      return out;
    case Node::kTextNode:
    case Node::kCdataSectionNode:
    case Node::kCommentNode:
    case Node::kProcessingInstructionNode:
      AppendUnits(&out, static_cast<CharacterData*>(node)->data());
      return out;
    case Node::kElementNode:
    case Node::kDocumentNode:
    case Node::kDocumentFragmentNode:
      // Joins the text of all descendants in tree order, not just of direct children; comments and
      // processing instructions below the node add nothing. Passing the node as the bound keeps
      // the walk inside its subtree.
      for (Node* n = node->firstChild(); n != nullptr; n = NextInTree(n, node)) {
        if (n->IsTextNode()) AppendUnits(&out, static_cast<CharacterData*>(n)->data());
      }
      return out;
    case Node::kDocumentTypeNode:
      return out;
  }
  return out;
}

// Checks the whole grammar by hand before converting, because from_chars alone would also take
// exponents and "inf" and would stop quietly at trailing characters. So " -12.50 " gives -12.5,
// and ".5" and "5." are numbers, while "+5", "1e3", "1.2.3" and "- 5" give NaN.
double PathNumberOfString(const std::u16string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsPathSpace(text[begin])) ++begin;
  while (end > begin && IsPathSpace(text[end - 1])) --end;
  std::string digits;
  size_t i = begin;
  if (i < end && text[i] == '-') digits += text[i++];
  bool any_digit = false;
  bool point = false;
  for (; i < end; ++i) {
    char16_t c = text[i];
    if (c >= '0' && c <= '9') {
      any_digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return NAN;
    }
    // The narrowing loses nothing, as just digits and the point get this far.
    digits += static_cast<char>(c);
  }
  // Catches empty text, a lone "-" and a lone ".".
  if (!any_digit) return NAN;
  // from_chars reads the same digits whatever the process's locale says.
  double value = NAN;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

std::u16string PathStringOfNumber(double number) {
  if (isnan(number)) return u"NaN";
  if (isinf(number)) return number > 0 ? u"Infinity" : u"-Infinity";
  // Negative zero compares equal to zero, so it is written without a sign.
  if (number == 0) return u"0";
  // The shortest digits that read back the same, then laid out without an exponent.
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), number,
                                 std::chars_format::scientific);
  if (ec != std::errc()) return u"NaN";
  std::string scientific(buffer, end);
  bool negative = scientific[0] == '-';
  if (negative) scientific.erase(0, 1);
  size_t e = scientific.find('e');
  // The exponent follows the 'e' with its sign, as in "1.2345e+03", which atoi reads as 3.
  int exponent = atoi(scientific.c_str() + e + 1);
  std::string digits;
  for (size_t i = 0; i < e; ++i) {
    if (scientific[i] != '.') digits += scientific[i];
  }
  // The value is 0.digits times 10^(exponent + 1).
  int point = exponent + 1;
  std::string plain;
  // Three layouts follow from the point. 0.05 is "5e-02": point -1, so one zero goes between "0."
  // and "5". 1500 is "1.5e+03": digits "15", point 4, so two zeros are appended. 1234.5 has digits
  // "12345" and point 4, so the point falls inside them.
  if (point <= 0) {
    plain = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
  } else if (static_cast<size_t>(point) >= digits.size()) {
    plain = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
  } else {
    plain = digits.substr(0, static_cast<size_t>(point)) + "." +
            digits.substr(static_cast<size_t>(point));
  }
  if (negative) plain.insert(plain.begin(), '-');
  return std::u16string(plain.begin(), plain.end());
}

// Also removes duplicates, so the list may come back shorter. Nodes of different trees are grouped
// by which tree appeared first in the input.
void SortNodesInDocumentOrder(std::vector<Node*>* nodes) {
  if (nodes->size() < 2) return;
  // The key of a node: its tree's order of first appearance, its pre-order rank in that tree (an
  // attribute takes its owner's), and 0 for the node itself or an attribute's position.
  struct Key {
    size_t tree = 0;
    size_t rank = 0;
    uint32_t attribute = 0;
  };
  std::unordered_map<Node*, Key> keys;
  keys.reserve(nodes->size() * 2);
  // The nodes whose rank a walk must find: the nodes themselves, or the owners of attributes.
  std::unordered_map<Node*, std::vector<Node*>> ranked_for;
  std::vector<Node*> roots;
  std::unordered_map<Node*, size_t> root_index;
  std::vector<Node*> unique;
  unique.reserve(nodes->size());
  for (Node* node : *nodes) {
    // A failed insertion means the node was seen before, so each node enters the sort once.
    if (!keys.emplace(node, Key()).second) continue;
    unique.push_back(node);
    Node* anchor = node;
    if (node->IsAttributeNode()) {
      auto* attr = static_cast<Attr*>(node);
      keys[node].attribute = AttributePosition(attr);
      // An attribute is not reached by the walk over children, so its owner stands in for it.
      // Several nodes can share one anchor, for example an element and two of its attributes.
      if (attr->owner_element() != nullptr) anchor = attr->owner_element();
    }
    ranked_for[anchor].push_back(node);
    Node* root = anchor;
    while (Node* parent = PathParent(root)) root = parent;
    if (root_index.emplace(root, roots.size()).second) roots.push_back(root);
  }
  // One walk per tree, stopping once every anchor of that tree has its rank.
  size_t remaining = ranked_for.size();
  for (size_t t = 0; t < roots.size() && remaining > 0; ++t) {
    size_t rank = 0;
    for (Node* n = roots[t]; n != nullptr && remaining > 0; n = NextInTree(n, roots[t])) {
      auto found = ranked_for.find(n);
      ++rank;
      if (found == ranked_for.end()) continue;
      // With an element at rank 5, it gets (5, 0) and its second attribute (5, 2); its first child
      // has rank 6 and so follows both.
      for (Node* member : found->second) {
        keys[member].tree = t;
        keys[member].rank = rank;
      }
      // Counts anchors, not nodes, so it drops once per match however many nodes share the anchor.
      --remaining;
    }
  }
  // Every node compared already has a key, so the lookups insert nothing and the two references
  // stay valid.
  std::sort(unique.begin(), unique.end(), [&keys](Node* a, Node* b) {
    const Key& x = keys[a];
    const Key& y = keys[b];
    if (x.tree != y.tree) return x.tree < y.tree;
    if (x.rank != y.rank) return x.rank < y.rank;
    return x.attribute < y.attribute;
  });
  *nodes = std::move(unique);
}

}  // namespace engine
