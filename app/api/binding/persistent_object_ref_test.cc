/*
 * Checks the conversion, sharing and lifetime rules of PersistentObjectRef against a running
 * engine. Share counts show which references use one holder, and a weak handle shows when the
 * engine has really let the object go.
 */
#include "app/api/binding/persistent_object_ref.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <v8-persistent-handle.h>

#include "app/api/binding/collection_for_testing.h"
#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

using PersistentObjectRefTest = ScriptEngineTest;

TEST_F(PersistentObjectRefTest, OnlyObjectsConvertAndAFailureKeepsTheReference) {
  PersistentObjectRef ref;
  ASSERT_TRUE(ConvertToPersistentObjectRef(isolate(), Run("({tag: 'first'})"), &ref));
  const v8::Local<v8::Object> first = ref.Get();
  for (const char* source : {"7", "'text'", "null", "undefined", "true"}) {
    SCOPED_TRACE(source);
    EXPECT_FALSE(ConvertToPersistentObjectRef(isolate(), Run(source), &ref));
    // Comparing local handles compares object identity, so an equal copy of the object would not
    // pass.
    EXPECT_TRUE(ref.Get() == first);
    // The conversion's temporary shares the new holder only until it returns: the count goes 1, 2,
    // then back to 1.
    EXPECT_EQ(ref.share_count(), 1);
  }
  // Functions and arrays are objects too.
  EXPECT_TRUE(ConvertToPersistentObjectRef(isolate(), Run("[1]"), &ref));
  EXPECT_TRUE(ConvertToPersistentObjectRef(isolate(), Run("(function () {})"), &ref));
  EXPECT_TRUE(ref.Get()->IsFunction());
  PersistentObjectRef empty;
  EXPECT_TRUE(empty.Get().IsEmpty());
  EXPECT_EQ(empty.share_count(), 0);
}

// The inherited readers reach the object through the GetHandle override, as the dictionary part's
// own handle is empty.
TEST_F(PersistentObjectRefTest, TheDictionaryReadersSeeTheHeldObject) {
  PersistentObjectRef ref;
  ASSERT_TRUE(ConvertToPersistentObjectRef(isolate(), Run("({id: 'item', width: 3})"), &ref));
  std::string id;
  int32_t width = 0;
  EXPECT_TRUE(ref.GetString("id", &id));
  EXPECT_TRUE(ref.GetInteger("width", &width));
  EXPECT_EQ(id, "item");
  EXPECT_EQ(width, 3);
}

// The object is reached only through the references; a weak observer tells whether it was
// collected.
TEST_F(PersistentObjectRefTest, TwoCopiesKeepTheObjectAliveUntilBothGo) {
  v8::Global<v8::Object> observer;
  // The optionals let the test end each reference at a chosen point instead of at the end of the
  // scope.
  std::optional<PersistentObjectRef> first;
  std::optional<PersistentObjectRef> second;
  {
    // Local handles keep their object alive too. This scope drops those made by Run and Get,
    // leaving the two references as the only strong holders.
    v8::HandleScope scope(isolate());
    first.emplace();
    ASSERT_TRUE(
        ConvertToPersistentObjectRef(isolate(), Run("({big: new Array(100).fill(1)})"), &*first));
    second.emplace(*first);
    observer.Reset(isolate(), first->Get());
    // A weak handle without a callback is emptied by the engine once its object is collected, so
    // IsEmpty reports the collection.
    observer.SetWeak();
  }
  EXPECT_EQ(first->share_count(), 2);
  CollectAllGarbageForTesting(isolate());
  EXPECT_FALSE(observer.IsEmpty());

  first.reset();
  EXPECT_EQ(second->share_count(), 1);
  CollectAllGarbageForTesting(isolate());
  EXPECT_FALSE(observer.IsEmpty());
  {
    // The local from Get must be gone before the last collection, or it would keep the object
    // alive.
    v8::HandleScope scope(isolate());
    EXPECT_TRUE(second->Get()->IsObject());
  }

  second.reset();
  CollectAllGarbageForTesting(isolate());
  EXPECT_TRUE(observer.IsEmpty());
}

TEST_F(PersistentObjectRefTest, AssignmentMovesTheShareBetweenHolders) {
  PersistentObjectRef a;
  PersistentObjectRef b;
  ASSERT_TRUE(ConvertToPersistentObjectRef(isolate(), Run("({n: 'a'})"), &a));
  ASSERT_TRUE(ConvertToPersistentObjectRef(isolate(), Run("({n: 'b'})"), &b));
  PersistentObjectRef c = b;
  EXPECT_EQ(b.share_count(), 2);
  // The holder of a goes from 1 to 2 and that of b from 2 to 1.
  c = a;
  EXPECT_EQ(a.share_count(), 2);
  EXPECT_EQ(b.share_count(), 1);
  // The count goes 2, 3, 2. Releasing first would be harmless here, but with a single share it
  // would delete the holder before it is taken again.
  c = c;  // the share is kept
  EXPECT_EQ(c.share_count(), 2);
  std::string name;
  EXPECT_TRUE(c.GetString("n", &name));
  EXPECT_EQ(name, "a");
}

}  // namespace
}  // namespace app
