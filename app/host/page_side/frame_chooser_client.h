// FrameChooserClient: the page side of a frame's file and colour choosers. A file control of the
// frame's document asks it (as the engine's FileChooserClient) for a chooser; it sends the main
// side a RunFileChooserMessage routed with the frame's id (mode 0 one file, 1 several, 2 a folder;
// the accepted MIME types and extensions) and hands the chosen files of the FileChooserDoneMessage
// to the control that asked. A folder, chosen or given by a drop, is listed through the main side
// (ListFolderMessage, answered by FolderListedMessage under a request id of this client), folder
// by folder, and the control gets every file below it, sorted by path (each path once).
//
//   app::FrameChooserClient choosers(&page_frame, document_frame->engine_frame());
//   // <input type=file> clicked: RunFileChooserMessage(routing id, 0, "", "", {".txt"}) goes out
//   choosers.OnMessageReceived(FileChooserDoneMessage(id, 0, {u"/tmp/a.txt"}));
//   // the control's files are /tmp/a.txt and it fired change
//
// A colour well asks it (as the engine's ColorChooserClient) for the colour chooser: it sends
// OpenColorChooserMessage with the well's colour and hands each ColorChosenMessage's colour, then
// the ColorChooserEndedMessage, to the well that asked.
//
// InstallChooserClients makes the engine find the client of a document's frame (through the
// engine frame it was made with); a document of a frame without one gets no chooser. One file
// chooser and one colour chooser are open per frame: a request while one is open (or a folder
// listed) is refused, and its control hears nothing. A cancel (no paths) leaves the control as it
// was. A control whose type changed or that was collected meanwhile gets nothing; a frame that
// goes drops what it waits for. The main side's answers are outside input: unreadable ones,
// answers nobody waits for and paths beyond the limits below are logged and dropped. After each
// answer is handed over, the promise reactions it queued run. Page process's main thread.

#ifndef APP_HOST_PAGE_SIDE_FRAME_CHOOSER_CLIENT_H_
#define APP_HOST_PAGE_SIDE_FRAME_CHOOSER_CLIENT_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/html/forms/color_input_behavior.h"
#include "engine/html/forms/file_input_behavior.h"
#include "runtime_base/page/engine_view.h"
#include "runtime_base/page/page_frame.h"

namespace app {

// The most files one folder choice gives, and the most folders its listing walks.
inline constexpr size_t kMaxFolderFiles = 4096;
inline constexpr size_t kMaxListedFolders = 256;

// The chooser mode of a request, as RunFileChooserMessage carries it.
int32_t FileChooserModeOf(const engine::FileChooserRequest& request);
// The accepted types the main side's dialog filters on: the MIME types, then the extensions.
std::vector<std::u16string> AcceptTypesOf(const engine::FileChooserRequest& request);

class FrameChooserClient final : public runtime_base::FrameObserver,
                                 public engine::FileChooserClient,
                                 public engine::ColorChooserClient {
 public:
  // `shown_frame` (may be null) is the engine frame whose documents ask through this client.
  FrameChooserClient(runtime_base::PageFrame* frame, runtime_base::EngineFrame* shown_frame);
  ~FrameChooserClient() override;

  // The client of the frame showing `document`, or null.
  static FrameChooserClient* ForDocument(engine::Document& document);

  // engine::FileChooserClient: both forward to the operations below.
  void OpenFileChooser(engine::Document& document, const engine::FileChooserRequest& request,
                       std::unique_ptr<engine::FileChooserReply> reply) override;
  void EnumerateDirectory(engine::Document& document, const engine::FileChooserRequest& request,
                          std::unique_ptr<engine::FileChooserReply> reply) override;
  // engine::ColorChooserClient: forwards to RunColorChooser.
  void OpenColorChooser(engine::Document& document, uint32_t initial_argb,
                        std::unique_ptr<engine::ColorChooserReply> reply) override;

  // Asks the main side for a chooser; false (the reply dropped) while one is open or the send
  // failed.
  bool RunChooser(const engine::FileChooserRequest& request,
                  std::unique_ptr<engine::FileChooserReply> reply);
  // Lists the files below the request's first selected path for `reply`; false as RunChooser,
  // or without a path.
  bool ListFiles(const engine::FileChooserRequest& request,
                 std::unique_ptr<engine::FileChooserReply> reply);

  // Asks the main side for a colour chooser on `initial_argb`; false (the reply dropped) while
  // this frame's colour chooser is open or the send failed.
  bool RunColorChooser(uint32_t initial_argb, std::unique_ptr<engine::ColorChooserReply> reply);

  // FrameObserver: takes FileChooserDoneMessage, FolderListedMessage, ColorChosenMessage and
  // ColorChooserEndedMessage.
  bool OnMessageReceived(const runtime_base::HostMessage& message) override;

  // True while a chooser is open or a folder is being listed.
  bool busy() const { return reply_ != nullptr; }
  // True while a colour chooser is open.
  bool color_chooser_open() const { return color_reply_ != nullptr; }

 private:
  void OnChooserDone(int32_t mode, const std::vector<std::u16string>& paths);
  void OnFolderListed(int32_t request_id, const std::vector<std::u16string>& entries);
  void OnColorChosen(uint32_t argb);
  void OnColorChooserEnded();
  // Starts listing `folder`; false when the send failed.
  bool ListFolder(const std::u16string& folder);
  // Hands `files` to the waiting reply and forgets it.
  void Deliver(const std::vector<std::u16string>& files);
  void Drop();

  runtime_base::EngineFrame* const shown_frame_;
  std::unique_ptr<engine::FileChooserReply> reply_;
  // While a chooser is open: its mode.
  int32_t chooser_mode_ = -1;
  bool chooser_open_ = false;
  // While a folder is listed: the listings asked for and not yet answered, the folders asked for
  // so far, and the files found.
  std::vector<int32_t> listings_;
  size_t folders_listed_ = 0;
  std::vector<std::u16string> found_;
  int32_t next_request_id_ = 1;
  std::unique_ptr<engine::ColorChooserReply> color_reply_;
};

// Makes the engine's file controls and colour wells ask the FrameChooserClient of their frame
// (`install`), or no client (`!install`).
void InstallChooserClients(bool install);

}  // namespace app

#endif  // APP_HOST_PAGE_SIDE_FRAME_CHOOSER_CLIENT_H_
