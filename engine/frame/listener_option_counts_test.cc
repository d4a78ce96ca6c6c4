// What adding and removing listeners from script counts for the document: an options object and
// arguments past the options, each apart for add and remove.

#include <stdint.h>

#include <algorithm>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/test/frame_test_fixture.h"

namespace engine {
namespace {

// Written out as numbers, so the cases check the exact values under which the document counts each
// use.
constexpr uint16_t kAddOptionsObject = 967;
constexpr uint16_t kAddExtraArguments = 1279;
constexpr uint16_t kRemoveOptionsObject = 968;
constexpr uint16_t kRemoveExtraArguments = 1280;

using ListenerOptionCountsTest = FrameTest;

// Each case runs in a frame of its own, so counts start afresh and the script's top-level `const
// f` is not declared twice in one global scope.
TEST_F(ListenerOptionCountsTest, OptionsObjectsAndExtraArgumentsAreCountedPerOperation) {
  struct Case {
    const char* script;
    std::vector<uint16_t> counted;
  } cases[] = {
      {"addEventListener('x', f)", {}},
      {"addEventListener('x', f, true)", {}},
      {"addEventListener('x', f, {once: true})", {kAddOptionsObject}},
      {"addEventListener('x', f, false, 1)", {kAddExtraArguments}},
      {"addEventListener('x', f, {}, 1)", {kAddOptionsObject, kAddExtraArguments}},
      {"removeEventListener('x', f, {capture: true})", {kRemoveOptionsObject}},
      {"removeEventListener('x', f, true, 1, 2)", {kRemoveExtraArguments}},
      {"removeEventListener('x', f)", {}},
  };
  const uint16_t all[] = {kAddOptionsObject, kAddExtraArguments, kRemoveOptionsObject,
                          kRemoveExtraArguments};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    InProcessFrame* frame = NewFrame("https", "a.example");
    // The trailing 'ok' is the script's last value, so getting it back shows that the listener
    // call before it did not throw.
    EXPECT_EQ(RunInFrame(frame, std::string("const f = () => {}; document.") + c.script + "; 'ok'"),
              "ok");
    // All four counters are checked, not just the expected ones: `{}, 1` on an add must raise 967
    // and 1279 and leave 968 and 1280 at zero.
    for (uint16_t feature : all) {
      const bool expected =
          std::find(c.counted.begin(), c.counted.end(), feature) != c.counted.end();
      // Only zero or above zero matters, so two extra arguments, as in `true, 1, 2`, pass however
      // often they are counted.
      EXPECT_EQ(frame->document()->FeatureUseCount(feature) > 0, expected) << feature;
    }
  }
}

}  // namespace
}  // namespace engine
