/*
 * Exercises InvalidationSet through its public calls: merging, converting a slot between the two
 * kinds, writing a trace description, matching elements and trapping on misuse. The plain tests
 * build sets by hand and read them back through the accessors, while the matching tests run on a
 * DomTest fixture because they need real elements. Sets are reference counted, so outside the
 * death tests each reference a test holds is given back through Held, Reset or Release. Several
 * expectations read the count itself and so fix which object owns which set.
 */
#include "engine/css/rules/invalidation_set.h"

#include <string>

#include "base/trace/traced_value.h"
#include "base/values/value.h"
#include "engine/bindings/support/test/trace_reader.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

InternedString Interned(const char* text) { return InternedString(text); }

// A null table means the set has no names of that kind, so it counts as not holding the name. The
// lookup goes by the interned record, so interning the same text again finds the name added
// earlier.
bool Holds(const StringHashSet* names, const char* name) {
  return names != nullptr && names->Contains(Interned(name).record());
}

// Owns the sets a test makes.
struct Held {
  // Takes over the reference the caller got from the Create call and adds none, so the
  // destructor's Reset balances it exactly.
  explicit Held(InvalidationSet* set) : set(set) {}
  ~Held() { InvalidationSet::Reset(&set); }
  InvalidationSet* operator->() const { return set; }
  InvalidationSet* set;
};

TEST(InvalidationSetTest, WholeSubtreeMergesDropNamesOneWay) {
  Held named(InvalidationSet::CreateDescendant());
  named->AddClass(Interned("a"));
  named->AddId(Interned("b"));
  named->SetRecordedFlags(InvalidationSet::kTreeBoundaryCrossing | InvalidationSet::kPartContent);
  Held whole(InvalidationSet::CreateDescendant());
  whole->MarkWholeSubtree();
  whole->SetInvalidatesSelf();

  // A whole-subtree source makes every name in the target pointless, so the merge has to drop the
  // class and id gathered above and take over both the whole-subtree and the invalidates-self
  // state.
  named->MergeFrom(*whole.set);
  EXPECT_TRUE(named->WholeSubtree());
  EXPECT_TRUE(named->InvalidatesSelf());
  EXPECT_EQ(named->classes(), nullptr);
  EXPECT_EQ(named->ids(), nullptr);
  // The recorded flags go along with the names: the two set on the target before the merge must
  // both read as zero.
  EXPECT_EQ(named->flags() & InvalidationSet::kRecordedFlags, 0u);
  named->AddTagName(Interned("div"));  // no names once whole-subtree
  EXPECT_EQ(named->tag_names(), nullptr);

  // The other direction: the target already covers the whole subtree, so the source's attribute
  // and its slotted-content flag must leave no mark, while its invalidates-self flag must still
  // arrive.
  Held target(InvalidationSet::CreateDescendant());
  target->MarkWholeSubtree();
  Held source(InvalidationSet::CreateDescendant());
  source->AddAttribute(Interned("href"));
  source->SetRecordedFlags(InvalidationSet::kSlottedContent);
  source->SetInvalidatesSelf();
  target->MergeFrom(*source.set);
  // Compares the complete flag word rather than single bits, so a recorded flag that slipped
  // through the merge would fail here.
  EXPECT_EQ(target->flags(), InvalidationSet::kAlive | InvalidationSet::kWholeSubtree |
                                 InvalidationSet::kInvalidatesSelf);
  EXPECT_EQ(target->attributes(), nullptr);
}

TEST(InvalidationSetTest, MergesNamesFlagsAndSiblingParts) {
  // Made with no descendant set of its own, so both descendant parts checked after the merge can
  // only have come from the source.
  Held target(InvalidationSet::CreateSibling(nullptr));
  target->set_max_direct_adjacent(2);
  target->AddClass(Interned("x"));
  Held source(InvalidationSet::CreateSibling(InvalidationSet::CreateDescendant()));
  // The merged distance is the larger of the two: 2 against unbounded gives unbounded.
  source->set_max_direct_adjacent(InvalidationSet::kUnboundedDistance);
  source->AddClass(Interned("y"));
  source->AddId(Interned("i"));
  source->AddTagName(Interned("p"));
  source->AddAttribute(Interned("lang"));
  source->SetRecordedFlags(InvalidationSet::kInsertionPointCrossing);
  // A sibling set carries two separate descendant parts. Giving one a class name and the other the
  // whole-subtree mark shows whether the merge keeps them apart.
  source->own_descendants()->AddClass(Interned("inner"));
  source->EnsureSiblingDescendants().MarkWholeSubtree();

  target->MergeFrom(*source.set);
  EXPECT_EQ(target->max_direct_adjacent(), InvalidationSet::kUnboundedDistance);
  EXPECT_TRUE(Holds(target->classes(), "x") && Holds(target->classes(), "y"));
  EXPECT_TRUE(Holds(target->ids(), "i"));
  EXPECT_TRUE(Holds(target->tag_names(), "p"));
  EXPECT_TRUE(Holds(target->attributes(), "lang"));
  EXPECT_NE(target->flags() & InvalidationSet::kInsertionPointCrossing, 0u);
  // Neither side invalidates itself, so the merge must not turn that flag on by accident.
  EXPECT_FALSE(target->InvalidatesSelf());
  ASSERT_NE(target->own_descendants(), nullptr);
  EXPECT_TRUE(Holds(target->own_descendants()->classes(), "inner"));
  ASSERT_NE(target->sibling_descendants(), nullptr);
  EXPECT_TRUE(target->sibling_descendants()->WholeSubtree());
  // The source's distance never lowers the target's.
  Held near(InvalidationSet::CreateSibling(nullptr));
  target->MergeFrom(*near.set);
  EXPECT_EQ(target->max_direct_adjacent(), InvalidationSet::kUnboundedDistance);
}

TEST(InvalidationSetTest, EnsureOfKindConvertsADescendantSlot) {
  InvalidationSet* slot = nullptr;
  // An empty slot gets a new set of the wanted kind, and asking again for the same kind returns
  // the same pointer instead of a second set.
  InvalidationSet* descendant = InvalidationSet::EnsureOfKind(&slot, false);
  EXPECT_FALSE(descendant->IsSibling());
  descendant->AddClass(Interned("kept"));
  EXPECT_EQ(InvalidationSet::EnsureOfKind(&slot, false), descendant);

  // Asking for a sibling set replaces the slot's content with a new sibling set that adopts the
  // old descendant set, so names already gathered are kept.
  InvalidationSet* sibling = InvalidationSet::EnsureOfKind(&slot, true);
  EXPECT_TRUE(sibling->IsSibling());
  EXPECT_EQ(slot, sibling);
  EXPECT_EQ(sibling->own_descendants(), descendant);
  // The slot's reference moved into the sibling set. A count of 2 here would mean it had been
  // added instead, and the descendant set would outlive its owner.
  EXPECT_EQ(descendant->count(), 1);
  EXPECT_EQ(sibling->max_direct_adjacent(), 1u);
  EXPECT_EQ(InvalidationSet::EnsureOfKind(&slot, true), sibling);
  // Once the slot holds a sibling set, a request for the descendant kind is answered with that
  // set's own descendants, and the slot is not converted back.
  EXPECT_EQ(InvalidationSet::EnsureOfKind(&slot, false), descendant);
  EXPECT_TRUE(Holds(descendant->classes(), "kept"));

  InvalidationSet* empty = nullptr;
  EXPECT_TRUE(InvalidationSet::EnsureOfKind(&empty, true)->IsSibling());
  // With nothing in the slot to adopt, the new sibling set starts without descendants of its own.
  EXPECT_EQ(empty->own_descendants(), nullptr);
  InvalidationSet::Reset(&empty);
  EXPECT_EQ(empty, nullptr);

  // Releasing the sibling set releases both of its descendant sets.
  sibling->EnsureSiblingDescendants();
  InvalidationSet* shared = sibling->sibling_descendants();
  // The extra references keep both sets readable after their owner is gone. The descendant set
  // goes from 1 to 2 here and back to 1 at the Reset, which proves the sibling set let go exactly
  // once.
  shared->AddRef();
  descendant->AddRef();
  InvalidationSet::Reset(&slot);
  EXPECT_EQ(shared->count(), 1);
  EXPECT_EQ(descendant->count(), 1);
  EXPECT_TRUE(Holds(descendant->classes(), "kept"));
  shared->Release();
  descendant->Release();
}

TEST(InvalidationSetTest, TraceDescriptionNamesFlagsAndNames) {
  Held set(InvalidationSet::CreateDescendant());
  set->AddId(Interned("main"));
  set->SetRecordedFlags(InvalidationSet::kPartContent);
  base::TracedValue value;
  set->WriteTraceDescription(&value, "set");
  std::string json;
  value.AppendAsJson(&json);
  EXPECT_NE(json.find("\"reachesParts\":true"), std::string::npos) << json;
  EXPECT_NE(json.find("\"ids\":[\"main\"]"), std::string::npos) << json;
  // Kinds without names and flags that are not set are left out of the description altogether, not
  // written as empty lists or false.
  EXPECT_EQ(json.find("classes"), std::string::npos) << json;
  EXPECT_EQ(json.find("wholeSubtree"), std::string::npos) << json;
}

class InvalidationSetMatchTest : public DomTest {
 protected:
  // A null argument leaves that attribute off the element. The free attribute gets an empty value,
  // so a match on it depends on its presence and not on what it says.
  Element* Make(const char* tag, const char* id, const char* classes, const char* attribute) {
    Element* element = NewElement(tag);
    if (id != nullptr) element->SetAttributeByName(Str("id"), Str(id), &errors_);
    if (classes != nullptr) element->SetAttributeByName(Str("class"), Str(classes), &errors_);
    if (attribute != nullptr) element->SetAttributeByName(Str(attribute), Str(""), &errors_);
    return element;
  }
};

TEST_F(InvalidationSetMatchTest, MatchesByEachKindOfName) {
  Held set(InvalidationSet::CreateDescendant());
  set->AddTagName(Interned("span"));
  set->AddId(Interned("main"));
  set->AddClass(Interned("hot"));
  set->AddAttribute(Interned("lang"));
  struct Case {
    const char* tag;
    const char* id;
    const char* classes;
    const char* attribute;
    bool matches;
  };
  // Each of the first four rows matches through one kind of name only, so a broken lookup fails
  // its own row. The third has the wrong tag and id and matches on the second of its two classes;
  // the fifth carries every kind of name, none of them in the set.
  const Case cases[] = {
      {"span", nullptr, nullptr, nullptr, true},
      {"div", "main", nullptr, nullptr, true},
      {"div", "other", "cold hot", nullptr, true},
      {"div", nullptr, nullptr, "lang", true},
      {"div", "other", "cold", "title", false},
      {"div", nullptr, nullptr, nullptr, false},  // no attributes at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + (c.id ? c.id : "-") + " " +
                 (c.classes ? c.classes : "-") + " " + (c.attribute ? c.attribute : "-"));
    EXPECT_EQ(set->MatchesElement(*Make(c.tag, c.id, c.classes, c.attribute)), c.matches);
  }
  Held whole(InvalidationSet::CreateDescendant());
  whole->MarkWholeSubtree();
  EXPECT_TRUE(whole->MatchesElement(*NewElement("div")));
  Held empty(InvalidationSet::CreateDescendant());
  // The element carries all four names used above, yet a set with no names and no whole-subtree
  // mark matches nothing.
  EXPECT_FALSE(empty->MatchesElement(*Make("span", "main", "hot", "lang")));
}

TEST_F(InvalidationSetMatchTest, MatchesAreTracedWithTheSetAndTheName) {
  Held set(InvalidationSet::CreateDescendant());
  set->AddClass(Interned("hot"));
  Element* element = Make("div", "d1", "cold hot", nullptr);
  TraceReader trace;
  // Recording starts after the set and the first element are built and before any match, so the
  // events come from the two calls below.
  trace.Start(InvalidationSet::kTraceCategory);
  EXPECT_TRUE(set->MatchesElement(*element));
  EXPECT_FALSE(set->MatchesElement(*NewElement("p")));
  std::string events = trace.Finish();
  // The first newline must also be the last character, which means one line in total and none for
  // the element that did not match. An empty trace would pass this check, since find gives npos
  // and 0 - 1 wraps to the same value; the searches below rule that out.
  EXPECT_EQ(events.find('\n'), events.size() - 1) << events;  // one event: the match
  EXPECT_NE(events.find("\"ph\":\"I\""), std::string::npos) << events;
  EXPECT_NE(events.find("\"matchedName\":\"hot\""), std::string::npos) << events;
  EXPECT_NE(events.find("\"classes\":[\"hot\"]"), std::string::npos) << events;
  EXPECT_NE(events.find("\"nodeName\":\"div\""), std::string::npos) << events;
  EXPECT_NE(events.find("\"id\":\"d1\""), std::string::npos) << events;
}

// Each statement runs in a child process that must die with a message containing the given text,
// so the sets made inside need no release.
TEST(InvalidationSetDeathTest, BrokenInvariantsTrap) {
  EXPECT_DEATH(
      {
        InvalidationSet* set = InvalidationSet::CreateDescendant();
        set->MergeFrom(*set);
      },
      "into itself");
  EXPECT_DEATH(
      {
        InvalidationSet* a = InvalidationSet::CreateDescendant();
        InvalidationSet* b = InvalidationSet::CreateSibling(nullptr);
        a->MergeFrom(*b);
      },
      "different kinds");
  // Tries a destroyed set on both sides of the merge, because the check has to cover the target as
  // well as the source.
  for (bool dead_target : {false, true}) {
    EXPECT_DEATH(
        {
          InvalidationSet* live = InvalidationSet::CreateDescendant();
          InvalidationSet* dead = InvalidationSet::CreateDescendant();
          dead->DestroyContents();
          if (dead_target) {
            dead->MergeFrom(*live);
          } else {
            live->MergeFrom(*dead);
          }
        },
        "merging a destroyed");
  }
  // The first DestroyContents is legal; it is the second one that must trap.
  EXPECT_DEATH(
      {
        InvalidationSet* set = InvalidationSet::CreateDescendant();
        set->DestroyContents();
        set->DestroyContents();
      },
      "already destroyed");
  // A null name and an interned empty string are different inputs, and both must be refused.
  EXPECT_DEATH(InvalidationSet::CreateDescendant()->AddClass(InternedString()), "non-empty names");
  EXPECT_DEATH(InvalidationSet::CreateDescendant()->AddId(Interned("")), "non-empty names");
}

}  // namespace
}  // namespace engine
