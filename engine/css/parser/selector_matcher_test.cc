/*
 * Tests SelectorMatcher and AncestorFilter on small hand-made trees and on random ones. The random
 * test runs a table of selectors against ReferenceMatcher, a slow set-based matcher, while
 * WalkWithFilter keeps an AncestorFilter in step with the walk, so one pass checks both the match
 * result and that the filter lets every match through. The other tests pin down failure statuses,
 * shadow parts, pseudo-elements and the filter's push and pop behaviour. The fixture supplies
 * attribute names that live as long as the test and a seeded generator that makes the trees
 * repeatable.
 */
#include "engine/css/selectors/selector_matcher.h"

#include <stdint.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/css/parser/selector_parser.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/selectors/ancestor_filter.h"
#include "engine/css/selectors/selector.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

SelectorList ParseList(const std::string& text) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  return SelectorParser::ParseSelector(StyleText(text), *context, nullptr);
}

// A naive reference: the compounds from the leftmost to the subject, each step keeping the
// elements that match the compound and stand in the combinator's relation to one kept before.
class ReferenceMatcher {
 public:
  // `all` holds the candidate elements; nothing outside it can be reported as a match or serve as
  // an ancestor or sibling in one.
  explicit ReferenceMatcher(std::vector<Element*> all) : all_(std::move(all)) {}

  // Splits the stored records into compounds, then works from the leftmost one to the subject. For
  // ".a .b > span" compounds is {span, .b, .a} and relations is {child, descendant}. The first set
  // holds the .a elements, the next the .b elements below one of them, and the last the span
  // children of those.
  std::set<Element*> Matches(const Selector* first) const {
    std::vector<const Selector*> compounds;  // subject first, as stored
    std::vector<uint32_t> relations;         // relations[i]: compound i to compound i + 1
    const Selector* record = first;
    compounds.push_back(record);
    for (;;) {
      // This test comes first because the last record has no neighbour: reading record + 1 past it
      // would leave the selector.
      if (record->IsLastInComplexSelector()) break;
      // A relation other than kRelationSubSelector closes the current compound, and the next
      // record in the array starts the one to its left.
      if (record->relation() != kRelationSubSelector) {
        relations.push_back(record->relation());
        compounds.push_back(record + 1);
      }
      ++record;
    }
    std::set<Element*> kept;
    for (Element* element : all_) {
      if (CompoundMatches(compounds.back(), *element)) kept.insert(element);
    }
    // The decrement sits in the condition, so the body runs from size - 2 down to 0 and not at all
    // for a single compound. On entry `kept` holds the elements that match everything up to
    // compound i + 1, and relations[i] joins that compound to compound i.
    for (size_t i = compounds.size() - 1; i-- > 0;) {
      std::set<Element*> next;
      for (Element* element : all_) {
        if (!CompoundMatches(compounds[i], *element)) continue;
        if (Related(relations[i], kept, *element)) next.insert(element);
      }
      kept = std::move(next);
    }
    return kept;
  }

 private:
  // Tests the records of one compound, from its first to the one that ends it. The simple
  // selectors go through SelectorMatcher::MatchesSimple, so the reference is independent in how it
  // combines compounds, not in how it judges a single record.
  static bool CompoundMatches(const Selector* record, const Element& element) {
    for (;; ++record) {
      if (!SelectorMatcher::MatchesSimple(*record, element)) return false;
      if (record->IsLastInComplexSelector() || record->relation() != kRelationSubSelector) {
        return true;
      }
    }
  }

  // Tells whether some element of `left` stands in the given relation to `element`, with `left`
  // holding the matches of the selector's part to the left of the combinator.
  static bool Related(uint32_t relation, const std::set<Element*>& left, const Element& element) {
    switch (relation) {
      case kRelationDescendant:
        for (Element* up = element.parentElement(); up != nullptr; up = up->parentElement()) {
          if (left.count(up)) return true;
        }
        return false;
      case kRelationChild:
        // The root has no parent element, and a null pointer is never in the set, so the count is
        // 0 there.
        return left.count(element.parentElement()) != 0;
      case kRelationDirectAdjacent:
      case kRelationIndirectAdjacent:
        for (Node* node = element.previousSibling(); node != nullptr;
             node = node->previousSibling()) {
          // Text nodes between elements do not count as siblings for '+' and '~'.
          if (!node->IsElementNode()) continue;
          if (left.count(static_cast<Element*>(node))) return true;
          // '+' may look at the nearest earlier element only, while '~' goes on to the first
          // child.
          if (relation == kRelationDirectAdjacent) return false;
        }
        return false;
      default:
        // Pseudo-element and shadow relations are not modelled, so a selector using one fails the
        // test loudly instead of being compared with a wrong set.
        ADD_FAILURE() << "relation " << relation << " in a reference selector";
        return false;
    }
  }

  std::vector<Element*> all_;
};

class SelectorMatcherTest : public DomTest {
 protected:
  // Keeps a reference in names_, so the returned pointer stays valid for the rest of the test.
  // Growth of the vector moves the references, not the names they point to.
  QualifiedName* Attr(const char* local) {
    names_.push_back(QualifiedNameRef::Adopt(AttributeName(local)));
    return names_.back().get();
  }

  // A random tree under a new root element of the document, every element in tree order.
  std::vector<Element*> RandomTree(uint32_t seed, int count) {
    // The seed and the count fix the whole tree. Each statement below draws at most one number
    // inside a call's argument list, so the unspecified evaluation order of arguments cannot
    // change the sequence. Adding, removing or moving a draw changes every tree built after it.
    state_ = seed;
    static const char* const kTags[] = {"div", "span", "p", "a"};
    static const char* const kClasses[] = {"", "a", "b", "c", "a b", "b c"};
    static const char* const kValues[] = {"v", "v-w", "u v", "V", "uvw"};
    Element* root = NewElement("html");
    document()->AppendChild(root, &errors_);
    std::vector<Element*> all = {root};
    while (static_cast<int>(all.size()) < count) {
      // The parent is drawn from all elements made so far, so the tree gets both long sibling runs
      // and nested chains. `count` includes the root.
      Element* parent = all[Next() % all.size()];
      Element* element = NewElement(kTags[Next() % 4]);
      // The empty entry means no class attribute at all, not an empty one.
      if (const char* klass = kClasses[Next() % 6]; *klass != 0) {
        element->SetAttribute(Attr("class"), Str(klass));
      }
      if (Next() % 7 == 0) element->SetAttribute(Attr("id"), Str(Next() % 2 ? "x" : "y"));
      if (Next() % 3 == 0) element->SetAttribute(Attr("data-k"), Str(kValues[Next() % 5]));
      if (Next() % 4 == 0) element->SetAttribute(Attr("href"), Str("#"));
      // The text goes into the same parent just ahead of the element, so the sibling and
      // child-position selectors have text nodes, empty ones among them, to pass over.
      if (Next() % 5 == 0) parent->AppendChild(NewText(Next() % 2 ? "t" : ""), &errors_);
      parent->AppendChild(element, &errors_);
      // The state is set on this element alone and not on its ancestors, so ":hover > :hover"
      // needs a parent and a child that were both drawn.
      if (Next() % 9 == 0) {
        document()->user_action_state_map().SetFlags(element, kElementStateHovered);
      }
      all.push_back(element);
    }
    // Tree order, so the reference and the walks below agree on what "all" is.
    std::vector<Element*> ordered;
    for (Node* node = root; node != nullptr; node = TreeTraversal::NextWithin(node, root)) {
      if (node->IsElementNode()) ordered.push_back(static_cast<Element*>(node));
    }
    return ordered;
  }

  // A linear congruential step that relies on unsigned wrap-around at 32 bits. The low bits of
  // such a generator repeat after very short cycles, so the shift drops eight of them before
  // callers take a small remainder.
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }

  // Walks the tree depth first with the ancestor filter maintained; for every element `visit`
  // gets the filter whose path holds exactly the element's ancestors.
  template <typename Visit>
  static void WalkWithFilter(Element* element, AncestorFilter* filter, const Visit& visit) {
    // The visit comes before the push, so the element's own tag, id and classes are not yet in the
    // filter. The pop after the children restores the state for the next sibling.
    visit(element, *filter);
    filter->PushParent(element);
    for (Node* child = element->firstChild(); child != nullptr; child = child->nextSibling()) {
      if (child->IsElementNode()) WalkWithFilter(static_cast<Element*>(child), filter, visit);
    }
    filter->PopParent();
  }

  // Owns the names handed out by Attr.
  std::vector<QualifiedNameRef> names_;
  uint32_t state_ = 0;
};

// Selectors for the random-tree test. ReferenceMatcher must be able to follow every combinator
// used, so no entry names a pseudo-element. A new entry must also match at least one element over
// the three seeds, or be added to the exceptions at the end of that test.
const char* const kSelectorTable[] = {"div",
                                      "*",
                                      ".a",
                                      "#x",
                                      "div.a.b",
                                      "span#y",
                                      "[data-k]",
                                      "[data-k=v]",
                                      "[data-k|=v]",
                                      "[data-k~=v]",
                                      "[data-k^=u]",
                                      "[data-k$=w]",
                                      "[data-k*='-']",
                                      "[data-k=v i]",
                                      "[data-k^='']",
                                      "div span",
                                      "div > span",
                                      "p + a",
                                      "p ~ a",
                                      ".a .b > span",
                                      "div ~ p + .c",
                                      ".a span ~ p",
                                      "div > p ~ span a",
                                      "#x .a ~ span > p",
                                      ":not(.a)",
                                      ":not(div):not(.b) > *",
                                      "span:not(:empty)",
                                      ":root",
                                      ":root > div",
                                      ":empty",
                                      ":first-child",
                                      ":last-child",
                                      ":only-child",
                                      ":first-of-type",
                                      ":last-of-type",
                                      ":only-of-type",
                                      ":nth-child(2n+1)",
                                      ":nth-last-child(2)",
                                      ":nth-of-type(odd)",
                                      ":nth-last-of-type(-n+2)",
                                      "a:link",
                                      ":any-link span",
                                      "a:visited",
                                      "div:hover",
                                      ":hover > :hover",
                                      "html .a .a .a",
                                      "p p ~ p"};

TEST_F(SelectorMatcherTest, RandomTreesMatchTheReferenceAndTheFilterNeverRejectsAMatch) {
  // How many elements each selector matched over all trees: only :visited and an empty prefix
  // match none.
  std::vector<size_t> totals(std::size(kSelectorTable));
  for (uint32_t seed : {1u, 77u, 4242u}) {
    std::vector<Element*> all = RandomTree(seed, 160);
    // The reference gets its own copy of the list, since `all` is still needed for its root below.
    ReferenceMatcher reference(all);
    for (size_t i = 0; i < std::size(kSelectorTable); ++i) {
      const char* text = kSelectorTable[i];
      SCOPED_TRACE(std::string(text) + " seed " + std::to_string(seed));
      SelectorList list = ParseList(text);
      ASSERT_TRUE(list.IsValid());
      // Goes over each complex selector of a list. The entries above have one apiece, but a
      // comma-separated entry would be compared part by part.
      for (const Selector* complex = list.First(); complex != nullptr;
           complex = SelectorArray::NextComplex(complex)) {
        std::set<Element*> expected = reference.Matches(complex);
        uint32_t hashes[4];
        // The hashes depend on the selector alone, so they are collected once and used for every
        // element of the walk.
        CollectSelectorIdentifierHashes(complex, hashes);
        size_t matched = 0;
        AncestorFilter filter;
        // The root is first in tree order, so the walk starts with an empty filter and reaches
        // every element of `all`.
        WalkWithFilter(all.front(), &filter, [&](Element* element, const AncestorFilter& path) {
          bool matches = SelectorMatcher::Match(complex, *element) == kSelectorMatches;
          EXPECT_EQ(matches, expected.count(element) != 0) << NodeLabel(element);
          if (matches) {
            ++matched;
            // This is checked in one direction only: the filter may let through an element that
            // does not match, but a rejected match would mean a lost style rule.
            EXPECT_TRUE(path.MayMatch(hashes)) << NodeLabel(element);
          }
        });
        // Catches an expected element that the walk never visited, which the comparison for each
        // element cannot notice.
        EXPECT_EQ(matched, expected.size());
        totals[i] += matched;
        // Every push was undone by a pop, so nothing of the path is left over.
        EXPECT_TRUE(filter.IsEmpty());
      }
    }
    // Clears the document for the next seed, whose RandomTree call appends a new root.
    document()->RemoveChild(all.front(), &errors_);
  }
  for (size_t i = 0; i < totals.size(); ++i) {
    std::string text = kSelectorTable[i];
    // Guards against rows that agree merely because both matchers find nothing. An entry that
    // stops matching, for example after a change to the generator, fails here.
    EXPECT_EQ(totals[i] == 0, text == "a:visited" || text == "[data-k^='']") << text;
  }
}

// The tree is html with the children p and span. A wrong subject fails locally. A sibling
// combinator with no fitting earlier sibling fails for all siblings, and a missing ancestor fails
// completely, as does a pseudo-element in plain matching.
TEST_F(SelectorMatcherTest, FailuresSayHowFarTheyReach) {
  Element* root = NewElement("html");
  document()->AppendChild(root, &errors_);
  Element* first = NewElement("p");
  Element* second = NewElement("span");
  root->AppendChild(first, &errors_);
  root->AppendChild(second, &errors_);
  struct Case {
    const char* selector;
    Element* element;
    SelectorMatchStatus status;
  } cases[] = {
      {"p + span", second, kSelectorMatches},
      {"div", second, kSelectorFailsLocally},
      {"a + p", first, kSelectorFailsAllSiblings},  // no earlier sibling at all
      {"a ~ span", second, kSelectorFailsAllSiblings},
      {"div p", first, kSelectorFailsCompletely},  // no ancestor will do
      {"span::before", second, kSelectorFailsCompletely},
  };
  // The status is compared itself, not just match or no match, so a failure reported as reaching
  // too far or not far enough is caught as well.
  for (const Case& c : cases) {
    SelectorList list = ParseList(c.selector);
    ASSERT_TRUE(list.IsValid()) << c.selector;
    EXPECT_EQ(SelectorMatcher::Match(list.First(), *c.element), c.status) << c.selector;
  }
}

// A part rule matches the element of a built-in shadow tree that carries the part's name, and the
// rest of the selector matches from its shadow host outwards; nothing outside such a tree.
TEST_F(SelectorMatcherTest, PartRulesMatchThroughTheShadowHost) {
  Element* root = NewElement("html");
  document()->AppendChild(root, &errors_);
  Element* host = NewElement("span");
  root->AppendChild(host, &errors_);
  Element* part = NewElement("div");
  // This puts the div into the built-in shadow tree of the span, which makes the span the host
  // that the left side of a part rule is matched against.
  host->EnsureBuiltInShadowRoot()->AppendChild(part, &errors_);
  part->SetShadowPartName(Str("-vendor-bar"));
  Element* outside = NewElement("div");
  root->AppendChild(outside, &errors_);
  // The same name on an element in the ordinary tree shows that the name alone is not enough.
  outside->SetShadowPartName(Str("-vendor-bar"));
  // In "html > span::-vendor-bar" the part is found by name, span is then tested on the host and
  // html on the host's parent. "p::-vendor-bar" fails because the host is a span, and "div"
  // matches the part as a plain element.
  struct Case {
    const char* selector;
    bool part_matches;
  } cases[] = {
      {"span::-vendor-bar", true},        {"::-vendor-bar", true},
      {"html > span::-vendor-bar", true}, {"p::-vendor-bar", false},
      {"span::-vendor-fill", false},      {"div", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    SelectorList list = ParseList(c.selector);
    ASSERT_TRUE(list.IsValid());
    EXPECT_EQ(SelectorMatcher::Match(list.First(), *part) == kSelectorMatches, c.part_matches);
    // Outside a built-in tree an element has no part name: only the plain selector matches it.
    EXPECT_EQ(SelectorMatcher::Match(list.First(), *outside) == kSelectorMatches,
              std::string(c.selector) == "div");
  }
}

// Matching for a pseudo-element: the subject compound must name that pseudo-element, and the rest
// of the selector matches the element and its ancestors as usual.
TEST_F(SelectorMatcherTest, PseudoElementRulesMatchThroughTheirOwnCompound) {
  Element* root = NewElement("html");
  document()->AppendChild(root, &errors_);
  Element* div = NewElement("div");
  Element* p = NewElement("p");
  root->AppendChild(div, &errors_);
  div->AppendChild(p, &errors_);
  // Every row is tried on the p in html > div > p. "span p::before" fails for want of a span
  // ancestor, and "a::before" because the element is a p.
  struct Case {
    const char* selector;
    uint32_t pseudo_type;
    bool matches;
  } cases[] = {
      {"p::before", kPseudoBefore, true},
      {"div > p::before", kPseudoBefore, true},
      {"::before", kPseudoBefore, true},
      {"p::before", kPseudoAfter, false},  // another pseudo-element
      {"span p::before", kPseudoBefore, false},
      {"a::before", kPseudoBefore, false},
      {"p", kPseudoBefore, false},  // the element itself, not its pseudo-element
  };
  for (const Case& c : cases) {
    SelectorList list = ParseList(c.selector);
    ASSERT_TRUE(list.IsValid()) << c.selector;
    // The pseudo-element type is passed in directly here; the same answer is expected further down
    // from plain Match inside a scope.
    EXPECT_EQ(
        SelectorMatcher::MatchForPseudoElement(list.First(), *p, c.pseudo_type) == kSelectorMatches,
        c.matches)
        << c.selector;
    // Plain matching never matches a selector that names a pseudo-element; inside a scope for a
    // pseudo-element, plain matching matches for it.
    if (std::string(c.selector).find("::") != std::string::npos) {
      // This has to run before the scope below is opened, because the scope changes what Match
      // accepts.
      EXPECT_NE(SelectorMatcher::Match(list.First(), *p), kSelectorMatches) << c.selector;
    }
    // The scope ends with the loop body, so the next row starts with plain matching again. "p"
    // must fail inside it although it matches the element itself.
    ScopedPseudoElementMatching scope(c.pseudo_type);
    EXPECT_EQ(SelectorMatcher::Match(list.First(), *p) == kSelectorMatches, c.matches)
        << c.selector;
  }
}

TEST_F(SelectorMatcherTest, FilterRejectsMissingAncestorsAndKeepsItsCounters) {
  Element* root = NewElement("html");
  Element* body = NewElement("body");
  document()->AppendChild(root, &errors_);
  root->AppendChild(body, &errors_);
  body->SetAttribute(Attr("class"), Str("main wide"));
  body->SetAttribute(Attr("id"), Str("b"));
  Element* stranger = NewElement("div");  // not a child of the innermost ancestor
  AncestorFilter filter;
  filter.PushParent(root);
  filter.PushParent(body);
  // A push is ignored when the element is not a child of the innermost one, which is why the depth
  // below stays at 2 and the next pop removes body.
  filter.PushParent(stranger);
  EXPECT_EQ(filter.Depth(), 2u);
  // A false answer rules a match out, while true merely leaves it open. "#b .wide span" shows
  // this: the id and the class sit on the same body element, so nothing could match, yet both
  // names are on the path and the filter says true.
  struct Case {
    const char* selector;
    bool may_match;
  } cases[] =
      {
          {"body span", true},    {".main > span", true}, {"#b .wide span", true},
          {".other span", false}, {"#c span", false},     {"table span", false},
          {"p + span", true},   // siblings are never filtered
          {"BODY span", true},  // tags hash without case
      };
  for (const Case& c : cases) {
    SelectorList list = ParseList(c.selector);
    // Only names required of ancestors can lead to a rejection, which is why "p + span" passes
    // although no p was pushed.
    uint32_t hashes[4];
    CollectSelectorIdentifierHashes(list.First(), hashes);
    EXPECT_EQ(filter.MayMatch(hashes), c.may_match) << c.selector;
  }
  // Removes body together with its tag, id and classes, so ".main span", which needs a class no
  // longer on the path, has to be rejected now.
  filter.PopParent();
  SelectorList list = ParseList(".main span");
  uint32_t hashes[4];
  CollectSelectorIdentifierHashes(list.First(), hashes);
  EXPECT_FALSE(filter.MayMatch(hashes));
  filter.PopParent();
  EXPECT_TRUE(filter.IsEmpty());
  // Popping with nothing pushed is a caller's error and ends the process with this message.
  EXPECT_DEATH(filter.PopParent(), "empty ancestor filter");
}

}  // namespace
}  // namespace engine
