// PageChooserHost: what a page's frames ask of the main side's choosers (the messages of
// app/messages/host_message_kinds.h, routed with the asking frame's id both ways):
// - a colour: PageColorChooser opens the desktop's colour dialog on the frame's initial colour;
//   every colour picked goes back to the frame, then the chooser's end. Only one colour chooser is
//   open in the process: a request while one is open is told the end at once.
// - files: the page host's file chooser (PageHost::RunFileChooser) with the frame's mode, title,
//   default name and accepted types; the frame hears the mode and the chosen paths (none for a
//   cancel). Whatever the user chose, the frame's process may then read and list
//   (FolderAccessGrants).
// - a folder's entries (ListFolderForPage): the direct entries, in the order the walk finds
//   them, under the frame's request id. Only a folder the user chose for the page's process, or
//   one inside it, is listed: anything else answers an empty list, so a page cannot look into
//   folders nobody gave it.
//
//   PageChooserHost choosers(&page_host, [&](int32_t id) { return contents->GetFrameHost(id); });
//   if (PageChooserHost::IsChooserMessage(message.type())) choosers.OnFrameMessage(message);
//
// Answers find their frame again by id when they arrive: a frame (or host) gone by then gets
// nothing. A colour chosen after the host went is dropped; the dialog stays until it ends.
// Unreadable requests are logged and dropped. Main thread only.

#ifndef APP_API_PAGE_PAGE_CHOOSER_HOST_H_
#define APP_API_PAGE_PAGE_CHOOSER_HOST_H_

#include <stdint.h>

#include <functional>
#include <vector>

#include "app/api/page/page_color_chooser.h"
#include "base/memory/weak_link.h"
#include "base/path/file_path.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/page/hosted_page.h"

namespace app {

class PageHost;

class PageChooserHost final : public PageColorChooserClient {
 public:
  // The frame of a routing id, or null when the page has no such frame (any more).
  using FrameFinder = std::function<runtime_base::HostedFrame*(int32_t routing_id)>;

  // `host` is borrowed and must outlive this.
  PageChooserHost(PageHost* host, FrameFinder find_frame);
  PageChooserHost(const PageChooserHost&) = delete;
  PageChooserHost& operator=(const PageChooserHost&) = delete;
  ~PageChooserHost() override;

  // True for the requests OnFrameMessage takes.
  static bool IsChooserMessage(uint32_t type);
  // A request of the frame the message is routed with; nothing for an unknown frame.
  void OnFrameMessage(const runtime_base::HostMessage& message);

  // The direct entries of `folder` when the frame's process may read it, else none.
  static std::vector<base::FilePath> ListFolderForPage(runtime_base::HostedFrame* frame,
                                                       const base::FilePath& folder);

  // The frame whose colour chooser is open (0: none).
  int32_t color_chooser_frame() const { return color_frame_; }

 private:
  void OpenColorChooser(int32_t frame_id, uint32_t initial_argb);
  void OpenFileChooser(int32_t frame_id, int32_t mode, const std::u16string& title,
                       const std::u16string& default_name,
                       const std::vector<std::u16string>& accept_types);
  void SendToFrame(int32_t frame_id, std::unique_ptr<runtime_base::HostMessage> message);

  // PageColorChooserClient.
  void OnColorChosen(uint32_t argb) override;
  void OnColorChooserEnded() override;

  PageHost* host_;
  FrameFinder find_frame_;
  PageColorChooser* color_chooser_ = nullptr;
  int32_t color_frame_ = 0;
  base::WeakLinkIssuerFor<PageChooserHost> weak_links_{this};
};

}  // namespace app

#endif  // APP_API_PAGE_PAGE_CHOOSER_HOST_H_
