// Composed frames: what a picture producer hands the compositor for one frame. A ComposedFrame
// holds metadata, the resources it uses and its frame passes in drawing order (the last is the
// root). A FramePass owns its quads, the shared states they point at, its geometry, filters and
// pending copy requests. Resources the compositor is done with come back as
// ReleasedFrameResource records.
//
//   std::unique_ptr<app::FramePass> pass = app::FramePass::Create();
//   pass->SetNew(1, {0, 0, 800, 600}, {0, 0, 800, 600}, gfx2d::Matrix44());
//   app::QuadSharedState* state = pass->CreateAndAppendSharedQuadState();
//   pass->CopyFromAndAppendDrawQuad(solid_quad, state);
//   app::ComposedFrame frame;
//   frame.frame_passes.push_back(std::move(pass));
//
// One thread at a time. Destroying a pass answers its unanswered copy requests with empty
// results and records deletion events for it and its shared states when tracing is on.

#ifndef APP_GRAPHICS_COMPOSED_FRAME_H_
#define APP_GRAPHICS_COMPOSED_FRAME_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <vector>

#include "app/graphics/compositor_quad.h"
#include "app/graphics/frame_tick_args.h"
#include "app/graphics/list_container.h"
#include "app/graphics/output_copy_request.h"
#include "app/graphics/texture_handle.h"
#include "base/trace/traced_value.h"
#include "gfx2d/color_space.h"
#include "gfx2d/filter_operation.h"
#include "gfx2d/geometry.h"
#include "gfx2d/matrix.h"

namespace app {

inline constexpr char kFramePassTraceCategory[] = "disabled-by-default-frame.passes";
inline constexpr char kFramePassObjectName[] = "frame::FramePass";

// Writes one filter operation as a dictionary of its type and parameters.
void FilterOperationAsValueInto(const gfx2d::FilterOperation& op, base::TracedValue* value);

class FramePass {
 public:
  static constexpr size_t kDefaultSharedStateCount = 32;
  static constexpr size_t kDefaultQuadCount = 128;

  static std::unique_ptr<FramePass> Create();
  explicit FramePass(size_t shared_state_count = kDefaultSharedStateCount,
                     size_t quad_count = kDefaultQuadCount);
  ~FramePass();
  FramePass(const FramePass&) = delete;
  FramePass& operator=(const FramePass&) = delete;

  void SetNew(int32_t pass_id, const gfx2d::IntRect& output, const gfx2d::IntRect& damage,
              const gfx2d::Matrix44& transform);
  void SetAll(int32_t pass_id, const gfx2d::IntRect& output, const gfx2d::IntRect& damage,
              const gfx2d::Matrix44& transform, std::vector<gfx2d::FilterOperation> pass_filters,
              std::vector<gfx2d::FilterOperation> background,
              const gfx2d::ColorSpaceDescriptor& space, bool transparent_background);

  // A default shared state at the end of the list (its address stays valid).
  QuadSharedState* CreateAndAppendSharedQuadState();
  // A copy of `quad` pointing at `state`. Frame-pass quads and unknown materials are a broken
  // invariant and end the process.
  CompositorQuad* CopyFromAndAppendDrawQuad(const CompositorQuad& quad,
                                            const QuadSharedState* state);
  void AsValueInto(base::TracedValue* value) const;

  int32_t id = 0;
  gfx2d::IntRect output_rect;
  gfx2d::IntRect damage_rect;
  gfx2d::Matrix44 transform_to_root_target;
  std::vector<gfx2d::FilterOperation> filters;
  std::vector<gfx2d::FilterOperation> background_filters;
  gfx2d::ColorSpaceDescriptor color_space;
  bool has_transparent_background = true;
  std::vector<std::unique_ptr<OutputCopyRequest>> copy_requests;

  // Quads in slots of the largest quad kind's size; shared states in slots of their own size.
  const ListContainer<CompositorQuad>& quads() const { return quads_; }
  const ListContainer<QuadSharedState>& shared_states() const { return shared_states_; }

 private:
  ListContainer<QuadSharedState> shared_states_;
  ListContainer<CompositorQuad> quads_;
};

struct FrameResource {
  uint32_t id = 0;
  uint32_t field_a = 0;
  uint32_t format = 10;
  uint32_t field_b = 0;
  uint64_t field_c = 0;
  TextureHandle texture_handle;
  bool read_lock_fences_enabled = false;
  bool is_software = false;
  bool is_overlay_candidate = false;
  gfx2d::ColorSpaceDescriptor color_space;
};

struct ReleasedFrameResource {
  uint32_t id = 0;
  TextureFence texture_fence;
  int32_t count = 0;
  bool lost = false;
  friend bool operator==(const ReleasedFrameResource&, const ReleasedFrameResource&) = default;
};

// Appends (id, token, count 1, not lost) per resource, in order.
void ReturnResources(const std::vector<FrameResource>& resources,
                     std::vector<ReleasedFrameResource>* out);

struct ComposedFrameMetadata {
  uint32_t field_0 = 0;
  float device_scale_factor = 0;
  float page_scale_factor = 0;
  uint32_t field_1 = 0;
  uint64_t field_2 = 0, field_3 = 0;
  uint32_t field_4 = 0, field_5 = 0;
  bool flags[4] = {};
  int32_t values[5] = {0, 0, 0, 0, -1};
  std::vector<int64_t> latency_info;
  std::vector<SharedPixelBufferId> referenced_surfaces;
  std::vector<SharedPixelBufferId> activation_dependencies;
  uint32_t field_6 = 1, field_7 = 0;
  FrameTickAck tick_ack;
  uint64_t field_8 = 0;
};

struct ComposedFrame {
  ComposedFrameMetadata metadata;
  std::vector<FrameResource> resources;
  std::vector<std::unique_ptr<FramePass>> frame_passes;

  ComposedFrame() = default;
  ComposedFrame(ComposedFrame&&) noexcept = default;
  ComposedFrame& operator=(ComposedFrame&&) noexcept = default;
  ~ComposedFrame();
};

}  // namespace app

#endif  // APP_GRAPHICS_COMPOSED_FRAME_H_
