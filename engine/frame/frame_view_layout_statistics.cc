// The frame view's layout statistics and the trace events around each layout: the record is kept
// only while its trace category is on, handed to the layout view for the length of a layout, and
// read into the end event's arguments. The invalidation events say when layout was asked for, by
// what and, when a script asked, from where.

#include <inttypes.h>
#include <stdio.h>

#include <memory>
#include <string>

#include "base/trace/trace_argument.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_recorder.h"
#include "base/trace/traced_value.h"
#include "engine/css/rules/style_timing_record.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/frame_trace_args.h"
#include "engine/frame/frame_view.h"
#include "engine/layout/layout_geometry.h"
#include "engine/layout/layout_view.h"

namespace engine {
namespace {

constexpr char kLayoutEvent[] = "Layout";

LayoutView* LayoutViewOf(const FrameView& view) {
  Document* document = view.document();
  LayoutNode* root = document != nullptr ? document->layout_view() : nullptr;
  return root != nullptr && root->IsLayoutView() ? static_cast<LayoutView*>(root) : nullptr;
}

int32_t DocumentHeight(const FrameView& view) {
  LayoutView* layout_view = LayoutViewOf(view);
  return layout_view != nullptr ? DocumentContentSize(*layout_view).height().ToInt() : 0;
}

int32_t LayoutNodeCount(const FrameView& view) {
  LayoutView* layout_view = LayoutViewOf(view);
  int32_t count = 0;
  for (const LayoutNode* n = layout_view; n != nullptr; n = n->NextInPreOrder(layout_view)) ++count;
  return count;
}

std::string FrameId(const InProcessFrame* frame) {
  char frame_id[32];
  snprintf(frame_id, sizeof(frame_id), "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(frame));
  return frame_id;
}

void AddLayoutEvent(char phase, std::unique_ptr<base::TracedValue> data) {
  const base::TraceCategory* category = base::GetCategoryEnabled(kLayoutTraceCategory);
  const char* names[] = {"data"};
  uint8_t types[] = {base::kTraceArgObject};
  base::TraceArgumentValue values[] = {base::TraceArgumentValue::FromUint(0)};
  std::unique_ptr<base::TraceArgumentObject> objects[] = {std::move(data)};
  base::GetTraceRecorder()->AddTraceEventNow(phase, category, kLayoutEvent, nullptr, 0, 1, names,
                                             types, values, objects, 0);
}

}  // namespace

FrameView::LayoutTraceEvents::LayoutTraceEvents(FrameView& view) : view_(view) {
  if (!base::GetCategoryEnabled(kLayoutTraceCategory)->IsEnabled()) return;
  auto data = std::make_unique<base::TracedValue>();
  data->SetInt("contentsHeightBeforeLayout", DocumentHeight(view));
  AddLayoutEvent('B', std::move(data));
}

FrameView::LayoutTraceEvents::~LayoutTraceEvents() {
  // The counters stay with the frame view; the layout view counts only during a layout.
  if (LayoutView* layout_view = LayoutViewOf(view_)) layout_view->set_layout_statistics(nullptr);
  if (!base::GetCategoryEnabled(kLayoutTraceCategory)->IsEnabled()) return;
  AddLayoutEvent('E', view_.BuildLayoutStatisticsTraceArgs());
}

void FrameView::BeginLayoutStatistics() {
  LayoutView* layout_view = LayoutViewOf(*this);
  if (!base::GetCategoryEnabled(kLayoutStatisticsTraceCategory)->IsEnabled()) {
    layout_statistics_.reset();
    if (layout_view != nullptr) layout_view->set_layout_statistics(nullptr);
    return;
  }
  if (layout_statistics_ == nullptr) layout_statistics_ = std::make_unique<LayoutStatistics>();
  *layout_statistics_ = LayoutStatistics();
  layout_statistics_->start_time = StyleTimingNow() * 1000;
  if (layout_view != nullptr) layout_view->set_layout_statistics(&layout_statistics_->counters);
}

std::unique_ptr<base::TracedValue> FrameView::BuildLayoutStatisticsTraceArgs() const {
  auto data = std::make_unique<base::TracedValue>();
  if (layout_statistics_ == nullptr) return data;
  if (layout_statistics_->total_roots != 0) data->SetInt("roots", layout_statistics_->total_roots);
  for (int32_t i = 0; i < kLayoutStatCount; ++i) {
    // The running depth is back at 0 after a layout; the deepest nesting is what tells.
    const int32_t value = layout_statistics_->counters.values[i];
    if (value != 0) data->SetInt(LayoutCounterName(i), value);
  }
  const std::string frame_id = FrameId(frame());
  data->SetString("frame", base::StringSpan(frame_id));
  data->SetInt("documentHeight", DocumentHeight(*this));
  data->SetInt("visibleHeight", layout_size().height);
  data->SetInt("layoutNodes", LayoutNodeCount(*this));
  return data;
}

bool FrameView::LayoutInvalidationTraced() {
  return base::GetCategoryEnabled(kLayoutInvalidationTraceCategory)->IsEnabled();
}

void FrameView::AddScriptStackToTraceArgs(base::TracedValue* data) const {
  engine::AddScriptStackToTraceArgs(data);
}

std::unique_ptr<base::TracedValue> FrameView::BuildLayoutInvalidationTraceArgs(
    const LayoutNode* node, const char* reason) const {
  // An event of the whole view names the layout root, whose node is the document.
  return engine::BuildLayoutInvalidationTraceArgs(node != nullptr ? node : LayoutViewOf(*this),
                                                  reason);
}

void FrameView::EmitTraceEventWithValue(const char* name, std::unique_ptr<base::TracedValue> data) {
  const base::TraceCategory* category = base::GetCategoryEnabled(kLayoutInvalidationTraceCategory);
  if (!category->IsEnabled()) return;
  const char* names[] = {"data"};
  uint8_t types[] = {base::kTraceArgObject};
  base::TraceArgumentValue values[] = {base::TraceArgumentValue::FromUint(0)};
  std::unique_ptr<base::TraceArgumentObject> objects[] = {std::move(data)};
  base::GetTraceRecorder()->AddTraceEventNow('I', category, name, nullptr, 0, 1, names, types,
                                             values, objects, 0);
}

}  // namespace engine
