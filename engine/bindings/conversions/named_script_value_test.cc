/*
 * Checks that an entry shares its name's string record, hands back its script value, and on the
 * last Release drops its reference to the name.
 */
#include "engine/bindings/conversions/named_script_value.h"

#include <gtest/gtest.h>

#include "engine/bindings/core/test/binding_test_fixture.h"

namespace engine {
namespace {

using NamedScriptValueTest = BindingTest;

TEST_F(NamedScriptValueTest, TheLastReleaseSaysSoAndLetsGoOfNameAndValue) {
  RefString name;
  MakeRefString(&name, "detail");
  auto* entry = new NamedScriptValue(name, ContextualScriptValue(state(), Run("({n: 4})")));
  EXPECT_EQ(entry->count(), 1);
  EXPECT_TRUE(entry->name().EqualsCString("detail"));
  EXPECT_EQ(entry->name().record(), name.record());  // shared, not copied
  SetGlobal("held", entry->value().ToLocal(isolate()));
  EXPECT_TRUE(RunBool("held.n === 4"));

  entry->AddRef();
  // The count goes from 2 to 1, so `entry` stays usable until the next Release returns true.
  EXPECT_FALSE(entry->Release());
  EXPECT_EQ(entry->count(), 1);
  EXPECT_TRUE(entry->Release());
  EXPECT_EQ(name.record()->count, 1);  // only this test's reference is left
}

}  // namespace
}  // namespace engine
