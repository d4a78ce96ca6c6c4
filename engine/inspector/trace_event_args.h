// Trace-event argument builders: free functions that fill the one nested-dictionary argument the
// engine's trace events carry (style invalidation, layout, paint, resource loading, timers, idle
// callbacks, script compilation and calls, animations, frames, the start of tracing), and the
// small writers they share (frame and node identity, quads, the script stack).
//
//   static const base::TraceCategory* category = base::GetCategoryEnabled(kTimelineTraceCategory);
//   if (category->IsEnabledForScope()) {
//     std::unique_ptr<TraceArgsDictionary> data = BuildTimerTraceArgs(context, timer_id);
//     data->SetBool("singleShot", true);   // a caller may append fields of its own
//     EmitTraceEventWithArgs('I', category, "TimerFire", kTraceScopeThread, std::move(data));
//   }
//
// A builder creates a new dictionary, writes its fields in a fixed order and hands it back; it
// never records an event and never fails: missing inputs leave their fields out. Callers test
// their category first, so builders run only while that category is traced. Each kind of value
// (the frame, the node id, the request id, ...) is written under one key text by every builder;
// the keys, the identity and stack writers and the layout-invalidation builder, which the frame
// view uses too, are those of engine/frame/frame_trace_args.h, included here. Main thread unless a
// builder says otherwise.

#ifndef ENGINE_INSPECTOR_TRACE_EVENT_ARGS_H_
#define ENGINE_INSPECTOR_TRACE_EVENT_ARGS_H_

#include <stdint.h>
#include <v8.h>

#include <memory>
#include <string>

#include "base/trace/traced_value.h"
#include "engine/dom/names/float_quad.h"
#include "engine/frame/frame_trace_args.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/layout/subpixel_geometry.h"
#include "runtime_base/trace/instance_counters.h"

namespace base {
struct TraceCategory;
}

namespace engine {

class Animation;
class ComputedImage;
class StyleImage;
class Document;
class Element;
class ExecutionContext;
class FrameView;
class InProcessFrame;
class InvalidationSet;
class LayoutNode;
class Node;
struct FetchRequestInfo;
struct FetchResponseInfo;
struct LoadTimingRecord;

// Writes the quad under `key` as eight doubles: x1, y1, x2, y2, x3, y3, x4, y4.
void AddQuadToTraceArgs(TraceArgsDictionary* data, const char* key, const FloatQuad& quad);

// The corners of `rect` (local to `layout_node`: top-left, top-right, bottom-right, bottom-left)
// mapped into the document, rounded to whole pixels (saturated) and converted into the root
// frame's coordinates through the frame view of the node's document.
FloatQuad MapRectToRootFrameQuad(const LayoutNode* layout_node,
                                 const runtime_base::SubpixelRect& rect);

// The name of selector pseudo-class kind `kind` (0 to 88, the selector engine's numbering); the
// empty text for any other value.
const char* EnumName89(int32_t kind);

// --- Style invalidation and recalculation ---
std::unique_ptr<TraceArgsDictionary> BuildScheduleInvalidationTraceArgs(
    Element* element, const InvalidationSet* invalidation_set, const char* change_kind);
std::unique_ptr<TraceArgsDictionary> BuildStyleInvalidatorTraceArgs(Element* element,
                                                                    const char* reason);
std::unique_ptr<TraceArgsDictionary> BuildStyleRecalcReasonTraceArgs(Node* node, const char* reason,
                                                                     const RefString& extra);

// --- Layout and paint ---
// The layout object counts: without pending subtree roots, every layout node of the document's
// tree counts once, and once more as dirty when any of its five needs-layout bits is set.
std::unique_ptr<TraceArgsDictionary> BuildLayoutBeginTraceArgs(FrameView* view);
std::unique_ptr<TraceArgsDictionary> BuildLayoutEndTraceArgs(LayoutNode* root);
// BuildLayoutInvalidationTraceArgs: engine/frame/frame_trace_args.h.
std::unique_ptr<TraceArgsDictionary> BuildPaintInvalidationTraceArgs(
    const LayoutNode* layout_node, const LayoutNode* paint_container);
std::unique_ptr<TraceArgsDictionary> BuildScrollInvalidationTraceArgs(
    const LayoutNode* layout_node);
// `layer_id` is the composited layer's id, 0 without a layer.
std::unique_ptr<TraceArgsDictionary> BuildPaintTraceArgs(const LayoutNode* layout_node,
                                                         const runtime_base::SubpixelRect& clip,
                                                         int32_t layer_id);
std::unique_ptr<TraceArgsDictionary> BuildLayoutNodeTraceArgs(const LayoutNode* layout_node);
// An image painted for a layout node: the URL is written when `image` is a fetched image (one with
// content); `image` may be null.
std::unique_ptr<TraceArgsDictionary> BuildImagePaintTraceArgs(const LayoutNode* layout_node,
                                                              const ComputedImage* image);
// A given fetched image painted for a layout node.
std::unique_ptr<TraceArgsDictionary> BuildImageResourcePaintTraceArgs(
    const LayoutNode* layout_node, const StyleImage& cached_image);

// --- Resource loading ---
std::unique_ptr<TraceArgsDictionary> BuildSendRequestTraceArgs(uint32_t identifier,
                                                               InProcessFrame* frame,
                                                               const FetchRequestInfo& request);
std::unique_ptr<TraceArgsDictionary> BuildResourcePriorityTraceArgs(uint32_t identifier,
                                                                    int32_t priority);
std::unique_ptr<TraceArgsDictionary> BuildReceiveResponseTraceArgs(
    uint32_t identifier, InProcessFrame* frame, const FetchResponseInfo& response);
void AddResourceTimingToTraceArgs(const LoadTimingRecord& timing, TraceArgsDictionary* data);
std::unique_ptr<TraceArgsDictionary> BuildReceivedDataTraceArgs(uint32_t identifier,
                                                                InProcessFrame* frame,
                                                                int32_t encoded_data_length);
std::unique_ptr<TraceArgsDictionary> BuildResourceFinishTraceArgs(uint32_t identifier,
                                                                  double finish_time, bool failed,
                                                                  int64_t encoded_length,
                                                                  int64_t decoded_length);

// --- Timers, callbacks, scripts ---
std::unique_ptr<TraceArgsDictionary> BuildTimerTraceArgs(const ExecutionContext* context,
                                                         int32_t timer_id);
std::unique_ptr<TraceArgsDictionary> BuildIdleCallbackTraceArgs(const ExecutionContext* context,
                                                                int32_t callback_id);
std::unique_ptr<TraceArgsDictionary> BuildContextCallbackTraceArgs(const ExecutionContext* context,
                                                                   int32_t id);
// `line` and `column` are zero-based; the dictionary holds them one-based.
std::unique_ptr<TraceArgsDictionary> BuildScriptPositionTraceArgs(const std::string& url,
                                                                  int32_t line, int32_t column);
std::unique_ptr<TraceArgsDictionary> BuildCompileScriptTraceArgs(InProcessFrame* frame,
                                                                 const std::string& url,
                                                                 int32_t line, int32_t column);
std::unique_ptr<TraceArgsDictionary> BuildParseScriptTraceArgs(uint32_t identifier,
                                                               const std::string& url);
// `function` may be empty: then only the frame is written.
std::unique_ptr<TraceArgsDictionary> BuildFunctionCallTraceArgs(const ExecutionContext* context,
                                                                v8::Local<v8::Function> function);

// --- Counters, frames, marks, workers, animations, parsing ---
std::unique_ptr<TraceArgsDictionary> BuildCountersTraceArgs();
std::unique_ptr<TraceArgsDictionary> BuildFrameTraceArgs(InProcessFrame* frame);
std::unique_ptr<TraceArgsDictionary> BuildLoadMarkTraceArgs(InProcessFrame* frame);
std::unique_ptr<TraceArgsDictionary> BuildTimeStampTraceArgs(const ExecutionContext* context,
                                                             const RefString& label);
std::unique_ptr<TraceArgsDictionary> BuildWorkerTraceArgs(const RefString& session_id,
                                                          const RefString& worker_id,
                                                          uint64_t worker_thread_id);
std::unique_ptr<TraceArgsDictionary> BuildFrameTreeTraceArgs(const RefString& session_id,
                                                             InProcessFrame* frame);
void AddFrameToTraceArgs(TraceArgsDictionary* data, InProcessFrame* frame);
std::unique_ptr<TraceArgsDictionary> BuildAnimationTraceArgs(const Animation& animation);
std::unique_ptr<TraceArgsDictionary> BuildParseMarkupTraceArgs(Document* document,
                                                               int32_t start_line);

// The live-instance counters (runtime_base/trace/instance_counters.h) that BuildCountersTraceArgs
// writes and the instance count agent answers, in their order, each under its key.
struct LiveInstanceCountKey {
  const char* key;
  int32_t kind;
};
inline constexpr LiveInstanceCountKey kLiveInstanceCountKeys[] = {
    {"documents", runtime_base::kDocumentInstances},
    {"nodes", runtime_base::kNodeInstances},
    {"scriptListeners", runtime_base::kScriptListenerInstances}};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_TRACE_EVENT_ARGS_H_
