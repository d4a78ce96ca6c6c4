/*
 * Exercises passes and frames through their public interface: defaults, quad copies, trace output,
 * the answer to pending copy requests and the records for returned resources. Trace output is
 * checked by searching the JSON text for fragments, so other keys may change freely.
 */
#include "app/graphics/composed_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "app/test/traced_json.h"
#include "base/callback/bind.h"

namespace app {
namespace {

TEST(FramePassTest, CreateDefaultsAndQuadCopies) {
  std::unique_ptr<FramePass> pass = FramePass::Create();
  EXPECT_EQ(pass->transform_to_root_target.ComputeType(), 0);
  EXPECT_TRUE(pass->has_transparent_background);
  EXPECT_TRUE(pass->copy_requests.empty());
  pass->SetNew(7, {0, 0, 64, 48}, {1, 1, 10, 10}, gfx2d::Matrix44::MakeTranslate(5, 0, 0));

  QuadSharedState* state = pass->CreateAndAppendSharedQuadState();
  EXPECT_EQ(static_cast<int>(state->blend_mode), 3);
  EXPECT_EQ(state->opacity, 0);
  state->opacity = 1;
  SolidColorQuad solid;
  // The source has a null state, so the checks below can tell the state given to the copy from the
  // one in the source.
  solid.SetNew(nullptr, {0, 0, 8, 8}, {0, 0, 8, 8}, 0xff112233, false);
  CompositorQuad* copy = pass->CopyFromAndAppendDrawQuad(solid, state);
  EXPECT_EQ(copy->shared_state, state);
  EXPECT_EQ(static_cast<SolidColorQuad*>(copy)->color, 0xff112233u);
  EXPECT_EQ(solid.shared_state, nullptr);  // the original is untouched
  // A later shared state leaves the first one where it was.
  for (int i = 0; i < 100; ++i) pass->CreateAndAppendSharedQuadState();
  // 101 states now exceed the count of 32 the pass was made with, and the copy's pointer must
  // still be the front one.
  EXPECT_EQ(copy->shared_state, pass->shared_states().front());

  pass->filters.push_back(gfx2d::FilterOperation::MakeBlur(2));
  base::TracedValue value;
  pass->AsValueInto(&value);
  std::string json = Json(value);
  // The amount comes from the blur, the material from the copied solid quad, and 0x7 from the pass
  // id.
  for (const char* entry :
       {"\"output_rect\":[0,0,64,48]", "\"damage_rect\":[1,1,10,10]", "\"copy_requests\":0",
        "\"amount\":2.0", "\"material\":4", "\"id\":\"frame::FramePass/0x7\""}) {
    EXPECT_NE(json.find(entry), std::string::npos) << entry << " in " << json;
  }

  FramePassQuad pass_quad;
  // The statement runs in a child process, so the pass here survives; the text is matched against
  // the check's message.
  EXPECT_DEATH(pass->CopyFromAndAppendDrawQuad(pass_quad, state), "cannot copy a quad");
}

TEST(FramePassTest, DestructionAnswersPendingCopyRequests) {
  int answers = 0;
  bool empty = false;
  {
    std::unique_ptr<FramePass> pass = FramePass::Create();
    pass->copy_requests.push_back(std::make_unique<OutputCopyRequest>(
        OutputCopyRequest::kBitmapFormat,
        base::BindOnce(
            [](int* n, bool* was_empty, std::unique_ptr<OutputCopyResult> result) {
              // Counts calls as well as noting emptiness, so a second answer would show up.
              ++*n;
              *was_empty = result->IsEmpty();
            },
            &answers, &empty)));
    ComposedFrame frame;
    frame.frame_passes.push_back(std::move(pass));
    // Moving hands over the pass without destroying it, so there is no answer until the block
    // ends.
    ComposedFrame moved(std::move(frame));
    EXPECT_TRUE(frame.frame_passes.empty());
    EXPECT_EQ(moved.frame_passes.size(), 1u);
    EXPECT_EQ(answers, 0);
  }
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(empty);
}

TEST(ComposedFrameTest, DefaultsAndReturnedResources) {
  ComposedFrameMetadata metadata;
  EXPECT_EQ(metadata.values[4], -1);
  EXPECT_EQ(metadata.field_6, 1u);
  EXPECT_EQ(metadata.tick_ack, FrameTickAck());
  FrameResource a, b;
  EXPECT_EQ(a.format, 10u);
  a.id = 3;
  b.id = 9;
  b.texture_handle.texture_fence.release_count = 42;
  // Starts with one record to show that ReturnResources appends: one existing and two new make
  // three.
  std::vector<ReleasedFrameResource> out = {{1, TextureFence(), 5, true}};
  ReturnResources({a, b}, &out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1], (ReleasedFrameResource{3, TextureFence(), 1, false}));
  EXPECT_EQ(out[2].texture_fence.release_count, 42u);
}

}  // namespace
}  // namespace app
