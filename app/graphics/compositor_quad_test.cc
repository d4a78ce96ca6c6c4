/*
 * Checks three things about quads: when they must be blended, what a freshly made quad or shared
 * state contains, and what the trace output says. The tests build shared state and quads on the
 * stack, with the state declared before the quads that point to it. Trace checks look for
 * fragments of the JSON text, so other entries can be added without breaking them.
 */
#include "app/graphics/compositor_quad.h"
#include "app/test/traced_json.h"

#include <gtest/gtest.h>

#include <string>

namespace app {
namespace {

// Where blending is expected, exactly one cause is present: opacity, coverage or the flag.
TEST(CompositorQuadTest, BlendingRules) {
  // Rectangles are x, y, width, height. In the fourth case the visible rect starts at x 5 and is
  // 10 wide, so it ends at 15, past the opaque edge at 10.
  struct Case {
    const char* name;
    float opacity;
    bool needs_blending;
    gfx2d::IntRect opaque, visible;
    bool expected;
  } cases[] = {
      {"half opacity over an opaque rect", 0.5f, false, {0, 0, 10, 10}, {0, 0, 10, 10}, true},
      {"empty visible rect", 1, false, {}, {0, 0, 0, 10}, false},
      {"opaque rect contains the visible one", 1, false, {0, 0, 10, 10}, {2, 2, 5, 5}, false},
      {"visible part outside the opaque rect", 1, false, {0, 0, 10, 10}, {5, 5, 10, 2}, true},
      {"the producer's flag", 1, true, {0, 0, 10, 10}, {0, 0, 10, 10}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuadSharedState state;
    // Must be set for every case: the default opacity is 0, which is below 1 and would force
    // blending by itself.
    state.opacity = c.opacity;
    BorderQuad quad;
    quad.shared_state = &state;
    quad.needs_blending = c.needs_blending;
    quad.opaque_rect = c.opaque;
    quad.visible_rect = c.visible;
    EXPECT_EQ(quad.ShouldDrawWithBlending(), c.expected);
  }
}

TEST(CompositorQuadTest, Defaults) {
  QuadSharedState state;
  EXPECT_EQ(state.opacity, 0);
  // Pins the numeric value of the default mode, kSrcOver, so renumbering the enum fails here.
  EXPECT_EQ(static_cast<int>(state.blend_mode), 3);
  EXPECT_TRUE(state.quad_to_target_transform.ComputeType() == 0);
  MultiPlaneQuad planes;
  EXPECT_EQ(planes.material, QuadMaterial::kMultiPlane);
  EXPECT_EQ(planes.resource_multiplier, 1.0f);
  EXPECT_EQ(planes.bits_per_channel, 8);
  EXPECT_EQ(planes.resource_count, 0u);
  TextureQuad texture;
  EXPECT_EQ(texture.rect, gfx2d::IntRect());
  EXPECT_EQ(texture.shared_state, nullptr);
  float opacity[4] = {1, 1, 1, 1};
  texture.SetAll(&state, {0, 0, 4, 4}, {}, {0, 0, 4, 4}, true, 42, {16, 8}, true, {0, 0}, {1, 1}, 0,
                 opacity, false, true, false);
  EXPECT_EQ(texture.resource_count, 1u);
  EXPECT_EQ(texture.resource_ids[0], 42u);
  // The single resource goes into slot 0 of both arrays, so its id and size share an index.
  EXPECT_EQ(texture.resource_sizes[0], (gfx2d::ISize{16, 8}));
  // Clone returns a base pointer, so the cast below shows that the texture fields were copied too
  // and not sliced off.
  std::unique_ptr<CompositorQuad> copy = texture.Clone();
  EXPECT_EQ(copy->material, QuadMaterial::kTexture);
  EXPECT_EQ(static_cast<TextureQuad&>(*copy).resource_ids[0], 42u);
}

TEST(CompositorQuadTest, TraceDescriptions) {
  QuadSharedState state;
  state.SetAll(gfx2d::Matrix44::MakeTranslate(10, 20, 0), {100, 50}, {0, 0, 100, 50}, {1, 2, 3, 4},
               true, 1.0f, gfx2d::BlendMode::kMultiply, 7);
  SolidColorQuad quad;
  // The colour is traced as a signed 32-bit number: 0xff00ff00 is 4278255360, and minus 4294967296
  // that gives -16711936.
  quad.SetNew(&state, {0, 0, 8, 0}, {0, 0, 8, 0}, 0xff00ff00, true);
  base::TracedValue value;
  quad.WriteTraceValue(&value);
  std::string json = Json(value);
  for (const char* entry : {
           "\"material\":4",
           "\"content_space_rect\":[0,0,8,0]",
           // a zero-height rectangle maps to a degenerate quad
           "\"rect_as_target_space_quad\":[10.0,20.0,18.0,20.0,18.0,20.0,10.0,20.0]",
           "\"rect_is_clipped\":false",
           "\"should_draw_with_blending\":false",
           "\"force_anti_aliasing_off\":true",
           "\"color\":-16711936",
       }) {
    EXPECT_NE(json.find(entry), std::string::npos) << entry << " in " << json;
  }
  // Only the start of the reference is matched, because the address after 0x differs from run to
  // run.
  EXPECT_NE(json.find("\"shared_state\":{\"id_ref\":\"0x"), std::string::npos) << json;

  base::TracedValue shared;
  state.WriteTraceValue(&shared);
  std::string shared_json = Json(shared);
  EXPECT_NE(shared_json.find("\"blend_mode\":\"Multiply\""), std::string::npos) << shared_json;
  EXPECT_NE(shared_json.find(std::string("\"category\":\"") + kQuadsTraceCategory),
            std::string::npos);
  EXPECT_NE(shared_json.find(std::string("\"id\":\"") + kSharedStateObjectName + "/0x"),
            std::string::npos);

  SurfaceQuad surface;
  // The two token halves print as 16 hexadecimal digits each, so 0xA and 0xB keep their leading
  // zeros.
  surface.surface = {1, 2, 3, 0xA, 0xB};
  EXPECT_EQ(surface.surface.ToText(),
            "SurfaceId(FrameTargetId(1, 2), LocalId(3, 000000000000000A000000000000000B))");
}

}  // namespace
}  // namespace app
