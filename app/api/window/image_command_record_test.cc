#include "app/api/window/image_command_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

using ImageCommandRecordTest = ScriptEngineTest;

TEST_F(ImageCommandRecordTest, OnlyTheImageDecidesAndTheOtherFieldsAreOptional) {
  struct Case {
    const char* value;
    bool converts;
    const char* caption;
    std::vector<std::string> modes;
    bool has_callback;
  };
  const Case kCases[] = {
      {"42", false, "", {}, false},
      {"(() => 1)", false, "", {}, false},
      {"({caption: 'Play', press: () => { ran++; }})", false, "Play", {}, true},
      {"({icon: 5})", false, "", {}, false},
      {"({icon: '/nonexistent/kiln-command.png'})", false, "", {}, false},
      {"({icon: null})", true, "", {}, false},
      {"({icon: null, caption: 'Play', modes: ['a', 'b'], press: () => { ran++; }})",
       true,
       "Play",
       {"a", "b"},
       true},
      // Fields of another kind stay empty; the record still converts.
      {"({icon: null, caption: 7, modes: ['a', 1], press: 'x'})", true, "", {}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    v8::HandleScope scope(isolate());
    Run("var ran = 0;");
    v8::Local<v8::Value> value = Run(c.value);
    ASSERT_FALSE(value.IsEmpty());
    ImageCommandRecord record;
    EXPECT_EQ(ConvertImageCommandRecord(isolate(), value, &record), c.converts);
    EXPECT_EQ(record.caption, c.caption);
    EXPECT_EQ(record.modes, c.modes);
    EXPECT_TRUE(record.image.IsEmpty());
    EXPECT_EQ(static_cast<bool>(record.callback), c.has_callback);
    if (record.callback) {
      record.callback.Run();
      EXPECT_EQ(Run("ran")->Int32Value(context()).FromJust(), 1);
    }
  }
}

}  // namespace
}  // namespace app
