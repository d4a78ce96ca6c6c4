// EmbeddedViewSizer: what a page view shown inside another page view (its embedder) needs: it
// records the embedder, reports attachment, size changes and new documents to the view's script
// object as events, answers the view's preferred size, and makes the view's zoom follow the
// embedder's.
//
//   app::EmbeddedViewSizer sizer(view_object, &view_zoom);
//   sizer.Attach(embedder, /*size_from_embedder=*/false, [] {});
//   sizer.DidAttach();           // "did-attach"; the view's zoom now follows the embedder's
//   sizer.set_resize_events(true);
//   sizer.OnSizeChanged({640, 480});   // "size-changed" (old w, old h, new w, new h)
//   sizer.StopFollowing();
//
// Events go through the owner's wrapper (nothing is emitted once it is gone): "did-attach"
// without payload, "size-changed" with four integers, and "page-change" (URL text, committed)
// for every main-frame navigation to a new document. Until Attach asks for the embedder's size
// the preferred size is 300 by 300. Scale changes of any view but the embedder are ignored. The
// owner and its zoom record outlive the sizer; the embedder must outlive its attachment (call
// StopFollowing before it goes). Main thread only.

#ifndef APP_API_PAGE_EMBEDDED_VIEW_SIZER_H_
#define APP_API_PAGE_EMBEDDED_VIEW_SIZER_H_

#include <stdint.h>

#include <functional>
#include <memory>

#include "app/api/binding/script_exposed_object.h"
#include "app/api/page/page_zoom_record.h"

namespace app {

struct ViewSize {
  int32_t width = 0;
  int32_t height = 0;
};

// The page view an embedded view is shown in.
class EmbedderView {
 public:
  virtual PageZoomRecord* GetZoomRecord() = 0;
  // The size the embedder gives the embedded view.
  virtual ViewSize GetEmbeddedAreaSize() = 0;

 protected:
  virtual ~EmbedderView() = default;
};

// Something the owner keeps with the attachment and that ends with it.
class EmbeddedCompanion {
 public:
  virtual ~EmbeddedCompanion() = default;
};

class EmbeddedViewSizer final : public PageScaleObserver {
 public:
  static constexpr char kAttachedEvent[] = "did-attach";
  static constexpr char kResizedEvent[] = "size-changed";
  static constexpr char kNavigatedEvent[] = "page-change";
  static constexpr ViewSize kDetachedSize = {300, 300};

  EmbeddedViewSizer(ScriptExposedObject* owner, PageZoomRecord* owner_zoom);
  ~EmbeddedViewSizer() override;
  EmbeddedViewSizer(const EmbeddedViewSizer&) = delete;
  EmbeddedViewSizer& operator=(const EmbeddedViewSizer&) = delete;

  // Records the embedder and whether the view takes its size from it, then runs `done`.
  void Attach(EmbedderView* embedder, bool size_from_embedder, std::function<void()> done);
  // The view is shown in the embedder: reports it and starts following the embedder's zoom.
  void DidAttach();
  void DidDetach() { attached_ = false; }
  // Stops following the embedder's zoom and releases the companion.
  void StopFollowing();

  void set_companion(std::unique_ptr<EmbeddedCompanion> companion) {
    companion_ = std::move(companion);
  }
  // While clear, size changes are neither reported nor recorded.
  void set_resize_events(bool enabled) { resize_events_ = enabled; }
  void OnSizeChanged(ViewSize new_size);
  void OnNavigationFinished(const FinishedNavigation& navigation);
  ViewSize PreferredSize() const;

  bool attached() const { return attached_; }
  ViewSize last_size() const { return last_size_; }
  EmbedderView* embedder() const { return embedder_; }

  // PageScaleObserver: the embedder's level, applied to the owner's view.
  void OnScaleChanged(ZoomedView* view, double level, bool temporary) override;

 private:
  ScriptExposedObject* owner_;
  PageZoomRecord* owner_zoom_;
  EmbedderView* embedder_ = nullptr;
  PageZoomRecord* followed_ = nullptr;
  ViewSize last_size_;
  std::unique_ptr<EmbeddedCompanion> companion_;
  bool resize_events_ = false;
  bool size_from_embedder_ = false;
  bool attached_ = false;
};

}  // namespace app

#endif  // APP_API_PAGE_EMBEDDED_VIEW_SIZER_H_
