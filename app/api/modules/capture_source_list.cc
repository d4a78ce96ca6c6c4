#include "app/api/modules/capture_source_list.h"

#include <libyuv/scale_argb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/hash_bytes.h"
#include "base/text/utf_conversion.h"
#include "win/desktop/desktop_snapshot.h"
#include "win/desktop/monitors.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/window_surface.h"

namespace app {

namespace {

constexpr char16_t kSingleScreenName[] = u"Entire screen";  // 13 characters
constexpr char16_t kScreenNamePrefix[] = u"Screen ";

std::unique_ptr<CapturedFrame> FrameOfSurface(const win::SurfaceImage& image) {
  if (image.width <= 0 || image.height <= 0) return nullptr;
  auto frame = std::make_unique<CapturedFrame>();
  frame->width = image.width;
  frame->height = image.height;
  frame->stride = image.width * 4;
  frame->pixels.resize(image.pixels.size() * 4);
  std::memcpy(frame->pixels.data(), image.pixels.data(), frame->pixels.size());
  return frame;
}

class HeadlessScreenCapturer final : public DesktopSourceCapturer {
 public:
  int32_t kind() const override { return kDesktopSourceScreen; }
  bool ListSources(std::vector<Listed>* sources) override {
    const std::vector<win::MonitorDescription> monitors = win::GetDesktopMonitors();
    for (size_t i = 0; i < monitors.size(); ++i) sources->push_back({static_cast<int64_t>(i), ""});
    return true;
  }
  bool SelectSource(int64_t id) override {
    const std::vector<win::MonitorDescription> monitors = win::GetDesktopMonitors();
    if (id < 0 || id >= static_cast<int64_t>(monitors.size())) return false;
    const win::RECT& bounds = monitors[static_cast<size_t>(id)].bounds;
    monitor_ = win::MonitorFromPoint({bounds.left, bounds.top}, win::kMonitorDefaultToNull);
    return monitor_ != nullptr;
  }
  std::unique_ptr<CapturedFrame> CaptureFrame() override {
    win::SurfaceImage image;
    if (monitor_ == nullptr || !win::RenderMonitorImage(monitor_, &image)) return nullptr;
    return FrameOfSurface(image);
  }

 private:
  win::HMONITOR monitor_ = nullptr;
};

class HeadlessWindowCapturer final : public DesktopSourceCapturer {
 public:
  int32_t kind() const override { return kDesktopSourceWindow; }
  bool ListSources(std::vector<Listed>* sources) override {
    for (const win::WindowSnapshot& window : win::GetDesktopSnapshot().windows) {
      if ((window.style & win::kWsVisible) == 0 || window.title.empty()) continue;
      sources->push_back({static_cast<int64_t>(reinterpret_cast<intptr_t>(window.window)),
                          base::ConvertWideToUtf8(window.title)});
    }
    return true;
  }
  bool SelectSource(int64_t id) override {
    window_ = reinterpret_cast<win::HWND>(static_cast<intptr_t>(id));
    return win::IsWindow(window_);
  }
  std::unique_ptr<CapturedFrame> CaptureFrame() override {
    win::SurfaceImage image;
    if (!win::RenderWindowImage(window_, &image)) return nullptr;
    return FrameOfSurface(image);
  }

 private:
  win::HWND window_ = nullptr;
};

}  // namespace

std::unique_ptr<DesktopSourceCapturer> MakeHeadlessScreenCapturer() {
  return std::make_unique<HeadlessScreenCapturer>();
}
std::unique_ptr<DesktopSourceCapturer> MakeHeadlessWindowCapturer() {
  return std::make_unique<HeadlessWindowCapturer>();
}

std::string DesktopSourceId::ToText() const {
  return std::string(kind == kDesktopSourceScreen ? "screen:" : "window:") + std::to_string(id) +
         ":" + std::to_string(window_id);
}

void FitSizeWithin(int32_t box_width, int32_t box_height, int32_t source_width,
                   int32_t source_height, int32_t* width, int32_t* height) {
  *width = 0;
  *height = 0;
  if (box_width <= 0 || box_height <= 0 || source_width <= 0 || source_height <= 0) return;
  const double scale = std::min(static_cast<double>(box_width) / source_width,
                                static_cast<double>(box_height) / source_height);
  *width = std::clamp(static_cast<int32_t>(std::lround(source_width * scale)), 1, box_width);
  *height = std::clamp(static_cast<int32_t>(std::lround(source_height * scale)), 1, box_height);
}

gfx2d::Bitmap CreateSourceThumbnail(const CapturedFrame& frame, int32_t box_width,
                                    int32_t box_height) {
  int32_t width = 0, height = 0;
  FitSizeWithin(std::max(box_width, 0), std::max(box_height, 0), std::max(frame.width, 0),
                std::max(frame.height, 0), &width, &height);
  gfx2d::Bitmap bitmap;
  if (width == 0 || height == 0) return bitmap;
  if (!bitmap.Allocate(gfx2d::ImageInfo::Make(width, height, gfx2d::ColorType::kBgra8888,
                                              gfx2d::AlphaType::kOpaque))) {
    return gfx2d::Bitmap();
  }
  libyuv::ARGBScale(frame.pixels.data(), frame.stride, frame.width, frame.height, bitmap.pixels(),
                    static_cast<int>(bitmap.row_bytes()), width, height, libyuv::kFilterBilinear);
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* row = bitmap.GetRow32(y);
    for (int32_t x = 0; x < width; ++x) row[x] |= 0xFF000000u;
  }
  return bitmap;
}

// ---------------------------------------------------------------------------------------------

class CaptureSourceList::Worker {
 public:
  Worker(base::WeakLink<CaptureSourceList> list, base::RefPtr<base::TaskRunner> list_runner,
         std::unique_ptr<DesktopSourceCapturer> screens,
         std::unique_ptr<DesktopSourceCapturer> windows)
      : list_(std::move(list)),
        list_runner_(std::move(list_runner)),
        screens_(std::move(screens)),
        windows_(std::move(windows)) {}

  void Refresh(int32_t box_width, int32_t box_height, int64_t excluded_window_id) {
    std::vector<DesktopSourceDescription> descriptions;
    std::vector<DesktopSourceCapturer::Listed> listed;
    if (screens_ != nullptr && screens_->ListSources(&listed)) {
      for (size_t i = 0; i < listed.size(); ++i) {
        DesktopSourceDescription description;
        description.id.kind = kDesktopSourceScreen;
        description.id.id = listed[i].id;
        description.name = listed.size() <= 1
                               ? std::u16string(kSingleScreenName)
                               : kScreenNamePrefix + base::ConvertUtf8ToWide(std::to_string(i + 1));
        descriptions.push_back(std::move(description));
      }
    }
    listed.clear();
    if (windows_ != nullptr && windows_->ListSources(&listed)) {
      for (const DesktopSourceCapturer::Listed& window : listed) {
        if (window.id == excluded_window_id) continue;
        DesktopSourceDescription description;
        description.id.kind = kDesktopSourceWindow;
        description.id.id = window.id;
        description.name = base::ConvertUtf8ToWide(window.title);
        descriptions.push_back(std::move(description));
      }
    }
    list_runner_->PostTask(
        KILN_FROM_HERE, base::BindOnce(&CaptureSourceList::UpdateSourcesList, list_, descriptions));

    std::map<DesktopSourceId, uint32_t> hashes;
    for (size_t i = 0; i < descriptions.size(); ++i) {
      const DesktopSourceId& id = descriptions[i].id;
      DesktopSourceCapturer* capturer =
          id.kind == kDesktopSourceScreen ? screens_.get() : windows_.get();
      if (capturer == nullptr || !capturer->SelectSource(id.id)) continue;
      std::unique_ptr<CapturedFrame> frame = capturer->CaptureFrame();
      if (frame == nullptr) continue;
      const int64_t size = static_cast<int64_t>(frame->height) * frame->stride;
      const uint32_t hash =
          size < 0 || size > INT32_MAX || static_cast<size_t>(size) > frame->pixels.size()
              ? 0
              : base::SuperFastHash(reinterpret_cast<const char*>(frame->pixels.data()),
                                    static_cast<int32_t>(size));
      hashes[id] = hash;
      auto old = hashes_.find(id);
      if (old != hashes_.end() && old->second == hash) continue;
      gfx2d::Bitmap thumbnail = CreateSourceThumbnail(*frame, box_width, box_height);
      list_runner_->PostTask(KILN_FROM_HERE,
                             base::BindOnce(&CaptureSourceList::UpdateSourceThumbnail, list_,
                                            static_cast<int32_t>(i), thumbnail));
    }
    hashes_ = std::move(hashes);
    list_runner_->PostTask(KILN_FROM_HERE, base::BindOnce(&CaptureSourceList::RefreshDone, list_));
    // The capturers stay: the list may refresh again.
  }

 private:
  base::WeakLink<CaptureSourceList> list_;
  base::RefPtr<base::TaskRunner> list_runner_;
  std::unique_ptr<DesktopSourceCapturer> screens_;
  std::unique_ptr<DesktopSourceCapturer> windows_;
  std::map<DesktopSourceId, uint32_t> hashes_;
};

CaptureSourceList::CaptureSourceList(std::unique_ptr<DesktopSourceCapturer> screens,
                                     std::unique_ptr<DesktopSourceCapturer> windows,
                                     base::RefPtr<base::TaskRunner> capture_runner)
    : screens_(std::move(screens)),
      windows_(std::move(windows)),
      capture_runner_(std::move(capture_runner)) {}

CaptureSourceList::~CaptureSourceList() {
  weak_links_.Invalidate();
  if (worker_ != nullptr) {
    // The task owns the worker: when the capture runner has already stopped (the process is
    // ending), the unrun task is destroyed and takes the worker with it.
    capture_runner_->PostTask(KILN_FROM_HERE,
                              base::BindOnce([](std::unique_ptr<Worker> worker) { worker.reset(); },
                                             std::unique_ptr<Worker>(worker_)));
    worker_ = nullptr;
  }
}

void CaptureSourceList::SetThumbnailSize(int32_t width, int32_t height) {
  thumbnail_width_ = width;
  thumbnail_height_ = height;
}

void CaptureSourceList::StartUpdating(CaptureSourceListObserver* observer) {
  if (worker_ != nullptr) return;
  observer_ = observer;
  own_runner_ = base::GetCurrentTaskRunner();
  worker_ =
      new Worker(weak_links_.GetWeakLink(), own_runner_, std::move(screens_), std::move(windows_));
  Refresh();
}

void CaptureSourceList::Refresh() {
  Worker* worker = worker_;
  capture_runner_->PostTask(
      KILN_FROM_HERE,
      base::BindOnce([](Worker* worker, int32_t width, int32_t height,
                        int64_t excluded) { worker->Refresh(width, height, excluded); },
                     worker, thumbnail_width_, thumbnail_height_, excluded_window_id_));
}

void CaptureSourceList::UpdateSourcesList(std::vector<DesktopSourceDescription> descriptions) {
  std::set<DesktopSourceId> wanted;
  for (const DesktopSourceDescription& description : descriptions) wanted.insert(description.id);
  for (size_t i = 0; i < sources_.size();) {
    if (wanted.count(sources_[i].id) != 0) {
      ++i;
      continue;
    }
    observer_->SourceRemoved(static_cast<int32_t>(i));
    sources_.erase(sources_.begin() + static_cast<ptrdiff_t>(i));
  }
  if (sources_.size() < descriptions.size()) {
    std::set<DesktopSourceId> present;
    for (const CaptureSource& source : sources_) present.insert(source.id);
    for (size_t i = 0; i < descriptions.size(); ++i) {
      if (present.count(descriptions[i].id) != 0) continue;
      CaptureSource source;
      source.id = descriptions[i].id;
      source.name = descriptions[i].name;
      sources_.insert(sources_.begin() + static_cast<ptrdiff_t>(std::min(i, sources_.size())),
                      std::move(source));
      observer_->SourceAdded(static_cast<int32_t>(i));
    }
  }
  for (size_t i = 0; i < sources_.size() && i < descriptions.size(); ++i) {
    if (!(sources_[i].id == descriptions[i].id)) {
      for (size_t j = i + 1; j < sources_.size(); ++j) {
        if (sources_[j].id == descriptions[i].id) {
          CaptureSource moved = std::move(sources_[j]);
          sources_.erase(sources_.begin() + static_cast<ptrdiff_t>(j));
          sources_.insert(sources_.begin() + static_cast<ptrdiff_t>(i), std::move(moved));
          observer_->SourceMoved(static_cast<int32_t>(j), static_cast<int32_t>(i));
          break;
        }
      }
    }
    if (sources_[i].name != descriptions[i].name) {
      sources_[i].name = descriptions[i].name;
      observer_->SourceRenamed(static_cast<int32_t>(i));
    }
  }
}

void CaptureSourceList::UpdateSourceThumbnail(int32_t index, gfx2d::Bitmap thumbnail) {
  if (index < 0 || static_cast<size_t>(index) >= sources_.size()) return;
  sources_[static_cast<size_t>(index)].thumbnail = std::move(thumbnail);
  observer_->ThumbnailChanged(index);
}

void CaptureSourceList::RefreshDone() {
  if (!observer_->RefreshDone()) return;
  own_runner_->PostTaskAfter(KILN_FROM_HERE,
                             base::BindOnce(&CaptureSourceList::Refresh, weak_links_.GetWeakLink()),
                             update_period_);
}

}  // namespace app
