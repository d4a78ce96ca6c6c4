// InspectionFrontEndView: the widget-layer view of a page's inspection tools. It holds the
// inspected page and, while the tools are shown docked, the front end's page over the whole view
// with the inspected page at the rectangle the front end chose; undocked, the front end's page is
// shown in a top-level window of its own (InspectionFrontEndWindowDelegate) instead.
//
//   app::InstallInspectionToolsViews();            // holders made from now on get this view
//   holder->ShowTools();                           // docked, or in the tools window
//   window_root->AddChildView(holder->view()->GetView());
//
// Layout while docked: the front end gets (0, 0, width, height); the inspected page gets the
// resizing rectangle cut at the view's edges when it has a size or the hide flag is set (so a
// hidden page gets an empty rectangle), else the whole view. Right-to-left views mirror both
// rectangles. Closing the tools window with its close button closes the tools (in a later task)
// and saves the window's bounds. The view is owned by its holder (set_owned_by_client) and owns
// the tools window with its delegate and page view. Main thread only.

#ifndef APP_API_WINDOW_FRONT_END_TOOLS_VIEW_H_
#define APP_API_WINDOW_FRONT_END_TOOLS_VIEW_H_

#include <memory>
#include <string>

#include "app/api/page/front_end_view_interface.h"
#include "app/api/window/page_content_view.h"
#include "base/memory/weak_link.h"
#include "runtime_base/ui/views/view.h"
#include "runtime_base/ui/views/widget.h"

namespace app {

class InspectionFrontEndView;

// The tools window's delegate and contents view: the front end's page view fills it.
class InspectionFrontEndWindowDelegate final : public runtime_base::View,
                                               public runtime_base::WindowContentsDelegate {
 public:
  InspectionFrontEndWindowDelegate(InspectionFrontEndView* owner, runtime_base::Widget* window);
  ~InspectionFrontEndWindowDelegate() override;

  PageContentView* page_view() const { return page_view_.get(); }
  // Shows `contents` (may be null) in the window's page view.
  void SetContents(runtime_base::HostedPageContents* contents);

  // WindowContentsDelegate.
  bool CanResize() const override { return true; }
  bool CanMaximize() const override { return true; }
  bool CanMinimize() const override { return true; }
  std::u16string GetWindowTitle() const override;
  runtime_base::Widget* GetWidget() override { return window_; }
  runtime_base::View* GetContentsView() override { return this; }
  runtime_base::WindowContentView* CreateWindowContentView(runtime_base::Widget* widget) override;
  // View.
  void Layout() override;

 private:
  InspectionFrontEndView* owner_;
  runtime_base::Widget* window_;
  std::unique_ptr<PageContentView> page_view_;
};

class InspectionFrontEndView final : public InspectionFrontEndViewInterface,
                                     public runtime_base::View {
 public:
  // The title a tools window starts with.
  static constexpr char16_t kInitialTitle[] = u"Inspection";

  explicit InspectionFrontEndView(PageContentsHolder* holder);
  ~InspectionFrontEndView() override;

  // InspectionFrontEndViewInterface.
  runtime_base::View* GetView() override { return this; }
  void ShowTools() override;
  void CloseTools() override;
  bool IsShowing() const override { return showing_; }
  bool IsToolsFocused() const override;
  void SetDocked(bool docked) override;
  void SetContentsResizing(const FrontEndRect& rect, bool hide) override;
  void SetTitle(const std::u16string& title) override;

  // View.
  void Layout() override;

  // Shows the inspected page through `view` (not owned; a window's own page view) instead of a
  // view of its own: this view takes `view`'s place in its parent and holds it. Null gives it
  // back to this view's parent and leaves that parent. The caller calls with null before `view`
  // goes; destroying this view gives it back too.
  void SetInspectedView(PageContentView* view);
  base::WeakLink<InspectionFrontEndView> GetWeakLink() { return weak_links_.GetWeakLink(); }
  // Mirrors the layout for right-to-left pages.
  void set_right_to_left(bool right_to_left) { right_to_left_ = right_to_left; }
  PageContentView* inspected_view() const {
    return external_inspected_ != nullptr ? external_inspected_ : inspected_view_.get();
  }
  PageContentView* docked_view() const { return docked_view_.get(); }
  // Null unless the tools are shown undocked.
  runtime_base::Widget* tools_window() const { return window_.get(); }
  const std::u16string& title() const { return title_; }
  // The window's close button: closes the tools in a later task and refuses the close.
  void OnWindowCloseRequested();

 private:
  void SaveAndDestroyWindow();

  PageContentsHolder* holder_;
  std::unique_ptr<runtime_base::Widget> window_;
  std::unique_ptr<InspectionFrontEndWindowDelegate> window_delegate_;
  std::unique_ptr<PageContentView> inspected_view_;
  PageContentView* external_inspected_ = nullptr;
  std::unique_ptr<PageContentView> docked_view_;
  FrontEndRect contents_resizing_;
  bool hide_inspected_ = false;
  bool showing_ = false;
  bool right_to_left_ = false;
  std::u16string title_ = kInitialTitle;
  base::WeakLinkIssuerFor<InspectionFrontEndView> weak_links_{this};
};

// Installs the factory that gives every page's holder made from now on an
// InspectionFrontEndView.
void InstallInspectionToolsViews();

}  // namespace app

#endif  // APP_API_WINDOW_FRONT_END_TOOLS_VIEW_H_
