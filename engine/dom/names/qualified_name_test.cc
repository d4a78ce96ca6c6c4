/*
 * Exercises name interning end to end against the process-wide table. Names are created, compared
 * as pointers and released, while the table's key count, capacity and deleted count show when a
 * record enters or leaves. Since that table outlives each test and static records stay in it, the
 * checks compare with values read beforehand instead of fixed totals. Each ordinary name must be
 * released as often as it was created, or its key would stay behind for later tests.
 */
#include "engine/dom/names/qualified_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// Narrows each unit to one char, so the result is right for ASCII text only, which is what the
// tests here pass.
std::string Utf8(const RefString& text) {
  std::string out;
  for (uint32_t i = 0; i < text.Length(); ++i) out.push_back(static_cast<char>(text[i]));
  return out;
}

TEST(QualifiedNameTest, OneRecordPerNameCountedByItsHolders) {
  QualifiedNameInternTable& table = QualifiedNameInternTable::Instance();
  uint32_t keys = table.key_count();
  QualifiedName* first = QualifiedName::Create(nullptr, "unique-local", "urn:kiln:test");
  QualifiedName* second = QualifiedName::Create(nullptr, "unique-local", "urn:kiln:test");
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->reference_count(), 2);
  EXPECT_EQ(table.key_count(), keys + 1);
  QualifiedName::Release(first);
  // One of two references is gone, so the count is 1 and the record must still be findable; only
  // the next release takes its key out.
  EXPECT_NE(table.Find(second), nullptr);
  QualifiedName::Release(second);
  EXPECT_EQ(table.key_count(), keys);
  // An empty namespace is the null namespace.
  QualifiedName* empty = QualifiedName::Create(nullptr, "n", "");
  QualifiedName* null = QualifiedName::Create(nullptr, "n", nullptr);
  EXPECT_EQ(empty, null);
  EXPECT_TRUE(empty->namespace_uri().IsNull());
  // Both pointers are the same record holding two references, hence two releases.
  QualifiedName::Release(empty);
  QualifiedName::Release(null);
}

// A static name made with an empty namespace is the record Create gives for that name.
TEST(QualifiedNameTest, StaticNamesNormaliseTheNamespaceAndAreNeverCounted) {
  QualifiedName* slot = nullptr;
  QualifiedName* made =
      QualifiedName::CreateStatic(&slot, InternedString("static-local"), InternedString(""));
  EXPECT_EQ(made, slot);
  EXPECT_TRUE(made->IsStatic());
  QualifiedName* created = QualifiedName::Create(nullptr, "static-local", nullptr);
  EXPECT_EQ(created, made);
  // Neither release may change a static record: the count keeps its initial 1. Were it counted,
  // the first release would already take it from 1 to 0 and free it.
  QualifiedName::Release(created);
  QualifiedName::Release(created);
  EXPECT_EQ(made->reference_count(), 1);
  EXPECT_NE(QualifiedNameInternTable::Instance().Find(made), nullptr);
  EXPECT_TRUE(QualifiedName::AnyName()->IsStatic());
  EXPECT_EQ(Utf8(QualifiedName::AnyName()->local_name().string()), "*");
}

TEST(QualifiedNameTest, TextFormsOfANameCarryItsPrefix) {
  QualifiedName* plain = QualifiedName::Create(nullptr, "href", nullptr);
  QualifiedName* prefixed = QualifiedName::Create("xlink", "href", "http://www.w3.org/1999/xlink");
  EXPECT_EQ(Utf8(plain->ToString()), "href");
  // Comparing string records, not characters, shows that a name without a prefix builds no new
  // string.
  EXPECT_EQ(plain->ToString().record(), plain->local_name().record());  // the local name itself
  EXPECT_EQ(Utf8(prefixed->ToString()), "xlink:href");
  EXPECT_EQ(Utf8(prefixed->LocalNameUpper()), "HREF");
  EXPECT_TRUE(QualifiedName::SameAttributeName(prefixed, prefixed));
  EXPECT_FALSE(QualifiedName::SameAttributeName(plain, prefixed));  // namespaces differ
  EXPECT_EQ(prefixed->Hash(), prefixed->ComponentsHash());
  QualifiedName::Release(plain);
  QualifiedName::Release(prefixed);
}

// The table halves when its keys times 6 fall below its size, never below 8 slots, and a new
// name reuses a deleted slot on its probe path.
TEST(QualifiedNameTest, TheTableShrinksWhenSparseButNeverBelowEightSlots) {
  QualifiedNameInternTable& table = QualifiedNameInternTable::Instance();
  // Sizing for the static names has to come before the capacity is read, otherwise that step could
  // pass for growth caused by the loop.
  QualifiedName::InitStaticNames();
  uint32_t base_capacity = table.capacity();
  std::vector<QualifiedName*> names;
  for (int i = 0; i < 2000; ++i) {
    names.push_back(QualifiedName::Create(nullptr, ("bulk" + std::to_string(i)).c_str(), nullptr));
  }
  uint32_t grown = table.capacity();
  EXPECT_GT(grown, base_capacity);
  for (QualifiedName* name : names) QualifiedName::Release(name);
  EXPECT_LT(table.capacity(), grown);
  EXPECT_GE(table.capacity(), 8u);
  // With 10 keys, for example, 60 slots would be the limit: a capacity of 32 passes, while 64
  // fails because 10 * 6 is less than 64.
  EXPECT_TRUE(table.capacity() == 8 || uint64_t{table.key_count()} * 6 >= table.capacity());
  uint32_t deleted = table.deleted_count();
  QualifiedName* again = QualifiedName::Create(nullptr, "bulk-reused", nullptr);
  EXPECT_LE(table.deleted_count(), deleted);
  QualifiedName::Release(again);
}

}  // namespace
}  // namespace engine
