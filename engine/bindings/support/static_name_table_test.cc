/*
 * Checks the generated rows against their own text, then the interning of a small hand-made set,
 * and last the start-up and lazy sets as callers see them. Records are compared by address where
 * identity matters, and by text where content does.
 */
#include "engine/bindings/support/static_name_table.h"

#include <gtest/gtest.h>

#include "runtime_base/strings/string_hasher.h"

namespace engine {
namespace {

// The stored hash and length are passed on to the string records as they stand, so this is where a
// stale row shows up, with its set and text in the trace.
TEST(StaticNameTableTest, StoredHashesAndLengthsMatchTheText) {
  struct Set {
    const char* name;
    const StaticNameEntry* entries;
    size_t count;
  };
  const Set kSets[] = {{"event", kEventNameEntries, kEventNameCount},
                       {"lazy event", kLazyEventNameEntries, kLazyEventNameCount},
                       {"math", kMathNameEntries, kMathNameCount},
                       {"xlink", kXLinkNameEntries, kXLinkNameCount},
                       {"xmlns", kXmlnsNameEntries, kXmlnsNameCount}};
  for (const Set& set : kSets) {
    for (size_t i = 0; i < set.count; ++i) {
      const StaticNameEntry& entry = set.entries[i];
      SCOPED_TRACE(std::string(set.name) + ": " + entry.text);
      EXPECT_EQ(entry.length, strlen(entry.text));
      EXPECT_EQ(entry.hash, runtime_base::ComputePlainStringHash8(
                                reinterpret_cast<const uint8_t*>(entry.text), entry.length));
    }
  }
}

// One text is interned before the set is made and the other is not, which covers both outcomes of
// making a name. Both texts have 15 characters, 10 up to the hyphen and 5 after it.
TEST(StaticNameTableTest, ANameInternedBeforehandKeepsItsRecord) {
  RefString parsed;
  MakeRefString(&parsed, "tablename-early");
  RefString interned = parsed.ToInterned();
  const char kEarly[] = "tablename-early";
  const char kFresh[] = "tablename-fresh";
  const StaticNameEntry kEntries[] = {
      {kEarly, runtime_base::ComputePlainStringHash8(reinterpret_cast<const uint8_t*>(kEarly), 15),
       15, 0, 0},
      {kFresh, runtime_base::ComputePlainStringHash8(reinterpret_cast<const uint8_t*>(kFresh), 15),
       15, 0, 0}};
  RefString names[2];
  InitializeStaticNameSet(kEntries, 2, names);
  EXPECT_EQ(names[0].record(), interned.record());
  EXPECT_TRUE(names[1].record()->IsInterned());
  EXPECT_TRUE(names[1].record()->IsStatic());
  // Interning a copy again must give the same record, which shows that the fresh name is the one
  // the intern table holds.
  EXPECT_EQ(names[1].record(), RefString(names[1]).ToInterned().record());
  EXPECT_TRUE(names[1].EqualsCString(kFresh));
}

TEST(StaticNameTableTest, StartUpSetsAreInternedInTableOrder) {
  InitializeStaticNameTables();
  InitializeStaticNameTables();  // a second call changes nothing
  EXPECT_TRUE(EventNames()[kErrorEventName].EqualsCString("error"));
  EXPECT_TRUE(EventNames()[kUnhandledRejectionEventName].EqualsCString("unhandledrejection"));
  EXPECT_TRUE(EventNames()[kRejectionHandledEventName].EqualsCString("rejectionhandled"));
  RefString error;
  MakeRefString(&error, "error");
  EXPECT_EQ(error.ToInterned().record(), EventNames()[kErrorEventName].record());
  EXPECT_TRUE(LazyEventNames()[0].EqualsCString(kLazyEventNameEntries[0].text));
  // Equal pointers show that the second call did not build another array.
  EXPECT_EQ(LazyEventNames(), LazyEventNames());
}

TEST(StaticNameTableTest, QualifiedNamesCarryTheNamespaceOnTagsOnly) {
  InitializeStaticNameTables();
  EXPECT_EQ(MathNamespaceName().Length(), 34u);
  EXPECT_TRUE(MathNamespaceName().record()->IsInterned());
  // The totals add up to the row count when each row is either a tag or an attribute name.
  ASSERT_EQ(MathTagNameCount() + MathAttributeNameCount(), kMathNameCount);
  for (size_t i = 0; i < MathTagNameCount(); ++i) {
    EXPECT_TRUE(MathTagNames()[i].prefix.IsNull());
    EXPECT_EQ(MathTagNames()[i].namespace_uri.record(), MathNamespaceName().record());
  }
  for (size_t i = 0; i < MathAttributeNameCount(); ++i) {
    EXPECT_TRUE(MathAttributeNames()[i].namespace_uri.IsNull());
  }
  // Slot 0 of both arrays is filled although row 0 is a tag, because attributes are numbered
  // separately.
  EXPECT_TRUE(MathAttributeNames()[0].local_name.EqualsCString("definitionURL"));
  EXPECT_TRUE(MathTagNames()[0].local_name.EqualsCString("annotation-xml"));
  EXPECT_EQ(MathTagNames()[0].local_name.record(), MathLocalNames()[0].record());
}

}  // namespace
}  // namespace engine
