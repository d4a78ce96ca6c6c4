// Path expressions against a small HTML document: axes, node tests, predicates, the core
// functions, comparisons and unions, the result types, and the errors of bad texts.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/path_query/path_evaluation.h"
#include "engine/dom/path_query/path_snapshot.h"
#include "engine/dom/path_query/xpath_expression.h"
#include "engine/dom/path_query/xpath_result.h"

namespace engine {
namespace {

// Keeps the low byte of each unit, which is exact for the ASCII texts of these tests. This
// overload takes the engine's strings, the next one the standard ones.
std::string Narrow(const RefString& text) {
  std::string out;
  for (uint32_t i = 0; i < text.Length(); ++i) out += static_cast<char>(text[i]);
  return out;
}

std::string Narrow(const std::u16string& text) {
  return std::string(text.begin(), text.end());
}

// Holds one small document and turns results into text, so that a case can be a row of expression
// and expected string. Run compiles and evaluates a text and renders the value, and uses Describe
// for the nodes of a node-set. The tests on result types, iterators and native entries call the
// classes directly, where the text form would hide what they check.
class PathQueryTest : public DomTest {
 protected:
  // <html><body>
  //   <div id=a class=x><p id=p1 xml:lang=en-GB>one</p><p id=p2>two<b>bold</b></p><!--note--></div>
  //   <div id=b><span id=s1 title=t>3</span><span id=s2>4</span></div>
  // </body></html>
  void SetUp() override {
    DomTest::SetUp();
    Element* html = NewElement("html");
    document()->AppendChild(html, &errors_);
    Element* body = NewElement("body");
    html->AppendChild(body, &errors_);
    // The markup has no white space between the tags: a blank there would become a text node and
    // show up in cases such as string(), expected as 'onetwobold34', or //div/descendant::text().
    body->SetInnerHtml(Str("<div id=a class=x><p id=p1 xml:lang=en-GB>one</p><p id=p2>two<b>bold"
                           "</b></p><!--note--></div><div id=b><span id=s1 title=t>3</span>"
                           "<span id=s2>4</span></div>"),
                       &errors_);
    ASSERT_FALSE(errors_.HadError());
  }

  // Elements with an id read as '#' and the id, others as their local name, so the second span
  // gives "#s2" and the b element "b". The local name carries no prefix: an svg:rect element
  // without an id reads "rect".
  static std::string Describe(Node* node) {
    switch (node->nodeType()) {
      case Node::kElementNode: {
        auto* element = static_cast<Element*>(node);
        RefString id = element->GetAttributeByName(Str("id"));
        return id.IsNull() ? Narrow(element->localName().string()) : "#" + Narrow(id);
      }
      case Node::kAttributeNode: {
        auto* attr = static_cast<Attr*>(node);
        return "@" + Narrow(attr->nodeName()) + "=" + Narrow(attr->Value());
      }
      case Node::kTextNode:
        return "'" + Narrow(static_cast<CharacterData*>(node)->data()) + "'";
      case Node::kCommentNode:
        return "<!--" + Narrow(static_cast<CharacterData*>(node)->data()) + "-->";
      case Node::kDocumentNode:
        return "doc";
      default:
        return "?";
    }
  }

  // The value of `text` with `context` (the document when null) as context node: a number or a
  // boolean as text, a text in quotes, nodes described and joined by commas; "error N" when it
  // fails with code N.
  std::string Run(const char* text, Node* context = nullptr) {
    BindingErrorState errors;
    NodeNamespaceResolver resolver(document());
    XPathExpression* expression = XPathExpression::Create(Str(text), &resolver, &errors);
    // Syntax and namespace errors come out here, since the parser resolves prefixes while it
    // reads. A type error such as the one of count(1) passes the parser and comes out of Evaluate
    // below. Both are rendered alike, so a row does not tell which stage failed.
    if (expression == nullptr) return "error " + std::to_string(errors.code());
    XPathResult* result =
        expression->Evaluate(context ? context : document(), XPathResult::kAny, &errors);
    if (result == nullptr) return "error " + std::to_string(errors.code());
    switch (result->result_type()) {
      case XPathResult::kNumber:
        return Narrow(PathStringOfNumber(result->NumberValue(&errors)));
      case XPathResult::kString:
        return "'" + Narrow(result->StringValue(&errors)) + "'";
      case XPathResult::kBoolean:
        return result->BooleanValue(&errors) ? "true" : "false";
      default: {
        // What is left is an iterator over nodes. An empty node-set gives an empty string without
        // quotes, which keeps it apart from an empty text, rendered as ''.
        std::string out;
        while (Node* node = result->IterateNext(&errors)) out += (out.empty() ? "" : ",") + Describe(node);
        return out;
      }
    }
  }
};

// A position counts within the nodes one step finds from one context node, in the direction of the
// axis. So //b/ancestor::*[1] is #p2, the nearest ancestor, although the step without the
// predicate lists html first, and //p[2] is the second p of its parent. (//p)[last()] counts over
// the whole set, because the parentheses end the path before the predicate.
TEST_F(PathQueryTest, LocationPathsWalkEveryAxisInDocumentOrder) {
  // following and preceding leave out the ancestors and descendants of an element: from #s1,
  // preceding::* gives #a,#p1,#p2,b but not html, body or #b. lang() matches the whole language
  // tag or a part of it that ends before a '-', without regard to case, so 'en-gb' and 'en' match
  // en-GB and 'e' does not.
  const struct {
    const char* expression;
    const char* result;
  } cases[] = {
      {"/", "doc"},
      {"//p", "#p1,#p2"},
      // HTML elements match names whatever their letter case.
      {"//P", "#p1,#p2"},
      {"/html/body/div[2]/span", "#s1,#s2"},
      {"child::html/child::body/child::*", "#a,#b"},
      {"//div[@id='b']/span[last()]", "#s2"},
      {"//span[position()=1]", "#s1"},
      {"//p[2]/preceding-sibling::*", "#p1"},
      {"//p[1]/following-sibling::node()", "#p2,<!--note-->"},
      // Reverse axes give document order in the result but count positions backwards.
      {"//b/ancestor::*", "html,body,#a,#p2"},
      {"//b/ancestor::*[1]", "#p2"},
      {"//b/ancestor-or-self::*[1]", "b"},
      {"//p[1]/following::*", "#p2,b,#b,#s1,#s2"},
      {"//span[1]/preceding::*", "#a,#p1,#p2,b"},
      {"//span[2]/preceding::*[1]", "#s1"},
      {"//div/descendant::text()", "'one','two','bold','3','4'"},
      {"//div[1]/descendant-or-self::*[@id]", "#a,#p1,#p2"},
      {"//b/parent::p/@id", "@id=p2"},
      {"//b/..", "#p2"},
      {"//p[1]/self::p", "#p1"},
      {"//p[1]/self::div", ""},
      {"//comment()", "<!--note-->"},
      {"//p[2]/text()", "'two'"},
      {"//span/@title", "@title=t"},
      {"//span/@TITLE", "@title=t"},
      {"//@id[.='s2']/..", "#s2"},
      // An attribute's following nodes begin with its owner's descendants; its preceding ones
      // are its owner's.
      {"//@title/following::node()", "'3',#s2,'4'"},
      {"//@title/preceding::*[1]", "b"},
      {"//p/namespace::*", ""},
      {"//*[@id='a']/*[self::p]", "#p1,#p2"},
      {"//div[@class='x']/p[not(@id='p1')]", "#p2"},
      {"(//p)[last()]", "#p2"},
      {"(//span)[1]/@title", "@title=t"},
      {"//p[@id][2]", "#p2"},
      {"//p[.='twobold']", "#p2"},
      // Unions are put in document order, each node once.
      {"//span | //p[1]", "#p1,#s1,#s2"},
      {"//p | //p[2] | //b", "#p1,#p2,b"},
      {"id('s2 p1')", "#p1,#s2"},
      {"id(//span/@title)", ""},
      {"//p[lang('en')]", "#p1"},
      {"//p[lang('en-gb')]", "#p1"},
      {"//p[lang('e')]", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(Run(c.expression), c.result);
  }
}

// substring rounds its numbers and keeps the characters whose position p, counted from 1,
// satisfies start <= p < start + length. With 1.5 and 2.6 that is 2 <= p < 5, hence '234'; with 0
// and 3 it is p < 3, hence '12'. A start of -Infinity plus a length of Infinity is NaN, and no
// position is less than NaN, so the text is empty.
TEST_F(PathQueryTest, FunctionsOperatorsAndComparisons) {
  // A comparison with a node-set holds when some pair of values satisfies it, so //span = 4 and
  // //span != 4 are both true for the values 3 and 4, and an empty set satisfies neither = nor !=
  // against a text. Against a boolean the set itself is converted first, which makes //nothing =
  // false() true.
  const struct {
    const char* expression;
    const char* result;
  } cases[] = {
      {"count(//p)", "2"},
      {"sum(//span)", "7"},
      {"string(//p[2])", "'twobold'"},
      {"string()", "'onetwobold34'"},
      {"concat('a', 1, true())", "'a1true'"},
      {"starts-with('abc', 'ab')", "true"},
      {"contains('abc', 'd')", "false"},
      {"substring('12345', 1.5, 2.6)", "'234'"},
      {"substring('12345', 0, 3)", "'12'"},
      {"substring('12345', 0 div 0, 3)", "''"},
      {"substring('12345', -42, 1 div 0)", "'12345'"},
      {"substring('12345', -1 div 0, 1 div 0)", "''"},
      {"substring('12345', 2)", "'2345'"},
      {"substring-before('1999/04/01', '/')", "'1999'"},
      {"substring-after('1999/04/01', '/')", "'04/01'"},
      {"substring-after('abc', 'x')", "''"},
      {"translate('bar', 'abc', 'ABC')", "'BAr'"},
      {"translate('--aaa--', 'abc-', 'ABC')", "'AAA'"},
      {"normalize-space('  a \t\n b  ')", "'a b'"},
      {"string-length('abc')", "3"},
      {"string-length(//p[2])", "7"},
      {"local-name(//span)", "'span'"},
      {"name(/html)", "'html'"},
      {"name(//@title)", "'title'"},
      {"namespace-uri(//p)", "'http://www.w3.org/1999/xhtml'"},
      {"local-name(//nothing)", "''"},
      {"boolean(//nothing)", "false"},
      {"not(//p)", "false"},
      {"number('  12.5 ')", "12.5"},
      {"number('1e3')", "NaN"},
      {"number('-.5')", "-0.5"},
      {"number(true())", "1"},
      {"round(2.5)", "3"},
      {"round(-2.5)", "-2"},
      {"round(-0.2)", "0"},
      {"floor(-1.5)", "-2"},
      {"ceiling(1.1)", "2"},
      // Operators and their precedence.
      {"1 + 2 * 3 - 4 div 2", "5"},
      {"-(2 - 5)", "3"},
      {"--1", "1"},
      {"5 mod -2", "1"},
      {"-5 mod 2", "-1"},
      {"1 div 0", "Infinity"},
      {"-1 div 0", "-Infinity"},
      {"0 div 0", "NaN"},
      {"0.1 + 0.2", "0.30000000000000004"},
      {"1000000 * 1000000 * 1000000 * 1000000", "1000000000000000000000000"},
      {"1 div 1000000000", "0.000000001"},
      {"2 > 1 and 1 > 2 or 3 = 3", "true"},
      {"1 < 2 < 3", "true"},
      // Node-sets compare through their nodes' values; booleans through the whole set.
      {"//span = 4", "true"},
      {"//span != 4", "true"},
      {"//span > 3", "true"},
      {"//span > 4", "false"},
      {"4 < //span", "false"},
      {"3 < //span", "true"},
      {"//p = //span", "false"},
      {"//span[1] < //span[2]", "true"},
      {"//span[2] < //span[1]", "false"},
      {"//span < //span", "true"},
      {"//span >= //span", "true"},
      {"//span[1] = //span", "true"},
      {"//span != //span", "true"},
      {"//span[1] != //span[1]", "false"},
      {"//span[1] != //span", "true"},
      {"//p[1] = //p[1] | //span", "true"},
      {"//span = '3'", "true"},
      {"//nothing = //nothing", "false"},
      {"//nothing != ''", "false"},
      {"//nothing = false()", "true"},
      {"true() = 'x'", "true"},
      {"1 = '1.0'", "true"},
      {"'1' = '1.0'", "false"},
      {"'abc' < 'abd'", "false"},
  };
  // 'abc' < 'abd' is false because < compares numbers and both texts become NaN. 1 < 2 < 3 is (1 <
  // 2) < 3, where true turns into 1 and 1 < 3 holds. round(-2.5) is -2, as halves go towards
  // positive infinity.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(Run(c.expression), c.result);
  }
}

TEST_F(PathQueryTest, BadTextsAndWrongTypesFailWithTheirKinds) {
  // Each parenthesis is a nested ParseExpr, so 200 of them reach the nesting bound. Parentheses
  // add no node to the tree, so the height bound would not catch them.
  std::string deep_parentheses = std::string(200, '(') + "1" + std::string(200, ')');
  std::string many_minus = std::string(5000, '-') + "1";
  std::string long_sum = "1";
  // Operators of one level nest to the left, so each "+1" makes the tree one level higher while
  // the parser's recursion stays flat; the height bound is what stops this text.
  for (int i = 0; i < 3000; ++i) long_sum += "+1";
  std::string deep_predicates = "//p";
  for (int i = 0; i < 200; ++i) deep_predicates += "[p";
  deep_predicates += std::string(200, ']');
  const std::string syntax = "error " + std::to_string(kSyntaxErrorCode);
  const std::string type = "error " + std::to_string(kTypeErrorCode);
  // The rows with a syntax error fail in the tokenizer ('unclosed, !1, a b) or in the parser
  // (count(), bogus::p, $x). Those with a type error are well formed: the parser takes any operand
  // for '|', for count and before a predicate or '/', and Evaluate refuses the value.
  const struct {
    std::string expression;
    std::string result;
  } cases[] = {
      {"//p[", syntax},
      {"1 +", syntax},
      {"", syntax},
      {"'unclosed", syntax},
      {"@", syntax},
      {"//p/3", syntax},
      {"a b", syntax},
      {"!1", syntax},
      {"unknown()", syntax},
      {"count()", syntax},
      {"concat('a')", syntax},
      {"$x", syntax},
      {"bogus::p", syntax},
      {"//x:p", "error " + std::to_string(kNamespaceErrorCode)},
      {"1 | //p", type},
      {"count(1)", type},
      {"(1)[1]", type},
      {"'a'/p", type},
      {"local-name(1)", type},
      // The text is outside input: its depth is bounded.
      {deep_parentheses, syntax},
      {many_minus, syntax},
      {long_sum, syntax},
      {deep_predicates, syntax},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression.substr(0, 40));
    EXPECT_EQ(Run(c.expression.c_str()), c.result);
  }
  // Within the bounds, nesting and long sums work.
  std::string nested = std::string(60, '(') + "1" + std::string(60, ')');
  EXPECT_EQ(Run(nested.c_str()), "1");
  std::string sum = "0";
  // 500 additions make 500 levels above the first operand, while the 3000 of long_sum are refused,
  // so the height bound must lie between the two.
  for (int i = 0; i < 500; ++i) sum += "+1";
  EXPECT_EQ(Run(sum.c_str()), "500");
}

// Texts stitched from random pieces of the language (a fixed seed): each one either compiles and
// evaluates, or fails with one of the three error kinds; none may crash.
TEST_F(PathQueryTest, RandomTextsEvaluateOrFailWithAKnownError) {
  // The pieces are joined without separators, so neighbours can merge: "p" followed by "and" reads
  // as the one name pand, while " div " and " mod " bring their own blanks. Some pieces cannot
  // compile in an expression: $v is refused as a variable, and x:p has a prefix the document does
  // not bind.
  const char* pieces[] = {"/",    "//",   "p",     "*",      "@",   "@id", "[",    "]",
                          "(",    ")",    "1",     "'a'",    "=",   "!=",  "<",    ">=",
                          "+",    "-",    " div ", " mod ",  "|",   ",",   ".",    "..",
                          "and",  "or",   "::",    "child",  "ancestor", "following",
                          "text()", "node()", "count(", "substring(", "id(", "last()",
                          "position()", "x:p", "$v", "\"\"", "0.5", "span"};
  // The standard fixes the numbers std::mt19937 gives for a seed, but not how the distributions
  // use them, so the texts repeat from run to run yet can differ between standard libraries.
  std::mt19937 random(179);
  std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(1, 12);
  int compiled = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += pieces[piece(random)];
    SCOPED_TRACE(text);
    std::string result = Run(text.c_str());
    if (result.rfind("error ", 0) == 0) {
      int code = std::stoi(result.substr(6));
      EXPECT_TRUE(code == kSyntaxErrorCode || code == kNamespaceErrorCode || code == kTypeErrorCode)
          << code;
    } else {
      // Counts texts that were evaluated as well, since a type error from Evaluate also comes back
      // as an error text.
      ++compiled;
    }
  }
  // The pieces make enough valid texts for the run to test evaluation as well.
  EXPECT_GT(compiled, 100);
}

TEST_F(PathQueryTest, ResultTypesConvertOrRefuse) {
  BindingErrorState errors;
  XPathExpression* spans = XPathExpression::Create(Str("//span"), nullptr, &errors);
  ASSERT_NE(spans, nullptr);
  // Conversions from a node-set.
  XPathResult* number = spans->Evaluate(document(), XPathResult::kNumber, &errors);
  // The set converts through its first node, #s1 with the text 3; the second span plays no part.
  EXPECT_EQ(number->NumberValue(&errors), 3);
  XPathResult* text = spans->Evaluate(document(), XPathResult::kString, &errors);
  EXPECT_EQ(Narrow(text->StringValue(&errors)), "3");
  XPathResult* boolean = spans->Evaluate(document(), XPathResult::kBoolean, &errors);
  EXPECT_TRUE(boolean->BooleanValue(&errors));
  ASSERT_FALSE(errors.HadError());
  // Single nodes and snapshots.
  XPathResult* first = spans->Evaluate(document(), XPathResult::kFirstOrderedNode, &errors);
  EXPECT_EQ(Describe(first->SingleNodeValue(&errors)), "#s1");
  XPathResult* snapshot = spans->Evaluate(document(), XPathResult::kOrderedNodeSnapshot, &errors);
  ASSERT_EQ(snapshot->SnapshotLength(&errors), 2u);
  EXPECT_EQ(Describe(snapshot->SnapshotItem(1, &errors)), "#s2");
  // An index past the end gives null without an error, which the next line confirms.
  EXPECT_EQ(snapshot->SnapshotItem(2, &errors), nullptr);
  ASSERT_FALSE(errors.HadError());
  // A reader of another type is a type error.
  snapshot->NumberValue(&errors);
  EXPECT_EQ(errors.code(), kTypeErrorCode);
  // Without this, the check after the next call could pass on the code left by the last one, as
  // both expect a type error.
  errors.Clear();
  number->IterateNext(&errors);
  EXPECT_EQ(errors.code(), kTypeErrorCode);
  errors.Clear();
  // A number cannot give nodes; an unknown type is not supported.
  XPathExpression* one = XPathExpression::Create(Str("1"), nullptr, &errors);
  EXPECT_EQ(one->Evaluate(document(), XPathResult::kOrderedNodeSnapshot, &errors), nullptr);
  EXPECT_EQ(errors.code(), kTypeErrorCode);
  errors.Clear();
  EXPECT_EQ(one->Evaluate(document(), 10, &errors), nullptr);
  EXPECT_EQ(errors.code(), kNotSupportedErrorCode);
}

TEST_F(PathQueryTest, AnIteratorEndsWhenTheDocumentChanges) {
  BindingErrorState errors;
  XPathExpression* paragraphs = XPathExpression::Create(Str("//p"), nullptr, &errors);
  XPathResult* iterator =
      paragraphs->Evaluate(document(), XPathResult::kOrderedNodeIterator, &errors);
  EXPECT_EQ(Describe(iterator->IterateNext(&errors)), "#p1");
  EXPECT_FALSE(iterator->InvalidIteratorState());
  document()->Body()->AppendChild(NewElement("p"), &errors);
  EXPECT_TRUE(iterator->InvalidIteratorState());
  EXPECT_EQ(iterator->IterateNext(&errors), nullptr);
  EXPECT_EQ(errors.code(), kInvalidStateErrorCode);
  // A snapshot is unaffected.
  errors.Clear();
  XPathResult* snapshot =
      paragraphs->Evaluate(document(), XPathResult::kOrderedNodeSnapshot, &errors);
  document()->Body()->AppendChild(NewElement("p"), &errors);
  // Two paragraphs from SetUp and the one added above; the one added after Evaluate is not in the
  // snapshot.
  EXPECT_EQ(snapshot->SnapshotLength(&errors), 3u);
  EXPECT_FALSE(errors.HadError());
}

TEST_F(PathQueryTest, NamesInNamespacesAndOutsideHtml) {
  // <svg:rect> in the SVG namespace and <Item> in no namespace, beside the HTML elements.
  Element* b = document()->GetElementById(InternedString("b"));
  ASSERT_NE(b, nullptr);
  Element* rect = document()->CreateElementNS(Str("http://www.w3.org/2000/svg"), Str("svg:rect"),
                                              &errors_);
  Element* item = document()->CreateElementNS(RefString(), Str("Item"), &errors_);
  ASSERT_FALSE(errors_.HadError());
  b->AppendChild(rect, &errors_);
  b->AppendChild(item, &errors_);
  // The resolver is the document element, which knows no svg prefix: bind one on the root.
  document()->documentElement()->SetAttributeNS(Str("http://www.w3.org/2000/xmlns/"),
                                                Str("xmlns:svg"),
                                                Str("http://www.w3.org/2000/svg"), &errors_);
  // A name without a prefix matches elements in no namespace exactly, so //Item finds the element
  // and //item does not; letter case is ignored for HTML elements only. //rect finds nothing, as
  // the element is in the SVG namespace and needs a prefix. count(/html/@*) is 0 although the root
  // now carries xmlns:svg.
  const struct {
    const char* expression;
    const char* result;
  } cases[] = {
      {"//svg:rect", "rect"},
      {"//svg:*", "rect"},
      {"//rect", ""},
      {"//Item", "Item"},
      {"//item", ""},
      {"count(//*[local-name()='rect'])", "1"},
      {"name(//svg:rect)", "'svg:rect'"},
      // Namespace declarations are not attributes.
      {"count(/html/@*)", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(Run(c.expression), c.result);
  }
}

TEST_F(PathQueryTest, OrderedNodesForNativeCallers) {
  std::vector<Node*> nodes = EvaluatePathToOrderedNodes(document(), Str("//span | //p"));
  std::string described;
  for (Node* node : nodes) described += Describe(node) + " ";
  EXPECT_EQ(described, "#p1 #p2 #s1 #s2 ");
  // Errors and values that are not node-sets give nothing.
  EXPECT_TRUE(EvaluatePathToOrderedNodes(document(), Str("//p[")).empty());
  EXPECT_TRUE(EvaluatePathToOrderedNodes(document(), Str("count(//p)")).empty());
  EXPECT_TRUE(EvaluatePathToOrderedNodes(nullptr, Str("//p")).empty());
  EXPECT_TRUE(EvaluatePathToOrderedNodes(document(), Str("//x:p")).empty());
  // The typed entry reports its errors: without a resolver every prefix is unknown.
  BindingErrorState errors;
  EXPECT_EQ(EvaluatePathExpression(Str("//x:p"), document(), XPathResult::kAny, &errors), nullptr);
  EXPECT_EQ(errors.code(), kNamespaceErrorCode);
  errors.Clear();
  XPathResult* count = EvaluatePathExpression(Str("count(//span)"), document(), XPathResult::kAny,
                                              &errors);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->NumberValue(&errors), 2);
}

TEST_F(PathQueryTest, SortingPutsAttributesAfterTheirOwnerAndKeepsEachNodeOnce) {
  Element* s1 = document()->GetElementById(InternedString("s1"));
  Element* s2 = document()->GetElementById(InternedString("s2"));
  Node* title = s1->GetAttributeNodeByName(Str("title"));
  Node* id = s1->GetAttributeNodeByName(Str("id"));
  std::vector<Node*> nodes = {s2, title, s1->firstChild(), id, s1, s2, document()};
  SortNodesInDocumentOrder(&nodes);
  std::string described;
  for (Node* node : nodes) described += Describe(node) + " ";
  // s2 was given twice and is left once. The attributes stand between their owner and its first
  // child, in the order the markup gives them, id before title.
  EXPECT_EQ(described, "doc #s1 @id=s1 @title=t '3' #s2 ");
}

}  // namespace
}  // namespace engine
