/*
 * Turns the text of a path expression into a tree of PathExpressionNode, or into one recorded
 * error. The whole text is split into tokens first, because the token before a name or '*' decides
 * whether it is an operator, and what follows a name decides whether it is an axis, a function or
 * a node type. A recursive descent over the finished token list then builds the tree, one method
 * for each precedence level, and resolves namespace prefixes on the way. A failure travels up as
 * null or false. Two bounds limit the input: nesting_ for the parser's recursion, height for the
 * tree.
 */
#include "engine/dom/path_query/path_syntax.h"

#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <iterator>

#include <string>
#include <utility>

#include "engine/bindings/conversions/binding_error_state.h"

namespace engine {
namespace {

using Node = PathExpressionNode;
using NodePtr = std::unique_ptr<PathExpressionNode>;

enum class TokenKind : uint8_t {
  kEnd,
  kNumber,
  kLiteral,
  kVariable,
  kName,          // a QName, prefix:* or *, as a name test
  kFunctionName,  // a name followed by '('
  kNodeType,      // comment, text, processing-instruction, node, followed by '('
  kAxisName,      // a name followed by '::'
  kOperatorName,  // and, or, mod, div
  kMultiply,
  kSlash,
  kDoubleSlash,
  kPipe,
  kPlus,
  kMinus,
  kEqual,
  kNotEqual,
  kLess,
  kLessOrEqual,
  kGreater,
  kGreaterOrEqual,
  kOpenParen,
  kCloseParen,
  kOpenBracket,
  kCloseBracket,
  kDot,
  kDotDot,
  kAt,
  kComma,
  kColonColon,
};

// `offset` is the position of the token's first unit in the text and serves the error messages.
// The closing kEnd token has the text's length there, so an error at the end points behind the
// last character.
struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::u16string text;    // names, literals; for kName the prefix is in `prefix`
  std::u16string prefix;  // kName: empty when none
  bool has_prefix = false;
  double number = 0;
  size_t offset = 0;
};

// The four white space characters of XML; others, such as a no-break space, are name letters by
// the rule below.
bool IsSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }
// Names follow the letters of the language loosely: every unit past ASCII counts as a letter.
bool IsNameStart(char16_t c) {
  // Both halves of a surrogate pair are past 0x80, so a letter outside the 16-bit range scans as
  // part of a name without decoding.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}
// '-' and '.' continue a name, so a-b is one name, and a subtraction of two elements needs a space
// before the sign, as in a -b.
bool IsNameChar(char16_t c) { return IsNameStart(c) || IsDigit(c) || c == '-' || c == '.'; }

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// Serves one text: Parse is meant for a single call, as tokens_, position_, nesting_ and failed_
// are not reset. The parser keeps a reference to the text and plain pointers to the resolver and
// the error state, so these must outlive it; the resolver may be null.
class PathParser {
 public:
  PathParser(const std::u16string& text, PathNamespaceResolver* resolver, BindingErrorState* errors)
      : text_(text), resolver_(resolver), errors_(errors) {}

  NodePtr Parse() {
    if (!Tokenize()) return nullptr;
    NodePtr tree = ParseExpr();
    if (tree == nullptr) return nullptr;
    // The grammar stops at the first token it cannot use, so a complete expression with something
    // left over, such as 2 3 or 1 ), would pass without this check.
    if (Peek().kind != TokenKind::kEnd) return Fail("unexpected text after the expression");
    return tree;
  }

 private:
  // Tokens.

  bool Tokenize() {
    size_t i = 0;
    while (true) {
      while (i < text_.size() && IsSpace(text_[i])) ++i;
      Token token;
      token.offset = i;
      if (i >= text_.size()) {
        // The closing kEnd token makes the list non-empty, which Peek and Next count on for
        // tokens_.back() and size() - 1.
        tokens_.push_back(std::move(token));
        return true;
      }
      if (!NextToken(&i, &token)) return false;
      tokens_.push_back(std::move(token));
    }
  }

  // Whether a '*' or a name at this point is an operator: it is when a token precedes that is
  // not '@', '::', '(', '[', ',' or an operator.
  bool OperatorExpected() const {
    // At the start nothing precedes, so a leading '*' or div is a name test.
    if (tokens_.empty()) return false;
    switch (tokens_.back().kind) {
      case TokenKind::kAt:
      case TokenKind::kColonColon:
      case TokenKind::kOpenParen:
      case TokenKind::kOpenBracket:
      case TokenKind::kComma:
      case TokenKind::kOperatorName:
      case TokenKind::kMultiply:
      case TokenKind::kSlash:
      case TokenKind::kDoubleSlash:
      case TokenKind::kPipe:
      case TokenKind::kPlus:
      case TokenKind::kMinus:
      case TokenKind::kEqual:
      case TokenKind::kNotEqual:
      case TokenKind::kLess:
      case TokenKind::kLessOrEqual:
      case TokenKind::kGreater:
      case TokenKind::kGreaterOrEqual:
        return false;
      default:
        // Chiefly the tokens that end an operand: a name, a number, a literal, ')', ']', '.' or
        // '..'. A name after one of them can only be an operator, so in div div div the middle one
        // is the operator and the outer two are elements.
        return true;
    }
  }

  // The index of the first non-space unit at or after `i`.
  size_t SkipSpace(size_t i) const {
    while (i < text_.size() && IsSpace(text_[i])) ++i;
    return i;
  }

  size_t ScanName(size_t i) const {
    while (i < text_.size() && IsNameChar(text_[i])) ++i;
    return i;
  }

  bool NextToken(size_t* at, Token* token) {
    size_t i = *at;
    char16_t c = text_[i];
    char16_t next = i + 1 < text_.size() ? text_[i + 1] : 0;
    auto single = [&](TokenKind kind, size_t length) {
      token->kind = kind;
      *at = i + length;
      return true;
    };
    // Comes before the switch so that .5 is a number; a '.' without a digit after it goes on to
    // become the step '.' or '..'.
    if (IsDigit(c) || (c == '.' && IsDigit(next))) return ScanNumber(at, token);
    switch (c) {
      case '(': return single(TokenKind::kOpenParen, 1);
      case ')': return single(TokenKind::kCloseParen, 1);
      case '[': return single(TokenKind::kOpenBracket, 1);
      case ']': return single(TokenKind::kCloseBracket, 1);
      case '@': return single(TokenKind::kAt, 1);
      case ',': return single(TokenKind::kComma, 1);
      case '|': return single(TokenKind::kPipe, 1);
      case '+': return single(TokenKind::kPlus, 1);
      case '-': return single(TokenKind::kMinus, 1);
      case '=': return single(TokenKind::kEqual, 1);
      case '.': return next == '.' ? single(TokenKind::kDotDot, 2) : single(TokenKind::kDot, 1);
      case '/':
        return next == '/' ? single(TokenKind::kDoubleSlash, 2) : single(TokenKind::kSlash, 1);
      case '<':
        return next == '=' ? single(TokenKind::kLessOrEqual, 2) : single(TokenKind::kLess, 1);
      case '>':
        return next == '=' ? single(TokenKind::kGreaterOrEqual, 2) : single(TokenKind::kGreater, 1);
      case '!':
        if (next == '=') return single(TokenKind::kNotEqual, 2);
        return FailAt(i, "'!' must be followed by '='");
      case ':':
        if (next == ':') return single(TokenKind::kColonColon, 2);
        return FailAt(i, "a ':' outside a name");
      case '"':
      case '\'': {
        // A literal ends at the next quote of the kind that opened it. There are no escapes, so it
        // can hold the other kind of quote only; '' gives an empty text.
        size_t end = text_.find(c, i + 1);
        if (end == std::u16string::npos) return FailAt(i, "a text literal is not closed");
        token->kind = TokenKind::kLiteral;
        token->text = text_.substr(i + 1, end - i - 1);
        *at = end + 1;
        return true;
      }
      case '$': {
        size_t end = ScanQName(i + 1);
        if (end == i + 1) return FailAt(i, "'$' must be followed by a variable name");
        token->kind = TokenKind::kVariable;
        token->text = text_.substr(i + 1, end - i - 1);
        *at = end;
        return true;
      }
      case '*':
        if (OperatorExpected()) return single(TokenKind::kMultiply, 1);
        token->kind = TokenKind::kName;
        token->text = u"*";
        *at = i + 1;
        return true;
      default:
        break;
    }
    if (!IsNameStart(c)) return FailAt(i, "a character that cannot start a token");
    return ScanNameToken(at, token);
  }

  // The end of a QName starting at `i` (i itself when none starts there).
  size_t ScanQName(size_t i) const {
    if (i >= text_.size() || !IsNameStart(text_[i])) return i;
    size_t end = ScanName(i);
    if (end + 1 < text_.size() && text_[end] == ':' && IsNameStart(text_[end + 1])) {
      end = ScanName(end + 1);
    }
    return end;
  }

  bool ScanNumber(size_t* at, Token* token) {
    size_t i = *at;
    size_t start = i;
    while (i < text_.size() && IsDigit(text_[i])) ++i;
    if (i < text_.size() && text_[i] == '.') {
      ++i;
      while (i < text_.size() && IsDigit(text_[i])) ++i;
    }
    // The piece holds digits and at most one '.', and both 5. and .5 are taken. An exponent is not
    // part of a number: in 1e3 the scan stops at the e, and e3 then fails as a name where an
    // operator is expected.
    std::string digits = Narrow(text_.substr(start, i - start));
    token->kind = TokenKind::kNumber;
    token->number = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), token->number);
    *at = i;
    return true;
  }

  bool ScanNameToken(size_t* at, Token* token) {
    size_t i = *at;
    size_t end = ScanName(i);
    std::u16string name = text_.substr(i, end - i);
    // An operator name where an operator is expected.
    if (OperatorExpected()) {
      // After an operand only these four names are allowed, which is why "a b" fails here and not
      // in the parser.
      if (name == u"and" || name == u"or" || name == u"mod" || name == u"div") {
        token->kind = TokenKind::kOperatorName;
        token->text = std::move(name);
        *at = end;
        return true;
      }
      return FailAt(i, "an operator is expected here");
    }
    // prefix:* and prefix:local.
    if (end < text_.size() && text_[end] == ':' && end + 1 < text_.size() && text_[end + 1] != ':') {
      // No white space is allowed around this ':', as the tests look at the units right behind the
      // name; both "x :p" and "x: p" end in an error at the ':'.
      if (text_[end + 1] == '*') {
        token->kind = TokenKind::kName;
        token->has_prefix = true;
        token->prefix = std::move(name);
        token->text = u"*";
        *at = end + 2;
        return true;
      }
      if (!IsNameStart(text_[end + 1])) return FailAt(end, "a ':' outside a name");
      size_t local_end = ScanName(end + 1);
      token->has_prefix = true;
      token->prefix = std::move(name);
      token->text = text_.substr(end + 1, local_end - end - 1);
      end = local_end;
    } else {
      token->text = std::move(name);
    }
    // Looks past white space, as "last ()" and "child :: p" are valid, but leaves *at right behind
    // the name; the next round of Tokenize skips the blanks itself.
    size_t after = SkipSpace(end);
    *at = end;
    bool paren = after < text_.size() && text_[after] == '(';
    bool axis = after + 1 < text_.size() && text_[after] == ':' && text_[after + 1] == ':';
    if (axis && !token->has_prefix) {
      token->kind = TokenKind::kAxisName;
    } else if (paren && !token->has_prefix &&
               (token->text == u"comment" || token->text == u"text" ||
                token->text == u"processing-instruction" || token->text == u"node")) {
      // Without the '(' these words are plain names: //text selects elements called text, //text()
      // the text nodes.
      token->kind = TokenKind::kNodeType;
    } else if (paren) {
      // A prefixed name counts as well, which makes x:f() an unknown function rather than a stray
      // '('.
      token->kind = TokenKind::kFunctionName;
    } else {
      token->kind = TokenKind::kName;
    }
    return true;
  }

  // Returned references stay valid while the tree is built, since tokens_ does not change after
  // Tokenize.
  const Token& Peek(size_t ahead = 0) const {
    size_t index = position_ + ahead;
    return index < tokens_.size() ? tokens_[index] : tokens_.back();
  }
  const Token& Next() {
    const Token& token = Peek();
    // The position never passes the final kEnd, so reading on at the end gives kEnd again and the
    // loops of the grammar come to a stop.
    if (position_ < tokens_.size() - 1) ++position_;
    return token;
  }
  bool Accept(TokenKind kind) {
    if (Peek().kind != kind) return false;
    Next();
    return true;
  }
  bool Expect(TokenKind kind, const char* what) {
    if (Accept(kind)) return true;
    Fail(what);
    return false;
  }

  // Errors: the first one is kept.

  bool FailAt(size_t offset, const char* message) {
    // failed_ is shared with ResolvePrefix, so errors_ gets one error for a text, the first one
    // found.
    if (failed_) return false;
    failed_ = true;
    std::string text = "The expression is not valid: " + std::string(message) + " (at offset " +
                       std::to_string(offset) + ").";
    errors_->ThrowDomException(kSyntaxErrorCode, text.c_str());
    return false;
  }
  // Returns nullptr so that a method giving a NodePtr can return the call itself; those giving
  // bool write `Fail(...), false`.
  std::nullptr_t Fail(const char* message) {
    FailAt(Peek().offset, message);
    return nullptr;
  }

  // Trees.

  NodePtr Make(Node::Kind kind) { return std::make_unique<Node>(kind); }

  // Joins two operands under an operator, keeping the tree's height bounded.
  NodePtr Binary(Node::Kind kind, NodePtr left, NodePtr right) {
    NodePtr node = Make(kind);
    // One more than the higher operand: in 1 + 2 * 3 the product is one level above the numbers
    // and the sum two. When the bound below is passed, the caller's `left` becomes null, which
    // ends its loop.
    node->height = std::max(left->height, right->height) + 1;
    node->operands.push_back(std::move(left));
    node->operands.push_back(std::move(right));
    if (node->height > kMaxPathTreeHeight) return Fail("the expression is nested too deeply");
    return node;
  }

  // Grammar, lowest precedence first.

  NodePtr ParseExpr() {
    // Each parenthesis, predicate and function argument comes through here, so nesting_ bounds the
    // recursion of the whole parser. The tree's height cannot do that, as parentheses leave no
    // node: ((1)) reaches 3 here but gives a single number node.
    if (++nesting_ > kMaxPathNesting) return Fail("the expression is nested too deeply");
    NodePtr result = ParseOr();
    --nesting_;
    return result;
  }

  // The tokenizer gives kOperatorName only after an operand, so an element named "and" or "or" is
  // never mistaken for the operator.
  bool AtOperatorName(const char16_t* name) const {
    return Peek().kind == TokenKind::kOperatorName && Peek().text == name;
  }

  // This and the binary levels below read operands from the next tighter level and join them in a
  // loop, so operators of one level group to the left and a long chain does not deepen the
  // recursion.
  NodePtr ParseOr() {
    NodePtr left = ParseAnd();
    while (left != nullptr && AtOperatorName(u"or")) {
      Next();
      NodePtr right = ParseAnd();
      if (right == nullptr) return nullptr;
      left = Binary(Node::Kind::kOr, std::move(left), std::move(right));
    }
    return left;
  }

  NodePtr ParseAnd() {
    NodePtr left = ParseEquality();
    while (left != nullptr && AtOperatorName(u"and")) {
      Next();
      NodePtr right = ParseEquality();
      if (right == nullptr) return nullptr;
      left = Binary(Node::Kind::kAnd, std::move(left), std::move(right));
    }
    return left;
  }

  NodePtr ParseEquality() {
    NodePtr left = ParseRelational();
    while (left != nullptr) {
      Node::Kind kind;
      if (Peek().kind == TokenKind::kEqual) {
        kind = Node::Kind::kEqual;
      } else if (Peek().kind == TokenKind::kNotEqual) {
        kind = Node::Kind::kNotEqual;
      } else {
        break;
      }
      Next();
      NodePtr right = ParseRelational();
      if (right == nullptr) return nullptr;
      left = Binary(kind, std::move(left), std::move(right));
    }
    return left;
  }

  NodePtr ParseRelational() {
    NodePtr left = ParseAdditive();
    while (left != nullptr) {
      Node::Kind kind;
      switch (Peek().kind) {
        case TokenKind::kLess: kind = Node::Kind::kLess; break;
        case TokenKind::kLessOrEqual: kind = Node::Kind::kLessOrEqual; break;
        case TokenKind::kGreater: kind = Node::Kind::kGreater; break;
        case TokenKind::kGreaterOrEqual: kind = Node::Kind::kGreaterOrEqual; break;
        default: return left;
      }
      Next();
      NodePtr right = ParseAdditive();
      if (right == nullptr) return nullptr;
      left = Binary(kind, std::move(left), std::move(right));
    }
    return left;
  }

  // 10 - 4 - 3 becomes (10 - 4) - 3 = 3; grouping to the right would give 9.
  NodePtr ParseAdditive() {
    NodePtr left = ParseMultiplicative();
    while (left != nullptr) {
      Node::Kind kind;
      if (Peek().kind == TokenKind::kPlus) {
        kind = Node::Kind::kAdd;
      } else if (Peek().kind == TokenKind::kMinus) {
        kind = Node::Kind::kSubtract;
      } else {
        break;
      }
      Next();
      NodePtr right = ParseMultiplicative();
      if (right == nullptr) return nullptr;
      left = Binary(kind, std::move(left), std::move(right));
    }
    return left;
  }

  // Both operands come from ParseUnary, so 5 mod -2 and 2 * -3 need no parentheses, and -5 mod 2
  // is (-5) mod 2.
  NodePtr ParseMultiplicative() {
    NodePtr left = ParseUnary();
    while (left != nullptr) {
      Node::Kind kind;
      if (Peek().kind == TokenKind::kMultiply) {
        kind = Node::Kind::kMultiply;
      } else if (AtOperatorName(u"div")) {
        kind = Node::Kind::kDivide;
      } else if (AtOperatorName(u"mod")) {
        kind = Node::Kind::kModulo;
      } else {
        break;
      }
      Next();
      NodePtr right = ParseUnary();
      if (right == nullptr) return nullptr;
      left = Binary(kind, std::move(left), std::move(right));
    }
    return left;
  }

  NodePtr ParseUnary() {
    // A run of minus signs is read in a loop; each one still adds a level to the tree.
    int32_t minus_count = 0;
    while (Accept(TokenKind::kMinus)) {
      if (++minus_count > kMaxPathTreeHeight) return Fail("the expression is nested too deeply");
    }
    NodePtr operand = ParseUnion();
    // Wraps from the inside, so --1 gives a negation of a negation of 1. The signs apply to a
    // whole union, as the operand was read by ParseUnion.
    for (; operand != nullptr && minus_count > 0; --minus_count) {
      NodePtr negate = Make(Node::Kind::kNegate);
      negate->height = operand->height + 1;
      negate->operands.push_back(std::move(operand));
      if (negate->height > kMaxPathTreeHeight) return Fail("the expression is nested too deeply");
      operand = std::move(negate);
    }
    return operand;
  }

  NodePtr ParseUnion() {
    NodePtr first = ParsePath();
    if (first == nullptr || Peek().kind != TokenKind::kPipe) return first;
    // One node for the whole run, so that the result is put in document order once.
    NodePtr node = Make(Node::Kind::kUnion);
    node->height = first->height + 1;
    node->operands.push_back(std::move(first));
    while (Accept(TokenKind::kPipe)) {
      NodePtr next = ParsePath();
      if (next == nullptr) return nullptr;
      // The paths are all operands of the one node, so a | b | c is one level above its highest
      // path, not two.
      node->height = std::max(node->height, next->height + 1);
      node->operands.push_back(std::move(next));
    }
    if (node->height > kMaxPathTreeHeight) return Fail("the expression is nested too deeply");
    return node;
  }

  // A variable is listed although it is refused, so that ParsePrimary reports it with a message of
  // its own instead of the general one in ParsePath.
  bool AtPrimaryStart() const {
    switch (Peek().kind) {
      case TokenKind::kVariable:
      case TokenKind::kOpenParen:
      case TokenKind::kLiteral:
      case TokenKind::kNumber:
      case TokenKind::kFunctionName:
        return true;
      default:
        return false;
    }
  }

  // Decides whether a '/' stands alone, as in / | //p, or begins a path. '*' needs no entry: after
  // a '/' the tokenizer has made it a kName.
  bool AtStepStart() const {
    switch (Peek().kind) {
      case TokenKind::kName:
      case TokenKind::kNodeType:
      case TokenKind::kAxisName:
      case TokenKind::kAt:
      case TokenKind::kDot:
      case TokenKind::kDotDot:
        return true;
      default:
        return false;
    }
  }

  // Takes three forms: a primary expression, alone or followed by steps; an absolute path; and a
  // relative path. In a path node, operands holds the starting expression of the first form and is
  // empty for the other two, which `absolute` tells apart.
  NodePtr ParsePath() {
    if (AtPrimaryStart()) {
      NodePtr filter = ParseFilter();
      if (filter == nullptr) return nullptr;
      // Without a separator the value stays as it is, so 1 or (//p)[2] is not wrapped in a path.
      if (Peek().kind != TokenKind::kSlash && Peek().kind != TokenKind::kDoubleSlash) return filter;
      NodePtr path = Make(Node::Kind::kPath);
      path->height = filter->height + 1;
      path->operands.push_back(std::move(filter));
      if (!ParseRelativeSteps(path.get(), /*leading=*/true)) return nullptr;
      return path;
    }
    NodePtr path = Make(Node::Kind::kPath);
    if (Peek().kind == TokenKind::kSlash) {
      Next();
      path->absolute = true;
      // A lone '/' is the root.
      if (!AtStepStart()) return path;
      if (!ParseRelativeSteps(path.get(), /*leading=*/false)) return nullptr;
      return path;
    }
    if (Peek().kind == TokenKind::kDoubleSlash) {
      path->absolute = true;
      if (!ParseRelativeSteps(path.get(), /*leading=*/true)) return nullptr;
      return path;
    }
    if (!AtStepStart()) return Fail("an expression is expected here");
    if (!ParseRelativeSteps(path.get(), /*leading=*/false)) return nullptr;
    return path;
  }

  // Steps separated by '/' and '//' ('//' stands for /descendant-or-self::node()/). With
  // `leading`, the run begins with one of the two separators.
  bool ParseRelativeSteps(Node* path, bool leading) {
    // With `leading`, //p[2]/a runs like this: '//' adds descendant-or-self::node(), p is added
    // with its predicate, '/' adds nothing, a is added, and the missing separator ends the run
    // with three steps. The predicate belongs to the step p alone, so it counts among the p
    // children of one node, unlike the one in (//p)[2].
    bool need_step = !leading;
    while (true) {
      if (!need_step) {
        if (Accept(TokenKind::kDoubleSlash)) {
          PathStep step;
          step.axis = PathAxis::kDescendantOrSelf;
          step.test = PathNodeTestKind::kAnyNode;
          path->steps.push_back(std::move(step));
        } else if (!Accept(TokenKind::kSlash)) {
          return true;
        }
      }
      need_step = false;
      PathStep step;
      if (!ParseStep(&step, path)) return false;
      path->steps.push_back(std::move(step));
    }
  }

  bool AxisOfName(const std::u16string& name, PathAxis* axis) {
    static const struct {
      const char16_t* name;
      PathAxis axis;
    } kAxes[] = {
        {u"ancestor", PathAxis::kAncestor},
        {u"ancestor-or-self", PathAxis::kAncestorOrSelf},
        {u"attribute", PathAxis::kAttribute},
        {u"child", PathAxis::kChild},
        {u"descendant", PathAxis::kDescendant},
        {u"descendant-or-self", PathAxis::kDescendantOrSelf},
        {u"following", PathAxis::kFollowing},
        {u"following-sibling", PathAxis::kFollowingSibling},
        {u"namespace", PathAxis::kNamespace},
        {u"parent", PathAxis::kParent},
        {u"preceding", PathAxis::kPreceding},
        {u"preceding-sibling", PathAxis::kPrecedingSibling},
        {u"self", PathAxis::kSelf},
    };
    for (const auto& entry : kAxes) {
      if (name == entry.name) {
        *axis = entry.axis;
        return true;
      }
    }
    return false;
  }

  // A step without an axis keeps the one PathStep starts with. '.' and '..' return before the node
  // test and the predicates, so .[1] is not a valid step and its '[' ends the path.
  bool ParseStep(PathStep* step, Node* path) {
    if (Accept(TokenKind::kDot)) {
      step->axis = PathAxis::kSelf;
      step->test = PathNodeTestKind::kAnyNode;
      return true;
    }
    if (Accept(TokenKind::kDotDot)) {
      step->axis = PathAxis::kParent;
      step->test = PathNodeTestKind::kAnyNode;
      return true;
    }
    if (Peek().kind == TokenKind::kAxisName) {
      if (!AxisOfName(Peek().text, &step->axis)) return Fail("an unknown axis"), false;
      Next();
      if (!Expect(TokenKind::kColonColon, "'::' must follow an axis name")) return false;
    } else if (Accept(TokenKind::kAt)) {
      step->axis = PathAxis::kAttribute;
    }
    if (!ParseNodeTest(step)) return false;
    while (Peek().kind == TokenKind::kOpenBracket) {
      NodePtr predicate = ParsePredicate();
      if (predicate == nullptr) return false;
      // Steps stand side by side and add no height; only the predicates inside them raise the
      // path.
      path->height = std::max(path->height, predicate->height + 1);
      step->predicates.push_back(std::move(predicate));
    }
    if (path->height > kMaxPathTreeHeight) return Fail("the expression is nested too deeply"), false;
    return true;
  }

  bool ParseNodeTest(PathStep* step) {
    const Token& token = Peek();
    if (token.kind == TokenKind::kNodeType) {
      std::u16string type = token.text;
      Next();
      Next();  // '('
      if (type == u"processing-instruction") {
        step->test = PathNodeTestKind::kProcessingInstruction;
        // The name in processing-instruction('x') is optional, and the other node types take no
        // argument.
        if (Peek().kind == TokenKind::kLiteral) step->local_name = Next().text;
      } else if (type == u"comment") {
        step->test = PathNodeTestKind::kComment;
      } else if (type == u"text") {
        step->test = PathNodeTestKind::kText;
      } else {
        step->test = PathNodeTestKind::kAnyNode;
      }
      return Expect(TokenKind::kCloseParen, "')' must close a node type test");
    }
    if (token.kind != TokenKind::kName) return Fail("a node test is expected here"), false;
    step->has_prefix = token.has_prefix;
    // Prefixes are resolved while parsing, so the step holds the namespace itself and not the
    // prefix to look up later.
    if (token.has_prefix && !ResolvePrefix(token.prefix, &step->namespace_uri)) return false;
    if (token.text == u"*") {
      step->test = token.has_prefix ? PathNodeTestKind::kNamespaceAny : PathNodeTestKind::kAnyName;
    } else {
      step->test = PathNodeTestKind::kName;
      step->local_name = token.text;
    }
    Next();
    return true;
  }

  bool ResolvePrefix(const std::u16string& prefix, RefString* uri) {
    RefString text = MakeRefString16(prefix.data(), static_cast<uint32_t>(prefix.size()));
    // A missing resolver and an unbound prefix end alike: the namespace is empty, and an empty one
    // is an error.
    if (resolver_ != nullptr) *uri = resolver_->LookupNamespaceUri(text);
    if (uri->IsEmpty()) {
      if (failed_) return false;
      failed_ = true;
      std::string message = "The prefix '" + Narrow(prefix) + "' of the expression names no namespace.";
      errors_->ThrowDomException(kNamespaceErrorCode, message.c_str());
      return false;
    }
    return true;
  }

  NodePtr ParsePredicate() {
    Next();  // '['
    NodePtr expr = ParseExpr();
    if (expr == nullptr) return nullptr;
    if (!Expect(TokenKind::kCloseBracket, "']' must close a predicate")) return nullptr;
    return expr;
  }

  // A kFilter node is made only when a predicate follows: (//p)[last()] gets one with the path as
  // operand, and further predicates join the same node in their order.
  NodePtr ParseFilter() {
    NodePtr primary = ParsePrimary();
    if (primary == nullptr || Peek().kind != TokenKind::kOpenBracket) return primary;
    NodePtr filter = Make(Node::Kind::kFilter);
    filter->height = primary->height + 1;
    filter->operands.push_back(std::move(primary));
    while (Peek().kind == TokenKind::kOpenBracket) {
      NodePtr predicate = ParsePredicate();
      if (predicate == nullptr) return nullptr;
      filter->height = std::max(filter->height, predicate->height + 1);
      filter->predicates.push_back(std::move(predicate));
    }
    if (filter->height > kMaxPathTreeHeight) return Fail("the expression is nested too deeply");
    return filter;
  }

  NodePtr ParsePrimary() {
    const Token& token = Peek();
    switch (token.kind) {
      case TokenKind::kVariable:
        return Fail("variables are not available in these expressions");
      case TokenKind::kNumber: {
        NodePtr node = Make(Node::Kind::kNumber);
        node->number = token.number;
        Next();
        return node;
      }
      case TokenKind::kLiteral: {
        NodePtr node = Make(Node::Kind::kLiteral);
        node->text = token.text;
        Next();
        return node;
      }
      case TokenKind::kOpenParen: {
        Next();
        NodePtr inner = ParseExpr();
        if (inner == nullptr) return nullptr;
        if (!Expect(TokenKind::kCloseParen, "')' must close a parenthesis")) return nullptr;
        return inner;
      }
      case TokenKind::kFunctionName:
        return ParseFunctionCall();
      default:
        return Fail("an expression is expected here");
    }
  }

  NodePtr ParseFunctionCall() {
    // The bounds are inclusive: substring takes two or three arguments, concat two or more.
    static const struct {
      const char16_t* name;
      PathFunction function;
      int32_t min_arguments;
      int32_t max_arguments;  // -1: any number
    } kFunctions[] = {
        {u"last", PathFunction::kLast, 0, 0},
        {u"position", PathFunction::kPosition, 0, 0},
        {u"count", PathFunction::kCount, 1, 1},
        {u"id", PathFunction::kId, 1, 1},
        {u"local-name", PathFunction::kLocalName, 0, 1},
        {u"namespace-uri", PathFunction::kNamespaceUri, 0, 1},
        {u"name", PathFunction::kName, 0, 1},
        {u"string", PathFunction::kString, 0, 1},
        {u"concat", PathFunction::kConcat, 2, -1},
        {u"starts-with", PathFunction::kStartsWith, 2, 2},
        {u"contains", PathFunction::kContains, 2, 2},
        {u"substring-before", PathFunction::kSubstringBefore, 2, 2},
        {u"substring-after", PathFunction::kSubstringAfter, 2, 2},
        {u"substring", PathFunction::kSubstring, 2, 3},
        {u"string-length", PathFunction::kStringLength, 0, 1},
        {u"normalize-space", PathFunction::kNormalizeSpace, 0, 1},
        {u"translate", PathFunction::kTranslate, 3, 3},
        {u"boolean", PathFunction::kBoolean, 1, 1},
        {u"not", PathFunction::kNot, 1, 1},
        {u"true", PathFunction::kTrue, 0, 0},
        {u"false", PathFunction::kFalse, 0, 0},
        {u"lang", PathFunction::kLang, 1, 1},
        {u"number", PathFunction::kNumber, 0, 1},
        {u"sum", PathFunction::kSum, 1, 1},
        {u"floor", PathFunction::kFloor, 1, 1},
        {u"ceiling", PathFunction::kCeiling, 1, 1},
        {u"round", PathFunction::kRound, 1, 1},
    };
    const Token& token = Peek();
    // The prefix is joined on, and no name in the table contains a ':', so a prefixed call is an
    // unknown function.
    std::u16string name = token.has_prefix ? token.prefix + u":" + token.text : token.text;
    const auto* entry = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                                     [&](const auto& e) { return name == e.name; });
    if (entry == std::end(kFunctions)) return Fail("an unknown function");
    Next();
    Next();  // '('
    NodePtr call = Make(Node::Kind::kFunction);
    call->function = entry->function;
    // An empty list must be seen before the loop, since ParseExpr would report the ')' as a
    // missing expression.
    if (Peek().kind != TokenKind::kCloseParen) {
      do {
        NodePtr argument = ParseExpr();
        if (argument == nullptr) return nullptr;
        call->height = std::max(call->height, argument->height + 1);
        call->operands.push_back(std::move(argument));
      } while (Accept(TokenKind::kComma));
    }
    if (!Expect(TokenKind::kCloseParen, "')' must close the arguments of a function")) {
      return nullptr;
    }
    int32_t count = static_cast<int32_t>(call->operands.size());
    if (count < entry->min_arguments ||
        (entry->max_arguments >= 0 && count > entry->max_arguments)) {
      // Points at the function's name: `token` still refers to it, while Peek() is now past the
      // ')'.
      FailAt(token.offset, "a function is given the wrong number of arguments");
      return nullptr;
    }
    if (call->height > kMaxPathTreeHeight) return Fail("the expression is nested too deeply");
    return call;
  }

  const std::u16string& text_;
  PathNamespaceResolver* resolver_;
  BindingErrorState* errors_;
  std::vector<Token> tokens_;
  size_t position_ = 0;
  int32_t nesting_ = 0;
  bool failed_ = false;
};

}  // namespace

// On a reverse axis, position 1 is the node nearest to the context node. The parent axis holds one
// node at most, so its place in either group makes no difference to positions. The switch has no
// default, so compilers can warn when a new axis is not listed here.
bool IsReverseAxis(PathAxis axis) {
  switch (axis) {
    case PathAxis::kAncestor:
    case PathAxis::kAncestorOrSelf:
    case PathAxis::kParent:
    case PathAxis::kPreceding:
    case PathAxis::kPrecedingSibling:
      return true;
    case PathAxis::kAttribute:
    case PathAxis::kChild:
    case PathAxis::kDescendant:
    case PathAxis::kDescendantOrSelf:
    case PathAxis::kFollowing:
    case PathAxis::kFollowingSibling:
    case PathAxis::kNamespace:
    case PathAxis::kSelf:
      return false;
  }
  return false;
}

std::unique_ptr<PathExpressionNode> ParsePathExpression(const std::u16string& text,
                                                        PathNamespaceResolver* resolver,
                                                        BindingErrorState* errors) {
  return PathParser(text, resolver, errors).Parse();
}

}  // namespace engine
