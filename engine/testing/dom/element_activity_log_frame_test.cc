// Script, form and input elements in a shown page tell the activity logger of the isolated world
// whose script inserts them (with their logged attributes) or changes a logged attribute once
// they are in the document; the main world's script is not logged, nor are changes made before
// the insertion.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/bindings/support/world_activity_logger.h"
#include "engine/frame/in_process_frame.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class EventLog final : public WorldActivityLogger {
 public:
  explicit EventLog(std::vector<std::string>* lines) : lines_(lines) {}
  void LogEvent(const char* name, const std::vector<std::string>& arguments) override {
    std::string line = name;
    for (const std::string& argument : arguments) line += "|" + argument;
    lines_->push_back(line);
  }

 private:
  std::vector<std::string>* lines_;
};

class ElementActivityLogFrameTest : public RenderedFrameTest {
 protected:
  void TearDown() override {
    ResetWorldActivityLoggers();
    RenderedFrameTest::TearDown();
  }
};

constexpr char kInsertions[] = R"(
  const script = document.createElement('script');
  script.setAttribute('type', 'text/plain');
  script.setAttribute('src', 'a.js');
  document.body.appendChild(script);
  script.setAttribute('src', 'b.js');
  script.setAttribute('type', 'text/other');
  const form = document.createElement('form');
  form.setAttribute('method', 'post');
  form.setAttribute('action', '/x');
  document.body.appendChild(form);
  form.setAttribute('action', '/y');
  form.setAttribute('name', 'f');
  const input = document.createElement('input');
  input.setAttribute('type', 'submit');
  input.setAttribute('formaction', '/z');
  form.appendChild(input);
  [script.constructor.name, form.constructor.name, input.constructor.name].join();
)";

TEST_F(ElementActivityLogFrameTest, IsolatedWorldInsertionsAndChangesAreLogged) {
  std::vector<std::string> lines;
  SetWorldActivityLogger(7, "", std::make_unique<EventLog>(&lines));
  ShowPage("<!doctype html><body></body>");
  EXPECT_EQ(Run(kInsertions), "HTMLScriptElement,HTMLFormElement,HTMLInputElement");
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(RunInIsolatedWorld(frame_, 7, kInsertions),
            "HTMLScriptElement,HTMLFormElement,HTMLInputElement");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Element.added|script|a.js",
                       "Element.attributeChanged|script|src|a.js|b.js",
                       "Element.added|form|post|/x",
                       "Element.attributeChanged|form|action|/x|/y",
                       "Element.added|input|submit|/z",
                   }));
}

}  // namespace
}  // namespace engine
