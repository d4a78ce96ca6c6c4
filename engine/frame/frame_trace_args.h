// The trace-argument writers that the frame view and the inspector's builders share: the key texts
// (one per kind of value), the identity text of an object, the node a layout node stands for, the
// script stack (gated by its own category, or written whenever script runs) and the arguments of
// a layout invalidation. The inspector's builders (engine/inspector/trace_event_args.h) are written
// over these; the frame view calls them directly, so they live here, below the inspector.
//
//   std::unique_ptr<TraceArgsDictionary> data = BuildLayoutInvalidationTraceArgs(node, "resized");
//   AddScriptStackToTraceArgs(data.get());  // only while kScriptStackTraceCategory is on
//
// Main thread.

#ifndef ENGINE_FRAME_FRAME_TRACE_ARGS_H_
#define ENGINE_FRAME_FRAME_TRACE_ARGS_H_

#include <memory>

#include "base/trace/traced_value.h"
#include "engine/heap/ref_string.h"

namespace engine {

class InProcessFrame;
class LayoutNode;

// The platform library's trace-argument writer is the dictionary the builders fill.
using TraceArgsDictionary = base::TracedValue;

// The key texts, one per kind of value, shared by every builder.
namespace trace_keys {
inline constexpr char kFrame[] = "frame";
inline constexpr char kPage[] = "page";
inline constexpr char kParent[] = "parent";
inline constexpr char kNodeId[] = "nodeId";
inline constexpr char kNodeName[] = "nodeName";
inline constexpr char kPaintContainerNodeId[] = "paintId";
inline constexpr char kLayoutRootNodeId[] = "layoutRootId";
inline constexpr char kReason[] = "reason";
inline constexpr char kStackTrace[] = "stackTrace";
inline constexpr char kRequestId[] = "requestId";
inline constexpr char kUrl[] = "url";
inline constexpr char kFunctionName[] = "functionName";
inline constexpr char kScriptId[] = "scriptId";
inline constexpr char kLineNumber[] = "lineNumber";
inline constexpr char kColumnNumber[] = "columnNumber";
inline constexpr char kEncodedDataLength[] = "encodedDataLength";
inline constexpr char kId[] = "id";
inline constexpr char kTimerId[] = "timerId";
inline constexpr char kPriority[] = "priority";
inline constexpr char kStartLine[] = "startLine";
inline constexpr char kEndLine[] = "endLine";
// The identifier of a trace capture (the tracing session of a page or worker).
inline constexpr char kCaptureId[] = "captureId";
inline constexpr char kWorkerId[] = "workerId";
inline constexpr char kFrames[] = "frames";
}  // namespace trace_keys

// The category whose flag lets AddScriptStackToTraceArgs write the stack.
inline constexpr char kScriptStackTraceCategory[] = "kiln.timeline.stack";

// The identity text of an address ("0x" and lower-case hexadecimal digits; null gives "0x0").
RefString AddressText(const void* object);

// The frame of a layout node: that of its document (for a node-less layout node, its own or its
// parent's document); null when there is none.
InProcessFrame* FrameOfLayoutNode(const LayoutNode* layout_node);

// Writes the id (and, when `name_key` is not null, the tracing name) of the node that generated
// `layout_node`: the nearest layout node up the layout tree that has a node, a pseudo-element
// standing for its parent element. Nothing for a null layout node or when no node is found.
void AddGeneratingNodeToTraceArgs(TraceArgsDictionary* data, const LayoutNode* layout_node,
                                  const char* id_key, const char* name_key);

// While the stack category is on: writes the running script's top frame under the stack key and
// has the script engine take one profiler sample. Nothing at all without script on the stack.
void AddScriptStackToTraceArgs(TraceArgsDictionary* data);

// Writes the running script's top frame under the stack key whatever the stack category says,
// and takes no profiler sample: for the invalidation events, whose own category already decided.
// Nothing without script on the stack.
void AddUngatedScriptStackToTraceArgs(TraceArgsDictionary* data);

// The arguments of a layout invalidation: the frame of the layout node's document, the id and
// tracing name of the node it stands for, the reason and, while script runs, the script stack.
std::unique_ptr<TraceArgsDictionary> BuildLayoutInvalidationTraceArgs(const LayoutNode* layout_node,
                                                                      const char* reason);

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_TRACE_ARGS_H_
