/*
 * Shows a page's inspection tools either docked, as a child view beside the inspected page's view,
 * or in a window of their own. Whether `window_` is set decides which path showing, closing and
 * the focus check take. Changing the docking closes the tools, makes a window only for the
 * undocked case, and shows them again. The docked view stays at child index 0, before the
 * inspected page's view, and is swapped for a hidden, empty one when the tools close. Layout then
 * places both from the last rectangle the front end sent.
 */
#include "app/api/window/front_end_tools_view.h"

#include <stdint.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "app/api/page/page_contents_holder.h"
#include "base/callback/callback.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/ui/views/window_focus_keeper.h"
#include "runtime_base/ui/views/window_frame_area.h"

namespace app {
namespace {

// A size cut so that position + size stays a 32-bit integer, and never negative.
int32_t FitSize(int32_t position, int64_t size) {
  // Worked out in 64 bits so the subtraction cannot overflow. At position 2147483600 the room is
  // 47, so a size of 100 becomes 47.
  const int64_t room = int64_t{std::numeric_limits<int32_t>::max()} - position;
  if (size > room) size = room;
  return static_cast<int32_t>(std::max<int64_t>(size, 0));
}

runtime_base::UiRect Mirrored(const runtime_base::UiRect& rect, int32_t parent_width,
                              bool right_to_left) {
  if (!right_to_left) return rect;
  runtime_base::UiRect mirrored = rect;
  // In a parent 800 wide, a rectangle at x 0 with width 500 moves to 800 - 0 - 500 = 300; a
  // full-width one stays at 0.
  mirrored.x = static_cast<int32_t>(int64_t{parent_width} - rect.x - rect.width);
  return mirrored;
}

runtime_base::UiRect ToUiRect(const FrontEndRect& rect) {
  return {rect.x, rect.y, rect.width, rect.height};
}

// The tools window's client view: its close button closes the tools instead.
class ToolsWindowContentView final : public runtime_base::WindowContentView {
 public:
  ToolsWindowContentView(runtime_base::Widget* widget, runtime_base::View* contents,
                         InspectionFrontEndView* owner)
      : WindowContentView(widget, contents), owner_(owner) {}
  bool CanClose() override {
    owner_->OnWindowCloseRequested();
    return false;
  }

 private:
  InspectionFrontEndView* owner_;
};

std::unique_ptr<InspectionFrontEndViewInterface> MakeToolsView(PageContentsHolder* holder) {
  return std::make_unique<InspectionFrontEndView>(holder);
}

}  // namespace

InspectionFrontEndWindowDelegate::InspectionFrontEndWindowDelegate(InspectionFrontEndView* owner,
                                                                   runtime_base::Widget* window)
    : owner_(owner), window_(window) {
  // The owner holds this object in a unique_ptr, so the window's view tree must not delete it.
  set_owned_by_client();
}

InspectionFrontEndWindowDelegate::~InspectionFrontEndWindowDelegate() { SetContents(nullptr); }

void InspectionFrontEndWindowDelegate::SetContents(runtime_base::HostedPageContents* contents) {
  // Removed while still alive; resetting first would leave the child list pointing at a freed
  // view.
  if (page_view_ != nullptr) RemoveChildView(page_view_.get());
  page_view_.reset();
  if (contents == nullptr) return;
  page_view_ = std::make_unique<PageContentView>(contents);
  AddChildView(page_view_.get());
  InvalidateLayout();
  SchedulePaint();
}

std::u16string InspectionFrontEndWindowDelegate::GetWindowTitle() const { return owner_->title(); }

runtime_base::WindowContentView* InspectionFrontEndWindowDelegate::CreateWindowContentView(
    runtime_base::Widget* widget) {
  return new ToolsWindowContentView(widget, this, owner_);
}

void InspectionFrontEndWindowDelegate::Layout() {
  if (page_view_ != nullptr) page_view_->SetBoundsRect({0, 0, width(), height()});
}

InspectionFrontEndView::InspectionFrontEndView(PageContentsHolder* holder) : holder_(holder) {
  set_owned_by_client();
  // The docked front end's view is there from the start, hidden and empty.
  docked_view_ = std::make_unique<PageContentView>(nullptr);
  // Layout and IsToolsFocused use this view without a null check and read its visibility to tell
  // whether the tools are shown docked.
  docked_view_->SetVisible(false);
  inspected_view_ = std::make_unique<PageContentView>(holder_->contents());
  AddChildView(docked_view_.get());
  AddChildView(inspected_view_.get());
}

InspectionFrontEndView::~InspectionFrontEndView() {
  // A close task may still be posted; after this its weak link yields null and it does nothing.
  weak_links_.Invalidate();
  // With a window open this calls the holder to save the bounds, so the holder must still be
  // usable here.
  SaveAndDestroyWindow();
  title_.clear();
  // Besides giving back an outside view, this makes `inspected_view_` again if it had been
  // dropped, so the removal at the end has a view to remove.
  SetInspectedView(nullptr);
  if (parent() != nullptr) parent()->RemoveChildView(this);
  RemoveChildView(docked_view_.get());
  RemoveChildView(inspected_view_.get());
}

void InspectionFrontEndView::SetInspectedView(PageContentView* view) {
  if (view == external_inspected_) return;
  if (external_inspected_ != nullptr) {
    // The outside view goes back where this view stands, and this view leaves.
    RemoveChildView(external_inspected_);
    if (View* holder_parent = parent()) {
      // The slot is found before this view leaves: in [a, this, b] it is 1, and inserting there
      // after the removal gives [a, outside view, b].
      const auto& siblings = holder_parent->children();
      const size_t index =
          static_cast<size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
      holder_parent->RemoveChildView(this);
      holder_parent->AddChildViewAt(external_inspected_, index);
    }
    external_inspected_ = nullptr;
  }
  if (view == nullptr) {
    if (inspected_view_ == nullptr) {
      inspected_view_ = std::make_unique<PageContentView>(holder_->contents());
      AddChildView(inspected_view_.get());
    }
  } else {
    // While an outside view shows the page there is no view of our own, and inspected_view()
    // returns the outside one.
    if (inspected_view_ != nullptr) RemoveChildView(inspected_view_.get());
    inspected_view_.reset();
    // A view without a parent has no place to take over, so this view stays where it is and just
    // adopts it.
    if (View* page_parent = view->parent()) {
      const auto& siblings = page_parent->children();
      const size_t index =
          static_cast<size_t>(std::find(siblings.begin(), siblings.end(), view) - siblings.begin());
      page_parent->RemoveChildView(view);
      if (parent() != nullptr) parent()->RemoveChildView(this);
      page_parent->AddChildViewAt(this, index);
    }
    external_inspected_ = view;
    AddChildView(view);
  }
  InvalidateLayout();
  SchedulePaint();
}

void InspectionFrontEndView::SaveAndDestroyWindow() {
  if (window_ == nullptr) return;
  // Read before closing, while the window still has bounds to report.
  const runtime_base::UiRect bounds = window_->GetWindowBoundsInScreen();
  holder_->SaveWindowBounds({bounds.x, bounds.y, bounds.width, bounds.height});
  // The front end's view leaves the window while the window (and its focus keeper) still
  // exists; the delegate outlives the window and must not reach into it afterwards.
  if (window_delegate_ != nullptr) window_delegate_->SetContents(nullptr);
  if (!window_->IsClosed()) window_->CloseNow();
  // The window goes before the delegate, because it was given a raw pointer to it.
  window_.reset();
  window_delegate_.reset();
}

void InspectionFrontEndView::ShowTools() {
  if (showing_) return;
  showing_ = true;
  if (window_ != nullptr) {
    window_delegate_->SetContents(holder_->GetFrontEndContents());
    window_->SetBounds(ToUiRect(holder_->StoredWindowBounds()));
    window_->Show();
    return;
  }
  // Docked: the front end's page over the view, taking the focus.
  const size_t index = 0;
  RemoveChildView(docked_view_.get());
  // A page view gets its contents when it is made, so showing the front end means replacing the
  // empty view, at the same index.
  docked_view_ = std::make_unique<PageContentView>(holder_->GetFrontEndContents());
  AddChildViewAt(docked_view_.get(), index);
  docked_view_->SetVisible(true);
  if (runtime_base::WindowFocusKeeper* focus = GetWindowFocusKeeper())
    focus->SetFocusedView(docked_view_.get());
  InvalidateLayout();
  // Run directly as well, so the new view has its bounds by the time this returns.
  Layout();
  SchedulePaint();
}

void InspectionFrontEndView::CloseTools() {
  if (!showing_) return;
  showing_ = false;
  if (window_ != nullptr) {
    SaveAndDestroyWindow();
    return;
  }
  if (runtime_base::WindowFocusKeeper* focus = GetWindowFocusKeeper()) {
    // Focus on the docked view is dropped before that view is destroyed; focus held elsewhere is
    // left alone.
    if (focus->GetFocusedView() == docked_view_.get()) focus->SetFocusedView(nullptr);
  }
  RemoveChildView(docked_view_.get());
  docked_view_ = std::make_unique<PageContentView>(nullptr);
  docked_view_->SetVisible(false);
  AddChildViewAt(docked_view_.get(), 0);
  InvalidateLayout();
  Layout();
  SchedulePaint();
}

bool InspectionFrontEndView::IsToolsFocused() const {
  if (window_ != nullptr) {
    PageContentView* page = window_delegate_->page_view();
    return page != nullptr && window_->IsActive() &&
           window_->GetWindowFocusKeeper()->GetFocusedView() == page;
  }
  if (!docked_view_->GetVisible()) return false;
  const runtime_base::Widget* widget = GetWidget();
  if (widget == nullptr) return false;
  // Docked, holding the focus is enough; unlike the undocked case, this does not ask whether the
  // window is active.
  return const_cast<runtime_base::Widget*>(widget)->GetWindowFocusKeeper()->GetFocusedView() ==
         docked_view_.get();
}

void InspectionFrontEndView::SetDocked(bool docked) {
  // Clears `showing_`, without which the final ShowTools would return at once, and destroys any
  // open window, so docking finds `window_` null. The tools end up shown even if they were closed
  // before.
  CloseTools();
  if (!docked) {
    SaveAndDestroyWindow();
    window_ = std::make_unique<runtime_base::Widget>();
    window_delegate_ = std::make_unique<InspectionFrontEndWindowDelegate>(this, window_.get());
    runtime_base::WidgetInitParams params;
    params.delegate = window_delegate_.get();
    // If a tools window was open, closing it above has just saved its bounds, so the new one opens
    // in the same place.
    params.bounds = ToUiRect(holder_->StoredWindowBounds());
    window_->Init(std::move(params));
  }
  ShowTools();
}

void InspectionFrontEndView::SetContentsResizing(const FrontEndRect& rect, bool hide) {
  // Kept even while the tools are undocked or closed; Layout ignores the values until the docked
  // view is visible.
  contents_resizing_ = rect;
  hide_inspected_ = hide;
  InvalidateLayout();
  Layout();
  SchedulePaint();
}

void InspectionFrontEndView::SetTitle(const std::u16string& title) {
  if (window_ == nullptr) return;
  // Stored before the update, since the delegate's GetWindowTitle reads it. It also outlives the
  // window, so the next one starts with the same title.
  title_ = title;
  window_->UpdateWindowTitle();
}

void InspectionFrontEndView::Layout() {
  const int32_t w = std::max(width(), 0);
  const int32_t h = std::max(height(), 0);
  if (!docked_view_->GetVisible()) {
    inspected_view()->SetBoundsRect({0, 0, w, h});
    return;
  }
  runtime_base::UiRect inspected{0, 0, w, h};
  const FrontEndRect& r = contents_resizing_;
  if ((r.width != 0 && r.height != 0) || hide_inspected_) {
    // In an 800 by 600 view, (100, 50, 2000, 2000) becomes (100, 50, 700, 550), and (900, 700, 10,
    // 10) becomes (800, 600, 0, 0): the position is cut first, then the size to what remains.
    inspected.x = std::min(w, r.x);
    inspected.y = std::min(h, r.y);
    inspected.width = FitSize(inspected.x, std::min<int64_t>(int64_t{w} - inspected.x, r.width));
    inspected.height = FitSize(inspected.y, std::min<int64_t>(int64_t{h} - inspected.y, r.height));
  }
  docked_view_->SetBoundsRect(Mirrored({0, 0, w, h}, w, right_to_left_));
  inspected_view()->SetBoundsRect(Mirrored(inspected, w, right_to_left_));
}

void InspectionFrontEndView::OnWindowCloseRequested() {
  // Posted because this runs inside the window's own CanClose, and closing the tools destroys that
  // window and its delegate. The task goes through the holder rather than calling this view's
  // CloseTools directly.
  base::GetCurrentTaskRunner()->PostTask(KILN_FROM_HERE,
                                         base::BindOnce(
                                             [](base::WeakLink<InspectionFrontEndView> view) {
                                               if (InspectionFrontEndView* v = view.get())
                                                 v->holder_->CloseTools();
                                             },
                                             weak_links_.GetWeakLink()));
}

void InstallInspectionToolsViews() { SetInspectionFrontEndViewFactory(&MakeToolsView); }

}  // namespace app
