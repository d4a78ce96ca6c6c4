#include <gtest/gtest.h>

#include "engine/frame/test/frame_test_fixture.h"

namespace engine {
namespace {

class BlobScriptTest : public FrameTest {};

TEST_F(BlobScriptTest, PageScriptsMakeSliceAndNameBlobs) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  const struct {
    const char* script;
    const char* result;
  } cases[] = {
      {"var b = new Blob(['ab', new Uint8Array([99, 100]), new Blob(['ef'])], {type: "
       "'Text/Plain'});"
       " [b.size, b.type, b instanceof Blob].join()",
       "6,text/plain,true"},
      {"var s = new Blob(['abcdef']).slice(1, 3); [s.size, s.type].join()", "2,"},
      {"new Blob(['0123456789']).slice(-3, -1, 'A/B').type", "a/b"},
      {"new Blob().size", "0"},
      {"try { new Blob('x') } catch (e) { e instanceof TypeError }", "true"},
      {"try { new Blob([], {endings: 'NATIVE'}) } catch (e) { e instanceof TypeError }", "true"},
      {"URL.createObjectURL(new Blob(['x'])).startsWith('blob:https://a.example/')", "true"},
      {"var u = URL.createObjectURL(new Blob(['x'])); URL.revokeObjectURL(u); typeof u", "string"},
      {"try { URL.createObjectURL({}) } catch (e) { e instanceof TypeError }", "true"},
  };
  // The scripts share one frame, so what they declare with var stays for later cases. The first
  // adds 2 + 2 + 2 bytes to reach size 6.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame, c.script), c.result);
  }
}

}  // namespace
}  // namespace engine
