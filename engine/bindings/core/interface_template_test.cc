/*
 * Exercises interface templates from both sides: script run in a context inspects property
 * descriptors, receiver checks and world-dependent members, while C++ calls look at internal
 * fields and template lookups. Most tests start with Expose, which fills the current context's
 * global; a test that enters a second context has to call it again there. The last tests bypass
 * the shared test interface's own member set, building a keyed template by hand and adding members
 * to objects that already exist.
 */
#include "engine/bindings/core/interface_template.h"

#include <gtest/gtest.h>

#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Shared setup for tests that need the parent and child interface objects together with a live
// wrapper.
class InterfaceTemplateTest : public BindingTest {
 protected:
  // Exposes the test interface and one wrapped object in the current context.
  void Expose(const char* object_name) {
    v8::Isolate* i = isolate();
    SetGlobal("TestInterface", CreateInterfaceObject(i, &TestWrappable::kWrapperTypeRecord));
    SetGlobal("TestChild", CreateInterfaceObject(i, &TestChildWrappable::kWrapperTypeRecord));
    // The native is a fresh one on each call, so a second Expose under the same name replaces the
    // global with a new wrapper that carries no state from the first.
    auto* object = MakeGarbageCollected<TestWrappable>();
    SetGlobal(object_name, WrapNative(object, {}, i));
  }
};

TEST_F(InterfaceTemplateTest, ConstantsAreReadOnlyOnBothTemplates) {
  Expose("o");
  // 4294967295 is 2^32 - 1, which a signed 32-bit path would turn into -1, and 0.5 would be lost
  // by any integer path.
  EXPECT_TRUE(RunBool(R"(
    'use strict';
    var ok = TestInterface.FIVE === 5 && TestInterface.prototype.FIVE === 5 &&
             TestInterface.BIG === 4294967295 && TestInterface.HALF === 0.5;
    var d = Object.getOwnPropertyDescriptor(TestInterface, 'FIVE');
    var p = Object.getOwnPropertyDescriptor(TestInterface.prototype, 'FIVE');
    ok && !d.writable && !d.configurable && d.enumerable && !p.writable && !p.configurable)"));
  // This script is not strict, so the refused write and delete are silently ignored and the final
  // comparison still runs; in strict mode the assignment would throw first.
  EXPECT_TRUE(
      RunBool("TestInterface.FIVE = 9; delete TestInterface.FIVE; TestInterface.FIVE === 5"));
}

TEST_F(InterfaceTemplateTest, AccessorsWithoutSetterAreGetterOnly) {
  Expose("o");
  // The missing 'prototype' on name.get shows that the getter is not a constructor. The comma
  // expression writes through the setter and then reads back, so 7 has to make the round trip
  // through the native object.
  EXPECT_TRUE(RunBool(R"(
    var name = Object.getOwnPropertyDescriptor(TestInterface.prototype, 'name');
    var value = Object.getOwnPropertyDescriptor(TestInterface.prototype, 'value');
    typeof name.get === 'function' && name.set === undefined &&
        typeof value.set === 'function' && name.get.length === 0 && value.set.length === 1 &&
        !('prototype' in name.get) && o.name === 'test' &&
        (o.value = 7, o.value === 7) && TestInterface.staticName === 'test' &&
        Object.getPrototypeOf(o) === TestInterface.prototype &&
        Object.prototype.toString.call(o) === '[object TestInterface]')"));
  // The receiver check: a plain object is refused.
  EXPECT_TRUE(Run("Object.getOwnPropertyDescriptor(TestInterface.prototype, 'name').get"
                  ".call({})")
                  .IsEmpty());
}

TEST_F(InterfaceTemplateTest, MembersFollowTheirWorldBits) {
  Expose("o");
  // The 'in' operator walks the prototype chain, so a false result rules out the member on the
  // instance and on its prototypes alike.
  EXPECT_TRUE(RunBool(R"(
    'mainOnly' in o && !('otherOnly' in o) && o.mainMethod() === 13 &&
        !('otherMethod' in o) && !('nowhere' in o) && !('nowhere' in TestInterface.prototype))"));
  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), 21);
  v8::Local<v8::Context> other = NewContext(world.get());
  // From here on Expose and the scripts work in the other world's context, whose global has none
  // of the objects set up above.
  v8::Context::Scope in_other(other);
  Expose("o");
  EXPECT_TRUE(RunBool(R"(
    !('mainOnly' in o) && o.otherOnly === 'other' && o.otherMethod() === 14 &&
        TestInterface.prototype.otherMethod.length === 1 && !('mainMethod' in o))"));
}

TEST_F(InterfaceTemplateTest, CacheKeyIsIgnoredOutsideTheMainWorld) {
  // The engine answers a cached accessor from the key's value; elsewhere the getter runs.
  auto read_twice = [&] {
    // A fresh wrapper for each call keeps the private value of one world's run away from the
    // other's.
    Expose("o");
    Run("o")
        .As<v8::Object>()
        ->SetPrivate(isolate()->GetCurrentContext(), TestCacheKey(isolate()),
                     v8::Integer::New(isolate(), 99))
        .Check();
    // Joining two reads into one string checks both of them: a getter that honoured the key only
    // once would not give "99,99".
    return RunString("[o.cached, o.cached].join()");
  };
  EXPECT_EQ(read_twice(), "99,99");
  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), 22);
  v8::Local<v8::Context> other = NewContext(world.get());
  v8::Context::Scope in_other(other);
  std::string seen = read_twice();
  EXPECT_NE(seen, "99,99");
  // Stricter than the inequality above: "99,5" would pass that one, yet it holds a read answered
  // from the key.
  EXPECT_EQ(seen.find("99"), std::string::npos) << seen;
}

TEST_F(InterfaceTemplateTest, AParentGivesThePrototypeTemplateOneField) {
  Expose("o");
  v8::Local<v8::Object> child_prototype = Run("TestChild.prototype").As<v8::Object>();
  v8::Local<v8::Object> parent_prototype = Run("TestInterface.prototype").As<v8::Object>();
  // The child has a parent interface and its prototype object carries one internal field; the
  // parent interface's prototype object carries none.
  EXPECT_EQ(child_prototype->InternalFieldCount(), 1);
  EXPECT_EQ(parent_prototype->InternalFieldCount(), 0);
  EXPECT_TRUE(RunBool("Object.getPrototypeOf(TestChild.prototype) === TestInterface.prototype"));
}

TEST_F(InterfaceTemplateTest, CallingTheInterfaceObjectThrowsTheTypeError) {
  Expose("o");
  // Construction and a plain call are separate paths into the same function, and both must throw.
  for (const char* call : {"new TestInterface()", "TestInterface()"}) {
    EXPECT_TRUE(Run(call).IsEmpty()) << call;
    // The exception goes back to script as a global so that instanceof tests it against this
    // context's own TypeError.
    SetGlobal("caught", try_catch().Exception());
    EXPECT_TRUE(RunBool("caught instanceof TypeError")) << call;
  }
  // Templates are made once per world class.
  EngineInstanceData* data = EngineInstanceData::From(isolate());
  // Comparing two handles compares the objects they refer to, so this proves that the lookup and
  // the getter give the very same template, not merely a similar one.
  EXPECT_EQ(data->FindInterfaceTemplate(MainScriptWorld(), &TestWrappable::kWrapperTypeRecord),
            TestWrappable::kWrapperTypeRecord.template_getter(isolate(), MainScriptWorld()));
  EXPECT_TRUE(data->HasInstance(&TestWrappable::kWrapperTypeRecord, Run("o")));
  // Instance checks run one way only: an object of the parent interface is not an instance of the
  // child.
  EXPECT_FALSE(data->HasInstance(&TestChildWrappable::kWrapperTypeRecord, Run("o")));
  EXPECT_FALSE(data->HasInstance(&TestWrappable::kWrapperTypeRecord, Run("({})")));
  // Object.create(o) is a plain object with o as its prototype, so the holder is found one step up
  // the chain.
  EXPECT_EQ(data->FindHolder(&TestWrappable::kWrapperTypeRecord, Run("Object.create(o)")),
            Run("o"));
}

// Ignores receiver and arguments, so a result of 7 shows only that the call got through to the
// callback.
void AnswerSeven(const v8::FunctionCallbackInfo<v8::Value>& info) { info.GetReturnValue().Set(7); }

// The key comes from a function because a symbol belongs to an isolate and cannot be written into
// a constant table as a name can.
v8::Local<v8::Name> IteratorKey(v8::Isolate* isolate) { return v8::Symbol::GetIterator(isolate); }

// The signature is built from the same template that receives the method, which limits receivers
// to objects made from that template.
void InstallKeyed(v8::Isolate* isolate, const ScriptWorld&, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Keyed", {}, 2);
  // One flag word holds both the placement bits and V8's property attributes; DontEnum is what the
  // test later sees as !d.enumerable.
  const KeyedMethodEntry entry = {&IteratorKey, &AnswerSeven, 0, kMemberOnPrototype | v8::DontEnum};
  DefineKeyedMethod(isolate, t->InstanceTemplate(), t->PrototypeTemplate(), t,
                    v8::Signature::New(isolate, t), entry);
}

TEST_F(InterfaceTemplateTest, KeyedMethodsSitUnderTheirComputedKey) {
  // Static, so the record's address, which identifies the interface in the template lookup, stays
  // valid after the test body ends.
  static const WrapperTypeRecord kKeyedRecord = {
      kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "Keyed", 0};
  v8::Local<v8::FunctionTemplate> t =
      FindOrCreateInterfaceTemplate(isolate(), MainScriptWorld(), &kKeyedRecord, &InstallKeyed);
  // Instantiating the template in the context yields the function whose prototype holds the keyed
  // method.
  SetGlobal("Keyed", t->GetFunction(context()).ToLocalChecked());
  EXPECT_TRUE(
      RunBool("var d = Object.getOwnPropertyDescriptor(Keyed.prototype, "
              "Symbol.iterator); typeof d.value === 'function' && !d.enumerable"));
}

// Covers members added after the templates were instantiated: the definitions go straight onto the
// existing instance, prototype and interface object, and the wrapper made earlier must see them.
TEST_F(InterfaceTemplateTest, MembersSwitchedOnForALiveContext) {
  Expose("o");
  v8::Local<v8::Object> prototype = Run("TestInterface.prototype").As<v8::Object>();
  v8::Local<v8::Function> interface = Run("TestInterface").As<v8::Function>();
  v8::Local<v8::Object> instance = Run("o").As<v8::Object>();
  v8::Local<v8::Signature> signature = v8::Signature::New(
      isolate(), TestWrappable::kWrapperTypeRecord.template_getter(isolate(), MainScriptWorld()));
  // Both placement bits are set, so one entry must show up as o.late and as TestInterface.late.
  // The interface object is not an instance of its own template, so the second read works only if
  // that copy has no receiver check.
  const MemberEntry accessor = {
      "late",  &AnswerSeven, nullptr,
      nullptr, nullptr,      kMemberOnPrototype | kMemberOnInterface | kMemberMainWorld};
  const MethodEntry method = {"lateMethod", &AnswerSeven, 2, kMemberOnPrototype | kMethodMainWorld};
  // Carries only the other-worlds bit, so defining it for the main world must leave the objects
  // unchanged.
  const MethodEntry other_world_only = {"otherLate", &AnswerSeven, 0,
                                        kMemberOnPrototype | kMethodOtherWorlds};
  // There is no getter callback here; the wrapper type record names the interface whose object
  // becomes the value.
  const MemberEntry interface_property = {"Child",
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          &TestChildWrappable::kWrapperTypeRecord,
                                          kMemberOnInstance | v8::DontEnum | kMemberMainWorld};
  DefineAccessorOnObjects(isolate(), instance, prototype, interface, signature, accessor,
                          MainScriptWorld());
  DefineMethodOnObjects(isolate(), instance, prototype, interface, signature, method,
                        MainScriptWorld());
  DefineMethodOnObjects(isolate(), instance, prototype, interface, signature, other_world_only,
                        MainScriptWorld());
  DefineInterfaceObjectProperty(isolate(), instance, prototype, interface_property,
                                MainScriptWorld());
  // o.Child === TestChild needs the property to give the same interface object that Expose put on
  // the global. Object.keys lists own enumerable names, so it confirms DontEnum on the instance.
  EXPECT_TRUE(RunBool(R"(
    o.late === 7 && TestInterface.late === 7 && o.lateMethod() === 7 &&
        TestInterface.prototype.lateMethod.length === 2 && !('otherLate' in o) &&
        o.Child === TestChild && !Object.keys(o).includes('Child'))"));
  // The receiver check of the prototype's accessor still holds.
  EXPECT_TRUE(Run("Object.getOwnPropertyDescriptor(TestInterface.prototype, 'late').get"
                  ".call({})")
                  .IsEmpty());
}

}  // namespace
}  // namespace engine
