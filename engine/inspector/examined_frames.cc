#include "engine/inspector/examined_frames.h"

#include <unistd.h>

#include <string>

#include "base/text/number_conversion.h"
#include "base/time/time_values.h"
#include "base/trace/trace_argument.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_event.h"
#include "base/trace/trace_recorder.h"
#include "base/trace/traced_value.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/frame_id_registry.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/protocol_value.h"

namespace engine {
namespace {

// The next frame after `frame` in tree order without leaving `root`'s subtree.
InProcessFrame* NextInTree(InProcessFrame* frame, InProcessFrame* root) {
  if (frame->first_child() != nullptr) return frame->first_child();
  for (InProcessFrame* at = frame; at != nullptr && at != root; at = at->parent()) {
    if (at->next_sibling() != nullptr) return at->next_sibling();
  }
  return nullptr;
}

uint32_t ProcessNumber() {
  static const uint32_t number = static_cast<uint32_t>(getpid());
  return number;
}

}  // namespace

std::vector<InProcessFrame*> InspectedFrames::Frames() const {
  std::vector<InProcessFrame*> frames;
  if (root_ == nullptr) return frames;
  for (InProcessFrame* frame = root_; frame != nullptr; frame = NextInTree(frame, root_)) {
    if (frame != root_ && frame->is_detached()) continue;
    frames.push_back(frame);
  }
  return frames;
}

InProcessFrame* InspectedFrames::FrameWithSecurityOrigin(const RefString& origin) const {
  std::string text = RefStringToUtf8(origin);
  for (InProcessFrame* frame : Frames()) {
    if (frame->document() != nullptr && frame->document()->origin().ToString() == text) {
      return frame;
    }
  }
  return nullptr;
}

RefString MakeProtocolIdentifier(uint32_t counter) {
  std::string text = std::to_string(ProcessNumber()) + "." + std::to_string(counter);
  return MakeProtocolText(text.c_str());
}

RefString ProtocolIdOfFrame(const InProcessFrame* frame) {
  return MakeProtocolIdentifier(FrameIdRegistry::Instance().IdForFrame(frame));
}

InProcessFrame* ParseProtocolIdentifier(const InspectedFrames& frames, const RefString& text) {
  if (text.IsNull()) return nullptr;
  std::string utf8 = RefStringToUtf8(text);
  size_t dot = utf8.find('.');
  if (dot == std::string::npos) return nullptr;
  uint64_t number = 0;
  if (!base::ParseUint64(base::StringSpan(utf8.data() + dot + 1, utf8.size() - dot - 1), &number)) {
    return nullptr;
  }
  if (number == 0 || number > UINT32_MAX) return nullptr;
  const Frame* named = FrameIdRegistry::Instance().FrameForId(static_cast<uint32_t>(number));
  if (named == nullptr) return nullptr;
  for (InProcessFrame* frame : frames.Frames()) {
    if (frame == named) return frame;
  }
  return nullptr;
}

base::RecordedEventHandle EmitInstantTraceEvent(const base::TraceCategory* category,
                                                const char* name,
                                                std::unique_ptr<base::TracedValue> data) {
  return EmitInstantTraceEventAt(category, name, std::move(data), base::CurrentTraceThreadId(),
                                 base::MonotonicTime::Now().ToMicroseconds());
}

base::RecordedEventHandle EmitInstantTraceEventAt(const base::TraceCategory* category,
                                                  const char* name,
                                                  std::unique_ptr<base::TracedValue> data,
                                                  int32_t thread_id, int64_t timestamp) {
  const char* names[] = {"data"};
  uint8_t types[] = {base::kTraceArgObject};
  base::TraceArgumentValue values[] = {base::TraceArgumentValue::FromUint(0)};
  std::unique_ptr<base::TraceArgumentObject> objects[] = {std::move(data)};
  return base::GetTraceRecorder()->AddTraceEvent('I', category, name, nullptr, 0, 0, thread_id,
                                                 timestamp, 1, names, types, values, objects,
                                                 base::kTraceFlagScopeThread);
}

}  // namespace engine
