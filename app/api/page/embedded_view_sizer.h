// EmbeddedViewSizer: what a page view shown inside another page view (its embedder) needs: it
// records the embedder, reports attachment, size changes and new documents to the view's script
// object as events, answers the view's preferred size, makes the view's zoom follow the
// embedder's, and keeps the view's size options.
//
//   app::EmbeddedViewSizer sizer;              // made with the view, bound once it has a page
//   sizer.Bind(view_object, &view_zoom);
//   sizer.Observe(contents);                   // its new documents become "page-change"
//   sizer.Attach(embedder, /*size_from_embedder=*/false, [&] { sizer.DidAttach(); });
//   sizer.set_resize_events(true);
//   sizer.OnSizeChanged({640, 480});           // "size-changed" (old w, old h, new w, new h)
//   sizer.Detach();                            // out of the embedder's list, zoom let go
//
// Events go through the owner's wrapper (nothing is emitted once it is gone, nor before Bind):
// "did-attach" without payload, "size-changed" with four integers, and "page-change" (URL text,
// committed) for every main-frame navigation to a new document. Until Attach asks for the
// embedder's size the preferred size is 300 by 300. Scale changes of any view but the embedder
// are ignored. The owner outlives the sizer; the observed contents and the owner's zoom record
// may go first (the sizer then lets both go). The embedder tells its attached sizers to Detach
// before it or its zoom record goes (EmbedderView::AddEmbedded keeps the list). Main thread only.

#ifndef APP_API_PAGE_EMBEDDED_VIEW_SIZER_H_
#define APP_API_PAGE_EMBEDDED_VIEW_SIZER_H_

#include <stdint.h>

#include <functional>
#include <memory>

#include <optional>

#include "app/api/binding/geometry_conversion.h"
#include "app/api/binding/script_exposed_object.h"
#include "app/api/page/page_zoom_record.h"
#include "runtime_base/page/hosted_page_contents.h"

namespace app {

struct ViewSize {
  int32_t width = 0;
  int32_t height = 0;
};

class EmbeddedViewSizer;

// The page view an embedded view is shown in.
class EmbedderView {
 public:
  virtual PageZoomRecord* GetZoomRecord() = 0;
  // The size the embedder gives the embedded view.
  virtual ViewSize GetEmbeddedAreaSize() = 0;
  // The sizers attached to this embedder, which it detaches before it goes.
  virtual void AddEmbedded(EmbeddedViewSizer* sizer) {}
  virtual void RemoveEmbedded(EmbeddedViewSizer* sizer) {}

 protected:
  virtual ~EmbedderView() = default;
};

// Something the owner keeps with the attachment and that ends with it.
class EmbeddedCompanion {
 public:
  virtual ~EmbeddedCompanion() = default;
};

// What a view's size options give; a part not given keeps the sizer's own.
struct EmbeddedSizeOptions {
  std::optional<bool> auto_size = std::nullopt;
  std::optional<GeometrySize> min_size = std::nullopt;
  std::optional<GeometrySize> max_size = std::nullopt;
  std::optional<GeometrySize> normal_size = std::nullopt;
};

class EmbeddedViewSizer final : public PageScaleObserver, public runtime_base::PageLoadObserver {
 public:
  static constexpr char kAttachedEvent[] = "did-attach";
  static constexpr char kResizedEvent[] = "size-changed";
  static constexpr char kNavigatedEvent[] = "page-change";
  static constexpr ViewSize kDetachedSize = {300, 300};

  EmbeddedViewSizer() = default;
  EmbeddedViewSizer(ScriptExposedObject* owner, PageZoomRecord* owner_zoom);
  ~EmbeddedViewSizer() override;
  EmbeddedViewSizer(const EmbeddedViewSizer&) = delete;
  EmbeddedViewSizer& operator=(const EmbeddedViewSizer&) = delete;

  // The view whose script object hears the events, and the zoom record that follows the
  // embedder's.
  void Bind(ScriptExposedObject* owner, PageZoomRecord* owner_zoom);
  // Watches `contents` (null: none) for finished navigations.
  void Observe(runtime_base::HostedPageContents* contents);
  runtime_base::HostedPageContents* observed() const { return observed_; }

  // Records the embedder (leaving an earlier one's list) and whether the view takes its size
  // from it, then runs `done`.
  void Attach(EmbedderView* embedder, bool size_from_embedder, std::function<void()> done);
  // The view is shown in the embedder: reports it and starts following the embedder's zoom.
  void DidAttach();
  void DidDetach() { attached_ = false; }
  // Stops following the embedder's zoom and releases the companion.
  void StopFollowing();
  // Leaves the embedder's list and forgets it: detached, following nobody's zoom.
  void Detach();

  void set_companion(std::unique_ptr<EmbeddedCompanion> companion) {
    companion_ = std::move(companion);
  }
  // While clear, size changes are neither reported nor recorded.
  void set_resize_events(bool enabled) { resize_events_ = enabled; }
  void OnSizeChanged(ViewSize new_size);
  void OnNavigationFinished(const FinishedNavigation& navigation);
  ViewSize PreferredSize() const;

  // Applies `options` to the sizing for a view now `view_size` big; answers the size the view
  // takes. Sizes itself between the two sizes (the page's own size, which the view keeps until
  // the engine reports one, held within them) only when auto-size is asked for and both sizes
  // are wholly non-zero; else takes the normal size (a half-given one completed from the view),
  // else the current size, else the view's size.
  GeometrySize ApplySizeOptions(const EmbeddedSizeOptions& options, GeometrySize view_size);
  bool auto_size() const { return auto_size_; }
  GeometrySize min_size() const { return min_size_; }
  GeometrySize max_size() const { return max_size_; }
  GeometrySize normal_size() const { return normal_size_; }
  GeometrySize current_size() const { return current_size_; }

  bool attached() const { return attached_; }
  ViewSize last_size() const { return last_size_; }
  EmbedderView* embedder() const { return embedder_; }

  // PageScaleObserver: the embedder's level, applied to the owner's view.
  void OnScaleChanged(ZoomedView* view, double level, bool temporary) override;

  // runtime_base::PageLoadObserver: a commit is a new document, a failure a navigation that
  // ended without one committed; a navigation record that ended without a new document is a
  // same-document one. Public, so that whatever stands in for the page engine may report them.
  void OnContentsDestroyed() override;
  void DidCommitNavigation(const runtime_base::ParsedUrl& url) override;
  void DidFailLoad(const runtime_base::ParsedUrl& url, int net_error) override;
  void OnFrameRecordDone(const runtime_base::FrameNavigationRecord& record) override;

 private:
  ScriptExposedObject* owner_ = nullptr;
  PageZoomRecord* owner_zoom_ = nullptr;
  runtime_base::HostedPageContents* observed_ = nullptr;
  EmbedderView* embedder_ = nullptr;
  PageZoomRecord* followed_ = nullptr;
  ViewSize last_size_;
  std::unique_ptr<EmbeddedCompanion> companion_;
  bool resize_events_ = false;
  bool size_from_embedder_ = false;
  bool attached_ = false;
  // The size options' state.
  bool auto_size_ = false;
  GeometrySize min_size_;
  GeometrySize max_size_;
  GeometrySize normal_size_;
  GeometrySize current_size_;
};

}  // namespace app

#endif  // APP_API_PAGE_EMBEDDED_VIEW_SIZER_H_
