/*
 * Carries inspection traffic between client sessions and the page processes they inspect. A
 * session is kept in one map under its number, with the agent host it targets and the callback
 * that reaches its client, and the later calls find it there. Client text is tried on the
 * application's own command handler first and goes to the page only when that gives no reply.
 * Texts from a page come back through OnPageMessage, which checks that the session belongs to the
 * sending page before passing them on.
 */
#include "app/services/inspection/page_inspection_relay.h"

#include <memory>
#include <utility>

#include "app/messages/host_message_kinds.h"
#include "app/services/inspection/remote_debugging_port.h"
#include "base/values/json_reader.h"
#include "base/values/json_writer.h"
#include "base/values/value_dictionary.h"

namespace app {

namespace {

std::string JsonText(const base::Value& value) {
  std::string text;
  (void)base::JsonWriter::WriteDefault(value, &text);
  return text;
}

}  // namespace

PageInspectionRelay* PageInspectionRelay::Get() {
  static auto* relay = new PageInspectionRelay();
  return relay;
}

// The page is looked up by serial on each call and no pointer to it is stored in the session, so a
// page that has gone away shows up as null. Callers must test for that.
runtime_base::HostedPageContents* PageInspectionRelay::PageOf(const Session& session) const {
  return runtime_base::HostedPageContents::FromAgentSerial(session.host->entry()->serial());
}

void PageInspectionRelay::OpenSession(uint64_t session,
                                      base::RefPtr<runtime_base::InspectionAgentHost> host,
                                      runtime_base::InspectionSessionSender send) {
  // Opening a number that is already in the map overwrites its host and sender in place.
  Session& opened = sessions_[session];
  opened.host = std::move(host);
  opened.send = std::move(send);
  runtime_base::HostedPageContents* page = PageOf(opened);
  // A page whose process is not there yet hears of the session with its first message.
  if (page != nullptr) {
    (void)page->Send(std::make_unique<InspectionOpenMessage>(page->routing_id(), session));
  }
}

void PageInspectionRelay::HandleSessionMessage(uint64_t session, std::string text) {
  auto found = sessions_.find(session);
  if (found == sessions_.end()) return;
  const Session& target = found->second;
  std::unique_ptr<base::Value> value = base::ReadJson(text);
  // Points into value, so value must stay alive until the id is read for the error at the end. It
  // stays null when the text is not JSON or not a dictionary.
  const base::ValueDictionary* command = nullptr;
  if (value != nullptr && value->AsDictionary(&command)) {
    InspectionCommandHandler handler;
    std::unique_ptr<base::Value> reply = handler.HandleCommand(target.host.get(), *command);
    if (reply != nullptr) {
      target.send(JsonText(*reply));
      return;
    }
  }
  runtime_base::HostedPageContents* page = PageOf(target);
  if (page != nullptr &&
      page->Send(std::make_unique<InspectionMessage>(page->routing_id(), session, text))) {
    return;
  }
  // Malformed texts are the page's to answer; one it cannot take is answered here.
  int32_t id = -1;
  // With no page to take it, a command with id 7 is answered with id 7. One with no integer id, or
  // with a negative one, is answered with -1.
  if (command != nullptr && !command->LookupIntegerForKey("id", &id)) id = -1;
  target.send(JsonText(*runtime_base::MakeInspectionError(id < 0 ? -1 : id, kInspectionServerError,
                                                          kPageNotRunningMessage)));
}

void PageInspectionRelay::CloseSession(uint64_t session) {
  auto found = sessions_.find(session);
  if (found == sessions_.end()) return;
  // Looked up before the erase, which destroys the Session that PageOf reads.
  runtime_base::HostedPageContents* page = PageOf(found->second);
  sessions_.erase(found);
  if (page != nullptr) {
    (void)page->Send(std::make_unique<InspectionCloseMessage>(page->routing_id(), session));
  }
}

void PageInspectionRelay::InspectElementAt(uint64_t session, int32_t x, int32_t y) {
  auto found = sessions_.find(session);
  if (found == sessions_.end()) return;
  runtime_base::HostedPageContents* page = PageOf(found->second);
  if (page == nullptr) return;
  // A page that has not heard of the session yet opens it with this message.
  (void)page->Send(
      std::make_unique<InspectionInspectElementMessage>(page->routing_id(), session, x, y));
}

bool PageInspectionRelay::OnPageMessage(runtime_base::HostedPageContents* contents,
                                        const runtime_base::HostMessage& message) {
  if (message.type() != InspectionReplyMessage::kType) return false;
  InspectionReplyMessage::Params fields;
  // A reply that cannot be read still counts as handled, so the caller does not go on to try it as
  // another kind of message.
  if (!InspectionReplyMessage::Read(message, &fields)) return true;
  auto found = sessions_.find(std::get<0>(fields));
  // A page speaks for its own sessions only.
  if (found == sessions_.end() || PageOf(found->second) != contents) return true;
  found->second.send(std::move(std::get<1>(fields)));
  return true;
}

}  // namespace app
