// EmittingViewTest: a script engine with one script-exposed object whose wrapper is the global
// `view` and emits events as a page view does. Scripts add listeners with `on(name, listener)`;
// every emission is recorded by name.
//
//   TEST_F(EmittingViewTest, ...) {
//     Run("on('closed', (event) => event.preventDefault())");
//     EXPECT_TRUE(EmitEvent(view(), "closed"));
//     EXPECT_EQ(Emitted(), "closed");
//   }
//
// The object is deleted at the end of the test unless DeleteView ran. Engine thread only.

#ifndef APP_API_PAGE_TEST_EMITTING_VIEW_FIXTURE_H_
#define APP_API_PAGE_TEST_EMITTING_VIEW_FIXTURE_H_

#include <string>

#include "app/api/binding/script_exposed_object.h"
#include "app/test/script_engine_fixture.h"

namespace app {

class EmittingViewTest : public ScriptEngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  ScriptExposedObject* view() const { return view_; }
  void DeleteView();
  // The names emitted since the last call, joined by '|'.
  std::string Emitted();
  // Runs `source` and gives its result as UTF-8 text ("?" when it threw).
  std::string RunToText(const std::string& source);

 private:
  ScriptExposedObject* view_ = nullptr;
};

}  // namespace app

#endif  // APP_API_PAGE_TEST_EMITTING_VIEW_FIXTURE_H_
