/*
 * Takes the one control message that carries the preference list and keeps a clone of it,
 * replacing the earlier one, so a pointer from list() holds only until the next list arrives.
 */
#include "app/host/page_side/preference_list_receiver.h"

#include "app/messages/host_message_kinds.h"
#include "runtime_base/ipc/message_dispatch.h"

namespace app {

bool PreferenceListReceiver::OnControlMessageReceived(const runtime_base::HostMessage& message) {
  if (message.type() != PreferenceListMessage::kType) return false;
  KILN_DISPATCH_HOST_MESSAGE(PreferenceListMessage, message, this,
                             &PreferenceListReceiver::OnPreferenceList);
  return true;
}

void PreferenceListReceiver::SetList(const base::ValueList& list) { list_ = list.Clone(); }

}  // namespace app
