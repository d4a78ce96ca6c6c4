/*
 * Exercises native and lazy data properties through a small wrappable class of its own. Wrapping a
 * DataObject leads through its type record to DataObjectTemplate, which installs both property
 * tables on the world's template. The getters and the setter work on file-level counters, so a
 * test can compare what script saw with what the callbacks did. Each test first wraps an object in
 * the fixture's context and then wraps the same object again in a context of an isolated world,
 * where the world bits select other members.
 */
#include "engine/bindings/core/interface_data_properties.h"

#include <gtest/gtest.h>

#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

int32_t g_stored = 0;
// Incremented before it is returned, so the value script sees names the run that made it: 1 for
// the first, 2 for the second.
int32_t g_lazy_calls = 0;
const int32_t kSeven = 7;

// The entry's data pointer arrives as an External and is read at every call, so it must point at
// something that outlives the template, as the static kSeven does.
void DataGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(*static_cast<const int32_t*>(info.Data().As<v8::External>()->Value()));
}
void StoredGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(g_stored);
}
void StoredSetter(v8::Local<v8::Name>, v8::Local<v8::Value> value,
                  const v8::PropertyCallbackInfo<void>& info) {
  // A value whose conversion throws is stored as -1, which no test assigns.
  g_stored = value->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(-1);
}
void LazyGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(++g_lazy_calls);
}

constexpr uint32_t kBoth = kMemberMainWorld | kMemberOtherWorlds;
// The placements and worlds differ on purpose: "version" and "otherVersion" each appear in one
// kind of world, while "stored" appears in both and is the one entry with a setter.
const DataPropertyEntry kNativeProperties[] = {
    {"version", &DataGetter, nullptr, nullptr, &kSeven,
     kMemberOnPrototype | kMemberMainWorld | v8::ReadOnly},
    {"otherVersion", &DataGetter, nullptr, nullptr, &kSeven,
     kMemberOnInstance | kMemberOtherWorlds},
    {"stored", &StoredGetter, &StoredSetter, nullptr, nullptr, kMemberOnInstance | kBoth},
};
// No world bits: lazy properties exist in every world.
const DataPropertyEntry kLazyProperties[] = {
    {"lazy", &LazyGetter, nullptr, nullptr, nullptr, kMemberOnInstance | v8::DontEnum},
};

class DataObject : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
};

void InstallDataObject(v8::Isolate* isolate, const ScriptWorld& world,
                       v8::Local<v8::FunctionTemplate> t) {
  // The empty handle means no parent interface; 2 is the internal field count of each instance.
  SetUpInterfaceTemplate(isolate, t, "DataObject", {}, 2);
  DefineNativeDataProperties(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(),
                             kNativeProperties, std::size(kNativeProperties));
  DefineLazyDataProperties(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(),
                           kLazyProperties, std::size(kLazyProperties));
}
v8::Local<v8::FunctionTemplate> DataObjectTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &DataObject::kWrapperTypeRecord,
                                       &InstallDataObject);
}
const WrapperTypeRecord DataObject::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &DataObjectTemplate,      nullptr, nullptr, nullptr,
    "DataObject",           kWrapperClassIdOther << 1};

class DataPropertyTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    // The counters are globals that outlive a test, so they are cleared here to keep the expected
    // counts independent of test order.
    g_stored = 0;
    g_lazy_calls = 0;
  }
};

TEST_F(DataPropertyTest, NativeDataPropertiesFollowPlacementAndWorld) {
  auto* object = MakeGarbageCollected<DataObject>();
  SetGlobal("o", WrapNative(object, {}, isolate()));
  EXPECT_TRUE(RunBool("o.version === 7 && !o.hasOwnProperty('version')"));
  EXPECT_TRUE(RunBool("Object.getPrototypeOf(o).hasOwnProperty('version')"));
  // The assignment is dropped without an exception, as in non-strict code, so the script goes on
  // to the comparison.
  EXPECT_TRUE(RunBool("o.version = 8; o.version === 7"));  // read-only
  EXPECT_TRUE(RunBool("!('otherVersion' in o)"));
  EXPECT_TRUE(RunBool("o.stored = 5; o.hasOwnProperty('stored') && o.stored === 5"));
  EXPECT_EQ(g_stored, 5);

  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), 61);
  v8::Context::Scope in_other(NewContext(world.get()));
  SetGlobal("o", WrapNative(object, {}, isolate()));
  // The 5 written through the first wrapper is visible here because both wrappers' getters read
  // g_stored; nothing is kept on the wrapper itself.
  EXPECT_TRUE(RunBool("!('version' in o) && o.otherVersion === 7 && o.stored === 5"));
}

TEST_F(DataPropertyTest, LazyDataPropertiesRunTheirGetterOnceInEveryWorld) {
  auto* object = MakeGarbageCollected<DataObject>();
  SetGlobal("o", WrapNative(object, {}, isolate()));
  EXPECT_TRUE(RunBool("o.lazy === 1 && o.lazy === 1"));
  // After the first read the property is an ordinary value, so the descriptor has a `value` and
  // asking for it adds no getter run.
  EXPECT_TRUE(RunBool("Object.getOwnPropertyDescriptor(o, 'lazy').value === 1"));
  EXPECT_TRUE(RunBool("!Object.keys(o).includes('lazy')"));  // not enumerable
  EXPECT_EQ(g_lazy_calls, 1);

  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), 62);
  v8::Context::Scope in_other(NewContext(world.get()));
  SetGlobal("o", WrapNative(object, {}, isolate()));
  EXPECT_TRUE(RunBool("o.lazy === 2"));  // the other world's wrapper runs it once more
  EXPECT_EQ(g_lazy_calls, 2);
}

}  // namespace
}  // namespace engine
