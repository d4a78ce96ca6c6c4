// ClipboardMessageFilter: the main side's answers to a page process's clipboard requests
// (class 0x0e, app/messages/host_message_kinds.h) against the desktop's clipboard.
//
//   page_host.AddMessageFilter(base::MakeRefCounted<app::ClipboardMessageFilter>());
//
// Format ids on the wire: 0 none (always refused), 1 text, 2 HTML, 3 RTF, any other a custom
// format the page registered by name (0xe092c). Custom formats are not stored one by one: a
// write collects them into one blob (runtime_base/ui/custom_data_map.h) under the clipboard's
// custom-data format. Only buffer 0 is served; any other gives kClipboardFailed with an error
// line. Result codes: 0, kClipboardFailed (-2), kClipboardUnknownFormat (-4), kClipboardTooLarge
// (-9, an item above kMaximumClipboardItemSize bytes); a write that fails changes nothing.
// Writes run on thread 0, every other request on thread 6 (ChooseThread); the filter's only state
// is its format registry, which locks.

#ifndef APP_HOST_CLIPBOARD_MESSAGE_FILTER_H_
#define APP_HOST_CLIPBOARD_MESSAGE_FILTER_H_

#include <stdint.h>

#include <string>

#include "app/messages/host_message_kinds.h"
#include "runtime_base/ipc/message_dispatch.h"
#include "runtime_base/ipc/message_filter.h"
#include "runtime_base/ui/clipboard.h"

namespace app {

inline constexpr int32_t kClipboardFailed = -2;
inline constexpr int32_t kClipboardUnknownFormat = -4;
inline constexpr int32_t kClipboardTooLarge = -9;
inline constexpr size_t kMaximumClipboardItemSize = 1000000;

inline constexpr uint32_t kClipboardFormatNone = 0;
inline constexpr uint32_t kClipboardFormatText = 1;
inline constexpr uint32_t kClipboardFormatHtml = 2;
inline constexpr uint32_t kClipboardFormatRtf = 3;

class ClipboardMessageFilter : public runtime_base::MessageFilter {
 public:
  ClipboardMessageFilter();
  ~ClipboardMessageFilter() override;

  bool HandlesType(uint32_t type) const override;
  int32_t ChooseThread(const runtime_base::HostMessage& message) const override;
  // The handler's result; kClipboardFailed for another type or a payload that does not read.
  int32_t OnMessageReceived(const runtime_base::HostMessage& message,
                            runtime_base::HostMessageSender* reply_channel) override;

  runtime_base::CustomClipboardFormatRegistry* registry() { return &registry_; }

 private:
  using Reply = runtime_base::HostMessageReplyContext;
  int32_t OnRegisterFormat(const Reply& reply, const std::string& name);
  int32_t OnIsFormatAvailable(const Reply& reply, int32_t buffer, int32_t format);
  int32_t OnReadFormat(const Reply& reply, int32_t buffer, int32_t format);
  int32_t OnWrite(const Reply& reply, const ClipboardWriteRequest& request);
  int32_t OnGetSequenceNumber(const Reply& reply, int32_t buffer);

  // The value of a registered custom format in the clipboard's custom-data blob.
  bool ReadCustomFormat(uint32_t format, std::string* value);

  runtime_base::CustomClipboardFormatRegistry registry_;
};

}  // namespace app

#endif  // APP_HOST_CLIPBOARD_MESSAGE_FILTER_H_
