// The node-tree agent's highlights and pick mode: the client's descriptions become native
// highlight styles handed to the agent's NodeHighlightClient, which draws them.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/node_highlight_client.h"
#include "engine/inspector/node_tree_agent.h"

namespace engine {
namespace {

// The pick mode texts: picking a node, picking with built-in shadow trees, and no picking.
constexpr char kPickMode[] = "pick";
constexpr char kPickBuiltInMode[] = "pick-built-in";
constexpr char kNoPickMode[] = "off";

constexpr double kAlphaMaximum = 1.0;
constexpr double kAlphaScale = 255.0;

uint32_t Component(int32_t value) { return static_cast<uint32_t>(std::clamp(value, 0, 255)); }

}  // namespace

uint32_t ColourFromComponents(const NodeTreeComponentRecord* record) {
  if (record == nullptr) return 0;
  uint32_t alpha = 255;
  if (record->a.has_value()) {
    const double a = *record->a;
    // Not a number counts as transparent, as a negative alpha does.
    alpha = !(a >= 0) ? 0 : static_cast<uint32_t>(std::min(a, kAlphaMaximum) * kAlphaScale);
  }
  return alpha << 24 | Component(record->r) << 16 | Component(record->g) << 8 |
         Component(record->b);
}

ResponseStatus NodeTreeAgent::ConvertHighlightRecord(
    std::unique_ptr<NodeTreeHighlightRecord> record, std::unique_ptr<NodeHighlightStyle>* out) {
  if (record == nullptr) return ResponseStatus::ServerError(kHighlightRecordRequiredMessage);
  auto style = std::make_unique<NodeHighlightStyle>();
  style->flag_0 = record->show_info.value_or(false) ? 1 : 0;
  style->flag_a = record->show_rulers.value_or(false) ? 1 : 0;
  style->flag_b = record->show_extension_lines.value_or(false) ? 1 : 0;
  style->flag_c = record->display_as_material.value_or(false) ? 1 : 0;
  style->content_color = ColourFromComponents(record->content_color.get());
  // The outline (colour 2) stays transparent.
  style->padding_color = ColourFromComponents(record->padding_color.get());
  style->border_color = ColourFromComponents(record->border_color.get());
  style->margin_color = ColourFromComponents(record->margin_color.get());
  style->event_target_color = ColourFromComponents(record->event_target_color.get());
  style->shape_color = ColourFromComponents(record->shape_color.get());
  style->shape_margin_color = ColourFromComponents(record->shape_margin_color.get());
  if (record->selector_list.has_value()) style->text = *record->selector_list;
  *out = std::move(style);
  return ResponseStatus::Success();
}

ResponseStatus NodeTreeAgent::SetPickModeInternal(int32_t mode,
                                                  std::unique_ptr<NodeTreeHighlightRecord> record) {
  if (highlight_client_ == nullptr) return ResponseStatus::Success();
  if (mode == 0) {
    highlight_client_->SetPickMode(0, nullptr);
    return ResponseStatus::Success();
  }
  std::unique_ptr<NodeHighlightStyle> style;
  ResponseStatus status = ConvertHighlightRecord(std::move(record), &style);
  if (!status.IsSuccess()) return status;
  highlight_client_->SetPickMode(mode, std::move(style));
  return status;
}

ResponseStatus NodeTreeAgent::SetPickMode(
    const RefString& mode, std::unique_ptr<NodeTreeHighlightRecord> highlight_config) {
  const std::string text = RefStringToUtf8(mode);
  if (text == kPickMode || text == kPickBuiltInMode) {
    // The client holds the tree before a picked node is reported to it.
    if (!inspected_document_ || document_map_.IdOf(inspected_document_.Get()) == 0) {
      std::unique_ptr<NodeTreeNodeRecord> dropped;
      ResponseStatus status = GetRootNode(std::nullopt, std::nullopt, &dropped);
      if (!status.IsSuccess()) return status;
    }
    return SetPickModeInternal(text == kPickMode ? 1 : 2, std::move(highlight_config));
  }
  if (text == kNoPickMode) return SetPickModeInternal(0, std::move(highlight_config));
  return ResponseStatus::ServerError(
      MakeProtocolTextFromUtf8("no pick mode is named '" + text + "'"));
}

void NodeTreeAgent::HighlightQuadInternal(std::unique_ptr<HighlightQuad> quad,
                                          const NodeTreeComponentRecord* fill,
                                          const NodeTreeComponentRecord* outline) {
  NodeHighlightStyle style;
  style.content_color = ColourFromComponents(fill);
  style.content_outline_color = ColourFromComponents(outline);
  if (highlight_client_ != nullptr)
    highlight_client_->HighlightQuadrilateral(std::move(quad), style);
}

ResponseStatus NodeTreeAgent::HighlightRectangle(int32_t x, int32_t y, int32_t width,
                                                 int32_t height,
                                                 std::unique_ptr<NodeTreeComponentRecord> color,
                                                 std::unique_ptr<NodeTreeComponentRecord> outline) {
  const float left = static_cast<float>(x);
  const float top = static_cast<float>(y);
  const float right = left + static_cast<float>(width);
  const float bottom = top + static_cast<float>(height);
  auto quad = std::make_unique<HighlightQuad>();
  const float points[8] = {left, top, right, top, right, bottom, left, bottom};
  std::copy(std::begin(points), std::end(points), quad->points);
  HighlightQuadInternal(std::move(quad), color.get(), outline.get());
  return ResponseStatus::Success();
}

ResponseStatus NodeTreeAgent::HighlightQuadrilateral(
    std::unique_ptr<std::vector<double>> numbers, std::unique_ptr<NodeTreeComponentRecord> color,
    std::unique_ptr<NodeTreeComponentRecord> outline) {
  if (numbers == nullptr || numbers->size() != 8) {
    return ResponseStatus::ServerError(kInvalidQuadMessage);
  }
  auto quad = std::make_unique<HighlightQuad>();
  for (size_t i = 0; i < 8; ++i) quad->points[i] = static_cast<float>((*numbers)[i]);
  HighlightQuadInternal(std::move(quad), color.get(), outline.get());
  return ResponseStatus::Success();
}

ResponseStatus NodeTreeAgent::HighlightNodeArea(std::unique_ptr<NodeTreeHighlightRecord> config,
                                                std::optional<int32_t> node_id,
                                                std::optional<int32_t> stable_id,
                                                std::optional<RefString> object_id) {
  Node* node = nullptr;
  ResponseStatus status = ResponseStatus::Success();
  if (node_id.has_value()) {
    status = NodeForId(*node_id, &node);
  } else if (stable_id.has_value()) {
    node = *stable_id > 0 ? NodeIdRegistry::Get().NodeForId(static_cast<uint32_t>(*stable_id))
                          : nullptr;
    // A node of another page is not this client's to show.
    Document* document = node != nullptr ? node->document() : nullptr;
    const std::vector<InProcessFrame*> frames = frames_->Frames();
    if (document == nullptr ||
        std::find(frames.begin(), frames.end(), document->frame()) == frames.end()) {
      node = nullptr;
      status = ResponseStatus::ServerError(kStableIdUnknownMessage);
    }
  } else if (object_id.has_value()) {
    status = NodeForScriptObjectId(*object_id, &node);
  } else {
    status = ResponseStatus::ServerError(kNoNodeGivenMessage);
  }
  if (!status.IsSuccess()) return status;
  std::unique_ptr<NodeHighlightStyle> style;
  status = ConvertHighlightRecord(std::move(config), &style);
  if (!status.IsSuccess()) return status;
  if (highlight_client_ != nullptr) highlight_client_->HighlightNode(node, *style, 0);
  return status;
}

ResponseStatus NodeTreeAgent::ClearHighlight() {
  if (highlight_client_ != nullptr) highlight_client_->ClearHighlight();
  return ResponseStatus::Success();
}

ResponseStatus NodeTreeAgent::HighlightFrameOwner(
    const RefString& frame_id, std::unique_ptr<NodeTreeComponentRecord> color,
    std::unique_ptr<NodeTreeComponentRecord> outline) {
  // Only frames of the inspected page are found; any other id draws nothing and still succeeds.
  InProcessFrame* frame = ParseProtocolIdentifier(*frames_, frame_id);
  Element* owner = frame != nullptr ? frame->OwnerElement() : nullptr;
  if (owner == nullptr) return ResponseStatus::Success();
  NodeHighlightStyle style;
  style.flag_0 = 1;
  style.content_color = ColourFromComponents(color.get());
  style.content_outline_color = ColourFromComponents(outline.get());
  if (highlight_client_ != nullptr) highlight_client_->HighlightNode(owner, style, 0);
  return ResponseStatus::Success();
}

}  // namespace engine
