#include "app/api/modules/weak_value_map.h"

#include <gtest/gtest.h>

#include <string>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/collection_for_testing.h"
#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

v8::Local<v8::Value> NewPairMap(v8::Isolate* isolate) {
  v8::Local<v8::Object> made;
  if (!CreatePairWeakMap(isolate).ToLocal(&made)) return {};
  return made;
}

v8::Local<v8::Value> NewIdMap(v8::Isolate* isolate) {
  v8::Local<v8::Object> made;
  if (!CreateIdWeakMap(isolate).ToLocal(&made)) return {};
  return made;
}

// Scripts make maps through `pairMap()` and `idMap()`, as the utility module's functions do.
class WeakValueMapTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    SetGlobal(
        "pairMap",
        CreateFunctionTemplate(isolate(), &NewPairMap)->GetFunction(context()).ToLocalChecked());
    SetGlobal(
        "idMap",
        CreateFunctionTemplate(isolate(), &NewIdMap)->GetFunction(context()).ToLocalChecked());
  }
  std::string Text(const char* source) {
    v8::Local<v8::Value> value = Run(source);
    if (value.IsEmpty()) return "threw " + LastErrorKind();
    v8::String::Utf8Value utf8(isolate(), value);
    return *utf8;
  }
};

TEST_F(WeakValueMapTest, SetGetHasRemove) {
  struct Case {
    const char* script;
    const char* expected;
  } cases[] = {
      {"const m = idMap(); const a = {n: 1}, b = {n: 2};"
       "m.set(3, a); m.set(3, b); m.get(3) === b",
       "true"},
      {"const m = pairMap(); const a = {};"
       "m.set([2 ** 40, -1], a); m.get([2 ** 40, -1]) === a && !m.has([2 ** 40, 1])",
       "true"},
      {"const m = pairMap(); m.set([-(2 ** 62), 2147483647], {}); m.has([-(2 ** 62), 2147483647])",
       "true"},
      {"const m = idMap(); String(m.get(9)) + m.has(9)", "undefinedfalse"},
      {"const m = idMap(); m.set(1, {}); m.remove(1); m.remove(1); m.has(1)", "false"},
      {"idMap().constructor.name + pairMap().constructor.name", "WeakValueMapWeakValueMap"},
      {"idMap().constructor === pairMap().constructor", "false"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.script);
    EXPECT_EQ(Text((std::string("{") + test.script + "}").c_str()), test.expected);
  }
}

TEST_F(WeakValueMapTest, BadKeysAndValuesThrowAndChangeNothing) {
  Run("globalThis.ids = idMap(); globalThis.pairs = pairMap(); ids.set(1, {}); pairs.set([1, 1], "
      "{})");
  const char* cases[] = {
      "ids.set(1.5, {})",
      "ids.get(1.5)",
      "ids.has('1')",
      "ids.remove(2 ** 31)",
      "ids.set(2, 7)",
      "ids.set(1, null)",
      "pairs.set([1, 2, 3], {})",
      "pairs.has([1])",
      "pairs.get([1, 1.5])",
      "pairs.get(['1', 1])",
      "pairs.set([NaN, 1], {})",
      "pairs.set([Infinity, 1], {})",
      "pairs.set([-Infinity, 1], {})",
      "pairs.set([2 ** 63, 1], {})",
      "pairs.set([-(2 ** 64), 1], {})",
      "pairs.remove({0: 1, 1: 1, length: 2})",
  };
  for (const char* script : cases) {
    SCOPED_TRACE(script);
    EXPECT_EQ(Text(script), "threw TypeError");
  }
  EXPECT_EQ(Text("ids.has(1) && pairs.has([1, 1]) && !ids.has(2)"), "true");
}

TEST_F(WeakValueMapTest, AnInstanceMadeByScriptHasNoMap) {
  EXPECT_EQ(Text("const Map = idMap().constructor; const m = new Map();"
                 "try { m.has(1); 'accepted' } catch (e) { e.constructor.name }"),
            "Error");
  EXPECT_EQ(Text("try { idMap().has.call(pairMap(), 1); 'accepted' }"
                 "catch (e) { e.constructor.name }"),
            "Error");
}

TEST_F(WeakValueMapTest, CollectedObjectsLeaveTheMap) {
  v8::Global<v8::Object> ids;
  v8::Global<v8::Object> pairs;
  {
    v8::HandleScope scope(isolate());
    ids.Reset(isolate(), CreateIdWeakMap(isolate()).ToLocalChecked());
    pairs.Reset(isolate(), CreatePairWeakMap(isolate()).ToLocalChecked());
    SetGlobal("ids", ids.Get(isolate()));
    SetGlobal("pairs", pairs.Get(isolate()));
    ASSERT_FALSE(Run("(() => { globalThis.kept = {};"
                     "ids.set(1, {}); ids.set(2, {}); ids.set(2, kept); ids.set(3, {});"
                     "pairs.set([2 ** 40, -1], {}); pairs.set([5, 5], kept); })()")
                     .IsEmpty());
  }
  CollectAllGarbageForTesting(isolate());
  EXPECT_EQ(Text("[ids.has(1), ids.get(2) === kept, ids.has(3), ids.get(1),"
                 " pairs.has([2 ** 40, -1]), pairs.get([5, 5]) === kept].join()"),
            "false,true,false,,false,true");
  v8::HandleScope scope(isolate());
  auto* id_map = UnwrapScriptObject<IdKeyedWeakMap>(isolate(), ids.Get(isolate()));
  ASSERT_NE(id_map, nullptr);
  EXPECT_EQ(id_map->map().size(), 1u);
}

TEST_F(WeakValueMapTest, AMapCollectedBeforeItsObjectsLeavesNoCallback) {
  v8::Global<v8::Object> kept;
  {
    v8::HandleScope scope(isolate());
    v8::Local<v8::Object> object = v8::Object::New(isolate());
    kept.Reset(isolate(), object);
    SetGlobal("object", object);
    ASSERT_FALSE(Run("(() => { const m = pairMap(); m.set([1, 2], object); m.set([3, 4], {}); })();"
                     "delete globalThis.object")
                     .IsEmpty());
  }
  CollectAllGarbageForTesting(isolate());
  kept.Reset();
  CollectAllGarbageForTesting(isolate());
  SUCCEED();
}

TEST(PairKeyHashTest, SumsTheHalvesWithTheSecondSignExtended) {
  struct Case {
    PairKey key;
    uint64_t hash;
  } cases[] = {
      {{0, 0}, 0},
      {{1, 0}, 842304669u},
      {{int64_t{1} << 32, 0}, 619063811u},
      {{0, 1}, 937041849u},
      {{0, -1}, 0xffffffffull * 937041849u + 0xffffffffull * 3309708029u},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.key.first);
    EXPECT_EQ(PairKeyHash()(test.key), static_cast<size_t>(test.hash));
  }
  EXPECT_EQ(IdKeyHash()(0), size_t{0x4b95f515u});
}

}  // namespace
}  // namespace app
