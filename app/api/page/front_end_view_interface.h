// InspectionFrontEndViewInterface: what a page's holder (page_contents_holder.h) asks of the view
// that shows the inspection tools beside the inspected page, docked in the page's view or in a
// window of their own. The window layer implements it (app/api/window/front_end_tools_view.h)
// and installs its factory at start-up, since a page's holder sits below the windows.
//
//   app::SetInspectionFrontEndViewFactory(&MakeToolsView);   // once, by the window layer
//   holder->ShowTools();                                     // the holder drives its view
//
// The holder owns its view; the view does not own the holder. Main thread only.

#ifndef APP_API_PAGE_FRONT_END_VIEW_INTERFACE_H_
#define APP_API_PAGE_FRONT_END_VIEW_INTERFACE_H_

#include <memory>
#include <string>

#include "app/services/inspection/front_end_method_dispatch.h"

namespace runtime_base {
class View;
}  // namespace runtime_base

namespace app {

class PageContentsHolder;

class InspectionFrontEndViewInterface {
 public:
  virtual ~InspectionFrontEndViewInterface() = default;

  // The view itself, to be placed in a widget by whoever shows the page.
  virtual runtime_base::View* GetView() = 0;
  // Shows the holder's front-end page (docked, or in the tools window when there is one);
  // nothing while already showing.
  virtual void ShowTools() = 0;
  // Hides the tools (a tools window is destroyed, its bounds saved first); nothing when hidden.
  virtual void CloseTools() = 0;
  virtual bool IsShowing() const = 0;
  // Whether the front-end page's view has the focus.
  virtual bool IsToolsFocused() const = 0;
  // Closes the tools, makes a tools window when not docked, then shows them again.
  virtual void SetDocked(bool docked) = 0;
  // The part of the view the inspected page keeps while the tools are docked (`hide`: none).
  virtual void SetContentsResizing(const FrontEndRect& rect, bool hide) = 0;
  // The tools window's title; dropped while docked.
  virtual void SetTitle(const std::u16string& title) = 0;
};

// Makes the view of `holder` (not null); the holder owns the result.
using InspectionFrontEndViewFactory =
    std::unique_ptr<InspectionFrontEndViewInterface> (*)(PageContentsHolder* holder);
// Null takes the factory away: holders made then have no view, and their tools show nowhere.
void SetInspectionFrontEndViewFactory(InspectionFrontEndViewFactory factory);
InspectionFrontEndViewFactory GetInspectionFrontEndViewFactory();

}  // namespace app

#endif  // APP_API_PAGE_FRONT_END_VIEW_INTERFACE_H_
