// PathSyntax: the parsed form of a path expression (the XPath 1.0 language): a tree of
// PathExpressionNode with its location steps, made by ParsePathExpression.
//
//   BindingErrorState errors;
//   std::unique_ptr<PathExpressionNode> tree =
//       engine::ParsePathExpression(u"//div[@id='a']/text()", resolver, &errors);
//   if (tree == nullptr) ... errors.code() is kSyntaxErrorCode or kNamespaceErrorCode
//
// Prefixes of name tests are resolved while parsing, through the resolver (none: every prefix
// fails); function names and their argument counts are checked then too, so that a tree that was
// made can always be evaluated. The text is outside input: the nesting of parentheses,
// predicates and arguments, and the height of the tree, are bounded, and a text past the bounds
// fails as a syntax error instead of exhausting the stack. The tree is plain memory owned by its
// root; it holds no engine objects, so any thread may keep it, though evaluation is the main
// thread's.

#ifndef ENGINE_DOM_PATH_QUERY_PATH_SYNTAX_H_
#define ENGINE_DOM_PATH_QUERY_PATH_SYNTAX_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;

// Maps a prefix of the expression to its namespace URI (the null string when unknown).
class PathNamespaceResolver {
 public:
  virtual ~PathNamespaceResolver() = default;
  virtual RefString LookupNamespaceUri(const RefString& prefix) = 0;
};

// The deepest nesting of parentheses, predicates and function arguments a text may have, and the
// greatest height of its tree.
inline constexpr int32_t kMaxPathNesting = 128;
inline constexpr int32_t kMaxPathTreeHeight = 1024;

// The thirteen axes.
enum class PathAxis : uint8_t {
  kAncestor,
  kAncestorOrSelf,
  kAttribute,
  kChild,
  kDescendant,
  kDescendantOrSelf,
  kFollowing,
  kFollowingSibling,
  kNamespace,
  kParent,
  kPreceding,
  kPrecedingSibling,
  kSelf,
};

// Whether the axis lists nodes in reverse document order (proximity positions count backwards).
bool IsReverseAxis(PathAxis axis);

// What a step's node test asks for.
enum class PathNodeTestKind : uint8_t {
  kAnyName,          // *
  kNamespaceAny,     // prefix:*
  kName,             // name or prefix:name
  kAnyNode,          // node()
  kText,             // text()
  kComment,          // comment()
  kProcessingInstruction,  // processing-instruction() or processing-instruction('target')
};

// The core functions.
enum class PathFunction : uint8_t {
  kLast,
  kPosition,
  kCount,
  kId,
  kLocalName,
  kNamespaceUri,
  kName,
  kString,
  kConcat,
  kStartsWith,
  kContains,
  kSubstringBefore,
  kSubstringAfter,
  kSubstring,
  kStringLength,
  kNormalizeSpace,
  kTranslate,
  kBoolean,
  kNot,
  kTrue,
  kFalse,
  kLang,
  kNumber,
  kSum,
  kFloor,
  kCeiling,
  kRound,
};

struct PathExpressionNode;

struct PathStep {
  PathAxis axis = PathAxis::kChild;
  PathNodeTestKind test = PathNodeTestKind::kAnyNode;
  // kName: the local name as written; kProcessingInstruction: the target (empty: any).
  std::u16string local_name;
  // kName and kNamespaceAny: whether the test had a prefix, and the namespace it resolved to.
  bool has_prefix = false;
  RefString namespace_uri;
  std::vector<std::unique_ptr<PathExpressionNode>> predicates;
};

struct PathExpressionNode {
  enum class Kind : uint8_t {
    kNumber,      // number
    kLiteral,     // text
    kFunction,    // function, operands as arguments
    kOr,
    kAnd,
    kEqual,
    kNotEqual,
    kLess,
    kLessOrEqual,
    kGreater,
    kGreaterOrEqual,
    kAdd,
    kSubtract,
    kMultiply,
    kDivide,
    kModulo,
    kNegate,      // operands[0]
    kUnion,       // operands, two or more
    kFilter,      // operands[0] filtered by predicates
    kPath,        // optional head (operands[0]), then steps; absolute paths start at the root
  };

  explicit PathExpressionNode(Kind k) : kind(k) {}

  Kind kind;
  double number = 0;
  std::u16string text;
  PathFunction function = PathFunction::kLast;
  std::vector<std::unique_ptr<PathExpressionNode>> operands;
  std::vector<std::unique_ptr<PathExpressionNode>> predicates;
  bool absolute = false;
  std::vector<PathStep> steps;
  // 1 for a leaf; the parser keeps it below kMaxPathTreeHeight.
  int32_t height = 1;
};

// The tree of `text`, or null with the first error recorded in `errors`: a syntax error
// (kSyntaxErrorCode) for text that is not an expression, an unknown function, a wrong argument
// count, a variable reference (no variables are bound here) or text past the bounds; a namespace
// error (kNamespaceErrorCode) for a prefix the resolver (which may be null) does not know.
std::unique_ptr<PathExpressionNode> ParsePathExpression(const std::u16string& text,
                                                        PathNamespaceResolver* resolver,
                                                        BindingErrorState* errors);

}  // namespace engine

#endif  // ENGINE_DOM_PATH_QUERY_PATH_SYNTAX_H_
