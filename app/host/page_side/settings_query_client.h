// SettingsQueryClient: the page process's end of the synchronous settings queries (class 0x20,
// app/messages/host_message_kinds.h). Each query waits for the main process's settings record,
// answered for the frame whose routing id it carries (the main process refuses a frame this
// process does not own).
//
//   app::SettingsQueryClient queries(thread);     // thread: the page's PageProcessThread
//   app::PrintSettings settings;
//   if (queries.GetDefaultSettings(frame->routing_id(), &settings)) use(settings.cookie);
//
// Every query answers false when there is no sender, the send failed or the main process sent
// the error reply; the record is then left as the defaults. Page process's main thread; `sender`
// (not owned) must outlive the client's use of it.

#ifndef APP_HOST_PAGE_SIDE_SETTINGS_QUERY_CLIENT_H_
#define APP_HOST_PAGE_SIDE_SETTINGS_QUERY_CLIENT_H_

#include <stdint.h>

#include <string>

#include "app/messages/host_message_kinds.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/ipc/host_message.h"

namespace app {

class SettingsQueryClient {
 public:
  explicit SettingsQueryClient(runtime_base::HostMessageSender* sender) : sender_(sender) {}

  // The default settings (0x200116).
  bool GetDefaultSettings(int32_t routing_id, PrintSettings* settings);
  // The settings for the printer named `printer` (0x20011b).
  bool GetSettingsForPrinter(int32_t routing_id, const std::u16string& printer,
                             PrintSettings* settings);
  // The settings the user picks for the request `cookie` (0x20012c, the sender's loop keeps
  // running while the user answers); `margin_kind` is 0 to 3.
  bool AskForSettings(int32_t routing_id, int32_t cookie, int32_t expected_pages,
                      bool has_selection, int32_t margin_kind, PrintSettingsWithPages* settings);
  // `changes` applied to the request `cookie` (0x200123); `*cancelled` tells whether the user
  // cancelled.
  bool UpdateSettings(int32_t routing_id, int32_t cookie, const base::ValueDictionary& changes,
                      PrintSettingsWithPages* settings, bool* cancelled);

 private:
  bool Query(std::unique_ptr<runtime_base::HostMessage> message);

  runtime_base::HostMessageSender* const sender_;
};

}  // namespace app

#endif  // APP_HOST_PAGE_SIDE_SETTINGS_QUERY_CLIENT_H_
