// CaptureSourceList: the screens and windows that could be captured, each with a name and a
// thumbnail, kept up to date by refreshes on a capture runner and reported to an observer.
//
//   app::CaptureSourceList list(app::MakeHeadlessScreenCapturer(),
//                               app::MakeHeadlessWindowCapturer(), capture_runner);
//   list.SetThumbnailSize(150, 150);
//   list.StartUpdating(&observer);   // observer calls on this thread, after each refresh
//                                    // RefreshDone() says whether another follows
//
// A refresh lists the sources (screens first: one is named "Entire screen", several "Screen 1",
// "Screen 2", ...; then the windows by their titles, leaving out the excluded window), posts the
// new list, captures each source and posts a thumbnail only for a frame whose content changed
// since the last refresh, then posts done. The list reconciles its records with each new list,
// reporting removals, insertions, moves (thumbnails move with their source) and renames. The
// capturers belong to the worker for the list's life, so every refresh sees the sources.
//
// The list lives on the thread that made it, which must have a task loop; the worker on the
// capture runner, which runs one task at a time. Results that arrive after the list is gone are
// dropped.

#ifndef APP_API_MODULES_CAPTURE_SOURCE_LIST_H_
#define APP_API_MODULES_CAPTURE_SOURCE_LIST_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"
#include "gfx2d/bitmap.h"

namespace app {

inline constexpr int32_t kDesktopSourceScreen = 1;
inline constexpr int32_t kDesktopSourceWindow = 2;

struct DesktopSourceId {
  int32_t kind = 0;
  int64_t id = 0;
  int64_t window_id = 0;
  int32_t extra[2] = {-2, -2};
  uint8_t flags = 0;

  friend bool operator==(const DesktopSourceId& a, const DesktopSourceId& b) {
    return a.kind == b.kind && a.id == b.id && a.window_id == b.window_id;
  }
  friend bool operator<(const DesktopSourceId& a, const DesktopSourceId& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    if (a.id != b.id) return a.id < b.id;
    return a.window_id < b.window_id;
  }
  // "screen:<id>:0" or "window:<id>:0".
  std::string ToText() const;
};

struct DesktopSourceDescription {
  DesktopSourceId id;
  std::u16string name;
};

struct CaptureSource {
  DesktopSourceId id;
  std::u16string name;
  gfx2d::Bitmap thumbnail;  // null until a thumbnail arrives
};

// One captured image: 32-bit pixels (bytes B, G, R, A), `stride` bytes per row.
struct CapturedFrame {
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  std::vector<uint8_t> pixels;
};

// Lists and captures one kind of source. Used on the capture runner only.
class DesktopSourceCapturer {
 public:
  struct Listed {
    int64_t id = 0;
    std::string title;  // UTF-8; empty for screens
  };
  virtual ~DesktopSourceCapturer() = default;
  virtual int32_t kind() const = 0;
  virtual bool ListSources(std::vector<Listed>* sources) = 0;
  virtual bool SelectSource(int64_t id) = 0;
  // The selected source's current image; null when it yields none.
  virtual std::unique_ptr<CapturedFrame> CaptureFrame() = 0;
};

// The headless desktop's monitors (ids: their place in the monitor set) and its visible top-level
// windows with a title (ids: their handles); frames are what the desktop shows.
std::unique_ptr<DesktopSourceCapturer> MakeHeadlessScreenCapturer();
std::unique_ptr<DesktopSourceCapturer> MakeHeadlessWindowCapturer();

class CaptureSourceListObserver {
 public:
  virtual ~CaptureSourceListObserver() = default;
  virtual void SourceAdded(int32_t index) = 0;
  virtual void SourceRemoved(int32_t index) = 0;
  virtual void SourceMoved(int32_t old_index, int32_t new_index) = 0;
  virtual void SourceRenamed(int32_t index) = 0;
  virtual void ThumbnailChanged(int32_t index) = 0;
  // True to refresh again after the update period.
  virtual bool RefreshDone() = 0;
};

// The largest size with the source's aspect that fits the box (0 x 0 for an empty source or box).
void FitSizeWithin(int32_t box_width, int32_t box_height, int32_t source_width,
                   int32_t source_height, int32_t* width, int32_t* height);
// The frame scaled bilinearly into the box, opaque.
gfx2d::Bitmap CreateSourceThumbnail(const CapturedFrame& frame, int32_t box_width,
                                    int32_t box_height);

class CaptureSourceList {
 public:
  CaptureSourceList(std::unique_ptr<DesktopSourceCapturer> screens,
                    std::unique_ptr<DesktopSourceCapturer> windows,
                    base::RefPtr<base::TaskRunner> capture_runner);
  CaptureSourceList(const CaptureSourceList&) = delete;
  CaptureSourceList& operator=(const CaptureSourceList&) = delete;
  ~CaptureSourceList();

  void SetUpdatePeriod(base::Duration period) { update_period_ = period; }
  void SetThumbnailSize(int32_t width, int32_t height);
  void SetExcludedWindowId(int64_t id) { excluded_window_id_ = id; }
  void StartUpdating(CaptureSourceListObserver* observer);
  std::vector<CaptureSource> GetSources() const { return sources_; }

  // Results of the worker, on this list's thread.
  void UpdateSourcesList(std::vector<DesktopSourceDescription> descriptions);
  void UpdateSourceThumbnail(int32_t index, gfx2d::Bitmap thumbnail);
  void RefreshDone();
  void Refresh();

 private:
  class Worker;

  std::unique_ptr<DesktopSourceCapturer> screens_;
  std::unique_ptr<DesktopSourceCapturer> windows_;
  base::Duration update_period_ = base::Duration::FromMicroseconds(1000000);
  int32_t thumbnail_width_ = 100;
  int32_t thumbnail_height_ = 100;
  int64_t excluded_window_id_ = -1;
  CaptureSourceListObserver* observer_ = nullptr;
  base::RefPtr<base::TaskRunner> capture_runner_;
  base::RefPtr<base::TaskRunner> own_runner_;
  Worker* worker_ = nullptr;  // deleted on the capture runner
  std::vector<CaptureSource> sources_;
  base::WeakLinkIssuerFor<CaptureSourceList> weak_links_{this};
};

}  // namespace app

#endif  // APP_API_MODULES_CAPTURE_SOURCE_LIST_H_
