/*
 * Answers a page's clipboard requests by checking the buffer and format, calling the desktop
 * clipboard and returning a status. OnMessageReceived unpacks each message and passes it to one
 * handler; a handler with a value to give sends it just before it returns 0, so a failure is told
 * by the return value alone. Custom formats pass through two steps: the registry turns the numeric
 * id into a name, and that name is the key in a single blob shared by all custom formats. A page
 * must therefore register a custom format before it can write, query or read it.
 */
#include "app/host/clipboard_message_filter.h"

#include <map>

#include "base/process/logging.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/threads/host_threads.h"
#include "runtime_base/ui/custom_data_map.h"

namespace app {

namespace {

using runtime_base::Clipboard;
using runtime_base::kClipboardBufferStandard;

// Called first by every handler that gets a buffer, before the clipboard is touched. `request` is
// only a noun for the log line, as in "a clipboard read for buffer 1 is refused".
bool IsStandardBuffer(int32_t buffer, const char* request) {
  if (buffer == kClipboardBufferStandard) return true;
  KILN_LOG(base::kLogError) << "a clipboard " << request << " for buffer " << buffer
                            << " is refused: only the standard buffer is served";
  return false;
}

}  // namespace

ClipboardMessageFilter::ClipboardMessageFilter() = default;
ClipboardMessageFilter::~ClipboardMessageFilter() = default;

// These are the same five types that OnMessageReceived dispatches. A type added in one switch
// needs its case in the other, or it ends in a default branch.
bool ClipboardMessageFilter::HandlesType(uint32_t type) const {
  switch (type) {
    case RegisterClipboardFormatMessage::kType:
    case IsClipboardFormatAvailableMessage::kType:
    case ReadClipboardFormatMessage::kType:
    case WriteClipboardMessage::kType:
    case ClipboardSequenceNumberMessage::kType:
      return true;
    default:
      return false;
  }
}

// Registration and writing thus run on different threads while both use the registry, so state
// added to this class needs a lock as well.
int32_t ClipboardMessageFilter::ChooseThread(const runtime_base::HostMessage& message) const {
  return message.type() == WriteClipboardMessage::kType ? runtime_base::kHostThreadMain
                                                        : runtime_base::kHostThreadIo;
}

int32_t ClipboardMessageFilter::OnMessageReceived(const runtime_base::HostMessage& message,
                                                  runtime_base::HostMessageSender* reply_channel) {
  const Reply reply{message, reply_channel};
  switch (message.type()) {
    case RegisterClipboardFormatMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(RegisterClipboardFormatMessage, message, this,
                                                   &ClipboardMessageFilter::OnRegisterFormat, reply,
                                                   kClipboardFailed);
    case IsClipboardFormatAvailableMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(IsClipboardFormatAvailableMessage, message, this,
                                                   &ClipboardMessageFilter::OnIsFormatAvailable,
                                                   reply, kClipboardFailed);
    case ReadClipboardFormatMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(ReadClipboardFormatMessage, message, this,
                                                   &ClipboardMessageFilter::OnReadFormat, reply,
                                                   kClipboardFailed);
    case WriteClipboardMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(WriteClipboardMessage, message, this,
                                                   &ClipboardMessageFilter::OnWrite, reply,
                                                   kClipboardFailed);
    case ClipboardSequenceNumberMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(ClipboardSequenceNumberMessage, message, this,
                                                   &ClipboardMessageFilter::OnGetSequenceNumber,
                                                   reply, kClipboardFailed);
    default:
      return kClipboardFailed;
  }
}

int32_t ClipboardMessageFilter::OnRegisterFormat(const Reply& reply, const std::string& name) {
  const uint32_t id = registry_.Register(name);
  // 0 is the registry's refusal and also the "none" format, so it must not reach the page as an
  // id. Other ids travel as signed numbers and are cast back to unsigned in the handlers, which
  // keeps their bits.
  if (id == 0) return kClipboardFailed;
  reply.reply_channel->Send(runtime_base::MakeInt32Reply(reply.request, static_cast<int32_t>(id)));
  return 0;
}

// Goes from id to name, then looks that name up in the clipboard's custom-data blob. `value` is
// written only on success.
bool ClipboardMessageFilter::ReadCustomFormat(uint32_t format, std::string* value) {
  std::string name;
  if (!registry_.NameOf(format, &name)) return false;
  std::string blob;
  // The size limit keeps the cast to int32_t below from turning into a negative length.
  if (!Clipboard::ReadData(Clipboard::CustomDataFormat(), &blob) || blob.size() > 0x7FFFFFFF) {
    return false;
  }
  base::MessageBuffer view(blob.data(), static_cast<int32_t>(blob.size()));
  base::MessageReader cursor(view);
  // OnWrite makes its keys with the same conversion. The two must stay alike, or stored values are
  // no longer found.
  const std::u16string key = base::ConvertUtf8ToWide(name);
  // The value is read without any status, so this search is what tells a missing key from one with
  // an empty value.
  if (!runtime_base::FindCustomDataKey(key, &cursor)) return false;
  *value = runtime_base::ReadCustomDataValue(key, view);
  return true;
}

// The answer is the return value itself, 0 for available; no reply message is sent.
int32_t ClipboardMessageFilter::OnIsFormatAvailable(const Reply&, int32_t buffer, int32_t format) {
  if (!IsStandardBuffer(buffer, "availability question")) return kClipboardFailed;
  switch (static_cast<uint32_t>(format)) {
    case kClipboardFormatNone:
      return kClipboardFailed;
    case kClipboardFormatText: {
      // Either kind of text will do, because OnReadFormat can serve both.
      const bool narrow = Clipboard::IsFormatAvailable(Clipboard::PlainTextFormat(), buffer);
      const bool wide = Clipboard::IsFormatAvailable(Clipboard::UnicodeTextFormat(), buffer);
      return narrow || wide ? 0 : kClipboardFailed;
    }
    case kClipboardFormatHtml:
      return Clipboard::IsFormatAvailable(Clipboard::HtmlFormat(), buffer) ? 0 : kClipboardFailed;
    case kClipboardFormatRtf:
      return Clipboard::IsFormatAvailable(Clipboard::RtfFormat(), buffer) ? 0 : kClipboardFailed;
    default: {
      // The clipboard knows just one custom-data format for all custom names, so the blob has to
      // be searched, and the value found is dropped.
      std::string ignored;
      return ReadCustomFormat(static_cast<uint32_t>(format), &ignored) ? 0 : kClipboardFailed;
    }
  }
}

int32_t ClipboardMessageFilter::OnReadFormat(const Reply& reply, int32_t buffer, int32_t format) {
  if (!IsStandardBuffer(buffer, "read")) return kClipboardFailed;
  std::string result;
  switch (static_cast<uint32_t>(format)) {
    case kClipboardFormatNone:
      return kClipboardFailed;
    case kClipboardFormatText: {
      std::u16string wide;
      // Unicode text comes first. If it is absent, unreadable or empty, the plain text is tried,
      // and the request fails only when that cannot be read either.
      if (Clipboard::IsFormatAvailable(Clipboard::UnicodeTextFormat(), buffer) &&
          Clipboard::ReadText(buffer, &wide) && !wide.empty()) {
        result = base::ConvertWideToUtf8(wide);
      } else if (!Clipboard::IsFormatAvailable(Clipboard::PlainTextFormat(), buffer) ||
                 !Clipboard::ReadAsciiText(buffer, &result)) {
        return kClipboardFailed;
      }
      break;
    }
    case kClipboardFormatHtml: {
      std::u16string markup;
      std::string source;
      uint32_t start = 0;
      uint32_t end = 0;
      if (!Clipboard::ReadHtml(buffer, &markup, &source, &start, &end)) return kClipboardFailed;
      // start and end index the UTF-16 text, so the cut must come before the conversion to UTF-8,
      // which changes the positions. With start 10 and end 25 the page gets the 15 units from
      // index 10 on.
      result = base::ConvertWideToUtf8(markup.substr(start, end - start));
      break;
    }
    case kClipboardFormatRtf:
      if (!Clipboard::ReadRtf(buffer, &result)) return kClipboardFailed;
      break;
    default:
      if (!ReadCustomFormat(static_cast<uint32_t>(format), &result)) return kClipboardFailed;
      break;
  }
  reply.reply_channel->Send(runtime_base::MakeBytesReply(reply.request, result));
  return 0;
}

int32_t ClipboardMessageFilter::OnWrite(const Reply&, const ClipboardWriteRequest& request) {
  if (!IsStandardBuffer(request.buffer, "write")) return kClipboardFailed;
  // The two lists are parallel: data[i] belongs to formats[i].
  if (request.formats.size() != request.data.size()) return kClipboardFailed;
  // A write without items is a request to clear the clipboard, not an error.
  if (request.formats.empty()) {
    Clipboard::Clear(kClipboardBufferStandard);
    return 0;
  }
  runtime_base::ClipboardWriteBatch writer(kClipboardBufferStandard);
  std::map<std::u16string, std::string> custom;
  int32_t result = 0;
  // Stops at the first refused item, whose code becomes the result. With text, an unregistered id
  // and HTML, the text is gathered, the id gives kClipboardUnknownFormat and the HTML is not
  // looked at.
  for (size_t i = 0; i < request.formats.size() && result == 0; ++i) {
    const std::string& data = request.data[i];
    const uint32_t format = request.formats[i];
    // The limit holds for each item, not for the sum, and exactly 1000000 bytes still pass. It is
    // checked before the format, so an oversized item of an unknown format counts as too large.
    if (data.size() > kMaximumClipboardItemSize) {
      result = kClipboardTooLarge;
    } else if (format == kClipboardFormatNone) {
      result = kClipboardUnknownFormat;
    } else if (format == kClipboardFormatText) {
      writer.WriteText(base::ConvertUtf8ToWide(data));
    } else if (format == kClipboardFormatHtml) {
      writer.WriteHtml(base::ConvertUtf8ToWide(data), std::string());
    } else if (format == kClipboardFormatRtf) {
      writer.WriteRtf(data);
    } else {
      std::string name;
      if (!registry_.NameOf(format, &name)) {
        result = kClipboardUnknownFormat;
      } else {
        // If a custom format occurs twice in one request, the later data replaces the earlier.
        custom[base::ConvertUtf8ToWide(name)] = data;
      }
    }
  }
  // Custom items are written together after the loop because they share one clipboard format.
  if (result == 0 && !custom.empty()) {
    base::MessageBuffer blob;
    runtime_base::WriteCustomDataMap(custom, &blob);
    // Takes the whole buffer including its header, since ReadCustomFormat builds a MessageBuffer
    // from these same bytes.
    writer.WriteData(Clipboard::CustomDataFormat(), std::string(blob.header(), blob.total_size()));
  }
  // Drops the items gathered before the refused one, so that a failed request does not write a
  // part of itself.
  if (result != 0) writer.Reset();
  return result;
}

int32_t ClipboardMessageFilter::OnGetSequenceNumber(const Reply& reply, int32_t buffer) {
  if (!IsStandardBuffer(buffer, "sequence number question")) return kClipboardFailed;
  reply.reply_channel->Send(runtime_base::MakeUint64Reply(
      reply.request, Clipboard::GetSequenceNumber(kClipboardBufferStandard)));
  return 0;
}

}  // namespace app
