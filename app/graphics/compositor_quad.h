// Compositor quads: the rectangles a frame pass draws, each with a material (its kind) and a
// pointer to the state it shares with other quads (transform to the target, clip, opacity,
// blend mode), the blending decision, and their trace descriptions.
//
//   app::QuadSharedState state;
//   state.SetAll(transform, {100, 100}, visible, clip, false, 1.0f, gfx2d::BlendMode::kSrcOver, 0);
//   app::SolidColorQuad quad;
//   quad.SetNew(&state, rect, rect, /*color=*/0xff00ff00, /*force_anti_aliasing_off=*/false);
//   bool blend = quad.ShouldDrawWithBlending();   // false: opaque and fully covering
//
// Plain values; a quad does not own its shared state (the pass holds both). Texture handoffs
// are values only: resource ids and sizes, no GPU objects. One thread at a time.

#ifndef APP_GRAPHICS_COMPOSITOR_QUAD_H_
#define APP_GRAPHICS_COMPOSITOR_QUAD_H_

#include <stdint.h>

#include <atomic>
#include <memory>
#include <string>

#include "base/memory/ref_counted_object.h"
#include "base/trace/trace_category.h"
#include "base/trace/traced_value.h"
#include "gfx2d/blend_mode.h"
#include "gfx2d/color.h"
#include "gfx2d/color_space.h"
#include "gfx2d/geometry.h"
#include "gfx2d/matrix.h"
#include "gfx2d/trace_snapshot.h"

namespace app {

// Materials, the numbering of quad kinds.
enum class QuadMaterial : int32_t {
  kInvalid = 0,
  kBorder = 1,
  kRecordedContent = 2,
  kFramePass = 3,
  kSolidColor = 4,
  kMatrixTexture = 5,
  kSurface = 6,
  kTexture = 7,
  kContentTexture = 8,
  kMultiPlane = 9,
};

// The trace category of quad and shared-state snapshots.
inline constexpr char kQuadsTraceCategory[] = "disabled-by-default-frame.quads";
inline constexpr char kSharedStateObjectName[] = "frame::SharedQuadState";

struct QuadSharedState {
  gfx2d::Matrix44 quad_to_target_transform;
  gfx2d::ISize layer_bounds;
  gfx2d::IntRect visible_layer_rect;
  gfx2d::IntRect clip_rect;
  bool is_clipped = false;
  float opacity = 0;
  gfx2d::BlendMode blend_mode = gfx2d::BlendMode::kSrcOver;
  int32_t sorting_context_id = 0;

  void SetAll(const gfx2d::Matrix44& transform, gfx2d::ISize bounds, const gfx2d::IntRect& visible,
              const gfx2d::IntRect& clip, bool clipped, float opacity_value, gfx2d::BlendMode mode,
              int32_t sorting_context);
  void WriteTraceValue(base::TracedValue* value) const;
};

class CompositorQuad {
 public:
  static constexpr int kMaxResources = 4;

  virtual ~CompositorQuad() = default;

  QuadMaterial material = QuadMaterial::kInvalid;
  gfx2d::IntRect rect;
  gfx2d::IntRect opaque_rect;
  gfx2d::IntRect visible_rect;
  bool needs_blending = false;
  const QuadSharedState* shared_state = nullptr;
  uint32_t resource_count = 0;
  uint32_t resource_ids[kMaxResources] = {};

  // True when the quad needs blending (its flag, an opacity below 1, or a visible part the
  // opaque rect does not cover); false for an empty visible rect otherwise.
  bool ShouldDrawWithBlending() const;
  // The base entries, then the kind's own.
  void WriteTraceValue(base::TracedValue* value) const;
  // A copy of the quad with its kind's fields (counted references gain a reference).
  virtual std::unique_ptr<CompositorQuad> Clone() const = 0;

 protected:
  CompositorQuad() = default;
  CompositorQuad(const CompositorQuad&) = default;
  CompositorQuad& operator=(const CompositorQuad&) = default;
  void SetBase(QuadMaterial kind, const QuadSharedState* state, const gfx2d::IntRect& quad_rect,
               const gfx2d::IntRect& opaque, const gfx2d::IntRect& visible, bool blending);
  virtual void ExtendTraceValue(base::TracedValue* value) const = 0;
};

template <typename Kind>
class QuadOf : public CompositorQuad {
 public:
  std::unique_ptr<CompositorQuad> Clone() const override {
    return std::make_unique<Kind>(static_cast<const Kind&>(*this));
  }
};

class BorderQuad : public QuadOf<BorderQuad> {
 public:
  BorderQuad() { material = QuadMaterial::kBorder; }
  gfx2d::Color color = 0;
  int32_t width = 0;

 protected:
  void ExtendTraceValue(base::TracedValue* value) const override;
};

// Content from a texture: fields shared by recorded-content and content-texture quads.
struct QuadContent {
  gfx2d::FloatRect tex_coord_rect;
  gfx2d::ISize texture_size;
  bool swizzle_contents = false;
  bool nearest_neighbor = false;
  void WriteTraceValue(base::TracedValue* value) const;
};

// Recorded drawing a quad rasterises on demand: shared, destroyed by its last holder.
class RecordedContent : public base::RefCountedObject {};

class RecordedContentQuad : public QuadOf<RecordedContentQuad> {
 public:
  RecordedContentQuad() { material = QuadMaterial::kRecordedContent; }
  QuadContent content;
  gfx2d::IntRect content_rect;
  float contents_scale = 0;
  base::RefPtr<RecordedContent> recorded_content;
  int32_t texture_format = 0;

 protected:
  void ExtendTraceValue(base::TracedValue* value) const override;
};

class FramePassQuad : public QuadOf<FramePassQuad> {
 public:
  FramePassQuad() { material = QuadMaterial::kFramePass; }
  uint32_t frame_pass_id = 0;
  gfx2d::FloatRect mask_uv_rect;
  gfx2d::ISize mask_texture_size;
  gfx2d::Point filter_scale;
  gfx2d::Point filter_origin;
  gfx2d::FloatRect tex_coord_rect;

 protected:
  void ExtendTraceValue(base::TracedValue* value) const override;
};

class SolidColorQuad : public QuadOf<SolidColorQuad> {
 public:
  SolidColorQuad() { material = QuadMaterial::kSolidColor; }
  void SetNew(const QuadSharedState* state, const gfx2d::IntRect& quad_rect,
              const gfx2d::IntRect& visible, gfx2d::Color quad_color, bool anti_aliasing_off);
  gfx2d::Color color = 0;
  bool force_anti_aliasing_off = false;

 protected:
  void ExtendTraceValue(base::TracedValue* value) const override;
};

class MatrixTextureQuad : public QuadOf<MatrixTextureQuad> {
 public:
  MatrixTextureQuad() { material = QuadMaterial::kMatrixTexture; }
  gfx2d::Matrix44 texture_matrix;
  gfx2d::ISize resource_sizes[kMaxResources];

 protected:
  void ExtendTraceValue(base::TracedValue* value) const override;
};

struct SurfaceIdentifier {
  uint32_t owner_client = 0, owner_sink = 0;
  uint32_t local = 0;
  uint64_t token_high = 0, token_low = 0;
  std::string ToText() const;
};

class SurfaceQuad : public QuadOf<SurfaceQuad> {
 public:
  SurfaceQuad() { material = QuadMaterial::kSurface; }
  SurfaceIdentifier surface;
  uint32_t reserved_32 = 0;
  uint64_t reserved_64 = 0;

 protected:
  void ExtendTraceValue(base::TracedValue* value) const override;
};

class TextureQuad : public QuadOf<TextureQuad> {
 public:
  TextureQuad() { material = QuadMaterial::kTexture; }
  void SetAll(const QuadSharedState* state, const gfx2d::IntRect& quad_rect,
              const gfx2d::IntRect& opaque, const gfx2d::IntRect& visible, bool blending,
              uint32_t resource_id, gfx2d::ISize resource_size, bool premultiplied,
              gfx2d::Point top_left, gfx2d::Point bottom_right, gfx2d::Color background,
              const float opacity[4], bool flipped, bool nearest, bool secure_only);
  bool premultiplied_alpha = false;
  gfx2d::Point uv_top_left;
  gfx2d::Point uv_bottom_right;
  gfx2d::Color background_color = 0;
  float vertex_opacity[4] = {};
  bool y_flipped = false;
  bool nearest_neighbor = false;
  bool secure_output_only = false;
  gfx2d::ISize resource_sizes[kMaxResources];

 protected:
  void ExtendTraceValue(base::TracedValue* value) const override;
};

class ContentTextureQuad : public QuadOf<ContentTextureQuad> {
 public:
  ContentTextureQuad() { material = QuadMaterial::kContentTexture; }
  QuadContent content;

 protected:
  void ExtendTraceValue(base::TracedValue* value) const override;
};

class MultiPlaneQuad : public QuadOf<MultiPlaneQuad> {
 public:
  MultiPlaneQuad() { material = QuadMaterial::kMultiPlane; }
  gfx2d::FloatRect first_tex_coord_rect;
  gfx2d::FloatRect second_tex_coord_rect;
  gfx2d::ISize first_texture_size;
  gfx2d::ISize second_texture_size;
  int32_t color_space_code = 0;
  float resource_offset = 0;
  float resource_multiplier = 1.0f;
  int32_t bits_per_channel = 8;
  gfx2d::ColorSpaceDescriptor color_space;

 protected:
  void ExtendTraceValue(base::TracedValue* value) const override;
};

}  // namespace app

#endif  // APP_GRAPHICS_COMPOSITOR_QUAD_H_
