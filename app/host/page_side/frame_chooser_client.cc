#include "app/host/page_side/frame_chooser_client.h"

#include <algorithm>
#include <map>
#include <utility>

#include "app/messages/host_message_kinds.h"
#include "base/files/file_system_queries.h"
#include "base/path/file_path.h"
#include "base/process/logging.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/page/engine_page.h"

namespace app {
namespace {

// The chooser modes of RunFileChooserMessage.
constexpr int32_t kOneFileMode = 0;
constexpr int32_t kSeveralFilesMode = 1;
constexpr int32_t kFolderMode = 2;

// The clients by the engine frame whose documents they serve; main thread only.
std::map<const runtime_base::EngineFrame*, FrameChooserClient*>& Clients() {
  static auto* clients = new std::map<const runtime_base::EngineFrame*, FrameChooserClient*>();
  return *clients;
}

engine::FileChooserClient* FileClientOfDocument(engine::Document& document) {
  return FrameChooserClient::ForDocument(document);
}

engine::ColorChooserClient* ColorClientOfDocument(engine::Document& document) {
  return FrameChooserClient::ForDocument(document);
}

// Each answer is a task of its own: the promise reactions the control's listeners queued run
// once it has been handed over.
void RunMicrotasks() {
  if (v8::Isolate* isolate = engine::MainEngineInstance()) {
    engine::PerformMicrotaskCheckpoint(isolate);
  }
}

bool IsDirectory(const std::u16string& path) {
  return base::IsExistingDirectory(base::FilePath(path));
}

}  // namespace

int32_t FileChooserModeOf(const engine::FileChooserRequest& request) {
  if (request.directory) return kFolderMode;
  return request.multiple ? kSeveralFilesMode : kOneFileMode;
}

std::vector<std::u16string> AcceptTypesOf(const engine::FileChooserRequest& request) {
  std::vector<std::u16string> types = request.accepted_mime_types;
  types.insert(types.end(), request.accepted_extensions.begin(), request.accepted_extensions.end());
  return types;
}

FrameChooserClient::FrameChooserClient(runtime_base::PageFrame* frame,
                                       runtime_base::EngineFrame* shown_frame)
    : FrameObserver(frame), shown_frame_(shown_frame) {
  if (shown_frame_ != nullptr) Clients()[shown_frame_] = this;
}

FrameChooserClient::~FrameChooserClient() {
  auto found = Clients().find(shown_frame_);
  if (found != Clients().end() && found->second == this) Clients().erase(found);
}

FrameChooserClient* FrameChooserClient::ForDocument(engine::Document& document) {
  // Only the document a frame shows now asks through the frame's client.
  engine::InProcessFrame* frame = document.frame();
  if (frame == nullptr || frame->document() != &document) return nullptr;
  const engine::EnginePageFrame* shown = engine::EnginePageFrame::FromInProcessFrame(frame);
  if (shown == nullptr) return nullptr;
  auto found = Clients().find(shown);
  return found != Clients().end() ? found->second : nullptr;
}

void FrameChooserClient::OpenFileChooser(engine::Document&,
                                         const engine::FileChooserRequest& request,
                                         std::unique_ptr<engine::FileChooserReply> reply) {
  (void)RunChooser(request, std::move(reply));
}

void FrameChooserClient::EnumerateDirectory(engine::Document&,
                                            const engine::FileChooserRequest& request,
                                            std::unique_ptr<engine::FileChooserReply> reply) {
  (void)ListFiles(request, std::move(reply));
}

void FrameChooserClient::OpenColorChooser(engine::Document&, uint32_t initial_argb,
                                          std::unique_ptr<engine::ColorChooserReply> reply) {
  (void)RunColorChooser(initial_argb, std::move(reply));
}

bool FrameChooserClient::RunColorChooser(uint32_t initial_argb,
                                         std::unique_ptr<engine::ColorChooserReply> reply) {
  if (color_reply_ != nullptr || reply == nullptr) return false;
  if (!Send(std::make_unique<OpenColorChooserMessage>(routing_id(), initial_argb))) return false;
  color_reply_ = std::move(reply);
  return true;
}

void FrameChooserClient::OnColorChosen(uint32_t argb) {
  if (color_reply_ == nullptr) {
    KILN_LOG(base::kLogWarning) << "a colour reached a frame whose colour chooser is not open";
    return;
  }
  color_reply_->ColorChosen(argb);
  RunMicrotasks();
}

void FrameChooserClient::OnColorChooserEnded() {
  // Taken first: the well's change listeners may open the next chooser.
  std::unique_ptr<engine::ColorChooserReply> reply = std::move(color_reply_);
  if (reply == nullptr) return;
  reply->ChooserEnded();
  RunMicrotasks();
}

bool FrameChooserClient::RunChooser(const engine::FileChooserRequest& request,
                                    std::unique_ptr<engine::FileChooserReply> reply) {
  if (busy() || reply == nullptr) return false;
  const int32_t mode = FileChooserModeOf(request);
  if (!Send(std::make_unique<RunFileChooserMessage>(routing_id(), mode, std::u16string(),
                                                    std::u16string(), AcceptTypesOf(request)))) {
    return false;
  }
  reply_ = std::move(reply);
  chooser_open_ = true;
  chooser_mode_ = mode;
  return true;
}

bool FrameChooserClient::ListFiles(const engine::FileChooserRequest& request,
                                   std::unique_ptr<engine::FileChooserReply> reply) {
  if (busy() || reply == nullptr || request.selected_paths.empty() ||
      request.selected_paths[0].empty()) {
    return false;
  }
  reply_ = std::move(reply);
  if (ListFolder(request.selected_paths[0])) return true;
  Drop();
  return false;
}

bool FrameChooserClient::OnMessageReceived(const runtime_base::HostMessage& message) {
  switch (message.type()) {
    case FileChooserDoneMessage::kType: {
      FileChooserDoneMessage::Params fields;
      if (!FileChooserDoneMessage::Read(message, &fields)) break;
      OnChooserDone(std::get<0>(fields), std::get<1>(fields));
      return true;
    }
    case FolderListedMessage::kType: {
      FolderListedMessage::Params fields;
      if (!FolderListedMessage::Read(message, &fields)) break;
      OnFolderListed(std::get<0>(fields), std::get<1>(fields));
      return true;
    }
    case ColorChosenMessage::kType: {
      ColorChosenMessage::Params fields;
      if (!ColorChosenMessage::Read(message, &fields)) break;
      OnColorChosen(std::get<0>(fields));
      return true;
    }
    case ColorChooserEndedMessage::kType:
      OnColorChooserEnded();
      return true;
    default:
      return false;
  }
  KILN_LOG(base::kLogError) << "an unreadable chooser answer reached a frame";
  return true;
}

void FrameChooserClient::OnChooserDone(int32_t, const std::vector<std::u16string>& paths) {
  if (!chooser_open_) {
    KILN_LOG(base::kLogWarning) << "a file chooser answer reached a frame that opened none";
    return;
  }
  chooser_open_ = false;
  std::vector<std::u16string> chosen;
  for (const std::u16string& path : paths) {
    if (!path.empty()) chosen.push_back(path);
  }
  // A cancel: the control keeps what it had.
  if (chosen.empty()) return Drop();
  if (chooser_mode_ == kFolderMode) {
    if (!ListFolder(chosen[0])) Drop();
    return;
  }
  if (chooser_mode_ == kOneFileMode) chosen.resize(1);
  Deliver(chosen);
}

bool FrameChooserClient::ListFolder(const std::u16string& folder) {
  const int32_t request_id = next_request_id_++;
  if (!Send(std::make_unique<ListFolderMessage>(routing_id(), request_id, folder))) return false;
  listings_.push_back(request_id);
  ++folders_listed_;
  return true;
}

void FrameChooserClient::OnFolderListed(int32_t request_id,
                                        const std::vector<std::u16string>& entries) {
  auto waiting = std::find(listings_.begin(), listings_.end(), request_id);
  if (waiting == listings_.end()) {
    KILN_LOG(base::kLogWarning) << "a folder listing reached a frame that asked for none";
    return;
  }
  listings_.erase(waiting);
  for (const std::u16string& entry : entries) {
    if (entry.empty()) continue;
    if (!IsDirectory(entry)) {
      if (found_.size() < kMaxFolderFiles) found_.push_back(entry);
      continue;
    }
    // Sub-folders are listed in turn, as far as the limit goes (a link cycle ends there too).
    if (folders_listed_ >= kMaxListedFolders) continue;
    if (!ListFolder(entry)) return Drop();
  }
  if (!listings_.empty()) return;
  std::vector<std::u16string> files = std::move(found_);
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  Deliver(files);
}

void FrameChooserClient::Deliver(const std::vector<std::u16string>& files) {
  std::unique_ptr<engine::FileChooserReply> reply = std::move(reply_);
  Drop();
  if (reply == nullptr) return;
  std::vector<engine::ChosenFileInfo> records;
  records.reserve(files.size());
  for (const std::u16string& path : files) records.push_back(engine::ChosenFileInfo::ForPath(path));
  reply->FilesChosen(records);
  RunMicrotasks();
}

void FrameChooserClient::Drop() {
  reply_.reset();
  chooser_open_ = false;
  chooser_mode_ = -1;
  listings_.clear();
  folders_listed_ = 0;
  found_.clear();
}

void InstallChooserClients(bool install) {
  (void)engine::SetFileChooserClientProvider(install ? &FileClientOfDocument : nullptr);
  (void)engine::SetColorChooserClientProvider(install ? &ColorClientOfDocument : nullptr);
}

}  // namespace app
