// FrameTest: a binding test with the frame hooks and the mutation observers' and custom elements'
// node-tree hooks installed and frames made on the test's engine instance; every frame is
// detached and collected when the test ends, before the instance goes.
//
//   TEST_F(FrameTest, Something) {
//     InProcessFrame* frame = NewFrame("https://a.example/");
//     EXPECT_EQ(RunInFrame(frame, "1 + 1"), "2");
//   }

#ifndef ENGINE_FRAME_TEST_FRAME_TEST_FIXTURE_H_
#define ENGINE_FRAME_TEST_FRAME_TEST_FIXTURE_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

class FrameTest : public BindingTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A frame showing a document of `url` with an origin made from `scheme` and `host` (a unique
  // origin when `host` is empty).
  InProcessFrame* NewFrame(const std::string& scheme, const std::string& host,
                           InProcessFrame* parent = nullptr);
  // The main world's context of `frame`, made when needed.
  v8::Local<v8::Context> MainContextOf(InProcessFrame* frame);
  // Runs `source` in the main world of `frame` and gives its result as text ("<threw>" or
  // "<empty>" when there is none).
  std::string RunInFrame(InProcessFrame* frame, std::string_view source);
  // The same in the isolated world `world_id` of `frame`, whose context is made when needed.
  std::string RunInIsolatedWorld(InProcessFrame* frame, int32_t world_id, std::string_view source);
  // Defines `function` as a global of the main world of `frame`.
  void DefineInFrame(InProcessFrame* frame, const char* name, NativeFunction function);

 private:
  // Rooted: a collection while a test runs must not take the frames and their documents away.
  std::vector<GcRootHandle<InProcessFrame>> frames_;
  std::vector<std::unique_ptr<NativeFunction>> frame_functions_;
};

}  // namespace engine

#endif  // ENGINE_FRAME_TEST_FRAME_TEST_FIXTURE_H_
