/*
 * Turns the chooser messages of a page's frames into dialogs or folder listings and sends the
 * answers back by frame id. A request is matched to a living frame, read, and passed to the
 * colour, file or folder path. Folder listings answer within the call, while dialogs answer later,
 * so the frame is looked up again then. The file path grants the page's process access to what was
 * chosen, and the folder path depends on those grants.
 */
#include "app/api/page/page_chooser_host.h"

#include <memory>
#include <string>
#include <utility>

#include "app/api/page/page_host.h"
#include "app/api/page/picked_folder_registry.h"
#include "app/messages/host_message_kinds.h"
#include "base/files/directory_walker.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"

namespace app {

PageChooserHost::PageChooserHost(PageHost* host, FrameFinder find_frame)
    : host_(host), find_frame_(std::move(find_frame)) {}

PageChooserHost::~PageChooserHost() {
  // The chooser stays until its dialog ends; what it picks then reaches nobody.
  weak_links_.Invalidate();
}

bool PageChooserHost::IsChooserMessage(uint32_t type) {
  switch (type) {
    case OpenColorChooserMessage::kType:
    case EndColorChooserMessage::kType:
    case RunFileChooserMessage::kType:
    case ListFolderMessage::kType:
      return true;
  }
  return false;
}

void PageChooserHost::OnFrameMessage(const runtime_base::HostMessage& message) {
  const int32_t frame_id = message.routing_id();
  runtime_base::HostedFrame* frame = find_frame_(frame_id);
  // An unknown frame is dropped without a log entry, before its message is read.
  if (frame == nullptr) return;
  switch (message.type()) {
    case OpenColorChooserMessage::kType: {
      OpenColorChooserMessage::Params fields;
      // A failed read breaks out of the switch to the log line at the end; requests that were
      // handled return and never reach it.
      if (!OpenColorChooserMessage::Read(message, &fields)) break;
      return OpenColorChooser(frame_id, std::get<0>(fields));
    }
    case EndColorChooserMessage::kType:
      // Only the frame that opened the chooser ends it.
      if (color_chooser_ != nullptr && color_frame_ == frame_id) color_chooser_->CloseChooser();
      return;
    case RunFileChooserMessage::kType: {
      RunFileChooserMessage::Params fields;
      if (!RunFileChooserMessage::Read(message, &fields)) break;
      const auto& [mode, title, default_name, accept_types] = fields;
      return OpenFileChooser(frame_id, mode, title, default_name, accept_types);
    }
    case ListFolderMessage::kType: {
      ListFolderMessage::Params fields;
      if (!ListFolderMessage::Read(message, &fields)) break;
      std::vector<std::u16string> texts;
      for (const base::FilePath& path :
           ListFolderForPage(frame, base::FilePath(std::get<1>(fields)))) {
        texts.push_back(path.Text());
      }
      // The frame's request id goes back unchanged, so the frame can match the answer to its
      // question. A refused folder is answered too, with an empty list.
      return SendToFrame(frame_id, std::make_unique<FolderListedMessage>(
                                       frame_id, std::get<0>(fields), std::move(texts)));
    }
    default:
      return;
  }
  KILN_LOG(base::kLogError) << "a page sent an unreadable chooser request";
}

std::vector<base::FilePath> PageChooserHost::ListFolderForPage(runtime_base::HostedFrame* frame,
                                                               const base::FilePath& folder) {
  std::vector<base::FilePath> paths;
  runtime_base::PageProcessHost* process = frame != nullptr ? frame->GetProcessHost() : nullptr;
  // Access belongs to the process, not the frame: a folder chosen for process 3 stays closed to
  // process 4. The check comes before the walk, so a refused folder is never opened.
  if (process == nullptr || folder.empty() ||
      !FolderAccessGrants::Get().CanReadPath(process->GetId(), folder)) {
    KILN_LOG(base::kLogWarning) << "a page asked for the entries of a folder it was not given";
    return paths;
  }
  base::DirectoryWalker walker(folder, /*recursive=*/false,
                               base::DirectoryWalker::kFiles | base::DirectoryWalker::kDirectories);
  // An empty path marks the end of the walk.
  for (base::FilePath path = walker.Next(); !path.empty(); path = walker.Next()) {
    paths.push_back(std::move(path));
  }
  return paths;
}

void PageChooserHost::OpenColorChooser(int32_t frame_id, uint32_t initial_argb) {
  win::HWND owner = nullptr;
  if (WindowBase* window = host_->host_window()) owner = window->GetNativeWindowHandle();
  // Null comes either from this host's own open chooser or from the open call itself. In both
  // cases the fields stay as they are, so a chooser already running keeps its frame.
  PageColorChooser* chooser =
      color_chooser_ == nullptr
          ? PageColorChooser::OpenPageColorChooser(GetColorChooserLink(), initial_argb, owner)
          : nullptr;
  if (chooser == nullptr) {
    // Another chooser is open: this frame's picker hears that its chooser ended.
    return SendToFrame(frame_id, std::make_unique<ColorChooserEndedMessage>(frame_id));
  }
  color_chooser_ = chooser;
  color_frame_ = frame_id;
}

void PageChooserHost::OnColorChosen(uint32_t argb) {
  if (color_frame_ != 0) {
    SendToFrame(color_frame_, std::make_unique<ColorChosenMessage>(color_frame_, argb));
  }
}

void PageChooserHost::OnColorChooserEnded() {
  // The id is copied and both fields are cleared before the send, so the host already counts as
  // free when the frame hears of the end.
  const int32_t frame_id = color_frame_;
  color_chooser_ = nullptr;
  color_frame_ = 0;
  if (frame_id != 0) SendToFrame(frame_id, std::make_unique<ColorChooserEndedMessage>(frame_id));
}

void PageChooserHost::OpenFileChooser(int32_t frame_id, int32_t mode, const std::u16string& title,
                                      const std::u16string& default_name,
                                      const std::vector<std::u16string>& accept_types) {
  FileChooserRequest request;
  request.mode = mode;
  request.title = title;
  request.default_file_name = base::FilePath(default_name);
  for (const std::u16string& type : accept_types) {
    request.accept_types.push_back(base::ConvertWideToUtf8(type));
  }
  base::WeakLink<PageChooserHost> self = weak_links_.GetWeakLink();
  // The dialog can outlast both the host and the frame, so the callback holds a weak link and an
  // id, never a frame pointer. A cancel brings an empty list: nothing is granted, but the frame
  // still gets its answer.
  host_->RunFileChooser(request, [self, frame_id, mode](std::vector<base::FilePath> chosen) {
    PageChooserHost* host = self.get();
    if (host == nullptr) return;
    runtime_base::HostedFrame* frame = host->find_frame_(frame_id);
    if (frame == nullptr) return;
    // What the user chose, the page's process may read (and list, for a folder).
    runtime_base::PageProcessHost* process = frame->GetProcessHost();
    std::vector<std::u16string> texts;
    for (const base::FilePath& path : chosen) {
      // Granted before the answer is sent, so a listing request that the page makes on hearing the
      // paths already passes the access check.
      if (process != nullptr) FolderAccessGrants::Get().GrantReadFolder(process->GetId(), path);
      texts.push_back(path.Text());
    }
    frame->Send(std::make_unique<FileChooserDoneMessage>(frame_id, mode, std::move(texts)));
  });
}

void PageChooserHost::SendToFrame(int32_t frame_id,
                                  std::unique_ptr<runtime_base::HostMessage> message) {
  // If the frame is gone, the message is destroyed here unsent.
  if (runtime_base::HostedFrame* frame = find_frame_(frame_id)) frame->Send(std::move(message));
}

}  // namespace app
