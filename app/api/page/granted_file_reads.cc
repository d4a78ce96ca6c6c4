#include "app/api/page/granted_file_reads.h"

#include <memory>
#include <utility>

#include "app/host/archive_file_access.h"
#include "app/messages/host_message_kinds.h"
#include "base/files/whole_file_io.h"
#include "base/path/file_path.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/plugins/plugin_host.h"
#include "runtime_base/process/child_process_host.h"

namespace app {

namespace {

// The path as a log line may show it: a page chose it, so no control character gets through.
std::string LoggablePath(const std::u16string& path) {
  std::string text = base::ConvertWideToUtf8(path.substr(0, 1024));
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return text;
}

}  // namespace

int32_t ReadGrantedFile(runtime_base::HostedPageContents* contents, int32_t routing_id,
                        const std::u16string& path, std::string* bytes, std::string* why) {
  bytes->clear();
  if (!contents->OwnsFrame(routing_id)) {
    *why = "names a frame the page does not own";
    return kGrantedFileRefused;
  }
  if (!contents->FrameSharesMainFrameOrigin(routing_id)) {
    *why = "comes from a frame of another origin than its page";
    return kGrantedFileRefused;
  }
  runtime_base::ChildProcessHost* process = contents->process();
  const base::FilePath file(path);
  // A NUL would cut the path short where the file system reads it, past the checks made on all
  // of it.
  if (process == nullptr || path.find(u'\0') != std::u16string::npos ||
      !runtime_base::ProcessGrants::Get()->CanReadPath(process->child_id(), file)) {
    *why = "names a path not granted to the page's process";
    return kGrantedFileRefused;
  }
  std::u16string archive, inner;
  const bool read = SplitArchivePath(path, &archive, &inner)
                        ? ReadFileAllowingArchive(path, bytes)
                        : base::ReadWholeFileUpTo(file, bytes, kMaxGrantedFileBytes);
  if (!read || bytes->size() > kMaxGrantedFileBytes) {
    bytes->clear();
    return kGrantedFileUnreadable;
  }
  return kGrantedFileRead;
}

bool AnswerGrantedFileRead(runtime_base::HostedPageContents* contents,
                           const runtime_base::HostMessage& message) {
  if (message.type() != GrantedFileReadRequest::kType) return false;
  GrantedFileReadRequest::Params fields;
  if (!message.is_sync() || !GrantedFileReadRequest::Read(message, &fields)) {
    KILN_LOG(base::kLogError) << "a page sent an unreadable request for a local file";
    if (message.is_sync()) contents->Send(runtime_base::MakeErrorReply(message));
    return true;
  }
  const std::u16string& path = std::get<0>(fields);
  std::string bytes, why;
  const int32_t result = ReadGrantedFile(contents, message.routing_id(), path, &bytes, &why);
  if (result == kGrantedFileRefused) {
    // A frame the page does not own, or one of another origin, is a page misbehaving; a path not
    // granted is met in the ordinary way too (an image's scale-suffixed siblings are asked for
    // whether they exist or not), so it is noted at the info level.
    const bool path_refused = contents->OwnsFrame(message.routing_id()) &&
                              contents->FrameSharesMainFrameOrigin(message.routing_id());
    KILN_LOG(path_refused ? base::kLogInfo : base::kLogError)
        << "a page's request for the local file " << LoggablePath(path) << " was refused: it "
        << why;
  }
  std::unique_ptr<runtime_base::HostMessage> reply = runtime_base::MakeReply(message);
  GrantedFileReadRequest::WriteReply(reply.get(), result, bytes);
  contents->Send(std::move(reply));
  return true;
}

}  // namespace app
