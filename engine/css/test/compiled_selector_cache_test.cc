/*
 * Tests the per-document cache of parsed selectors and the queries it hands out. A text goes
 * through FindOrParse to a CompiledSelectorQuery, which is then run from a root node or matched
 * against one element. Fast query paths are checked by comparing QueryAll and QueryFirst with
 * QuerySlow on the same tree, so no expected lists are written by hand for the random trees. The
 * cache belongs to the document and is dropped when its compatibility mode changes, so queries
 * must be parsed again after a change. The last test goes through the public node methods instead
 * of the cache.
 */
#include "engine/css/rules/compiled_selector_cache.h"

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/css/properties/test/style_dump.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/static_node_list.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

class CompiledSelectorCacheTest : public DomTest {
 protected:
  // Asks the document each time instead of keeping a reference, because a compatibility mode
  // change drops the cache and a kept reference would dangle.
  CompiledSelectorCache& cache() { return CompiledSelectorCache::EnsureFor(*document()); }

  CompiledSelectorQuery* Parse(const std::string& text, BindingErrorState* errors) {
    return CompiledSelectorCache::FindOrParse(cache(), InternedString(StyleText(text)), *document(),
                                              errors);
  }
  // For texts that must parse. The check is not fatal, so a bad text records a failure and still
  // returns the query pointer, which may be null.
  CompiledSelectorQuery* Parse(const std::string& text) {
    BindingErrorState errors;
    CompiledSelectorQuery* query = Parse(text, &errors);
    EXPECT_FALSE(errors.HadError()) << text;
    return query;
  }

  // Sets the attributes before the insertion, so the element enters the tree with its id and
  // classes in place. `parent` must be a document, element or fragment, since the cast to
  // ParentNode is unchecked.
  Element* Add(Node* parent, const char* tag, const char* id = nullptr,
               const char* classes = nullptr) {
    Element* element = NewElement(tag);
    if (id != nullptr) element->SetAttribute(Attr("id"), Str(id));
    if (classes != nullptr) element->SetAttribute(Attr("class"), Str(classes));
    static_cast<ParentNode*>(parent)->AppendChild(element, &errors_);
    return element;
  }

  // names_ holds the adopted reference until the fixture ends, which keeps the returned raw
  // pointer valid. Growth of the vector moves the references, not the names they point to.
  QualifiedName* Attr(const char* local) {
    names_.push_back(QualifiedNameRef::Adopt(AttributeName(local)));
    return names_.back().get();
  }

  // A linear congruential step, wrapping modulo 2^32. The low 8 bits are dropped because they
  // repeat quickly: multiplier and increment are both odd, so the lowest bit would just alternate
  // and Next() % 2 would give 0, 1, 0, 1.
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }

  // A random tree of `count` elements below `root`: tags, a few shared ids and classes.
  void RandomTree(Node* root, uint32_t seed, int count) {
    // A fixed seed makes the same tree on every run, so a failure can be repeated.
    state_ = seed;
    static const char* const kTags[] = {"div", "span", "p", "a"};
    static const char* const kIds[] = {"x", "y", "z"};
    static const char* const kClasses[] = {"a", "b", "a b", "c"};
    std::vector<Node*> parents = {root};
    for (int i = 0; i < count; ++i) {
      // The list grows with each new element, so any earlier element, or the root, can become the
      // parent and the tree gets both depth and siblings.
      Node* parent = parents[Next() % parents.size()];
      // About one element in six gets one of only three ids, so in a large tree ids repeat, which
      // the id paths must cope with. The draws stand in separate statements to keep their order
      // fixed; the call below makes just one.
      const char* id = Next() % 6 == 0 ? kIds[Next() % 3] : nullptr;
      const char* classes = Next() % 2 == 0 ? kClasses[Next() % 4] : nullptr;
      parents.push_back(Add(parent, kTags[Next() % 4], id, classes));
    }
  }

  static std::vector<Element*> ToVector(const BufferVector<Element*>& found) {
    return std::vector<Element*>(found.begin(), found.end());
  }

  std::vector<QualifiedNameRef> names_;
  uint32_t state_ = 0;
};

TEST_F(CompiledSelectorCacheTest, SameTextGivesTheSameQueryParsedOnce) {
  CompiledSelectorQuery* first = Parse("div > .a");
  // The counter is compared as well as the pointer, since equal pointers alone would not show that
  // the second lookup skipped the parser.
  uint32_t parses = cache().parse_count();
  EXPECT_EQ(Parse("div > .a"), first);
  EXPECT_EQ(cache().parse_count(), parses);
  // Case and white space make other keys.
  EXPECT_NE(Parse("DIV > .a"), first);
  EXPECT_NE(Parse("div  > .a"), first);
  EXPECT_EQ(cache().size(), 3u);
}

TEST_F(CompiledSelectorCacheTest, ACompatibilityModeChangeEmptiesTheCache) {
  (void)Parse("div > .a");
  document()->SetCompatibilityMode(document()->compatibility_mode());  // no change: kept
  EXPECT_EQ(cache().size(), 1u);
  document()->SetCompatibilityMode(kQuirksMode);
  // Reads the document's cache without creating one, unlike cache(), so null shows that the whole
  // cache was dropped and not merely emptied.
  EXPECT_EQ(document()->compiled_selector_cache(), nullptr);
  (void)Parse("div > .a");
  document()->SetCompatibilityMode(kNoQuirksMode);
  EXPECT_EQ(document()->compiled_selector_cache(), nullptr);
}

TEST_F(CompiledSelectorCacheTest, BadTextsRaiseSyntaxErrorsAndAreNotCached) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "The selector is empty."},
      {"   ", "The selector \'   \' could not be parsed."},
      {"div >", "The selector \'div >\' could not be parsed."},
      {"div )", "The selector \'div )\' could not be parsed."},
      {"a,,b", "The selector \'a,,b\' could not be parsed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    BindingErrorState errors;
    EXPECT_EQ(Parse(c.text, &errors), nullptr);
    EXPECT_EQ(errors.code(), 10);
    EXPECT_EQ(Utf8(errors.message()), c.message);
  }
  BindingErrorState errors;
  // A null string, as opposed to the empty text in the table, is refused with the same error code.
  EXPECT_EQ(CompiledSelectorCache::FindOrParse(cache(), InternedString(), *document(), &errors),
            nullptr);
  EXPECT_EQ(errors.code(), 10);
  EXPECT_EQ(cache().size(), 0u);
}

TEST_F(CompiledSelectorCacheTest, TheTextPastTheLimitEvictsExactlyOne) {
  std::vector<std::string> texts;
  // 256 distinct texts fill the cache exactly to its limit.
  for (int i = 0; i < 256; ++i) texts.push_back(".c" + std::to_string(i));
  for (const std::string& text : texts) Parse(text);
  ASSERT_EQ(cache().size(), 256u);
  BindingErrorState errors;
  // A text that fails to parse must not cost a cached entry, even when the cache is full.
  EXPECT_EQ(Parse("div >", &errors), nullptr);
  EXPECT_EQ(cache().size(), 256u);
  Parse(".new");
  EXPECT_EQ(cache().size(), 256u);
  int gone = 0;
  for (const std::string& text : texts) {
    // Find only looks up. Calling Parse here would insert the missing text again and evict
    // another, upsetting the count.
    if (cache().Find(InternedString(StyleText(text))) == nullptr) ++gone;
  }
  EXPECT_EQ(gone, 1);
  EXPECT_NE(cache().Find(InternedString(StyleText(".new"))), nullptr);
}

TEST_F(CompiledSelectorCacheTest, PseudoElementSelectorsAreNoCandidates) {
  Element* root = Add(document(), "div");
  Add(root, "p");
  // Both alternatives end in a pseudo-element, so the text is valid and gives a query, but one
  // with no candidates that can never return an element.
  CompiledSelectorQuery* only_pseudo = Parse("p::before, ::after");
  ASSERT_NE(only_pseudo, nullptr);
  EXPECT_TRUE(only_pseudo->candidates().empty());
  EXPECT_EQ(only_pseudo->QueryFirst(*document()), nullptr);
  CompiledSelectorQuery* mixed = Parse("p::before, p");
  EXPECT_EQ(mixed->candidates().size(), 1u);
  EXPECT_NE(mixed->QueryFirst(*document()), nullptr);
}

// Every fast path against the plain walk, on random trees, from the document and from inner
// roots: the same elements in the same (tree) order, and the first of them for QueryFirst.
TEST_F(CompiledSelectorCacheTest, FastPathsAgreeWithThePlainWalk) {
  // Covers ids, classes, tags and their compounds, each combinator, and selectors with
  // pseudo-classes or lists. No element has the id q, so the two #q texts check the empty result.
  const char* const kSelectors[] = {
      "#x",
      "div#x",
      "#y.a",
      "[id=x]",
      ".a",
      ".b",
      "div",
      "*",
      "SPAN",
      "#x span",
      "#x > p",
      "#x + div",
      "#x ~ a",
      "#z .a",
      ".a div",
      ".a > span",
      ".b ~ p",
      ".a .b span",
      "div.a p#y",
      "#q",
      "#q div",
      "p:first-child",
      "a:nth-child(2n+1)",
      ":scope > div",
      "div, .a",
      "foreignobject",
      "svg > foreignObject",
  };
  Element* html = Add(document(), "html");
  RandomTree(html, 7, 120);
  // Mixed-case names of another namespace match type selectors as written, case-sensitively;
  // HTML elements match whatever the case.
  RefString svg_namespace = Str("http://www.w3.org/2000/svg");
  Element* svg = document()->CreateElementNS(svg_namespace, Str("svg"), &errors_);
  html->AppendChild(svg, &errors_);
  svg->AppendChild(document()->CreateElementNS(svg_namespace, Str("foreignObject"), &errors_),
                   &errors_);
  for (auto [text, count] : {std::pair<const char*, uint32_t>{"foreignObject", 1},
                             {"svg > foreignObject", 1},
                             {"foreignobject", 0},
                             {"svg > FOREIGNOBJECT", 0},
                             {"HTML", 1}}) {
    SCOPED_TRACE(text);
    BufferVector<Element*> found;
    Parse(text)->QueryAll(*document(), &found);
    EXPECT_EQ(found.size(), count);
  }
  std::vector<Node*> roots = {document(), html};
  for (Element* e = TreeTraversal::FirstElementWithin(html); e != nullptr;
       e = TreeTraversal::NextElementWithin(e, html)) {
    // Continues the number sequence left by RandomTree, so the choice of about one inner root in
    // ten is repeatable too.
    if (Next() % 10 == 0) roots.push_back(e);
  }
  for (const char* text : kSelectors) {
    SCOPED_TRACE(text);
    CompiledSelectorQuery* query = Parse(text);
    ASSERT_NE(query, nullptr);
    for (Node* root : roots) {
      BufferVector<Element*> fast;
      BufferVector<Element*> slow;
      query->QueryAll(*root, &fast);
      query->QuerySlow(*root, &slow, false);
      // Whole vectors are compared, so a duplicate, a missing element or a wrong order fails, not
      // just a wrong set.
      EXPECT_EQ(ToVector(fast), ToVector(slow)) << "root " << NodeLabel(root);
      EXPECT_EQ(query->QueryFirst(*root), slow.empty() ? nullptr : slow[0]);
    }
  }
}

TEST_F(CompiledSelectorCacheTest, SharedIdsComeInTreeOrderFromBelowTheRoot) {
  Element* outer = Add(document(), "div");
  Element* inner = Add(outer, "section");
  Element* late = Add(inner, "p");
  // `late` is already in the document when it gets its id, whereas `early` joins only at
  // InsertBefore. Results must follow the tree, early then late, and not the order in which the
  // elements came in.
  Element* early = NewElement("p");
  early->SetAttribute(Attr("id"), Str("a"));
  late->SetAttribute(Attr("id"), Str("a"));  // registered after `early` below
  inner->InsertBefore(early, late, &errors_);
  // Has the same id but lies beside `inner`, so a query from `inner` must leave it out.
  Element* outside = Add(outer, "p", "a");
  CompiledSelectorQuery* query = Parse("#a");
  BufferVector<Element*> found;
  query->QueryAll(*inner, &found);
  EXPECT_EQ(ToVector(found), (std::vector<Element*>{early, late}));
  EXPECT_EQ(query->QueryFirst(*inner), early);
  EXPECT_EQ(query->QueryFirst(*outside), nullptr);
  // A root is never its own result.
  EXPECT_EQ(Parse("#a")->QueryFirst(*late), nullptr);
}

// Disconnected trees have no id map entries, so a fast path would find nothing there; quirks
// mode takes the plain walk too.
TEST_F(CompiledSelectorCacheTest, DisconnectedRootsAndQuirksModeWalkEveryElement) {
  Element* detached = NewElement("div");
  Element* child = Add(detached, "span", "x", "a");
  EXPECT_EQ(Parse("#x")->QueryFirst(*detached), child);
  EXPECT_EQ(Parse("span#x.a")->QueryFirst(*detached), child);
  // The root can still serve as the matching ancestor, although it is never a result: `detached`
  // is the div here.
  EXPECT_EQ(Parse("div #x")->QueryFirst(*detached), child);

  Element* html = Add(document(), "html");
  RandomTree(html, 11, 60);
  // The mode is switched before the loop parses, so each query comes from the new cache and none
  // is held across the change.
  document()->SetCompatibilityMode(kQuirksMode);
  for (const char* text : {"#x", ".a", "div", "#x .b", ".a span"}) {
    SCOPED_TRACE(text);
    CompiledSelectorQuery* query = Parse(text);
    BufferVector<Element*> fast;
    BufferVector<Element*> slow;
    query->QueryAll(*document(), &fast);
    query->QuerySlow(*document(), &slow, false);
    EXPECT_EQ(ToVector(fast), ToVector(slow));
  }
}

TEST_F(CompiledSelectorCacheTest, MatchesAndClosest) {
  Element* outer = Add(document(), "div", nullptr, "box");
  Element* middle = Add(outer, "section", nullptr, "box");
  Element* leaf = Add(middle, "p");
  EXPECT_TRUE(Parse("p")->MatchesElement(leaf, *leaf));
  EXPECT_FALSE(Parse("div")->MatchesElement(leaf, *leaf));
  // Closest starts at the element itself and climbs, returning the nearest match: `middle` wins
  // over `outer` here, "p" gives the leaf itself, and "div.box" passes over the section.
  EXPECT_EQ(Parse(".box")->Closest(*leaf), middle);
  EXPECT_EQ(Parse("p")->Closest(*leaf), leaf);
  EXPECT_EQ(Parse("div.box")->Closest(*leaf), outer);
  // closest stops below a fragment: the fragment's children have no element parent.
  DocumentFragment* fragment = document()->CreateDocumentFragment();
  Element* top = Add(fragment, "div", nullptr, "box");
  Element* below = Add(top, "p");
  EXPECT_EQ(Parse(".box")->Closest(*below), top);
  EXPECT_EQ(Parse("span")->Closest(*below), nullptr);
  // :scope is the element closest and matches start from.
  EXPECT_EQ(Parse(":scope")->Closest(*below), below);
  // For a query, :scope is the root, so `top` anchors the child combinator and its p is found.
  EXPECT_EQ(Parse(":scope > p")->QueryFirst(*top), below);
}

// The entry points of the node tree: through the style layer's hooks, with errors for bad text.
TEST_F(CompiledSelectorCacheTest, ParentNodeEntryPoints) {
  // The node methods reach the selector code through these installed hooks; the tests above call
  // the cache directly.
  ScopedDomServices services({.style = GetStyleDomHooks()});
  Element* list = Add(document(), "ul");
  Element* one = Add(list, "li", nullptr, "a");
  Element* two = Add(list, "li", nullptr, "a");
  StaticNodeList* found = document()->QuerySelectorAll(Str("li.a"), &errors_);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Length(), 2u);
  EXPECT_EQ(found->Item(0), one);
  EXPECT_EQ(found->Item(1), two);
  EXPECT_EQ(list->QuerySelector(Str("li:last-child"), &errors_), two);
  // Only the second li has an li before it, so it alone can match.
  EXPECT_TRUE(two->Matches(Str("ul > li + li"), &errors_));
  EXPECT_EQ(two->Closest(Str("ul"), &errors_), list);
  // errors_ was passed to every call so far, so this one check covers them all; the failing calls
  // below use states of their own.
  EXPECT_FALSE(errors_.HadError());

  BindingErrorState errors;
  EXPECT_EQ(document()->QuerySelectorAll(Str("li["), &errors), nullptr);
  EXPECT_EQ(errors.code(), 10);
  BindingErrorState empty;
  // False alone could also mean no match; the error code tells a bad text apart.
  EXPECT_FALSE(one->Matches(Str(""), &empty));
  EXPECT_EQ(empty.code(), 10);
}

}  // namespace
}  // namespace engine
