// PageContentsHolder: the owner of one page contents and of the state of the page's separate
// inspection window (open, its docking mode and its bounds).
//
//   auto holder = std::make_unique<app::PageContentsHolder>(std::move(contents));
//   holder->contents()->navigator()->LoadUrl(url, {});
//   holder->OpenInspection("right");
//   holder.reset();                                   // the page is destroyed with its holder
//
// A stand-in: the inspection front end replaces it, showing a real inspection window in the
// state kept here. Until then opening, closing and moving the window only change that state;
// no front-end page is made, and attaching to an agent only records the agent. Main thread only;
// the holder owns the contents.

#ifndef APP_API_PAGE_PAGE_CONTENTS_HOLDER_H_
#define APP_API_PAGE_PAGE_CONTENTS_HOLDER_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "runtime_base/page/debug_agents.h"
#include "runtime_base/page/hosted_page_contents.h"

namespace app {

class PageContentsHolder {
 public:
  struct Bounds {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
  };

  // Takes `contents` (not null).
  explicit PageContentsHolder(std::unique_ptr<runtime_base::HostedPageContents> contents);
  PageContentsHolder(const PageContentsHolder&) = delete;
  PageContentsHolder& operator=(const PageContentsHolder&) = delete;
  ~PageContentsHolder();

  runtime_base::HostedPageContents* contents() const { return contents_.get(); }

  // The inspection window's state. Opening an open window changes only its mode.
  void OpenInspection(std::string mode);
  void CloseInspection();
  bool inspection_open() const { return inspection_open_; }
  const std::string& inspection_mode() const { return inspection_mode_; }
  // Points the window at the page's element under (x, y); the last point asked for is kept.
  void InspectAt(uint32_t x, uint32_t y) { inspected_point_ = {x, y}; }
  std::pair<uint32_t, uint32_t> inspected_point() const { return inspected_point_; }
  // Whether the window's front end has the focus: it never has, since none is shown.
  bool IsFrontEndActive() const { return false; }
  // Points the window at another inspectable agent (runtime_base/page/debug_agents.h); the
  // last agent attached to is kept, and held, while the holder lives.
  void AttachToAgent(base::RefPtr<runtime_base::InspectableAgentEntry> agent) {
    attached_agent_ = std::move(agent);
  }
  const base::RefPtr<runtime_base::InspectableAgentEntry>& attached_agent() const {
    return attached_agent_;
  }
  void SetInspectionBounds(const Bounds& bounds) { inspection_bounds_ = bounds; }
  const Bounds& inspection_bounds() const { return inspection_bounds_; }

  // The folders the inspection front end shows as its workspace: request A adds one (a folder
  // already there stays once), request B takes one out.
  void HolderRequestA(const std::u16string& folder);
  void HolderRequestB(const std::u16string& folder);
  const std::vector<std::u16string>& workspace_folders() const { return workspace_folders_; }

 private:
  std::unique_ptr<runtime_base::HostedPageContents> contents_;
  bool inspection_open_ = false;
  std::string inspection_mode_;
  Bounds inspection_bounds_;
  std::vector<std::u16string> workspace_folders_;
  std::pair<uint32_t, uint32_t> inspected_point_ = {0, 0};
  base::RefPtr<runtime_base::InspectableAgentEntry> attached_agent_;
};

}  // namespace app

#endif  // APP_API_PAGE_PAGE_CONTENTS_HOLDER_H_
