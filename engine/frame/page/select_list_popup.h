// SelectListPopupFactory: the list a menu-list select opens in a shown page. The popup draws its
// select's items (options, group labels, separators) in a box under the select (over it when the
// view has no room below), over the page's contents, as the view's overlay; the chosen option is
// highlighted and the one under the pointer follows the pointer. A release over an option that is
// not disabled chooses it (the select tells input and change) and closes the list; a press
// outside the list closes it and reaches no document, nor does its release.
//
//   engine::SetSelectPopupFactory(&factory);   // InstallEnginePages does this for the page process
//
// The list reads the select's items and style again at every paint, so a change while it is open
// shows. A select outside an engine page's view (or in a view with another overlay, an
// inspector's) opens a list that shows nothing and takes no input until it is hidden. At most one
// list is open in a page. The popup belongs to its select (traced by it); main thread of the page
// process.

#ifndef ENGINE_FRAME_PAGE_SELECT_LIST_POPUP_H_
#define ENGINE_FRAME_PAGE_SELECT_LIST_POPUP_H_

#include <stdint.h>

#include <map>

#include "engine/html/forms/select_popup.h"

namespace engine {

class EnginePageView;

class SelectListPopupFactory final : public SelectPopupFactory {
 public:
  SelectPopup* CreatePopup(SelectElement& select) override;
  // Whether a list is open in the page view that shows `document` (or, outside a view, for the
  // document itself).
  bool HasOpenedPopup(const Document& document) const override;

  // The view a list of `document` opens in, or null.
  static EnginePageView* ViewOf(const Document& document);
  // Open lists by the view (or document) they are open for; kept by the popups.
  std::map<const void*, int32_t>& open_lists() { return open_lists_; }

 private:
  std::map<const void*, int32_t> open_lists_;
};

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_SELECT_LIST_POPUP_H_
