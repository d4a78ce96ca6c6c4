/*
 * Evaluates a parsed path expression against a context node, giving a number, string, boolean or
 * node-set. Evaluate() calls itself for operands, predicates and function arguments, each time
 * with the node, position and size that apply there. Location paths run step by step:
 * CollectAxis() gathers candidates in axis order, ApplyPredicates() thins them by position, and
 * EvaluateStep() merges them in document order. A false return stops the evaluation and is passed
 * straight up. Operands are indexed without a check, so the tree must already hold the right
 * number for each operator and function.
 */
#include "engine/dom/path_query/path_evaluation.h"

#include <math.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/path_query/internal/path_tree_walk.h"

namespace engine {
namespace {

using path_query_internal::NextInTree;
using path_query_internal::PathParent;

using Expr = PathExpressionNode;
using Kind = PathExpressionNode::Kind;

// Texts of the engine compared with the expression's.
bool SameText(const RefString& a, const std::u16string& b) {
  // Compares UTF-16 units, with no folding or normalization; the length test also keeps the
  // indexing of b in range.
  if (a.Length() != b.size()) return false;
  for (uint32_t i = 0; i < a.Length(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Folds A to Z only; other letters keep their case, so the result does not depend on a locale.
char16_t AsciiLower(char16_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

bool SameTextIgnoringAsciiCase(const RefString& a, const std::u16string& b) {
  if (a.Length() != b.size()) return false;
  for (uint32_t i = 0; i < a.Length(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

std::u16string Units(const RefString& text) {
  std::u16string out;
  out.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) out.push_back(text[i]);
  return out;
}

// The four white space characters of the expression language. Form feed is not one of them, so it
// neither separates ids nor collapses in normalize-space().
bool IsPathSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Code points of a text (unpaired surrogates count as one each), for the functions that count
// characters.
std::u32string CodePoints(const std::u16string& text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair: for D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      // The extra ++i then skips the low half.
      out.push_back(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::u16string FromCodePoints(const std::u32string& points) {
  std::u16string out;
  out.reserve(points.size());
  for (char32_t c : points) {
    // The inverse of CodePoints(): 0x1F600 less 0x10000 is 0xF600, whose upper bits give D83D and
    // lower ten bits DE00. An unpaired surrogate is below 0x10000 and goes back as the single unit
    // it came from.
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

// The language's round: the nearest integer, halves towards positive infinity; NaN, infinities
// and zeros stay, and values in [-0.5, 0) give -0.
double PathRound(double x) {
  // Zero is returned as it came, which keeps the sign of -0.
  if (isnan(x) || isinf(x) || x == 0) return x;
  // Without this case floor() would give +0 here and lose the sign. Beyond it halves go up: 2.5
  // gives 3 and -2.5 gives -2.
  if (x < 0 && x >= -0.5) return -0.0;
  return floor(x + 0.5);
}

// The next node after `node`'s subtree in document order, or null.
Node* NextSkippingChildren(Node* node) {
  // Never looks at children: it takes the next sibling of the node or of its nearest ancestor that
  // has one.
  for (Node* n = node; n != nullptr; n = n->parentNode()) {
    if (Node* sibling = n->nextSibling()) return sibling;
  }
  return nullptr;
}

// What an expression is evaluated against: the node, its position counted from 1, and the number
// of nodes it was counted among. position() and last() read the two numbers directly.
struct EvaluationContext {
  Node* node;
  size_t position;
  size_t size;
};

// Carries what stays the same during one evaluation: where errors go and whether HTML name
// matching applies. Everything that varies travels in the EvaluationContext argument. The Evaluate
// and Call methods write their result only when they succeed.
class Evaluator {
 public:
  // The context node must not be null. A document node stands for itself; for other nodes their
  // document is asked. The answer is taken once and holds for the whole evaluation; without a
  // document the HTML name rules are off.
  Evaluator(Node* context, BindingErrorState* errors) : errors_(errors) {
    Document* document = context->IsDocumentNode() ? static_cast<Document*>(context)
                                                   : context->document();
    html_document_ = document != nullptr && document->IsHtmlDocument();
  }

  // Dispatches on the kind of the tree node. The recursion is as deep as the expression is nested.
  bool Evaluate(const Expr& expr, const EvaluationContext& context, PathValue* out) {
    switch (expr.kind) {
      case Kind::kNumber:
        *out = PathValue::OfNumber(expr.number);
        return true;
      case Kind::kLiteral:
        *out = PathValue::OfString(expr.text);
        return true;
      case Kind::kFunction:
        return CallFunction(expr, context, out);
      case Kind::kOr:
      case Kind::kAnd:
        return EvaluateLogical(expr, context, out);
      case Kind::kEqual:
      case Kind::kNotEqual:
      case Kind::kLess:
      case Kind::kLessOrEqual:
      case Kind::kGreater:
      case Kind::kGreaterOrEqual:
        return EvaluateComparison(expr, context, out);
      case Kind::kAdd:
      case Kind::kSubtract:
      case Kind::kMultiply:
      case Kind::kDivide:
      case Kind::kModulo:
        return EvaluateArithmetic(expr, context, out);
      case Kind::kNegate: {
        PathValue operand;
        // The operand is converted to a number whatever its type, so a node-set or string can be
        // negated; text that is no number gives NaN.
        if (!Evaluate(*expr.operands[0], context, &operand)) return false;
        *out = PathValue::OfNumber(-operand.ToNumber());
        return true;
      }
      case Kind::kUnion:
        return EvaluateUnion(expr, context, out);
      case Kind::kFilter:
        return EvaluateFilter(expr, context, out);
      case Kind::kPath:
        return EvaluatePath(expr, context, out);
    }
    return false;
  }

 private:
  // Returns false so that a caller can report and stop in one statement.
  bool TypeError(const char* message) {
    errors_->ThrowTypeError(message);
    return false;
  }

  // Operators.

  bool EvaluateLogical(const Expr& expr, const EvaluationContext& context, PathValue* out) {
    // The right operand is evaluated only when the left one leaves the result open.
    PathValue left;
    if (!Evaluate(*expr.operands[0], context, &left)) return false;
    bool value = left.ToBoolean();
    // For "and" the right side is needed when the left is true, for "or" when it is false; both
    // are the case where value equals (kind is kAnd). When the right operand is skipped, an error
    // it would raise is not raised either.
    if (value == (expr.kind == Kind::kAnd)) {
      PathValue right;
      if (!Evaluate(*expr.operands[1], context, &right)) return false;
      value = right.ToBoolean();
    }
    *out = PathValue::OfBoolean(value);
    return true;
  }

  // Works in IEEE doubles, so no operand is an error: 1 div 0 is infinity and 0 div 0 is NaN.
  // fmod() takes the sign of the dividend: 5 mod -2 is 1 and -5 mod 2 is -1.
  bool EvaluateArithmetic(const Expr& expr, const EvaluationContext& context, PathValue* out) {
    PathValue left;
    PathValue right;
    if (!Evaluate(*expr.operands[0], context, &left)) return false;
    if (!Evaluate(*expr.operands[1], context, &right)) return false;
    double a = left.ToNumber();
    double b = right.ToNumber();
    double result = 0;
    switch (expr.kind) {
      case Kind::kAdd: result = a + b; break;
      case Kind::kSubtract: result = a - b; break;
      case Kind::kMultiply: result = a * b; break;
      case Kind::kDivide: result = a / b; break;
      case Kind::kModulo: result = fmod(a, b); break;
      default: break;
    }
    *out = PathValue::OfNumber(result);
    return true;
  }

  // With a NaN on either side only kNotEqual holds. The node-set comparisons rely on this when a
  // side has no number at all.
  static bool CompareNumbers(Kind kind, double a, double b) {
    switch (kind) {
      case Kind::kEqual: return a == b;
      case Kind::kNotEqual: return a != b;
      case Kind::kLess: return a < b;
      case Kind::kLessOrEqual: return a <= b;
      case Kind::kGreater: return a > b;
      case Kind::kGreaterOrEqual: return a >= b;
      default: return false;
    }
  }

  // Two values none of which is a node-set.
  static bool CompareAtoms(Kind kind, PathValue& a, PathValue& b) {
    using Type = PathValue::Type;
    bool equality = kind == Kind::kEqual || kind == Kind::kNotEqual;
    // The order operators compare numbers even when both sides are strings.
    if (!equality) return CompareNumbers(kind, a.ToNumber(), b.ToNumber());
    bool equal;
    // For equality the type is picked in the order boolean, number, string. So "1.0" = 1 compares
    // numbers and holds, while "1.0" = "1" compares texts and does not.
    if (a.type == Type::kBoolean || b.type == Type::kBoolean) {
      equal = a.ToBoolean() == b.ToBoolean();
    } else if (a.type == Type::kNumber || b.type == Type::kNumber) {
      equal = a.ToNumber() == b.ToNumber();
    } else {
      equal = a.ToString() == b.ToString();
    }
    // Inequality is the exact opposite here, so NaN != NaN is true. That is not so for node-sets,
    // where both operators can hold at once.
    return kind == Kind::kEqual ? equal : !equal;
  }

  // The operator with its operands swapped (a < b is b > a).
  static Kind Mirrored(Kind kind) {
    // Equality and inequality are symmetric and come back unchanged through the default case.
    switch (kind) {
      case Kind::kLess: return Kind::kGreater;
      case Kind::kLessOrEqual: return Kind::kGreaterOrEqual;
      case Kind::kGreater: return Kind::kLess;
      case Kind::kGreaterOrEqual: return Kind::kLessOrEqual;
      default: return kind;
    }
  }

  // Two node-sets, without comparing every pair: equality looks the left values up among the
  // right ones, inequality needs two distinct values in all, and the order operators compare
  // the extremes of the two sides' numbers.
  static bool CompareNodeSets(Kind kind, PathValue& left, PathValue& right) {
    // A comparison needs a pair of nodes, so with an empty side even inequality is false.
    if (left.nodes.empty() || right.nodes.empty()) return false;
    if (kind == Kind::kEqual || kind == Kind::kNotEqual) {
      // Each distinct text is kept once, so size() counts distinct values. With left {a} and right
      // {a, a} the size is 1 and the value is found, so != is false; with right {a, b} the size is
      // 2 and != is true.
      std::unordered_set<std::u16string> right_texts;
      for (Node* node : right.nodes) right_texts.insert(PathStringValueOfNode(node));
      for (Node* node : left.nodes) {
        bool found = right_texts.count(PathStringValueOfNode(node)) != 0;
        if (kind == Kind::kEqual && found) return true;
        // Some right value differs from this one: when the right side has two distinct values,
        // or its only value is not this one.
        if (kind == Kind::kNotEqual && (right_texts.size() > 1 || !found)) return true;
      }
      return false;
    }
    // a < b holds for some pair when the least a is below the greatest b (NaN never compares).
    bool left_low = kind == Kind::kLess || kind == Kind::kLessOrEqual;
    // NaN means "no number seen yet". Nodes whose text is no number are passed over, and if one
    // side has none its extreme stays NaN and the comparison fails.
    double left_extreme = NAN;
    double right_extreme = NAN;
    for (Node* node : left.nodes) {
      double n = PathNumberOfString(PathStringValueOfNode(node));
      // For < and <= this keeps the least left value, for > and >= the greatest; the right side
      // below does the opposite. With left {5, 2} and right {1, 3}, "<" compares 2 with 3 and
      // holds.
      if (!isnan(n) && (isnan(left_extreme) || (left_low ? n < left_extreme : n > left_extreme))) {
        left_extreme = n;
      }
    }
    for (Node* node : right.nodes) {
      double n = PathNumberOfString(PathStringValueOfNode(node));
      if (!isnan(n) &&
          (isnan(right_extreme) || (left_low ? n > right_extreme : n < right_extreme))) {
        right_extreme = n;
      }
    }
    return CompareNumbers(kind, left_extreme, right_extreme);
  }

  // A node-set against any value: true when some node's string-value, converted as the other
  // operand asks, satisfies the operator (booleans compare with the whole set's boolean).
  static bool CompareNodeSet(Kind kind, PathValue& set, PathValue& other) {
    using Type = PathValue::Type;
    // The only case in which an empty set can satisfy an operator: it takes part as a single
    // boolean, not node by node.
    if (other.type == Type::kBoolean) {
      PathValue own = PathValue::OfBoolean(set.ToBoolean());
      return CompareAtoms(kind, own, other);
    }
    if (other.type == Type::kNodeSet) return CompareNodeSets(kind, set, other);
    // One matching node is enough. With nodes "x" and "y", both = "x" and != "x" are true; with no
    // nodes neither is.
    for (Node* node : set.nodes) {
      std::u16string text = PathStringValueOfNode(node);
      bool holds;
      if (other.type == Type::kNumber) {
        holds = CompareNumbers(kind, PathNumberOfString(text), other.number);
      } else if (kind == Kind::kEqual || kind == Kind::kNotEqual) {
        // For equality this holds when the texts match, for inequality when they differ.
        holds = (text == other.string) == (kind == Kind::kEqual);
      } else {
        holds = CompareNumbers(kind, PathNumberOfString(text), PathNumberOfString(other.string));
      }
      if (holds) return true;
    }
    return false;
  }

  bool EvaluateComparison(const Expr& expr, const EvaluationContext& context, PathValue* out) {
    using Type = PathValue::Type;
    PathValue left;
    PathValue right;
    // Both sides are evaluated before their types are looked at, since the types of the values
    // decide which comparison applies.
    if (!Evaluate(*expr.operands[0], context, &left)) return false;
    if (!Evaluate(*expr.operands[1], context, &right)) return false;
    bool result;
    if (left.type == Type::kNodeSet) {
      result = CompareNodeSet(expr.kind, left, right);
    } else if (right.type == Type::kNodeSet) {
      // CompareNodeSet() wants the set first. Swapping the sides means turning the operator too: 3
      // < set is asked as set > 3.
      result = CompareNodeSet(Mirrored(expr.kind), right, left);
    } else {
      result = CompareAtoms(expr.kind, left, right);
    }
    *out = PathValue::OfBoolean(result);
    return true;
  }

  bool EvaluateUnion(const Expr& expr, const EvaluationContext& context, PathValue* out) {
    std::vector<Node*> nodes;
    for (const auto& operand : expr.operands) {
      PathValue value;
      if (!Evaluate(*operand, context, &value)) return false;
      // Checked for each operand as it arrives, so the operands after a wrong one are not
      // evaluated.
      if (value.type != PathValue::Type::kNodeSet) {
        return TypeError("The operands of '|' must be node-sets.");
      }
      nodes.insert(nodes.end(), value.nodes.begin(), value.nodes.end());
    }
    // The sort drops the nodes the operands share.
    SortNodesInDocumentOrder(&nodes);
    *out = PathValue::OfNodes(std::move(nodes), true);
    return true;
  }

  // Predicates.

  // Keeps the nodes of `nodes` (in the order that gives their proximity positions) for which
  // every predicate holds in turn.
  bool ApplyPredicates(const std::vector<std::unique_ptr<Expr>>& predicates,
                       std::vector<Node*>* nodes) {
    for (const auto& predicate : predicates) {
      std::vector<Node*> kept;
      // Each predicate counts anew among the nodes the one before it kept. Of five nodes,
      // [position() > 1][1] first keeps the second to fifth and then the first of those, which is
      // the original second.
      size_t size = nodes->size();
      for (size_t i = 0; i < size; ++i) {
        PathValue value;
        if (!Evaluate(*predicate, {(*nodes)[i], i + 1, size}, &value)) return false;
        // A number is a position test, so [2] means position() = 2. A fraction such as 1.5, or
        // NaN, equals no position and keeps nothing. Other types count by their boolean value.
        bool holds = value.type == PathValue::Type::kNumber
                         ? value.number == static_cast<double>(i + 1)
                         : value.ToBoolean();
        if (holds) kept.push_back((*nodes)[i]);
      }
      *nodes = std::move(kept);
    }
    return true;
  }

  bool EvaluateFilter(const Expr& expr, const EvaluationContext& context, PathValue* out) {
    PathValue value;
    if (!Evaluate(*expr.operands[0], context, &value)) return false;
    if (value.type != PathValue::Type::kNodeSet) {
      return TypeError("Only node-sets can be filtered by a predicate.");
    }
    // Must come before the predicates: here positions count in document order, whatever axis
    // produced the set. So (preceding::a)[1] is the first in the document, while the step
    // preceding::a[1] is the nearest one.
    value.EnsureDocumentOrder();
    if (!ApplyPredicates(expr.predicates, &value.nodes)) return false;
    *out = std::move(value);
    return true;
  }

  // Location paths.

  bool EvaluatePath(const Expr& expr, const EvaluationContext& context, PathValue* out) {
    PathValue current;
    // A path starts from the value of its first operand, from the top of the tree, or from the
    // context node, in that order of preference.
    if (!expr.operands.empty()) {
      if (!Evaluate(*expr.operands[0], context, &current)) return false;
      if (current.type != PathValue::Type::kNodeSet) {
        return TypeError("A path can only continue from a node-set.");
      }
    } else if (expr.absolute) {
      // The root is the topmost node reached through PathParent(): the document, but also a shadow
      // root or the top of a detached tree. An attribute climbs through its owner element.
      Node* root = context.node;
      while (Node* parent = PathParent(root)) root = parent;
      current = PathValue::OfNodes({root}, true);
    } else {
      current = PathValue::OfNodes({context.node}, true);
    }
    // Each step replaces current with its own result, so the nodes found by one step are the
    // context nodes of the next. An empty set stays empty.
    for (const PathStep& step : expr.steps) {
      if (!EvaluateStep(step, &current)) return false;
    }
    *out = std::move(current);
    return true;
  }

  bool EvaluateStep(const PathStep& step, PathValue* set) {
    std::vector<Node*> output;
    std::unordered_set<Node*> seen;
    bool several = set->nodes.size() > 1;
    bool reverse = IsReverseAxis(step.axis);
    for (Node* context : set->nodes) {
      // Candidates are gathered and filtered for each context node separately, so positions in a
      // step's predicates restart for each of them.
      std::vector<Node*> candidates;
      CollectAxis(step, context, &candidates);
      if (!ApplyPredicates(step.predicates, &candidates)) return false;
      // Done after the predicates, which need the nearest node first on a reverse axis:
      // ancestor::*[1] is the parent. Turning the list round afterwards gives document order.
      if (reverse) std::reverse(candidates.begin(), candidates.end());
      for (Node* node : candidates) {
        // Different context nodes can reach the same node, such as a shared parent. A single
        // context node meets each node of its axis once, so the set is then left unused.
        if (!several || seen.insert(node).second) output.push_back(node);
      }
    }
    // One context node gives document order; several are sorted once, at the end.
    bool ordered = set->in_document_order && !several;
    *set = PathValue::OfNodes(std::move(output), ordered);
    // Nodes from several contexts can interleave, for example the descendants of nested elements,
    // so joining the lists is not enough.
    if (!ordered) set->EnsureDocumentOrder();
    return true;
  }

  // The nodes of the axis from `context` that pass the step's node test, in the axis's order.
  void CollectAxis(const PathStep& step, Node* context, std::vector<Node*>* out) {
    // Every axis but the attribute and namespace ones passes its nodes through this test; the
    // loops below only decide which nodes are visited and in what order.
    auto add = [&](Node* node) {
      if (Matches(step, node)) out->push_back(node);
    };
    switch (step.axis) {
      case PathAxis::kSelf:
        add(context);
        return;
      case PathAxis::kChild:
        for (Node* n = context->firstChild(); n != nullptr; n = n->nextSibling()) add(n);
        return;
      case PathAxis::kDescendantOrSelf:
        add(context);
        [[fallthrough]];
      case PathAxis::kDescendant:
        // Passing context as the root ends the walk when it climbs back to it, so nodes after the
        // subtree are not visited.
        for (Node* n = context->firstChild(); n != nullptr; n = NextInTree(n, context)) add(n);
        return;
      case PathAxis::kParent:
        // For an attribute this is the owner element, although the attribute is not among that
        // element's children.
        if (Node* parent = PathParent(context)) add(parent);
        return;
      case PathAxis::kAncestorOrSelf:
        add(context);
        [[fallthrough]];
      case PathAxis::kAncestor:
        // Nearest ancestor first, which is the order the predicates count in.
        for (Node* n = PathParent(context); n != nullptr; n = PathParent(n)) add(n);
        return;
      case PathAxis::kFollowingSibling:
        // Attributes are not siblings of one another in this language, so both sibling axes are
        // empty for them.
        if (context->IsAttributeNode()) return;
        for (Node* n = context->nextSibling(); n != nullptr; n = n->nextSibling()) add(n);
        return;
      case PathAxis::kPrecedingSibling:
        if (context->IsAttributeNode()) return;
        for (Node* n = context->previousSibling(); n != nullptr; n = n->previousSibling()) add(n);
        return;
      case PathAxis::kFollowing: {
        // An attribute's following nodes begin with its owner's descendants.
        Node* n = nullptr;
        if (context->IsAttributeNode()) {
          if (Node* owner = PathParent(context)) n = NextInTree(owner, nullptr);
        } else {
          // Skips the context node's descendants, which do not belong to the following axis; from
          // there on the walk enters every subtree.
          n = NextSkippingChildren(context);
        }
        for (; n != nullptr; n = NextInTree(n, nullptr)) add(n);
        return;
      }
      case PathAxis::kPreceding: {
        Node* start = context->IsAttributeNode() ? PathParent(context) : context;
        // An attribute without an owner element has nothing before it.
        if (start == nullptr) return;
        // Backwards through the document; the ancestors met on the way are not preceding nodes.
        Node* next_ancestor = start->parentNode();
        // Take a parent with children a and d, where a holds b and c, and start at d. The walk
        // goes to a's deepest last node and adds c, then b, then climbs to a and adds it. The next
        // climb reaches the parent, which is next_ancestor and is left out.
        Node* n = start;
        while (n != nullptr) {
          if (Node* previous = n->previousSibling()) {
            n = previous;
            while (Node* last = n->lastChild()) n = last;
            add(n);
            continue;
          }
          n = n->parentNode();
          if (n == nullptr) break;
          if (n == next_ancestor) {
            // Moves the mark one ancestor up, so that the next climb out of this level is
            // recognized as well.
            next_ancestor = n->parentNode();
          } else {
            add(n);
          }
        }
        return;
      }
      case PathAxis::kAttribute:
        CollectAttributes(step, context, out);
        return;
      // No namespace nodes are produced, so this axis is empty for every node.
      case PathAxis::kNamespace:
        return;
    }
  }

  void CollectAttributes(const PathStep& step, Node* context, std::vector<Node*>* out) {
    // Only elements have attributes; from any other node the step gives an empty set, not an
    // error.
    if (!context->IsElementNode()) return;
    auto* element = static_cast<Element*>(context);
    const DomNames& names = GetDomNames();
    AttributeSpan entries = element->AttributeEntries();
    for (uint32_t i = 0; i < entries.count; ++i) {
      // Namespace declarations are not attributes in this language.
      if (element->AttributeAt(i).name->namespace_uri() == names.xmlns_namespace) continue;
      // The name is tested on the stored entry, so an Attr node is asked for only when the entry
      // matches.
      if (!MatchesAttributeName(step, element, element->AttributeAt(i).name.get())) continue;
      out->push_back(element->GetOrCreateAttrNode(i));
    }
  }

  // Node tests.

  bool MatchesAttributeName(const PathStep& step, Element* owner, const QualifiedName* name) {
    switch (step.test) {
      case PathNodeTestKind::kAnyNode:
      case PathNodeTestKind::kAnyName:
        return true;
      case PathNodeTestKind::kNamespaceAny:
        // The prefix itself is not compared, only the namespace the step carries for it;
        // attributes that spell another prefix for that namespace still match.
        return name->namespace_uri().string() == step.namespace_uri;
      case PathNodeTestKind::kName:
        if (step.has_prefix) {
          return name->namespace_uri().string() == step.namespace_uri &&
                 SameText(name->local_name().string(), step.local_name);
        }
        // A name without a prefix means no namespace, so @href does not find an href attribute
        // that is in a namespace.
        if (!name->namespace_uri().IsNull() && !name->namespace_uri().string().IsEmpty()) {
          return false;
        }
        // HTML attributes are stored lower-cased: the test's letter case does not matter.
        if (html_document_ && owner->IsHtmlElement()) {
          return SameTextIgnoringAsciiCase(name->local_name().string(), step.local_name);
        }
        return SameText(name->local_name().string(), step.local_name);
      case PathNodeTestKind::kText:
      case PathNodeTestKind::kComment:
      case PathNodeTestKind::kProcessingInstruction:
        // An attribute is none of these node types, so attribute::text() is empty.
        return false;
    }
    return false;
  }

  bool Matches(const PathStep& step, Node* node) {
    switch (step.test) {
      case PathNodeTestKind::kAnyNode:
        return true;
      case PathNodeTestKind::kText:
        return node->IsTextNode();
      case PathNodeTestKind::kComment:
        return node->nodeType() == Node::kCommentNode;
      case PathNodeTestKind::kProcessingInstruction:
        // An empty name stands for a test without a target, which accepts every processing
        // instruction.
        return node->nodeType() == Node::kProcessingInstructionNode &&
               (step.local_name.empty() ||
                SameText(static_cast<ProcessingInstruction*>(node)->target(), step.local_name));
      case PathNodeTestKind::kAnyName:
      case PathNodeTestKind::kNamespaceAny:
      case PathNodeTestKind::kName:
        break;
    }
    // Name tests: attribute steps test names as they collect; on every other axis the principal
    // node type is the element.
    if (node->IsAttributeNode()) return false;
    // So * and name tests skip text, comments and documents; node() was answered above and takes
    // them all.
    if (!node->IsElementNode()) return false;
    auto* element = static_cast<Element*>(node);
    const RefString& uri = element->namespaceURI().string();
    if (step.test == PathNodeTestKind::kAnyName) return true;
    if (step.test == PathNodeTestKind::kNamespaceAny) return uri == step.namespace_uri;
    // A prefixed name is compared exactly, letter case included, even in an HTML document.
    if (step.has_prefix) {
      return uri == step.namespace_uri && SameText(element->localName().string(), step.local_name);
    }
    // An HTML document's unprefixed names match HTML elements whatever their letter case, and
    // other elements only in no namespace.
    if (html_document_ && element->namespaceURI() == GetDomNames().html_namespace) {
      return SameTextIgnoringAsciiCase(element->localName().string(), step.local_name);
    }
    // What is left must be in no namespace: in an HTML document an unprefixed svg does not match
    // an SVG element, and in an XML document an unprefixed p does not match an XHTML one.
    return uri.IsEmpty() && SameText(element->localName().string(), step.local_name);
  }

  // Functions.

  bool Argument(const Expr& call, size_t index, const EvaluationContext& context,
                PathValue* out) {
    // The index must be below the number of arguments in the call. Functions with optional
    // arguments look at operands first.
    return Evaluate(*call.operands[index], context, out);
  }

  bool StringArgument(const Expr& call, size_t index, const EvaluationContext& context,
                      std::u16string* out) {
    PathValue value;
    if (!Argument(call, index, context, &value)) return false;
    *out = value.ToString();
    return true;
  }

  bool NumberArgument(const Expr& call, size_t index, const EvaluationContext& context,
                      double* out) {
    PathValue value;
    if (!Argument(call, index, context, &value)) return false;
    *out = value.ToNumber();
    return true;
  }

  // The string argument, or the context node's string-value when there is none.
  bool StringOrContext(const Expr& call, const EvaluationContext& context, std::u16string* out) {
    // Without an argument the context node is used, so string-length() measures the node a
    // predicate is testing.
    if (call.operands.empty()) {
      *out = PathStringValueOfNode(context.node);
      return true;
    }
    return StringArgument(call, 0, context, out);
  }

  // The node a name function asks about: the first of its node-set argument in document order,
  // else the context node; null for an empty set.
  bool NameSubject(const Expr& call, const EvaluationContext& context, Node** out) {
    if (call.operands.empty()) {
      *out = context.node;
      return true;
    }
    PathValue value;
    if (!Argument(call, 0, context, &value)) return false;
    if (value.type != PathValue::Type::kNodeSet) {
      return TypeError("The argument of a name function must be a node-set.");
    }
    value.EnsureDocumentOrder();
    *out = value.nodes.empty() ? nullptr : value.nodes.front();
    return true;
  }

  static std::u16string LocalNameOf(Node* node) {
    switch (node->nodeType()) {
      case Node::kElementNode:
        return Units(static_cast<Element*>(node)->localName().string());
      case Node::kAttributeNode:
        return Units(static_cast<Attr*>(node)->name()->local_name().string());
      case Node::kProcessingInstructionNode:
        return Units(static_cast<ProcessingInstruction*>(node)->target());
      // Text, comments and documents have no name and give an empty string, not an error.
      default:
        return std::u16string();
    }
  }

  static std::u16string NamespaceOf(Node* node) {
    if (node->IsElementNode()) return Units(static_cast<Element*>(node)->namespaceURI().string());
    if (node->IsAttributeNode()) {
      return Units(static_cast<Attr*>(node)->name()->namespace_uri().string());
    }
    return std::u16string();
  }

  static std::u16string QualifiedNameOf(Node* node) {
    const QualifiedName* name = nullptr;
    if (node->IsElementNode()) name = static_cast<Element*>(node)->TagQName();
    if (node->IsAttributeNode()) name = static_cast<Attr*>(node)->name();
    // Neither element nor attribute: LocalNameOf() then gives a processing instruction's target,
    // or nothing.
    if (name == nullptr) return LocalNameOf(node);
    std::u16string out;
    // Uses the prefix stored with the node, which need not be the one the expression uses for the
    // same namespace.
    if (!name->prefix().string().IsEmpty()) out = Units(name->prefix().string()) + u":";
    return out + Units(name->local_name().string());
  }

  bool CallId(const Expr& call, const EvaluationContext& context, PathValue* out) {
    PathValue argument;
    if (!Argument(call, 0, context, &argument)) return false;
    std::u16string tokens;
    if (argument.type == PathValue::Type::kNodeSet) {
      // The added space keeps neighbouring values apart: nodes with "a" and "b" give "a b ", which
      // is two ids and not the single id "ab".
      for (Node* node : argument.nodes) tokens += PathStringValueOfNode(node) + u" ";
    } else {
      tokens = argument.ToString();
    }
    // Ids are looked up in the context node's document or fragment tree.
    Node* root = context.node;
    while (Node* parent = PathParent(root)) root = parent;
    std::vector<Node*> found;
    size_t i = 0;
    while (i < tokens.size()) {
      while (i < tokens.size() && IsPathSpace(tokens[i])) ++i;
      size_t start = i;
      while (i < tokens.size() && !IsPathSpace(tokens[i])) ++i;
      // White space at the end leaves an empty token here; without this test it would be looked up
      // as an id.
      if (i == start) break;
      RefString id = MakeRefString16(tokens.data() + start, static_cast<uint32_t>(i - start));
      Element* element = nullptr;
      if (root->IsDocumentNode()) {
        element = static_cast<Document*>(root)->GetElementById(InternedString(id));
      } else {
        // Outside a document the tree is searched from its root, the root included, and the first
        // match in document order is taken. Each id costs one walk.
        for (Node* n = root; n != nullptr; n = NextInTree(n, root)) {
          if (n->IsElementNode() && static_cast<Element*>(n)->GetStoredAttribute(GetDomNames().id_attr) == id) {
            element = static_cast<Element*>(n);
            break;
          }
        }
      }
      // Ids that name no element are passed over without an error.
      if (element != nullptr) found.push_back(element);
    }
    // Puts the elements in document order, not the order the ids were given in, and drops repeats,
    // as with id("a a").
    SortNodesInDocumentOrder(&found);
    *out = PathValue::OfNodes(std::move(found), true);
    return true;
  }

  bool CallLang(const Expr& call, const EvaluationContext& context, PathValue* out) {
    std::u16string wanted;
    if (!StringArgument(call, 0, context, &wanted)) return false;
    const DomNames& names = GetDomNames();
    // The nearest xml:lang attribute on the node or an ancestor.
    RefString language;
    bool found = false;
    // Starts at the node itself and stops at the first element that has the attribute, even if its
    // value does not match; ancestors further up are not asked. For an attribute the search goes
    // on at its owner.
    for (Node* n = context.node; n != nullptr && !found; n = PathParent(n)) {
      if (!n->IsElementNode()) continue;
      auto* element = static_cast<Element*>(n);
      AttributeSpan entries = element->AttributeEntries();
      for (uint32_t i = 0; i < entries.count; ++i) {
        const QualifiedName* name = element->AttributeAt(i).name.get();
        // Accepts both ways the attribute can be stored: local name "lang" in the XML namespace,
        // or the whole text "xml:lang" as the local name outside it.
        bool xml_lang = name->namespace_uri() == names.xml_namespace
                            ? name->local_name().string().EqualsCString("lang")
                            : name->local_name().string().EqualsCString("xml:lang");
        if (xml_lang) {
          language = element->AttributeAt(i).value;
          found = true;
          break;
        }
      }
    }
    bool matches = false;
    if (found) {
      std::u16string value = Units(language);
      // Equal without regard to letter case, or a sub-language of the one asked for.
      if (value.size() >= wanted.size()) {
        // Compares as many units as were asked for, and then requires the end or a hyphen. For
        // "en", the value "en-GB" has '-' at index 2 and matches, while "eng" does not. A value
        // shorter than the wanted one was ruled out above.
        matches = SameTextIgnoringAsciiCase(
                      MakeRefString16(value.data(), static_cast<uint32_t>(wanted.size())), wanted) &&
                  (value.size() == wanted.size() || value[wanted.size()] == '-');
      }
    }
    *out = PathValue::OfBoolean(matches);
    return true;
  }

  bool CallSubstring(const Expr& call, const EvaluationContext& context, PathValue* out) {
    std::u16string text;
    double start = 0;
    if (!StringArgument(call, 0, context, &text)) return false;
    if (!NumberArgument(call, 1, context, &start)) return false;
    // With two arguments the length is infinite, so for a finite start the text is kept to its
    // end.
    double length = INFINITY;
    if (call.operands.size() > 2 && !NumberArgument(call, 2, context, &length)) return false;
    // Characters at positions p (from 1) with round(start) <= p < round(start) + round(length).
    double first = PathRound(start);
    // Start and length are rounded separately and then added. For "12345" with 1.5 and 2.6, first
    // is 2 and end is 2 + 3 = 5, which keeps positions 2 to 4: "234". A NaN in either makes the
    // comparison below false, and the result is empty.
    double end = first + PathRound(length);
    std::u32string points = CodePoints(text);
    std::u32string kept;
    // Positions count code points, so a surrogate pair is one position and is never split.
    for (size_t i = 0; i < points.size(); ++i) {
      double position = static_cast<double>(i + 1);
      if (position >= first && position < end) kept.push_back(points[i]);
    }
    *out = PathValue::OfString(FromCodePoints(kept));
    return true;
  }

  bool CallTranslate(const Expr& call, const EvaluationContext& context, PathValue* out) {
    std::u16string text, from, to;
    if (!StringArgument(call, 0, context, &text) || !StringArgument(call, 1, context, &from) ||
        !StringArgument(call, 2, context, &to)) {
      return false;
    }
    std::u32string source = CodePoints(text);
    std::u32string from_points = CodePoints(from);
    std::u32string to_points = CodePoints(to);
    std::u32string result;
    for (char32_t c : source) {
      // Finds the first occurrence, so a character repeated in the second argument is mapped by
      // its first place only.
      size_t index = from_points.find(c);
      if (index == std::u32string::npos) {
        result.push_back(c);
      } else if (index < to_points.size()) {
        result.push_back(to_points[index]);
      }
    }
    *out = PathValue::OfString(FromCodePoints(result));
    return true;
  }

  // Dispatches on the function; the short ones are done in place. Arguments are evaluated in the
  // caller's context, so position() inside an argument keeps its meaning.
  bool CallFunction(const Expr& call, const EvaluationContext& context, PathValue* out) {
    switch (call.function) {
      case PathFunction::kLast:
        *out = PathValue::OfNumber(static_cast<double>(context.size));
        return true;
      case PathFunction::kPosition:
        *out = PathValue::OfNumber(static_cast<double>(context.position));
        return true;
      case PathFunction::kCount:
      case PathFunction::kSum: {
        PathValue value;
        if (!Argument(call, 0, context, &value)) return false;
        if (value.type != PathValue::Type::kNodeSet) {
          return TypeError("The argument of count() and sum() must be a node-set.");
        }
        if (call.function == PathFunction::kCount) {
          *out = PathValue::OfNumber(static_cast<double>(value.nodes.size()));
          return true;
        }
        double sum = 0;
        // An empty set sums to 0. One node whose text is not a number makes the whole sum NaN.
        for (Node* node : value.nodes) sum += PathNumberOfString(PathStringValueOfNode(node));
        *out = PathValue::OfNumber(sum);
        return true;
      }
      case PathFunction::kId:
        return CallId(call, context, out);
      case PathFunction::kLocalName:
      case PathFunction::kNamespaceUri:
      case PathFunction::kName: {
        Node* node = nullptr;
        if (!NameSubject(call, context, &node)) return false;
        std::u16string text;
        // An empty node-set leaves the text empty; it does not fall back to the context node,
        // which stands in only when the argument is missing.
        if (node != nullptr) {
          text = call.function == PathFunction::kLocalName      ? LocalNameOf(node)
                 : call.function == PathFunction::kNamespaceUri ? NamespaceOf(node)
                                                                : QualifiedNameOf(node);
        }
        *out = PathValue::OfString(std::move(text));
        return true;
      }
      case PathFunction::kString: {
        std::u16string text;
        if (!StringOrContext(call, context, &text)) return false;
        *out = PathValue::OfString(std::move(text));
        return true;
      }
      case PathFunction::kConcat: {
        std::u16string text;
        // The parts are evaluated and joined from left to right, each converted to a string.
        for (size_t i = 0; i < call.operands.size(); ++i) {
          std::u16string part;
          if (!StringArgument(call, i, context, &part)) return false;
          text += part;
        }
        *out = PathValue::OfString(std::move(text));
        return true;
      }
      case PathFunction::kStartsWith:
      case PathFunction::kContains:
      case PathFunction::kSubstringBefore:
      case PathFunction::kSubstringAfter: {
        std::u16string text, part;
        if (!StringArgument(call, 0, context, &text) || !StringArgument(call, 1, context, &part)) {
          return false;
        }
        // An empty part is found at 0, so contains() is true, substring-before() is empty and
        // substring-after() gives the whole text.
        size_t at = text.find(part);
        switch (call.function) {
          case PathFunction::kStartsWith:
            *out = PathValue::OfBoolean(text.compare(0, part.size(), part) == 0);
            return true;
          case PathFunction::kContains:
            *out = PathValue::OfBoolean(at != std::u16string::npos);
            return true;
          case PathFunction::kSubstringBefore:
            *out = PathValue::OfString(at == std::u16string::npos ? u"" : text.substr(0, at));
            return true;
          default:
            *out = PathValue::OfString(at == std::u16string::npos ? u""
                                                                   : text.substr(at + part.size()));
            return true;
        }
      }
      case PathFunction::kSubstring:
        return CallSubstring(call, context, out);
      // Counts code points, not UTF-16 units, to agree with the positions substring() uses.
      case PathFunction::kStringLength: {
        std::u16string text;
        if (!StringOrContext(call, context, &text)) return false;
        *out = PathValue::OfNumber(static_cast<double>(CodePoints(text).size()));
        return true;
      }
      case PathFunction::kNormalizeSpace: {
        std::u16string text;
        if (!StringOrContext(call, context, &text)) return false;
        std::u16string result;
        bool pending_space = false;
        for (char16_t c : text) {
          if (IsPathSpace(c)) {
            // A space is only remembered here and is written before the next visible character.
            // Leading spaces are not remembered and trailing ones never get written, so "  a \n b
            // " becomes "a b".
            pending_space = !result.empty();
            continue;
          }
          if (pending_space) result.push_back(' ');
          pending_space = false;
          result.push_back(c);
        }
        *out = PathValue::OfString(std::move(result));
        return true;
      }
      case PathFunction::kTranslate:
        return CallTranslate(call, context, out);
      case PathFunction::kBoolean:
      case PathFunction::kNot: {
        PathValue value;
        if (!Argument(call, 0, context, &value)) return false;
        bool boolean = value.ToBoolean();
        *out = PathValue::OfBoolean(call.function == PathFunction::kNot ? !boolean : boolean);
        return true;
      }
      case PathFunction::kTrue:
      case PathFunction::kFalse:
        *out = PathValue::OfBoolean(call.function == PathFunction::kTrue);
        return true;
      case PathFunction::kLang:
        return CallLang(call, context, out);
      case PathFunction::kNumber: {
        // Without an argument the context node's string-value is converted; text that is not a
        // number gives NaN.
        if (call.operands.empty()) {
          *out = PathValue::OfNumber(PathNumberOfString(PathStringValueOfNode(context.node)));
          return true;
        }
        double number = 0;
        if (!NumberArgument(call, 0, context, &number)) return false;
        *out = PathValue::OfNumber(number);
        return true;
      }
      case PathFunction::kFloor:
      case PathFunction::kCeiling:
      case PathFunction::kRound: {
        double number = 0;
        if (!NumberArgument(call, 0, context, &number)) return false;
        // Rounding up uses PathRound() for halves, while floor() and ceil() pass NaN and the
        // infinities through unchanged.
        double result = call.function == PathFunction::kFloor     ? floor(number)
                        : call.function == PathFunction::kCeiling ? ceil(number)
                                                                  : PathRound(number);
        *out = PathValue::OfNumber(result);
        return true;
      }
    }
    return false;
  }

  // Borrowed, so it must outlive the evaluator; TypeError() is the one place that reports to it.
  BindingErrorState* errors_;
  bool html_document_ = false;
};

}  // namespace

bool EvaluatePathTree(const PathExpressionNode& tree, Node* context, PathValue* result,
                      BindingErrorState* errors) {
  // The expression as a whole sees its context node as the only one, so position() and last() are
  // both 1 outside predicates. The result is written only on success; after a false return it
  // holds what the caller put there.
  Evaluator evaluator(context, errors);
  return evaluator.Evaluate(tree, {context, 1, 1}, result);
}

}  // namespace engine
