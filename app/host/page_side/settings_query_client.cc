/*
 * Sends synchronous settings queries and hands the caller either the complete answer or a default
 * record. Each query gives its message a pointer to a local record to be filled by the reply, and
 * the caller's record is written once the outcome is known. Whatever the caller's record held
 * before is overwritten, on failure too.
 */
#include "app/host/page_side/settings_query_client.h"

#include <memory>
#include <utility>

namespace app {

bool SettingsQueryClient::Query(std::unique_ptr<runtime_base::HostMessage> message) {
  // Without a sender the message is destroyed unsent and the query counts as unanswered.
  return sender_ != nullptr && sender_->Send(std::move(message));
}

bool SettingsQueryClient::GetDefaultSettings(int32_t routing_id, PrintSettings* settings) {
  // The reply goes into a local, so a failed query cannot leave a half-filled record with the
  // caller.
  PrintSettings answer;
  const bool answered = Query(std::make_unique<DefaultPrintSettingsMessage>(routing_id, &answer));
  *settings = answered ? answer : PrintSettings();
  return answered;
}

bool SettingsQueryClient::GetSettingsForPrinter(int32_t routing_id, const std::u16string& printer,
                                                PrintSettings* settings) {
  PrintSettings answer;
  const bool answered =
      Query(std::make_unique<DevicePrintSettingsMessage>(routing_id, printer, &answer));
  *settings = answered ? answer : PrintSettings();
  return answered;
}

bool SettingsQueryClient::AskForSettings(int32_t routing_id, int32_t cookie, int32_t expected_pages,
                                         bool has_selection, int32_t margin_kind,
                                         PrintSettingsWithPages* settings) {
  PrintSettingsWithPages answer;
  const bool answered = Query(MakeUserPrintSettingsMessage(routing_id, cookie, expected_pages,
                                                           has_selection, margin_kind, &answer));
  *settings = answered ? answer : PrintSettingsWithPages();
  return answered;
}

bool SettingsQueryClient::UpdateSettings(int32_t routing_id, int32_t cookie,
                                         const base::ValueDictionary& changes,
                                         PrintSettingsWithPages* settings, bool* cancelled) {
  PrintSettingsWithPages answer;
  // Passed on only with an answer, so `*cancelled` is false after a failed query as well; check
  // the return value before reading it as the user's choice.
  bool answer_cancelled = false;
  const bool answered = Query(std::make_unique<DocumentPrintSettingsMessage>(
      routing_id, cookie, changes, &answer, &answer_cancelled));
  *settings = answered ? answer : PrintSettingsWithPages();
  *cancelled = answered && answer_cancelled;
  return answered;
}

}  // namespace app
