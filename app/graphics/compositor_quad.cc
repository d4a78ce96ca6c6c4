/*
 * Fills in quads and their shared states, decides whether a quad must be blended, and writes both
 * as trace values. A quad's trace starts with the part common to every kind, in which its
 * rectangles are also mapped through the shared state's transform, and ends with the keys its own
 * kind adds. Quads refer to their shared state by address, which is also the id of the state's own
 * snapshot, so a state must stay in place while quads point at it. The setters only store values;
 * blending is worked out from them on each request.
 */
#include "app/graphics/compositor_quad.h"

#include <cinttypes>

#include "base/text/format_string.h"
#include "gfx2d/traced_geometry.h"

namespace app {
namespace {

// A float width or height at or below this counts as 0 when a rectangle is mapped.
constexpr float kEmptyExtent = 1e-6f;

// Writes the rectangle as it is, its four corners mapped to target space, and whether the mapping
// clipped it. With a transform that moves by (5, 0), {0, 0, 8, 8} maps to corners from (5, 0) to
// (13, 8). A null state maps through a default matrix.
void TraceMappedRect(const char* rect_key, const char* quad_key, const char* clipped_key,
                     const gfx2d::IntRect& rect, const QuadSharedState* state,
                     base::TracedValue* value) {
  gfx2d::TraceIntRect(rect_key, rect, value);
  float w = static_cast<float>(rect.width), h = static_cast<float>(rect.height);
  // The sides come from integers, so this changes only negative ones, which become 0; a side of 1
  // or more stays. The entry written above keeps the raw value.
  if (w <= kEmptyExtent) w = 0;
  if (h <= kEmptyExtent) h = 0;
  gfx2d::Quad quad = gfx2d::Quad::FromRect(
      gfx2d::Rect::MakeXYWH(static_cast<float>(rect.x), static_cast<float>(rect.y), w, h));
  bool clipped = false;
  gfx2d::Matrix44 transform = state ? state->quad_to_target_transform : gfx2d::Matrix44();
  gfx2d::TraceQuad(quad_key, gfx2d::MapQuad(transform, quad, &clipped), value);
  // MapQuad sets the flag, so it can be written only after the mapping.
  value->SetBool(clipped_key, clipped);
}

void TraceFloatRect(const char* key, const gfx2d::FloatRect& r, base::TracedValue* value) {
  gfx2d::TraceRect(key, gfx2d::Rect::MakeXYWH(r.x, r.y, r.width, r.height), value);
}

}  // namespace

void QuadSharedState::SetAll(const gfx2d::Matrix44& transform, gfx2d::ISize bounds,
                             const gfx2d::IntRect& visible, const gfx2d::IntRect& clip,
                             bool clipped, float opacity_value, gfx2d::BlendMode mode,
                             int32_t sorting_context) {
  quad_to_target_transform = transform;
  layer_bounds = bounds;
  visible_layer_rect = visible;
  clip_rect = clip;
  is_clipped = clipped;
  opacity = opacity_value;
  blend_mode = mode;
  sorting_context_id = sorting_context;
}

// sorting_context_id is not written. clip_rect is written even when is_clipped is false, so read
// the two together.
void QuadSharedState::WriteTraceValue(base::TracedValue* value) const {
  gfx2d::TraceTransform("transform", quad_to_target_transform, value);
  gfx2d::TraceSize("layer_content_bounds", layer_bounds, value);
  gfx2d::TraceIntRect("layer_visible_content_rect", visible_layer_rect, value);
  value->SetBool("is_clipped", is_clipped);
  gfx2d::TraceIntRect("clip_rect", clip_rect, value);
  value->SetDouble("opacity", opacity);
  value->SetString("blend_mode", gfx2d::BlendModeName(blend_mode));
  // The object's address is its id here, matching the reference that
  // CompositorQuad::WriteTraceValue writes for each quad.
  gfx2d::TraceSnapshotIdentityWithCategory(kQuadsTraceCategory, kSharedStateObjectName, this,
                                           value);
}

// Sets the common fields but no resource ids or count; a kind that uses resources sets those
// itself, as TextureQuad::SetAll does.
void CompositorQuad::SetBase(QuadMaterial kind, const QuadSharedState* state,
                             const gfx2d::IntRect& quad_rect, const gfx2d::IntRect& opaque,
                             const gfx2d::IntRect& visible, bool blending) {
  material = kind;
  shared_state = state;
  rect = quad_rect;
  opaque_rect = opaque;
  visible_rect = visible;
  needs_blending = blending;
}

// Blending is needed when the flag or the opacity asks for it, or when the opaque rectangle does
// not cover the visible one. At opacity 1 with visible {0, 0, 8, 8}, an opaque {0, 0, 8, 8} gives
// false, while {0, 0, 4, 8} gives true because 4 is less than 8.
bool CompositorQuad::ShouldDrawWithBlending() const {
  // A null state counts as full opacity. This test comes first, so a set flag wins even when
  // nothing is visible.
  if (needs_blending || (shared_state && shared_state->opacity < 1.0f)) return true;
  // Without this, an empty visible rectangle at (20, 20) would fail the cover test against an
  // opaque {0, 0, 8, 8} and report blending for nothing.
  if (visible_rect.width == 0 || visible_rect.height == 0) return false;
  // The far edges are added in 64 bits, since x + width can exceed the 32-bit range.
  return !(
      opaque_rect.x <= visible_rect.x && opaque_rect.y <= visible_rect.y &&
      int64_t{opaque_rect.x} + opaque_rect.width >= int64_t{visible_rect.x} + visible_rect.width &&
      int64_t{opaque_rect.y} + opaque_rect.height >= int64_t{visible_rect.y} + visible_rect.height);
}

void CompositorQuad::WriteTraceValue(base::TracedValue* value) const {
  value->SetInt("material", static_cast<int32_t>(material));
  gfx2d::TraceIdReference(shared_state, "shared_state", value);
  TraceMappedRect("content_space_rect", "rect_as_target_space_quad", "rect_is_clipped", rect,
                  shared_state, value);
  TraceMappedRect("opaque_rect", "opaque_rect_as_target_space_quad", "opaque_rect_is_clipped",
                  opaque_rect, shared_state, value);
  TraceMappedRect("visible_rect", "visible_rect_as_target_space_quad", "visible_rect_is_clipped",
                  visible_rect, shared_state, value);
  value->SetBool("needs_blending", needs_blending);
  // Written next to the stored flag because the two can differ: a quad with the flag off still
  // blends at opacity 0.5.
  value->SetBool("should_draw_with_blending", ShouldDrawWithBlending());
  // Comes last, so the keys of the quad's kind follow the common ones.
  ExtendTraceValue(value);
}

void BorderQuad::ExtendTraceValue(base::TracedValue* value) const {
  value->SetInt("color", static_cast<int32_t>(color));
  value->SetInt("width", width);
}

// Shared by RecordedContentQuad and ContentTextureQuad, which call it before writing their own
// keys.
void QuadContent::WriteTraceValue(base::TracedValue* value) const {
  TraceFloatRect("tex_coord_rect", tex_coord_rect, value);
  gfx2d::TraceSize("texture_size", texture_size, value);
  value->SetBool("swizzle_contents", swizzle_contents);
  value->SetBool("nearest_neighbor", nearest_neighbor);
}

void RecordedContentQuad::ExtendTraceValue(base::TracedValue* value) const {
  content.WriteTraceValue(value);
  gfx2d::TraceIntRect("content_rect", content_rect, value);
  value->SetDouble("contents_scale", contents_scale);
  value->SetInt("texture_format", texture_format);
}

void FramePassQuad::ExtendTraceValue(base::TracedValue* value) const {
  // The pass id is turned into a pointer value just as FramePass::AsValueInto does it, so the
  // reference to pass 7 and that pass's snapshot both carry 0x7.
  gfx2d::TraceIdReference(reinterpret_cast<const void*>(static_cast<uintptr_t>(frame_pass_id)),
                          "frame_pass_id", value);
  // For this kind, resource slot 0 holds the mask.
  value->SetInt("mask_resource_id", static_cast<int32_t>(resource_ids[0]));
  gfx2d::TraceSize("mask_texture_size", mask_texture_size, value);
  TraceFloatRect("mask_uv_rect", mask_uv_rect, value);
  TraceFloatRect("tex_coord_rect", tex_coord_rect, value);
}

void SolidColorQuad::SetNew(const QuadSharedState* state, const gfx2d::IntRect& quad_rect,
                            const gfx2d::IntRect& visible, gfx2d::Color quad_color,
                            bool anti_aliasing_off) {
  // An opaque colour needs no blending; the rectangle is opaque exactly then.
  bool opaque = gfx2d::ColorGetA(quad_color) == 255;
  // The blending flag is false even for a translucent colour. With alpha 128 the opaque rectangle
  // is left empty, so ShouldDrawWithBlending finds a non-empty visible area uncovered and returns
  // true.
  SetBase(QuadMaterial::kSolidColor, state, quad_rect, opaque ? quad_rect : gfx2d::IntRect(),
          visible, false);
  color = quad_color;
  force_anti_aliasing_off = anti_aliasing_off;
}

void SolidColorQuad::ExtendTraceValue(base::TracedValue* value) const {
  value->SetInt("color", static_cast<int32_t>(color));
  value->SetBool("force_anti_aliasing_off", force_anti_aliasing_off);
}

void MatrixTextureQuad::ExtendTraceValue(base::TracedValue* value) const {
  value->SetInt("resource_id", static_cast<int32_t>(resource_ids[0]));
  gfx2d::TraceTransform("matrix", texture_matrix, value);
}

// Each half of the token is padded to 16 upper-case hex digits, so the halves cannot run together
// ambiguously. Owner (2, 3), local 5, high 1 and low 0xAB give SurfaceId(FrameTargetId(2, 3),
// LocalId(5, 000000000000000100000000000000AB)).
std::string SurfaceIdentifier::ToText() const {
  std::string token = base::FormatString("%016" PRIX64 "%016" PRIX64, token_high, token_low);
  std::string local_text = base::FormatString("LocalId(%u, %s)", local, token.c_str());
  std::string owner = base::FormatString("FrameTargetId(%u, %u)", owner_client, owner_sink);
  return base::FormatString("SurfaceId(%s, %s)", owner.c_str(), local_text.c_str());
}

void SurfaceQuad::ExtendTraceValue(base::TracedValue* value) const {
  value->SetString("surface_id", surface.ToText());
}

// `opacity` must point at four floats or more; they are copied, so the caller's array may go away
// afterwards.
void TextureQuad::SetAll(const QuadSharedState* state, const gfx2d::IntRect& quad_rect,
                         const gfx2d::IntRect& opaque, const gfx2d::IntRect& visible, bool blending,
                         uint32_t resource_id, gfx2d::ISize resource_size, bool premultiplied,
                         gfx2d::Point top_left, gfx2d::Point bottom_right, gfx2d::Color background,
                         const float opacity[4], bool flipped, bool nearest, bool secure_only) {
  SetBase(QuadMaterial::kTexture, state, quad_rect, opaque, visible, blending);
  // The count goes with the slots filled below: one resource, in slot 0.
  resource_count = 1;
  resource_ids[0] = resource_id;
  resource_sizes[0] = resource_size;
  premultiplied_alpha = premultiplied;
  uv_top_left = top_left;
  uv_bottom_right = bottom_right;
  background_color = background;
  for (int i = 0; i < 4; ++i) vertex_opacity[i] = opacity[i];
  y_flipped = flipped;
  nearest_neighbor = nearest;
  secure_output_only = secure_only;
}

// The resource size and secure_output_only are set by SetAll but not written here.
void TextureQuad::ExtendTraceValue(base::TracedValue* value) const {
  value->SetInt("resource_id", static_cast<int32_t>(resource_ids[0]));
  value->SetBool("premultiplied_alpha", premultiplied_alpha);
  gfx2d::TracePoint("uv_top_left", uv_top_left, value);
  gfx2d::TracePoint("uv_bottom_right", uv_bottom_right, value);
  value->SetInt("background_color", static_cast<int32_t>(background_color));
  value->BeginList("vertex_opacity");
  for (float v : vertex_opacity) value->AppendDouble(v);
  value->EndList();
  value->SetBool("y_flipped", y_flipped);
  value->SetBool("nearest_neighbor", nearest_neighbor);
}

void ContentTextureQuad::ExtendTraceValue(base::TracedValue* value) const {
  content.WriteTraceValue(value);
  value->SetInt("resource_id", static_cast<int32_t>(resource_ids[0]));
}

void MultiPlaneQuad::ExtendTraceValue(base::TracedValue* value) const {
  TraceFloatRect("first_tex_coord_rect", first_tex_coord_rect, value);
  TraceFloatRect("second_tex_coord_rect", second_tex_coord_rect, value);
  gfx2d::TraceSize("first_texture_size", first_texture_size, value);
  gfx2d::TraceSize("second_texture_size", second_texture_size, value);
  // All four plane slots are written, however many the quad uses.
  value->SetInt("plane_0_resource_id", static_cast<int32_t>(resource_ids[0]));
  value->SetInt("plane_1_resource_id", static_cast<int32_t>(resource_ids[1]));
  value->SetInt("plane_2_resource_id", static_cast<int32_t>(resource_ids[2]));
  value->SetInt("plane_3_resource_id", static_cast<int32_t>(resource_ids[3]));
}

}  // namespace app
