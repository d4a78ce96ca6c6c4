/*
 * Builds, fills, traces and tears down the frame passes of a composed frame. A pass keeps shared
 * states and quads in two containers with fixed slot sizes. A quad is copied in as the type its
 * material names and the copy is pointed at a shared state, so callers make the state first and
 * then the quads that use it. Deletion events use the same object names and ids as the trace
 * snapshots. Teardown therefore reads the states for tracing before it clears them.
 */
#include "app/graphics/composed_frame.h"

#include <algorithm>
#include <climits>

#include "base/check/check.h"
#include "base/trace/trace_event.h"
#include "gfx2d/trace_snapshot.h"
#include "gfx2d/traced_geometry.h"

namespace app {
namespace {

// The lookup by name runs once, on the first call, and the pointer is kept; whether the category
// is on is asked through it at each use.
const base::TraceCategory* PassCategory() {
  static const base::TraceCategory* category = base::GetCategoryEnabled(kFramePassTraceCategory);
  return category;
}

// Shared states are identified by address and passes by small numbers, which mean something only
// within one process.
constexpr uint32_t kIdFlags = base::kTraceFlagHasId | base::kTraceFlagProcessScopedId;

// The slot size of a pass's quad list: the largest kind that can be copied into it.
constexpr size_t kLargestQuadSize =
    std::max({sizeof(BorderQuad), sizeof(RecordedContentQuad), sizeof(FramePassQuad),
              sizeof(SolidColorQuad), sizeof(MatrixTextureQuad), sizeof(SurfaceQuad),
              sizeof(TextureQuad), sizeof(ContentTextureQuad), sizeof(MultiPlaneQuad)});

// The cast is unchecked: Kind must be the quad's real class. Naming it makes Kind's own copy
// constructor run, so the fields beyond CompositorQuad are kept.
template <typename Kind>
CompositorQuad* CopyQuadInto(ListContainer<CompositorQuad>* list, const CompositorQuad& quad) {
  return list->AllocateAndCopyFrom(static_cast<const Kind&>(quad));
}

}  // namespace

// Writes into a dictionary the caller has already opened. The switch has no default, so a type
// outside the listed ones leaves only its number.
void FilterOperationAsValueInto(const gfx2d::FilterOperation& op, base::TracedValue* value) {
  value->SetInt("type", static_cast<int32_t>(op.type));
  switch (op.type) {
    case gfx2d::FilterOperationType::kDropShadow:
      value->SetDouble("std_deviation", op.amount);
      gfx2d::TracePoint("offset", op.drop_shadow_offset, value);
      // The cast makes opaque colours negative: 0xff112233 is written as -15654349.
      value->SetInt("color", static_cast<int32_t>(op.drop_shadow_color));
      return;
    case gfx2d::FilterOperationType::kColorMatrix:
      value->BeginList("matrix");
      for (float v : op.matrix) value->AppendDouble(v);
      value->EndList();
      return;
    case gfx2d::FilterOperationType::kReference:
      // Tells only whether a filter is present, nothing of its contents.
      value->SetBool("is_resolved", static_cast<bool>(op.reference_filter));
      return;
    case gfx2d::FilterOperationType::kNone:
      return;
    case gfx2d::FilterOperationType::kGrayscale:
    case gfx2d::FilterOperationType::kSepia:
    case gfx2d::FilterOperationType::kSaturate:
    case gfx2d::FilterOperationType::kHueRotate:
    case gfx2d::FilterOperationType::kInvert:
    case gfx2d::FilterOperationType::kBrightness:
    case gfx2d::FilterOperationType::kContrast:
    case gfx2d::FilterOperationType::kOpacity:
    case gfx2d::FilterOperationType::kBlur:
      value->SetDouble("amount", op.amount);
      return;
  }
}

std::unique_ptr<FramePass> FramePass::Create() { return std::make_unique<FramePass>(); }

// The counts are no limit on what a pass holds: a pass made for 32 shared states can take 101.
FramePass::FramePass(size_t shared_state_count, size_t quad_count)
    : shared_states_(sizeof(QuadSharedState), shared_state_count),
      quads_(kLargestQuadSize, quad_count) {}

FramePass::~FramePass() {
  if (PassCategory()->IsEnabled()) {
    // Going through uint32_t stops sign extension: id -1 becomes 0xffffffff, the same value
    // AsValueInto gives its snapshot.
    gfx2d::AddObjectDeletedEvent(PassCategory(), kFramePassObjectName,
                                 static_cast<uint64_t>(static_cast<uint32_t>(id)), kIdFlags);
    for (const QuadSharedState* state : shared_states_) {
      gfx2d::AddObjectDeletedEvent(PassCategory(), kSharedStateObjectName,
                                   reinterpret_cast<uintptr_t>(state), kIdFlags);
    }
  }
  // The states go before the quads that point at them, so nothing that runs while quads are
  // cleared may read shared_state.
  shared_states_.clear();
  quads_.clear();
  copy_requests.clear();  // unanswered requests answer with empty results
}

// Leaves filters, colour space and the transparency flag alone, so a fresh pass keeps its
// defaults.
void FramePass::SetNew(int32_t pass_id, const gfx2d::IntRect& output, const gfx2d::IntRect& damage,
                       const gfx2d::Matrix44& transform) {
  id = pass_id;
  output_rect = output;
  damage_rect = damage;
  transform_to_root_target = transform;
}

// The filter lists are taken by value and moved in, so a caller that moves its vectors here pays
// for no copy. Quads, shared states and copy requests stay as they are.
void FramePass::SetAll(int32_t pass_id, const gfx2d::IntRect& output, const gfx2d::IntRect& damage,
                       const gfx2d::Matrix44& transform,
                       std::vector<gfx2d::FilterOperation> pass_filters,
                       std::vector<gfx2d::FilterOperation> background,
                       const gfx2d::ColorSpaceDescriptor& space, bool transparent_background) {
  SetNew(pass_id, output, damage, transform);
  filters = std::move(pass_filters);
  background_filters = std::move(background);
  color_space = space;
  has_transparent_background = transparent_background;
}

// The pass owns the state; the caller fills in the rest, opacity included, which starts at 0.
QuadSharedState* FramePass::CreateAndAppendSharedQuadState() {
  QuadSharedState* state = shared_states_.AllocateAndConstruct<QuadSharedState>();
  state->quad_to_target_transform = gfx2d::Matrix44();
  return state;
}

// The source quad and its own shared_state stay unchanged. The copy keeps only the pointer, so
// `state` must live as long as the copy, as one made by this pass does.
CompositorQuad* FramePass::CopyFromAndAppendDrawQuad(const CompositorQuad& quad,
                                                     const QuadSharedState* state) {
  // A slot of the quad's own kind, copy-constructed from it.
  CompositorQuad* copy = nullptr;
  // The material must agree with the object's class, since it alone picks the cast. A new kind
  // needs a case here and an entry in kLargestQuadSize.
  switch (quad.material) {
    case QuadMaterial::kBorder:
      copy = CopyQuadInto<BorderQuad>(&quads_, quad);
      break;
    case QuadMaterial::kRecordedContent:
      copy = CopyQuadInto<RecordedContentQuad>(&quads_, quad);
      break;
    case QuadMaterial::kSolidColor:
      copy = CopyQuadInto<SolidColorQuad>(&quads_, quad);
      break;
    case QuadMaterial::kMatrixTexture:
      copy = CopyQuadInto<MatrixTextureQuad>(&quads_, quad);
      break;
    case QuadMaterial::kSurface:
      copy = CopyQuadInto<SurfaceQuad>(&quads_, quad);
      break;
    case QuadMaterial::kTexture:
      copy = CopyQuadInto<TextureQuad>(&quads_, quad);
      break;
    case QuadMaterial::kContentTexture:
      copy = CopyQuadInto<ContentTextureQuad>(&quads_, quad);
      break;
    case QuadMaterial::kMultiPlane:
      copy = CopyQuadInto<MultiPlaneQuad>(&quads_, quad);
      break;
    // Both leave `copy` null, so the check below ends the process.
    case QuadMaterial::kInvalid:
    case QuadMaterial::kFramePass:
      break;
  }
  KILN_CHECK(copy != nullptr, "cannot copy a quad of this material");
  copy->shared_state = state;
  return copy;
}

void FramePass::AsValueInto(base::TracedValue* value) const {
  gfx2d::TraceIntRect("output_rect", output_rect, value);
  gfx2d::TraceIntRect("damage_rect", damage_rect, value);
  value->SetBool("has_transparent_background", has_transparent_background);
  // Clamped before the cast, so a huge count cannot turn negative.
  value->SetInt("copy_requests",
                static_cast<int32_t>(std::min<size_t>(copy_requests.size(), INT32_MAX)));
  value->BeginList("filters");
  for (const gfx2d::FilterOperation& op : filters) {
    value->BeginDictInList();
    FilterOperationAsValueInto(op, value);
    value->EndDict();
  }
  value->EndList();
  value->BeginList("background_filters");
  for (const gfx2d::FilterOperation& op : background_filters) {
    value->BeginDictInList();
    FilterOperationAsValueInto(op, value);
    value->EndDict();
  }
  value->EndList();
  value->BeginList("shared_quad_state_list");
  for (const QuadSharedState* state : shared_states_) {
    value->BeginDictInList();
    state->WriteTraceValue(value);
    value->EndDict();
  }
  value->EndList();
  value->BeginList("quad_list");
  for (const CompositorQuad* quad : quads_) {
    value->BeginDictInList();
    quad->WriteTraceValue(value);
    value->EndDict();
  }
  value->EndList();
  // The id is dressed as a pointer only to be printed and is not dereferenced: pass 7 appears as
  // frame::FramePass/0x7.
  gfx2d::TraceSnapshotIdentityWithCategory(
      kFramePassTraceCategory, kFramePassObjectName,
      reinterpret_cast<const void*>(static_cast<uintptr_t>(static_cast<uint32_t>(id))), value);
}

// Equal ids are not merged: a resource listed twice gives two records of count 1. Entries already
// in `out` stay in front.
void ReturnResources(const std::vector<FrameResource>& resources,
                     std::vector<ReleasedFrameResource>* out) {
  for (const FrameResource& r : resources) {
    out->push_back({r.id, r.texture_handle.texture_fence, 1, false});
  }
}

// A moved-from frame has empty vectors, so destroying it answers no copy requests.
ComposedFrame::~ComposedFrame() {
  frame_passes.clear();  // in order, before the resources and the metadata
  resources.clear();
}

}  // namespace app
