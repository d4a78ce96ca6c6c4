#include "app/api/preferences_getter.h"

#include <gtest/gtest.h>

#include <string>

#include "app/host/page_side/preference_list_receiver.h"
#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

class PreferencesGetterTest : public ScriptEngineTest {
 protected:
  std::string Answer() {
    v8::Local<v8::Value> answer = Run("JSON.stringify(holder.readPagePreferencesFromMain())");
    EXPECT_FALSE(answer.IsEmpty()) << LastErrorMessage();
    if (answer.IsEmpty()) return "";
    v8::String::Utf8Value text(isolate(), answer);
    return *text;
  }
};

TEST_F(PreferencesGetterTest, AnswersTheListTheReceiverHoldsWhenCalled) {
  PreferenceListReceiver receiver;
  v8::Local<v8::Object> holder = v8::Object::New(isolate());
  ASSERT_TRUE(InstallPreferencesGetter(&receiver, isolate(), holder));
  SetGlobal("holder", holder);
  EXPECT_EQ(Answer(), "null") << "no list has arrived yet";

  base::ValueList first;
  first.AddString("zoom");
  first.AddInteger(2);
  receiver.SetList(first);
  EXPECT_EQ(Answer(), R"(["zoom",2])") << "a list that came after the install is seen";

  // A newer list replaces (and frees) the first: the function reads the new one.
  base::ValueList second;
  second.AddBoolean(true);
  receiver.SetList(second);
  EXPECT_EQ(Answer(), "[true]");

  // Each call answers its own copy.
  EXPECT_EQ(Run("holder.readPagePreferencesFromMain() === holder.readPagePreferencesFromMain()")
                ->IsTrue(),
            false);
  EXPECT_TRUE(Run("new holder.readPagePreferencesFromMain()").IsEmpty()) << "not a constructor";
}

}  // namespace
}  // namespace app
