/*
 * Turns frames, layout nodes and the running script into trace arguments.
 * BuildLayoutInvalidationTraceArgs makes a dictionary and fills it in order: frame address,
 * generating node, reason, script stack. The other writers add to a dictionary that the caller
 * owns. Of the two stack writers, one checks its trace category first and also takes a profiler
 * sample; the other does neither.
 */
#include "engine/frame/frame_trace_args.h"

#include <inttypes.h>
#include <stdio.h>
#include <string.h>
#include <v8-profiler.h>

#include <string>
#include <utility>

#include "base/trace/trace_category.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/process/script_engine_support.h"

namespace engine {

RefString AddressText(const void* object) {
  // Room enough for a 64-bit address: 2 characters of prefix, up to 16 digits and the terminator
  // make 19.
  char text[32];
  snprintf(text, sizeof(text), "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(object));
  RefString result;
  MakeRefStringFromUtf8(&result, text, strlen(text));
  return result;
}

InProcessFrame* FrameOfLayoutNode(const LayoutNode* layout_node) {
  if (layout_node == nullptr) return nullptr;
  Node* node = layout_node->GetNode();
  Document* document = node != nullptr ? node->document() : layout_node->GetDocument();
  // Only a layout node without a node borrows its parent's document; one whose node has no
  // document gives null.
  if (document == nullptr && node == nullptr && layout_node->Parent() != nullptr) {
    document = layout_node->Parent()->GetDocument();
  }
  return document != nullptr ? document->frame() : nullptr;
}

void AddGeneratingNodeToTraceArgs(TraceArgsDictionary* data, const LayoutNode* layout_node,
                                  const char* id_key, const char* name_key) {
  Node* node = nullptr;
  for (const LayoutNode* at = layout_node; at != nullptr && node == nullptr; at = at->Parent()) {
    if (at->IsAnonymous()) continue;
    Node* own = at->GetNode();
    if (own == nullptr) continue;
    // A pseudo-element without a parent or host leaves node null, and the climb goes on.
    node = own->PseudoElementKind() != 0 ? own->ParentOrShadowHostNode() : own;
  }
  if (node == nullptr) return;
  data->SetInt(id_key, static_cast<int32_t>(NodeIdRegistry::Get().IdForNode(node)));
  if (name_key == nullptr) return;
  const std::string name = node->DebugName();
  data->SetString(name_key, base::StringSpan(name));
}

void AddScriptStackToTraceArgs(TraceArgsDictionary* data) {
  // The category is looked up once, but its flags are read on each call, so switching it on or off
  // later takes effect.
  static const base::TraceCategory* const category =
      base::GetCategoryEnabled(kScriptStackTraceCategory);
  if (category->flags() == 0) return;
  std::unique_ptr<ScriptSourceLocation> location = CaptureSourceLocation(nullptr);
  location->WriteToTraceArgumentPayload(data, trace_keys::kStackTrace);
  location.reset();
  if (v8::Isolate* isolate = runtime_base::CurrentScriptIsolateIfAny()) {
    v8::CpuProfiler::CollectSample(isolate);
  }
}

void AddUngatedScriptStackToTraceArgs(TraceArgsDictionary* data) {
  std::unique_ptr<ScriptStackTrace> trace = CaptureScriptStackTrace(false);
  // Without a usable trace, a location with an empty address and zero positions is made, so there
  // is an object to write through in both cases. Just one branch runs, so trace is moved once.
  std::unique_ptr<ScriptSourceLocation> location =
      trace != nullptr && !trace->IsEmpty()
          ? ScriptSourceLocation::FromStackTrace(std::move(trace))
          : ScriptSourceLocation::Create(RefString(), 0, 0, std::move(trace), 0);
  location->WriteToTraceArgumentPayload(data, trace_keys::kStackTrace);
}

std::unique_ptr<TraceArgsDictionary> BuildLayoutInvalidationTraceArgs(const LayoutNode* layout_node,
                                                                      const char* reason) {
  auto data = std::make_unique<TraceArgsDictionary>();
  // The named string has to outlive the span over it that SetString reads.
  const std::string frame = RefStringToUtf8(AddressText(FrameOfLayoutNode(layout_node)));
  data->SetString(trace_keys::kFrame, base::StringSpan(frame));
  AddGeneratingNodeToTraceArgs(data.get(), layout_node, trace_keys::kNodeId, trace_keys::kNodeName);
  data->SetString(trace_keys::kReason, base::StringSpan(reason != nullptr ? reason : ""));
  AddUngatedScriptStackToTraceArgs(data.get());
  return data;
}

}  // namespace engine
