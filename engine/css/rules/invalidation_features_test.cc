/*
 * Checks which invalidation sets a feature set builds from selectors and what its lookups hand
 * back. Most tests parse a short sheet into a fresh rule index and read the resulting feature set
 * through its const accessors; a few index hand-built rules, merge sets or work on a set of their
 * own. The lookup tests add a DOM element, let the collect methods append to a bundle and then
 * look at the list sizes, the reference counts and the trace events. Misuse is tested with death
 * tests, which build and break their sets inside the dying statement, so the running test process
 * keeps no broken set.
 */
#include "engine/css/rules/invalidation_features.h"

#include <functional>
#include <string>

#include "engine/bindings/support/test/trace_reader.h"
#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/rule_index.h"
#include "engine/css/rules/style_sheet_parser.h"
#include "engine/css/selectors/selector.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Accepts whatever query it is given and leaves both result lists untouched, so indexing through
// it records no media results and drops no rule because of its media.
class AllMedia : public MediaQueryEvaluator {
 public:
  bool Evaluate(const ParsedMediaQueryList&, BufferVector<MediaQueryResult>*,
                BufferVector<MediaQueryResult>*) const override {
    return true;
  }
};

InternedString Name(const char* text) { return InternedString(text); }

// A null name set counts as not holding the name. An EXPECT_FALSE on this therefore passes both
// for a set without the name and for a missing table, while an EXPECT_TRUE needs both to be there.
bool Has(const StringHashSet* names, const char* name) {
  return names != nullptr && names->Contains(Name(name).record());
}

// Parses `text` into a new sheet and indexes it into a new index, so rules and counts never carry
// over from one call to the next. Without a context a standard-mode one with no document is made;
// pass one when the result depends on the document, as with lower-casing of type selectors.
RuleIndex* Index(const std::string& text, const StyleParserContext* context = nullptr) {
  if (context == nullptr) context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  ParsedStyleSheet* sheet = ParsedStyleSheet::Create(nullptr, RefString(), context);
  sheet->ParseText(StyleText(text));
  RuleIndex* index = RuleIndex::Create();
  index->AddRulesFromSheet(*sheet, AllMedia(), 0);
  return index;
}

// The reference points into the index that Index() returns, so it is good only while that index
// lives.
const InvalidationFeatureSet& Features(const std::string& text) { return Index(text)->features(); }

TEST(InvalidationFeatureSetTest, SubjectCompoundsFeedTheSheetSetOrAFullRecalc) {
  // Only subject tags count: "p span" adds "span" but not "p", because a sheet change has to
  // restyle the elements the rule styles, not their ancestors.
  const InvalidationFeatureSet& tags = Features("div {} p span {}");
  ASSERT_NE(tags.sheet_invalidation_set(), nullptr);
  EXPECT_TRUE(Has(tags.sheet_invalidation_set()->tag_names(), "div"));
  EXPECT_TRUE(Has(tags.sheet_invalidation_set()->tag_names(), "span"));
  EXPECT_FALSE(tags.needs_full_recalc_for_sheet_change());

  EXPECT_TRUE(Features("* {}").needs_full_recalc_for_sheet_change());
  // The "p" on the left does not help: a tag has no set of its own that could cover the subject,
  // so the bare "*" still forces the full recalc.
  EXPECT_TRUE(Features("p * {}").needs_full_recalc_for_sheet_change());
  // A keyed compound further left covers the subject: ".a"'s set holds it.
  EXPECT_FALSE(Features(".a * {}").needs_full_recalc_for_sheet_change());
  // The tag "span" is not needed here, since the set of ".a" already reaches it.
  EXPECT_EQ(Features(".a span {}").sheet_invalidation_set(), nullptr);
  // A keyed subject needs neither.
  const InvalidationFeatureSet& keyed = Features(".a {} #b {} [c] {}");
  EXPECT_EQ(keyed.sheet_invalidation_set(), nullptr);
  EXPECT_FALSE(keyed.needs_full_recalc_for_sheet_change());
  for (const InvalidationSet* set :
       {keyed.ClassSet(Name("a")), keyed.IdSet(Name("b")), keyed.AttributeSet(Name("c"))}) {
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->InvalidatesSelf());
    EXPECT_FALSE(set->IsSibling());
  }
}

TEST(InvalidationFeatureSetTest, CombinatorsPutTheSubjectIntoTheLeftCompoundsSets) {
  // A change of "x" restyles descendants with class "y" but not the changed element, so x's set
  // names "y" without the self flag. The subject "y" has the flag in its own set.
  const InvalidationFeatureSet& descendant = Features(".x .y {}");
  const InvalidationSet* x = descendant.ClassSet(Name("x"));
  ASSERT_NE(x, nullptr);
  EXPECT_FALSE(x->IsSibling());
  EXPECT_FALSE(x->InvalidatesSelf());
  EXPECT_TRUE(Has(x->classes(), "y"));
  EXPECT_TRUE(descendant.ClassSet(Name("y"))->InvalidatesSelf());
  EXPECT_EQ(descendant.sibling_rules().size(), 0u);

  // The distance is the number of siblings a change can reach. In ".x + * + .y" the walk from x
  // passes two "+" steps, which gives 2; one "~" removes the limit.
  struct Case {
    const char* text;
    uint32_t distance;
  } cases[] = {{".x + .y {}", 1},
               {".x ~ .y {}", InvalidationSet::kUnboundedDistance},
               {".x + * + .y {}", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const InvalidationFeatureSet& features = Features(c.text);
    const InvalidationSet* set = features.ClassSet(Name("x"));
    ASSERT_NE(set, nullptr);
    ASSERT_TRUE(set->IsSibling());
    EXPECT_EQ(set->max_direct_adjacent(), c.distance);
    // In a sibling set the self flag concerns the sibling that matches: "y" is the subject here,
    // so the sibling itself is restyled and not just something below it.
    EXPECT_TRUE(set->InvalidatesSelf());
    EXPECT_TRUE(Has(set->classes(), "y"));
    EXPECT_EQ(features.sibling_rules().size(), 1u);
  }
  // A sibling compound left of a descendant one: the sibling set's descendants hold the subject.
  const InvalidationFeatureSet& mixed = Features(".x + .y .z {}");
  // Two levels are kept apart: "y" picks the sibling to go to, and "z" in the nested set picks
  // what to restyle beneath it. Putting "z" among the outer classes would look for it on the
  // sibling.
  const InvalidationSet* x_set = mixed.ClassSet(Name("x"));
  ASSERT_TRUE(x_set != nullptr && x_set->IsSibling());
  EXPECT_TRUE(Has(x_set->classes(), "y"));
  ASSERT_NE(x_set->sibling_descendants(), nullptr);
  EXPECT_TRUE(Has(x_set->sibling_descendants()->classes(), "z"));
  // A sibling compound without a key goes to the universal sibling set.
  const InvalidationFeatureSet& universal = Features("div + .y {}");
  // "div" has no set in which "y" could be stored, so the shared set takes it.
  ASSERT_NE(universal.universal_sibling_set(), nullptr);
  EXPECT_TRUE(Has(universal.universal_sibling_set()->classes(), "y"));
}

TEST(InvalidationFeatureSetTest, ForcingAndPositionEntriesOfTheSubject) {
  // The ::first-line entry forces the whole subtree instead of a list of features, and it also
  // raises the flag for the whole feature set.
  const InvalidationFeatureSet& forced = Features(".a::first-line {}");
  ASSERT_NE(forced.ClassSet(Name("a")), nullptr);
  EXPECT_TRUE(forced.ClassSet(Name("a"))->WholeSubtree());
  EXPECT_TRUE(forced.uses_first_line_rules());

  // Both structural pseudo-classes feed the one position set, so neither gets an entry in the
  // pseudo map and its count stays at 0.
  const InvalidationFeatureSet& position = Features(".a:first-of-type {} .b:nth-child(2) {}");
  ASSERT_NE(position.position_set(), nullptr);
  EXPECT_TRUE(Has(position.position_set()->classes(), "a"));
  EXPECT_TRUE(Has(position.position_set()->classes(), "b"));
  EXPECT_EQ(position.PseudoSet(kPseudoFirstOfType), nullptr);
  EXPECT_EQ(position.pseudo_count(), 0u);

  // State pseudo-classes are keyed like classes: ":hover" in the subject marks the element itself,
  // while ":checked" left of a descendant combinator names the class below it.
  const InvalidationFeatureSet& state = Features(".a:hover {} :checked .c {}");
  ASSERT_NE(state.PseudoSet(kPseudoHover), nullptr);
  EXPECT_TRUE(state.PseudoSet(kPseudoHover)->InvalidatesSelf());
  ASSERT_NE(state.PseudoSet(kPseudoChecked), nullptr);
  EXPECT_TRUE(Has(state.PseudoSet(kPseudoChecked)->classes(), "c"));
}

TEST(InvalidationFeatureSetTest, LongestNextSiblingRunIsKept) {
  // The descendant combinator ends a run: ".a + .b + .c" has two "+" steps and ".d + .e + .f + .g"
  // has three, so the maximum is 3, not the sum 5. In the next sheet "~" adds nothing to a run.
  EXPECT_EQ(Features(".a + .b + .c .d + .e + .f + .g {}").max_direct_adjacent_selectors(), 3u);
  EXPECT_EQ(Features(".a + .b {} .c ~ .d {}").max_direct_adjacent_selectors(), 1u);
}

TEST(InvalidationFeatureSetTest, MisplacedHostIsRefusedButUsesItsPosition) {
  // A :host to the right of a descendant combinator can never match. The refused rule still takes
  // a position, so the counter reads 2 for one indexed rule, and it leaves no set behind for "a".
  RuleIndex* index = Index(".a :host {} .b {}");
  EXPECT_EQ(index->position_counter(), 2u);
  EXPECT_EQ(index->features().ClassSet(Name("a")), nullptr);
  EXPECT_NE(index->features().ClassSet(Name("b")), nullptr);
  // Compaction comes before the buckets are read, so that a rule still waiting in the pending list
  // could not go unnoticed.
  index->CompactPendingRules();
  EXPECT_EQ(index->host_rules().size(), 0u);
  EXPECT_EQ(index->universal_rules().size(), 0u);
}

TEST(InvalidationFeatureSetTest, MergingCopiesAllButTheSheetData) {
  // "div" fills the sheet set and "*" sets the full-recalc flag, so the source holds both kinds of
  // sheet data that the merge has to leave behind.
  const InvalidationFeatureSet& source = Features(".x + .y {} div {} * {} .a:hover {} [b] {}");
  InvalidationFeatureSet target;
  target.MergeFrom(source);
  EXPECT_EQ(target.class_count(), source.class_count());
  EXPECT_EQ(target.attribute_count(), 1u);
  EXPECT_EQ(target.pseudo_count(), 1u);
  EXPECT_EQ(target.sibling_rules().size(), source.sibling_rules().size());
  EXPECT_EQ(target.max_direct_adjacent_selectors(), 1u);
  ASSERT_NE(target.ClassSet(Name("x")), nullptr);
  EXPECT_TRUE(target.ClassSet(Name("x"))->IsSibling());
  // The target must hold a set of its own: with a shared one, rules merged in later would change
  // the source too.
  EXPECT_NE(target.ClassSet(Name("x")), source.ClassSet(Name("x")));
  EXPECT_EQ(target.sheet_invalidation_set(), nullptr);
  EXPECT_FALSE(target.needs_full_recalc_for_sheet_change());
  // Shows that the flag was set in the source, without which the false value in the target would
  // prove nothing.
  ASSERT_TRUE(source.needs_full_recalc_for_sheet_change());

  // Reset empties the set but keeps it valid for the next merge, unlike Destroy, after which a
  // further Reset traps.
  target.Reset();
  EXPECT_EQ(target.class_count(), 0u);
  EXPECT_EQ(target.sibling_rules().size(), 0u);
  EXPECT_EQ(target.ClassSet(Name("x")), nullptr);
  EXPECT_TRUE(target.IsValid());
}

// "<selector> { content: attr(<name>) }" built by hand: the value parser keeps no content
// values yet.
StyleRuleStyle* RuleShowingAttribute(const char* selector, const char* attribute) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  // The empty block is parsed only for its selector list. The cast holds because callers pass a
  // plain selector, which parses to a style rule.
  auto* parsed = static_cast<StyleRuleStyle*>(ParseSingleRule(
      StyleText(std::string(selector) + " {}"), *context, nullptr, kAllowRegularRules));
  StyleValueList* content = StyleValueList::Create(kSpaceSeparator);
  FunctionStyleValue* attr = FunctionStyleValue::Create(kKeywordAttr);
  // A null attribute leaves attr() without an argument, the malformed value that the death check
  // below needs.
  if (attribute != nullptr) {
    attr->Append(MakeGarbageCollected<CustomIdentStyleValue>(InternedString(attribute)));
  }
  content->Append(attr);
  PropertySetEntry entry{static_cast<uint32_t>(kPropertyContent), content};
  return CreateStyleRule(parsed->selectors().Copy(),
                         ImmutablePropertySet::Create(&entry, 1, kStandardParserMode));
}

TEST(InvalidationFeatureSetTest, GeneratedContentFollowsTheAttributesItShows) {
  RuleIndex* index = RuleIndex::Create();
  ASSERT_TRUE(index->AddRule(RuleShowingAttribute(".a::before", "data-n"), 0, 0));
  // Not for a subject without ::before or ::after.
  ASSERT_TRUE(index->AddRule(RuleShowingAttribute(".b", "data-m"), 0, 0));
  const InvalidationSet* set = index->features().AttributeSet(Name("data-n"));
  ASSERT_NE(set, nullptr);
  // The element that carries the attribute is the one to restyle, since its ::before shows the
  // value.
  EXPECT_TRUE(set->InvalidatesSelf());
  EXPECT_EQ(index->features().AttributeSet(Name("data-m")), nullptr);
  // The subject needs ::after here: without a ::before or ::after the content value is not used
  // for features, and the empty attr() would not be reached.
  EXPECT_DEATH((void)RuleIndex::Create()->AddRule(RuleShowingAttribute("p::after", nullptr), 0, 0),
               "attr\\(\\) without an argument");
}

TEST(InvalidationFeatureSetDeathTest, DestroyedSetsAndSelfMergesTrap) {
  using Operation = std::function<void(InvalidationFeatureSet&)>;
  // The destroyed set is tried as the object of Reset, Destroy and MergeFrom and also as the
  // source of a merge. In both merges `other` is valid, so the trap can only come from `set`.
  const Operation operations[] = {
      [](InvalidationFeatureSet& set) { set.Reset(); },
      [](InvalidationFeatureSet& set) { set.Destroy(); },
      [](InvalidationFeatureSet& set) {
        InvalidationFeatureSet other;
        set.MergeFrom(other);
      },
      [](InvalidationFeatureSet& set) {
        InvalidationFeatureSet other;
        other.MergeFrom(set);
      },
  };
  for (const Operation& operation : operations) {
    EXPECT_DEATH(
        {
          InvalidationFeatureSet set;
          set.Destroy();
          operation(set);
        },
        "destroyed invalidation feature set");
  }
  EXPECT_DEATH(
      {
        InvalidationFeatureSet set;
        set.MergeFrom(set);
      },
      "into itself");
}

class InvalidationLookupTest : public DomTest {};

TEST_F(InvalidationLookupTest, PlainLookupsSplitSiblingSetsFromTheirOwnDescendants) {
  // ".x {}" makes x's descendant set, which ".x + .y" turns into the own-descendants set of a
  // sibling set.
  const InvalidationFeatureSet& features = Features(".x {} .x + .y {} .z + .w {} #i .d {}");
  Element* element = NewElement("div");
  {
    // The inner scope matters: the bundle gives back its references at the closing brace, which is
    // why the count of x's set is 2 inside and 1 after it.
    InvalidationBundle lists;
    features.CollectForClass(&lists, *element, Name("x"));
    ASSERT_EQ(lists.descendants.size(), 1u);
    ASSERT_EQ(lists.siblings.size(), 1u);
    EXPECT_EQ(lists.siblings[0], features.ClassSet(Name("x")));
    EXPECT_EQ(lists.descendants[0], features.ClassSet(Name("x"))->own_descendants());
    EXPECT_TRUE(lists.descendants[0]->InvalidatesSelf());
    // The lists hold their own references.
    EXPECT_EQ(lists.siblings[0]->count(), 2);
  }
  EXPECT_EQ(features.ClassSet(Name("x"))->count(), 1);
  {
    InvalidationBundle lists;
    features.CollectForClass(&lists, *element, Name("z"));
    // No rule gave "z" a descendant set before its sibling set, so there is no own-descendants set
    // to add.
    EXPECT_EQ(lists.descendants.size(), 0u);
    EXPECT_EQ(lists.siblings.size(), 1u);
    // Lookups append to the bundle and do not clear it. After "z" and "i" it holds one sibling and
    // one descendant set, and the absent class leaves the total at 2.
    features.CollectForId(&lists, *element, Name("i"));
    ASSERT_EQ(lists.descendants.size(), 1u);
    EXPECT_TRUE(Has(lists.descendants[0]->classes(), "d"));
    features.CollectForClass(&lists, *element, Name("absent"));
    EXPECT_EQ(lists.descendants.size() + lists.siblings.size(), 2u);
  }
}

// A sheet of an HTML document lower-cases type selectors for the HTML elements, while elements of
// other namespaces match the name as written: a class change must reach both.
TEST_F(InvalidationLookupTest, TypeSelectorsOfAnHtmlDocumentKeepTheWrittenName) {
  GcRootHandle<Document> html(HtmlDocument::Create(DocumentInit::Create("", nullptr)));
  const InvalidationFeatureSet& features =
      Index(".a foreignObject {}", StyleParserContext::ForDocument(*html))->features();
  const InvalidationSet* set = features.ClassSet(Name("a"));
  ASSERT_NE(set, nullptr);
  RefString svg = Str("http://www.w3.org/2000/svg");
  Element* foreign = html->CreateElementNS(svg, Str("foreignObject"), &errors_);
  Element* lower = html->CreateElementNS(svg, Str("foreignobject"), &errors_);
  Element* html_element =
      html->CreateElementNS(Str("http://www.w3.org/1999/xhtml"), Str("foreignObject"), &errors_);
  ASSERT_FALSE(errors_.HadError());
  EXPECT_TRUE(set->MatchesElement(*foreign));
  // The set may accept more than the selector matches, as with this lower-case svg name. An extra
  // restyle only costs time, whereas a missed one would leave a stale style.
  EXPECT_TRUE(set->MatchesElement(*lower));
  EXPECT_TRUE(set->MatchesElement(*html_element));
  // Rules out a set that simply matches every element, which would pass the three checks above as
  // well.
  EXPECT_FALSE(set->MatchesElement(*html->CreateElementNS(svg, Str("g"), &errors_)));
}

TEST_F(InvalidationLookupTest, SiblingLookupsHonourTheDistance) {
  // x reaches one sibling, so distance 2 finds nothing, while the unbounded z is still found at
  // 1000. "d" does have a set, but of the descendant kind, which a sibling lookup passes over.
  const InvalidationFeatureSet& features = Features(".x + .y {} .z ~ .w {} .d .e {}");
  Element* element = NewElement("div");
  struct Case {
    const char* name;
    uint32_t distance;
    uint32_t found;
  } cases[] = {
      {"x", 1, 1}, {"x", 2, 0}, {"z", 2, 1}, {"z", 1000, 1}, {"d", 1, 0}, {"absent", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.distance));
    InvalidationBundle lists;
    features.CollectSiblingForClass(&lists, *element, Name(c.name), c.distance);
    EXPECT_EQ(lists.siblings.size(), c.found);
    EXPECT_EQ(lists.descendants.size(), 0u);
  }
}

TEST_F(InvalidationLookupTest, AttributesAreFoundByLocalNameAndLookupsAreTraced) {
  // The first two rules give "data-x" a sibling set with an own-descendants set inside, so one
  // plain lookup fills both lists.
  const InvalidationFeatureSet& features = Features("[data-x] .a {} [data-x] + .b {} :hover {}");
  // The selector has no prefix or namespace, yet this prefixed name must find its set, because the
  // map is keyed by local name alone.
  QualifiedNameRef prefixed =
      QualifiedNameRef::Adopt(QualifiedName::Create("p", "data-x", "urn:example"));
  Element* element = NewElement("span");
  TraceReader trace;
  // Recording has to be on before the lookups run, since they emit the events while collecting.
  trace.Start(InvalidationSet::kTraceCategory);
  InvalidationBundle lists;
  features.CollectForAttribute(&lists, *element, *prefixed.get());
  features.CollectSiblingForAttribute(&lists, *element, *prefixed.get(), 1);
  features.CollectInvalidationSetsForKey(&lists, *element, kPseudoHover);
  std::string events = trace.Finish();
  EXPECT_EQ(lists.descendants.size(), 2u);  // own descendants of data-x, and :hover
  // The same data-x set is in the list twice, once from the plain and once from the sibling
  // lookup: the bundle does not remove duplicates, and each entry holds its own reference.
  EXPECT_EQ(lists.siblings.size(), 2u);
  // The event shows the name with its prefix, although the lookup used only the local part.
  EXPECT_NE(events.find("\"changedAttribute\":\"p:data-x\""), std::string::npos) << events;
  EXPECT_NE(events.find("\"nodeName\":\"span\""), std::string::npos) << events;
  EXPECT_NE(events.find("\"changedPseudo\""), std::string::npos) << events;
}

TEST_F(InvalidationLookupTest, DeadSetsTrapOnEveryLookup) {
  using Lookup = std::function<void(const InvalidationFeatureSet&, InvalidationBundle*, Element&)>;
  QualifiedNameRef attribute = QualifiedNameRef::Adopt(QualifiedName::Create("", "k", ""));
  const Lookup lookups[] = {
      [](auto& f, auto* l, auto& e) { f.CollectForClass(l, e, Name("c")); },
      [](auto& f, auto* l, auto& e) { f.CollectForId(l, e, Name("i")); },
      [&](auto& f, auto* l, auto& e) { f.CollectForAttribute(l, e, *attribute.get()); },
      [](auto& f, auto* l, auto& e) { f.CollectInvalidationSetsForKey(l, e, kPseudoHover); },
      [](auto& f, auto* l, auto& e) { f.CollectSiblingForClass(l, e, Name("c"), 1); },
      [](auto& f, auto* l, auto& e) { f.CollectSiblingForId(l, e, Name("i"), 1); },
      [&](auto& f, auto* l, auto& e) { f.CollectSiblingForAttribute(l, e, *attribute.get(), 1); },
  };
  // The features are built anew for each lookup inside the dying statement. The selectors all use
  // "+", so the sibling lookups meet a sibling set as well and do not pass it over.
  for (const Lookup& lookup : lookups) {
    EXPECT_DEATH(
        {
          const InvalidationFeatureSet& features = Features(
              ".c + a {} #i + a {} [k] + a {} "
              ":hover + a {}");
          // Every set of the features dies before the lookup.
          for (const InvalidationSet* set :
               {features.ClassSet(Name("c")), features.IdSet(Name("i")),
                features.AttributeSet(Name("k")), features.PseudoSet(kPseudoHover)}) {
            // Kills the contents while the feature set keeps its pointer and stays valid itself.
            // The expected message is therefore the one of the single set; the text for a
            // destroyed feature set would not match it.
            const_cast<InvalidationSet*>(set)->DestroyContents();
          }
          InvalidationBundle lists;
          lookup(features, &lists, *NewElement("a"));
        },
        "destroyed invalidation set");
  }
}

}  // namespace
}  // namespace engine
