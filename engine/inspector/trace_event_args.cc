/*
 * Turns engine objects into the argument dictionaries of trace events. Small helpers at the top
 * reduce frames, nodes, contexts, priorities and request ids to plain texts and numbers, and they
 * take the null checks off the builders. Each builder creates its own dictionary, writes through
 * those helpers and gives ownership to the caller. Some build on others: a compile event starts
 * from the script position, a paint event maps its clip to a quad, and a frame tree writes one
 * entry per frame. Lists and nested dictionaries are opened and closed in pairs, and whatever is
 * written in between lands inside them. A missing input may drop its key or write an empty or zero
 * value, depending on the builder.
 */
#include "engine/inspector/trace_event_args.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <utility>

#include "base/trace/trace_category.h"
#include "engine/animation/animation.h"
#include "engine/animation/effects/animation_effect.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/css/values/style_image.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/dom/workers/worker_global_scope.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/resource_traffic_objects.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/process/script_engine_support.h"

namespace engine {
namespace {

namespace keys = trace_keys;

// Overloaded on the text type, so builders can pass a RefString or a std::string without
// converting it themselves.
void SetText(TraceArgsDictionary* data, const char* key, const RefString& text) {
  // A null text is written as the empty text: the writer has no null text of its own.
  const std::string utf8 = text.IsNull() ? std::string() : RefStringToUtf8(text);
  // The converted bytes belong to the local above, which stays alive until SetString has returned.
  data->SetString(key, base::StringSpan(utf8));
}

// A std::string has no null state, so this overload writes the text as it is, and an empty one
// still produces the key.
void SetText(TraceArgsDictionary* data, const char* key, const std::string& text) {
  data->SetString(key, base::StringSpan(text));
}

// Writes the key even when the frame is null, since the pointer goes to AddressText unchecked.
// Builders that want no frame key for a missing frame have to test the frame before calling this.
void SetFrame(TraceArgsDictionary* data, const InProcessFrame* frame) {
  SetText(data, keys::kFrame, AddressText(frame));
}

// Goes from a node to its document and from there to the frame. Null comes back for a null node,
// for a node without a document and for a document that has no frame.
InProcessFrame* FrameOfNode(const Node* node) {
  if (node == nullptr) return nullptr;
  // A document node stands for itself here; document() is asked only for other kinds of node. The
  // const_cast is needed because the result is held as a non-const Document.
  Document* document = node->IsDocumentNode()
                           ? const_cast<Document*>(static_cast<const Document*>(node))
                           : node->document();
  return document != nullptr ? document->frame() : nullptr;
}

// The frame of a context that is a document with a frame; null otherwise.
InProcessFrame* FrameOfContext(const ExecutionContext* context) {
  if (context == nullptr || !context->IsDocument()) return nullptr;
  // The downcast is valid only because IsDocument() was tested first; a worker context has already
  // returned null above.
  return static_cast<const Document*>(context)->frame();
}

// The node must not be null, because its debug name is read through the pointer; callers test it
// first. A null name_key writes the id alone, which also skips building the name.
void SetNodeIdentity(TraceArgsDictionary* data, Node* node, const char* id_key,
                     const char* name_key) {
  data->SetInt(id_key, static_cast<int32_t>(NodeIdRegistry::Get().IdForNode(node)));
  if (name_key != nullptr) SetText(data, name_key, node->DebugName());
}

// Maps 0 to "VeryLow" and so on up to 4, "VeryHigh". Any other value, such as -1 or 5, gives null,
// and each caller decides whether that drops the key or writes an empty text.
const char* PriorityText(int32_t priority) {
  static const char* const kTexts[] = {"VeryLow", "Low", "Medium", "High", "VeryHigh"};
  return priority >= 0 && priority <= 4 ? kTexts[priority] : nullptr;
}

// Identifier 0 gives a null text, which SetText writes as an empty one. The request id key is
// therefore present in every dictionary that uses this, even without an identifier.
RefString RequestIdText(uint32_t identifier) {
  return identifier == 0 ? RefString() : MakeProtocolIdentifier(identifier);
}

// Converts to int32 without ever casting a value the type cannot hold, since such a cast is
// undefined in C++. NaN gives 0, 3e9 gives INT32_MAX and -3e9 gives INT32_MIN.
int32_t RoundSaturated(double value) {
  if (isnan(value)) return 0;
  // nearbyint follows the current rounding mode. In the default mode halves go to the even
  // neighbour: 1.5 and 2.5 both become 2.
  const double rounded = nearbyint(value);
  if (rounded >= 2147483647.0) return INT32_MAX;
  if (rounded <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(rounded);
}

// A SubpixelLength counts in 64ths of a pixel, so a raw value of 96 is 1.5 pixels. Dividing as
// double keeps the fraction for the rounding that follows.
double Pixels(runtime_base::SubpixelLength length) {
  return static_cast<double>(length.Raw()) / 64.0;
}

// The live-instance counts are read on the main thread only.
bool OnMainThread() { return runtime_base::IsMainThread(); }

}  // namespace

// The list is flat and carries no labels, so a reader can tell the corners apart only by position.
// Changing the order of the points changes the meaning of the output.
void AddQuadToTraceArgs(TraceArgsDictionary* data, const char* key, const FloatQuad& quad) {
  data->BeginList(key);
  for (const FloatPoint& point : {quad.p1, quad.p2, quad.p3, quad.p4}) {
    data->AppendDouble(point.x);
    data->AppendDouble(point.y);
  }
  data->EndList();
}

// Maps each corner on its own rather than mapping the rectangle as a whole, so the result may be
// any quad and need not have sides parallel to the axes. A null node returns the
// default-constructed quad.
FloatQuad MapRectToRootFrameQuad(const LayoutNode* layout_node,
                                 const runtime_base::SubpixelRect& rect) {
  FloatQuad quad;
  if (layout_node == nullptr) return quad;
  using runtime_base::SubpixelPoint;
  // Clockwise from the top left, in the same order as p1 to p4; the loop below pairs the two
  // arrays by index.
  const SubpixelPoint corners[4] = {
      SubpixelPoint{rect.x(), rect.y()}, SubpixelPoint{rect.MaxX(), rect.y()},
      SubpixelPoint{rect.MaxX(), rect.MaxY()}, SubpixelPoint{rect.x(), rect.MaxY()}};
  InProcessFrame* frame = FrameOfLayoutNode(layout_node);
  // Frame and view may both be missing. The corners then stay in document coordinates, because the
  // conversion into the root frame is skipped.
  FrameView* view = frame != nullptr ? frame->view() : nullptr;
  FloatPoint* points[4] = {&quad.p1, &quad.p2, &quad.p3, &quad.p4};
  for (int i = 0; i < 4; ++i) {
    const SubpixelPoint mapped = runtime_base::LocalToDocumentPoint(*layout_node, corners[i]);
    // Rounding comes before the root frame conversion because ConvertToRootFrame works on whole
    // pixels. A mapped x of raw value 96 is 1.5 pixels and enters the conversion as 2.
    IntPoint point{RoundSaturated(Pixels(mapped.first)), RoundSaturated(Pixels(mapped.second))};
    if (view != nullptr) point = view->ConvertToRootFrame(point);
    points[i]->x = static_cast<float>(point.x);
    points[i]->y = static_cast<float>(point.y);
  }
  return quad;
}

// The position in the table is the kind, so 19 gives "hover" and 88 gives "paused". An entry added
// or removed in the middle shifts all later names, and the array size and the bound in the return
// statement must change with it. The result is never null and points to static text that the
// caller must not free.
const char* EnumName89(int32_t kind) {
  // The selector engine's pseudo-class kinds 0 to 88, in its numbering.
  static const char* const kNames[89] = {"unknown",
                                         "empty",
                                         "first-child",
                                         "first-of-type",
                                         "last-child",
                                         "last-of-type",
                                         "only-child",
                                         "only-of-type",
                                         "first-line",
                                         "first-letter",
                                         "nth-child",
                                         "nth-of-type",
                                         "nth-last-child",
                                         "nth-last-of-type",
                                         "link",
                                         "visited",
                                         "any",
                                         "any-link",
                                         "autofill",
                                         "hover",
                                         "drag",
                                         "focus",
                                         "focus-within",
                                         "active",
                                         "checked",
                                         "enabled",
                                         "full-page-media",
                                         "default",
                                         "disabled",
                                         "optional",
                                         "placeholder-shown",
                                         "required",
                                         "read-only",
                                         "read-write",
                                         "valid",
                                         "invalid",
                                         "indeterminate",
                                         "target",
                                         "before",
                                         "after",
                                         "backdrop",
                                         "lang",
                                         "not",
                                         "placeholder",
                                         "resizer",
                                         "root",
                                         "scope",
                                         "scrollbar",
                                         "scrollbar-button",
                                         "scrollbar-corner",
                                         "scrollbar-thumb",
                                         "scrollbar-track",
                                         "scrollbar-track-piece",
                                         "window-inactive",
                                         "corner-present",
                                         "decrement",
                                         "increment",
                                         "horizontal",
                                         "vertical",
                                         "start",
                                         "end",
                                         "double-button",
                                         "single-button",
                                         "no-button",
                                         "selection",
                                         "left",
                                         "right",
                                         "first",
                                         "in-range",
                                         "out-of-range",
                                         "fullscreen",
                                         "fullscreen-ancestor",
                                         "vendor-element",
                                         "internal-element",
                                         "cue",
                                         "future",
                                         "past",
                                         "unresolved",
                                         "defined",
                                         "shadow",
                                         "host",
                                         "host-context",
                                         "content",
                                         "spatial-navigation-focus",
                                         "list-box",
                                         "host-has-appearance",
                                         "slotted",
                                         "playing",
                                         "paused"};
  return kind >= 0 && kind < 89 ? kNames[kind] : "";
}

// A null element still gives a frame entry, made from a null frame, but no node id or name. The
// invalidation set is recorded by address only; its contents are not read.
std::unique_ptr<TraceArgsDictionary> BuildScheduleInvalidationTraceArgs(
    Element* element, const InvalidationSet* invalidation_set, const char* change_kind) {
  auto data = std::make_unique<TraceArgsDictionary>();
  SetFrame(data.get(), FrameOfNode(element));
  if (element != nullptr) SetNodeIdentity(data.get(), element, keys::kNodeId, keys::kNodeName);
  SetText(data.get(), "invalidationSet", AddressText(invalidation_set));
  data->SetString("changedKind", base::StringSpan(change_kind != nullptr ? change_kind : ""));
  // The ungated stack writer is used here, in the style recalculation builder and in the scroll
  // invalidation builder. The other builders that record a stack call AddScriptStackToTraceArgs.
  AddUngatedScriptStackToTraceArgs(data.get());
  return data;
}

// Writes the same frame and node fields as the scheduling builder, but records no script stack. A
// null reason becomes an empty text, so the reason key is present either way.
std::unique_ptr<TraceArgsDictionary> BuildStyleInvalidatorTraceArgs(Element* element,
                                                                    const char* reason) {
  auto data = std::make_unique<TraceArgsDictionary>();
  SetFrame(data.get(), FrameOfNode(element));
  if (element != nullptr) SetNodeIdentity(data.get(), element, keys::kNodeId, keys::kNodeName);
  data->SetString(keys::kReason, base::StringSpan(reason != nullptr ? reason : ""));
  return data;
}

// Takes any node, not just an element, so a document can be the subject too; FrameOfNode handles
// that case. A null `extra` is written as an empty text.
std::unique_ptr<TraceArgsDictionary> BuildStyleRecalcReasonTraceArgs(Node* node, const char* reason,
                                                                     const RefString& extra) {
  auto data = std::make_unique<TraceArgsDictionary>();
  SetFrame(data.get(), FrameOfNode(node));
  if (node != nullptr) SetNodeIdentity(data.get(), node, keys::kNodeId, keys::kNodeName);
  data->SetString(keys::kReason, base::StringSpan(reason != nullptr ? reason : ""));
  SetText(data.get(), "extraData", extra);
  AddUngatedScriptStackToTraceArgs(data.get());
  return data;
}

// Without pending subtree roots this walks the whole layout tree, so its cost grows with the page.
// With a null view both counts are 0 and `partialLayout` is false.
std::unique_ptr<TraceArgsDictionary> BuildLayoutBeginTraceArgs(FrameView* view) {
  auto data = std::make_unique<TraceArgsDictionary>();
  int32_t dirty = 0;
  int32_t total = 0;
  bool partial = false;
  // Pending subtree roots mean that only parts of the tree are to be laid out. The roots then do
  // the counting themselves, and the full walk below is skipped.
  if (view != nullptr && !view->subtree_roots().IsEmpty()) {
    view->subtree_roots().CountObjectsNeedingLayout(&dirty, &total);
    partial = true;
  } else if (view != nullptr && view->document() != nullptr) {
    const LayoutNode* root = view->document()->layout_view();
    // Passing the root to NextInPreOrder bounds the walk to its subtree. A document without a
    // layout view gives a null root, so the loop does not run and both counts stay 0.
    for (const LayoutNode* at = root; at != nullptr; at = at->NextInPreOrder(root)) {
      ++total;
      // The mask covers several bits, and a node with two of them set still counts once. A tree of
      // 5 nodes of which 2 are marked gives `dirtyObjects` 2 and `totalObjects` 5.
      if ((at->flags_a() & runtime_base::LayoutNodeBase::kNeedsLayoutMask) != 0) ++dirty;
    }
  }
  data->SetInt("dirtyObjects", dirty);
  data->SetInt("totalObjects", total);
  data->SetBool("partialLayout", partial);
  SetFrame(data.get(), view != nullptr ? view->frame() : nullptr);
  AddScriptStackToTraceArgs(data.get());
  return data;
}

// The quad and the root's node id are written together or not at all: a null root, or one that
// yields no quads, returns an empty dictionary rather than a null pointer.
std::unique_ptr<TraceArgsDictionary> BuildLayoutEndTraceArgs(LayoutNode* root) {
  auto data = std::make_unique<TraceArgsDictionary>();
  if (root == nullptr) return data;
  std::vector<runtime_base::LayoutQuad> quads;
  root->QuadsInDocument(&quads);
  if (quads.empty()) return data;
  // A layout node can yield several quads; only the first is recorded. The reference points into
  // the vector, which must not change until the corners have been copied.
  const runtime_base::LayoutQuad& first = quads.front();
  FloatQuad quad{{first.p1.x, first.p1.y},
                 {first.p2.x, first.p2.y},
                 {first.p3.x, first.p3.y},
                 {first.p4.x, first.p4.y}};
  AddQuadToTraceArgs(data.get(), "root", quad);
  AddGeneratingNodeToTraceArgs(data.get(), root, keys::kLayoutRootNodeId, nullptr);
  return data;
}

// Two nodes go into one dictionary, so the container has a key of its own and is written without a
// name. The usual node keys describe the invalidated node.
std::unique_ptr<TraceArgsDictionary> BuildPaintInvalidationTraceArgs(
    const LayoutNode* layout_node, const LayoutNode* paint_container) {
  auto data = std::make_unique<TraceArgsDictionary>();
  SetFrame(data.get(), FrameOfLayoutNode(layout_node));
  AddGeneratingNodeToTraceArgs(data.get(), paint_container, keys::kPaintContainerNodeId, nullptr);
  AddGeneratingNodeToTraceArgs(data.get(), layout_node, keys::kNodeId, keys::kNodeName);
  return data;
}

// The reason text is fixed, because this event has a single cause; the caller supplies only the
// node.
std::unique_ptr<TraceArgsDictionary> BuildScrollInvalidationTraceArgs(
    const LayoutNode* layout_node) {
  static constexpr char kScrollReason[] = "Scroll with viewport-constrained element";
  auto data = std::make_unique<TraceArgsDictionary>();
  SetFrame(data.get(), FrameOfLayoutNode(layout_node));
  data->SetString(keys::kReason, base::StringSpan(kScrollReason));
  AddGeneratingNodeToTraceArgs(data.get(), layout_node, keys::kNodeId, keys::kNodeName);
  AddUngatedScriptStackToTraceArgs(data.get());
  return data;
}

// `clip` is in the coordinates of `layout_node` and is recorded in those of the root frame. A null
// node gives the quad that MapRectToRootFrameQuad returns for it, so the `clip` key is still
// present.
std::unique_ptr<TraceArgsDictionary> BuildPaintTraceArgs(const LayoutNode* layout_node,
                                                         const runtime_base::SubpixelRect& clip,
                                                         int32_t layer_id) {
  auto data = std::make_unique<TraceArgsDictionary>();
  SetFrame(data.get(), FrameOfLayoutNode(layout_node));
  AddQuadToTraceArgs(data.get(), "clip", MapRectToRootFrameQuad(layout_node, clip));
  AddGeneratingNodeToTraceArgs(data.get(), layout_node, keys::kNodeId, nullptr);
  data->SetInt("layerId", layer_id);
  AddScriptStackToTraceArgs(data.get());
  return data;
}

std::unique_ptr<TraceArgsDictionary> BuildLayoutNodeTraceArgs(const LayoutNode* layout_node) {
  auto data = std::make_unique<TraceArgsDictionary>();
  SetFrame(data.get(), FrameOfLayoutNode(layout_node));
  AddGeneratingNodeToTraceArgs(data.get(), layout_node, keys::kNodeId, nullptr);
  return data;
}

// No frame is recorded here, only the node and, where there is one, the URL.
std::unique_ptr<TraceArgsDictionary> BuildImagePaintTraceArgs(const LayoutNode* layout_node,
                                                              const ComputedImage* image) {
  auto data = std::make_unique<TraceArgsDictionary>();
  AddGeneratingNodeToTraceArgs(data.get(), layout_node, keys::kNodeId, nullptr);
  // Two tests are needed: the image may not be a StyleImage at all, and a StyleImage may have no
  // content yet. In both cases the URL key is left out.
  const StyleImage* cached = image != nullptr ? image->AsStyleImage() : nullptr;
  if (cached != nullptr && cached->Content() != nullptr) {
    SetText(data.get(), keys::kUrl, cached->Url().string());
  }
  return data;
}

// Takes the image by reference and does not look at its content, so unlike
// BuildImagePaintTraceArgs it writes the URL in every case.
std::unique_ptr<TraceArgsDictionary> BuildImageResourcePaintTraceArgs(
    const LayoutNode* layout_node, const StyleImage& cached_image) {
  auto data = std::make_unique<TraceArgsDictionary>();
  AddGeneratingNodeToTraceArgs(data.get(), layout_node, keys::kNodeId, nullptr);
  SetText(data.get(), keys::kUrl, cached_image.Url().string());
  return data;
}

// The request id is what ties this event to the later response, data and finish events of the same
// load, so all of them derive it through RequestIdText.
std::unique_ptr<TraceArgsDictionary> BuildSendRequestTraceArgs(uint32_t identifier,
                                                               InProcessFrame* frame,
                                                               const FetchRequestInfo& request) {
  auto data = std::make_unique<TraceArgsDictionary>();
  SetText(data.get(), keys::kRequestId, RequestIdText(identifier));
  SetFrame(data.get(), frame);
  SetText(data.get(), keys::kUrl, request.url);
  SetText(data.get(), "requestMethod", request.method);
  // A priority outside 0 to 4 leaves the key out here, whereas BuildResourcePriorityTraceArgs
  // writes an empty text for it.
  if (const char* priority = PriorityText(request.priority)) {
    data->SetString(keys::kPriority, base::StringSpan(priority));
  }
  AddScriptStackToTraceArgs(data.get());
  return data;
}

// The priority is this event's whole subject, so its key is written even for an unknown value: 3
// gives "High" and 9 gives an empty text.
std::unique_ptr<TraceArgsDictionary> BuildResourcePriorityTraceArgs(uint32_t identifier,
                                                                    int32_t priority) {
  auto data = std::make_unique<TraceArgsDictionary>();
  SetText(data.get(), keys::kRequestId, RequestIdText(identifier));
  const char* text = PriorityText(priority);
  data->SetString(keys::kPriority, base::StringSpan(text != nullptr ? text : ""));
  return data;
}

// The timing fields go into a nested dictionary, which exists only when the response carries a
// timing record. A reader must therefore expect the `timing` key to be absent.
std::unique_ptr<TraceArgsDictionary> BuildReceiveResponseTraceArgs(
    uint32_t identifier, InProcessFrame* frame, const FetchResponseInfo& response) {
  auto data = std::make_unique<TraceArgsDictionary>();
  SetText(data.get(), keys::kRequestId, RequestIdText(identifier));
  SetFrame(data.get(), frame);
  data->SetInt("statusCode", response.HttpStatusCode());
  SetText(data.get(), "mimeType", response.mime_type);
  data->SetDouble(keys::kEncodedDataLength, static_cast<double>(response.encoded_data_length));
  data->SetBool("fromCache", response.from_disk_cache);
  data->SetBool("fromServiceWorker", response.from_worker != 0);
  if (response.timing != nullptr) {
    // Until EndDict, everything written to `data` goes into the nested dictionary. A field meant
    // for the response itself must be placed outside this pair.
    data->BeginDict("timing");
    AddResourceTimingToTraceArgs(*response.timing, data.get());
    data->EndDict();
  }
  return data;
}

// Writes into whatever dictionary is currently open and neither opens nor closes one;
// BuildReceiveResponseTraceArgs does that around the call.
void AddResourceTimingToTraceArgs(const LoadTimingRecord& timing, TraceArgsDictionary* data) {
  // The moments relative to the start, in the record's member order 1-6, 12, 13, 7-11.
  struct Moment {
    const char* key;
    // The number handed to Relative(), not the row in the table: `workerStart` is the seventh
    // entry but reads mark 12.
    int32_t mark;
  };
  static constexpr Moment kMoments[] = {
      {"proxyStart", 1},   {"proxyEnd", 2},   {"dnsStart", 3},          {"dnsEnd", 4},
      {"connectStart", 5}, {"connectEnd", 6}, {"workerStart", 12},      {"workerReady", 13},
      {"sendStart", 7},    {"sendEnd", 8},    {"receiveHeadersEnd", 9}, {"sslStart", 10},
      {"sslEnd", 11}};
  // The base time is written next to the relative moments so that a reader can place them on an
  // absolute time line.
  data->SetDouble("requestTime", timing.base_time);
  for (const Moment& moment : kMoments) data->SetDouble(moment.key, timing.Relative(moment.mark));
  // The two push marks are written as stored, without passing through Relative() as the moments
  // above do.
  data->SetDouble("pushStart", timing.marks[14]);
  data->SetDouble("pushEnd", timing.marks[15]);
}

// Carries the length passed for this one event as an integer; nothing is added up here. The
// response and finish events write the same key as a double.
std::unique_ptr<TraceArgsDictionary> BuildReceivedDataTraceArgs(uint32_t identifier,
                                                                InProcessFrame* frame,
                                                                int32_t encoded_data_length) {
  auto data = std::make_unique<TraceArgsDictionary>();
  SetText(data.get(), keys::kRequestId, RequestIdText(identifier));
  SetFrame(data.get(), frame);
  data->SetInt(keys::kEncodedDataLength, encoded_data_length);
  return data;
}

// Both lengths are 64-bit and are written as doubles, which hold whole numbers exactly up to 2 to
// the power of 53.
std::unique_ptr<TraceArgsDictionary> BuildResourceFinishTraceArgs(uint32_t identifier,
                                                                  double finish_time, bool failed,
                                                                  int64_t encoded_length,
                                                                  int64_t decoded_length) {
  auto data = std::make_unique<TraceArgsDictionary>();
  SetText(data.get(), keys::kRequestId, RequestIdText(identifier));
  data->SetBool("didFail", failed);
  data->SetDouble(keys::kEncodedDataLength, static_cast<double>(encoded_length));
  data->SetDouble("decodedBodyLength", static_cast<double>(decoded_length));
  // A finish time of 0 stands for no known time, so the key is dropped rather than recording a
  // false moment.
  if (finish_time != 0) data->SetDouble("finishTime", finish_time);
  return data;
}

// For a worker, a null context or a document without a frame, the frame key is left out, not
// written for a null frame.
std::unique_ptr<TraceArgsDictionary> BuildTimerTraceArgs(const ExecutionContext* context,
                                                         int32_t timer_id) {
  auto data = std::make_unique<TraceArgsDictionary>();
  data->SetInt(keys::kTimerId, timer_id);
  if (InProcessFrame* frame = FrameOfContext(context)) SetFrame(data.get(), frame);
  return data;
}

// Treats the frame as the timer builder does, but also records the script stack.
std::unique_ptr<TraceArgsDictionary> BuildIdleCallbackTraceArgs(const ExecutionContext* context,
                                                                int32_t callback_id) {
  auto data = std::make_unique<TraceArgsDictionary>();
  data->SetInt(keys::kId, callback_id);
  if (InProcessFrame* frame = FrameOfContext(context)) SetFrame(data.get(), frame);
  AddScriptStackToTraceArgs(data.get());
  return data;
}

// Serves documents and workers alike. A document is identified by its frame and a worker by the
// address of its global scope, so at most one of the two keys appears.
std::unique_ptr<TraceArgsDictionary> BuildContextCallbackTraceArgs(const ExecutionContext* context,
                                                                   int32_t id) {
  auto data = std::make_unique<TraceArgsDictionary>();
  data->SetInt(keys::kId, id);
  if (context != nullptr && context->IsDocument()) {
    if (InProcessFrame* frame = FrameOfContext(context)) SetFrame(data.get(), frame);
  } else if (dynamic_cast<const WorkerGlobalScope*>(context) != nullptr) {
    SetText(data.get(), "workerScope", AddressText(context));
  }
  AddScriptStackToTraceArgs(data.get());
  return data;
}

std::unique_ptr<TraceArgsDictionary> BuildScriptPositionTraceArgs(const std::string& url,
                                                                  int32_t line, int32_t column) {
  auto data = std::make_unique<TraceArgsDictionary>();
  SetText(data.get(), keys::kUrl, url);
  data->SetInt(keys::kLineNumber, line + 1);
  data->SetInt(keys::kColumnNumber, column + 1);
  return data;
}

std::unique_ptr<TraceArgsDictionary> BuildCompileScriptTraceArgs(InProcessFrame* frame,
                                                                 const std::string& url,
                                                                 int32_t line, int32_t column) {
  // The position builder already does the shift to one-based numbers, so line and column go
  // through unchanged here.
  std::unique_ptr<TraceArgsDictionary> data = BuildScriptPositionTraceArgs(url, line, column);
  SetFrame(data.get(), frame);
  AddScriptStackToTraceArgs(data.get());
  return data;
}

std::unique_ptr<TraceArgsDictionary> BuildParseScriptTraceArgs(uint32_t identifier,
                                                               const std::string& url) {
  auto data = std::make_unique<TraceArgsDictionary>();
  SetText(data.get(), keys::kRequestId, RequestIdText(identifier));
  SetText(data.get(), keys::kUrl, url);
  return data;
}

// Describes the function that really runs: for a bound function, name, script id, URL and line
// come from its target. The column is not recorded.
std::unique_ptr<TraceArgsDictionary> BuildFunctionCallTraceArgs(const ExecutionContext* context,
                                                                v8::Local<v8::Function> function) {
  auto data = std::make_unique<TraceArgsDictionary>();
  SetFrame(data.get(), FrameOfContext(context));
  if (function.IsEmpty()) return data;
  v8::Isolate* isolate = function->GetIsolate();
  // Frees the local handles created below when the builder returns, so that frequent calls do not
  // pile them up in the caller's scope.
  v8::HandleScope scope(isolate);
  v8::Local<v8::Function> named = function;
  // For a function that is not bound, V8 returns undefined here, so the IsFunction test tells the
  // two cases apart. Only one level of binding is undone.
  v8::Local<v8::Value> target = function->GetBoundFunction();
  if (target->IsFunction()) named = target.As<v8::Function>();
  v8::Local<v8::Value> name = named->GetDebugName();
  if (name->IsString()) {
    // Utf8Value holds a null pointer when the conversion fails, hence the fallback to an empty
    // text. The length is passed explicitly, so the name does not depend on a terminating zero.
    v8::String::Utf8Value text(isolate, name);
    data->SetString(keys::kFunctionName, base::StringSpan(*text != nullptr ? *text : "",
                                                          static_cast<uint64_t>(text.length())));
  }
  std::unique_ptr<ScriptSourceLocation> location = ScriptSourceLocation::FromFunction(named);
  SetText(data.get(), keys::kScriptId, std::to_string(location->script_id()));
  SetText(data.get(), keys::kUrl, location->url());
  // Written as the location reports it; the shift by one in BuildScriptPositionTraceArgs does not
  // apply here.
  data->SetInt(keys::kLineNumber, location->line_number());
  return data;
}

// Off the main thread the instance counts are left out, while the heap size is still written. A
// reader must not take a missing count for zero.
std::unique_ptr<TraceArgsDictionary> BuildCountersTraceArgs() {
  auto data = std::make_unique<TraceArgsDictionary>();
  if (OnMainThread()) {
    for (const LiveInstanceCountKey& count : kLiveInstanceCountKeys) {
      data->SetInt(count.key, runtime_base::ReadInstanceCounter(count.kind));
    }
  }
  double used = 0;
  // A thread may have no script isolate; the size is then recorded as 0, so the key is present on
  // every thread.
  if (v8::Isolate* isolate = runtime_base::CurrentScriptIsolateIfAny()) {
    v8::HeapStatistics statistics;
    isolate->GetHeapStatistics(&statistics);
    used = static_cast<double>(statistics.used_heap_size());
  }
  data->SetDouble("jsHeapSizeUsed", used);
  return data;
}

std::unique_ptr<TraceArgsDictionary> BuildFrameTraceArgs(InProcessFrame* frame) {
  auto data = std::make_unique<TraceArgsDictionary>();
  SetFrame(data.get(), frame);
  AddScriptStackToTraceArgs(data.get());
  return data;
}

// A null frame is accepted: `isMainFrame` is then false and the page text is made from a null
// address.
std::unique_ptr<TraceArgsDictionary> BuildLoadMarkTraceArgs(InProcessFrame* frame) {
  auto data = std::make_unique<TraceArgsDictionary>();
  data->SetBool("isMainFrame", frame != nullptr && frame->IsMainFrame());
  // The page is identified by the address of the frame's local root, as in
  // BuildFrameTreeTraceArgs, so frames under the same local root share one page value.
  SetText(data.get(), keys::kPage, AddressText(frame != nullptr ? frame->LocalRoot() : nullptr));
  return data;
}

// Needs no document: the label is written first, and the frame only if the context has one.
std::unique_ptr<TraceArgsDictionary> BuildTimeStampTraceArgs(const ExecutionContext* context,
                                                             const RefString& label) {
  auto data = std::make_unique<TraceArgsDictionary>();
  SetText(data.get(), "message", label);
  if (InProcessFrame* frame = FrameOfContext(context)) SetFrame(data.get(), frame);
  return data;
}

// The thread id is 64-bit and is written as a double, so it is exact only up to 2 to the power of
// 53.
std::unique_ptr<TraceArgsDictionary> BuildWorkerTraceArgs(const RefString& session_id,
                                                          const RefString& worker_id,
                                                          uint64_t worker_thread_id) {
  auto data = std::make_unique<TraceArgsDictionary>();
  SetText(data.get(), keys::kCaptureId, session_id);
  SetText(data.get(), keys::kWorkerId, worker_id);
  data->SetDouble("workerThreadId", static_cast<double>(worker_thread_id));
  return data;
}

// Records the subtree as a flat list in which a parent comes before its children; the parent
// address in an entry restores the nesting. A null frame gives an empty list.
std::unique_ptr<TraceArgsDictionary> BuildFrameTreeTraceArgs(const RefString& session_id,
                                                             InProcessFrame* frame) {
  auto data = std::make_unique<TraceArgsDictionary>();
  SetText(data.get(), keys::kCaptureId, session_id);
  SetText(data.get(), keys::kPage, AddressText(frame != nullptr ? frame->LocalRoot() : nullptr));
  data->BeginList(keys::kFrames);
  // Tree order below `frame`: first child, else next sibling, else the next sibling of the
  // nearest ancestor that has one, never leaving `frame`'s subtree.
  for (InProcessFrame* at = frame; at != nullptr;) {
    data->BeginDictInList();
    AddFrameToTraceArgs(data.get(), at);
    data->EndDict();
    if (at->first_child() != nullptr) {
      at = at->first_child();
      continue;
    }
    while (at != nullptr && at != frame && at->next_sibling() == nullptr) at = at->parent();
    // The test against `frame` keeps the walk from moving on to siblings of the start frame, which
    // lie outside the requested subtree.
    at = at == nullptr || at == frame ? nullptr : at->next_sibling();
  }
  data->EndList();
  return data;
}

// The frame must not be null. The fields go into the dictionary that is currently open, which lets
// BuildFrameTreeTraceArgs use this for list entries.
void AddFrameToTraceArgs(TraceArgsDictionary* data, InProcessFrame* frame) {
  SetFrame(data, frame);
  Document* document = frame->document();
  std::string url = document != nullptr ? document->url() : std::string();
  // Drops the fragment, so "page#part" is recorded as "page". Without a '#', find returns npos and
  // substr keeps the whole text.
  url = url.substr(0, url.find('#'));
  SetText(data, keys::kUrl, url);
  SetText(data, "name", frame->tree().name);
  // A frame with no owner element, such as a top-level one, has no node id in its entry.
  if (Element* owner_element = frame->OwnerElement()) {
    SetNodeIdentity(data, owner_element, keys::kNodeId, nullptr);
  }
  if (InProcessFrame* parent = frame->parent()) SetText(data, keys::kParent, AddressText(parent));
}

// The sequence number is written as text, not as a number. Without an effect only id and state
// appear; the name needs an effect, and the node needs a keyframe effect that has a target.
std::unique_ptr<TraceArgsDictionary> BuildAnimationTraceArgs(const Animation& animation) {
  auto data = std::make_unique<TraceArgsDictionary>();
  SetText(data.get(), keys::kId, std::to_string(animation.sequence_number()));
  data->SetString("state", base::StringSpan(PlayStateKeyword(animation.play_state())));
  if (AnimationEffect* effect = animation.effect()) {
    SetText(data.get(), "name", animation.id());
    if (effect->IsKeyframeEffect()) {
      Element* target = effect->EffectTarget();
      if (target != nullptr) SetNodeIdentity(data.get(), target, keys::kNodeId, keys::kNodeName);
    }
  }
  return data;
}

// The start line is written as given, with no shift. A null document still yields a URL key with
// an empty text and a frame entry for a null frame.
std::unique_ptr<TraceArgsDictionary> BuildParseMarkupTraceArgs(Document* document,
                                                               int32_t start_line) {
  auto data = std::make_unique<TraceArgsDictionary>();
  data->SetInt(keys::kStartLine, start_line);
  SetFrame(data.get(), document != nullptr ? document->frame() : nullptr);
  SetText(data.get(), keys::kUrl, document != nullptr ? document->url() : std::string());
  AddScriptStackToTraceArgs(data.get());
  return data;
}

}  // namespace engine
