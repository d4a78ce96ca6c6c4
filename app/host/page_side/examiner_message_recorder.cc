#include "app/host/page_side/examiner_message_recorder.h"

#include "app/messages/host_message_kinds.h"
#include "runtime_base/ipc/message_dispatch.h"

namespace app {

InspectorMessageRecorder::InspectorMessageRecorder(runtime_base::PageFrame* frame)
    : FrameObserver(frame) {}

bool InspectorMessageRecorder::OnMessageReceived(const runtime_base::HostMessage& message) {
  switch (message.type()) {
    case InspectorInputMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(InspectorInputMessage, message, this,
                                 &InspectorMessageRecorder::OnInput);
      return true;
    case InspectorStopMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(InspectorStopMessage, message, this,
                                 &InspectorMessageRecorder::OnStop);
      return true;
    case PreferenceTextMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(PreferenceTextMessage, message, this,
                                 &InspectorMessageRecorder::OnPreferenceText);
      return true;
    default:
      return false;
  }
}

void InspectorMessageRecorder::OnInput(int32_t kind, int32_t modifiers, double time_stamp, float x,
                                       float y, int32_t key_code) {
  input_events_.push_back({kind, modifiers, time_stamp, x, y, key_code});
}

}  // namespace app
