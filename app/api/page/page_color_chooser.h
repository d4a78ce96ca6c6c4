// PageColorChooser: a page's request for a colour answered with the desktop's colour dialog
// (app/api/dialogs/native_color_dialog.h); the chosen colour goes back to the page. At most one
// colour chooser is open in the process: a second request while one is open gets none.
//
//   app::PageColorChooser* chooser =
//       app::PageColorChooser::OpenPageColorChooser(page->GetColorChooserLink(), 0xFF0000FF,
//                                                   owner_window);
//   // later: page->OnColorChosen(0xFF00FF00) when a colour was picked, then
//   // page->OnColorChooserEnded(); the chooser is then gone
//   chooser->CloseChooser();   // the page's side ends it first: nothing more reaches the page
//
// The page is held through a weak link: a colour chosen after the page went away is dropped.
// The chooser deletes itself once its dialog ended (or CloseChooser ran). Main thread only.

#ifndef APP_API_PAGE_PAGE_COLOR_CHOOSER_H_
#define APP_API_PAGE_PAGE_COLOR_CHOOSER_H_

#include <stdint.h>

#include "app/api/dialogs/native_color_dialog.h"
#include "base/memory/weak_link.h"
#include "win/desktop/window.h"

namespace app {

// The page's side of a colour chooser.
class PageColorChooserClient {
 public:
  virtual void OnColorChosen(uint32_t argb) = 0;
  virtual void OnColorChooserEnded() = 0;
  base::WeakLink<PageColorChooserClient> GetColorChooserLink() {
    return color_chooser_links_.GetWeakLink();
  }

 protected:
  PageColorChooserClient() = default;
  virtual ~PageColorChooserClient() { color_chooser_links_.Invalidate(); }

 private:
  base::WeakLinkIssuerFor<PageColorChooserClient> color_chooser_links_{this};
};

class PageColorChooser final : public ColorDialogListener {
 public:
  // A new chooser, the current one, over a dialog opened on `initial_argb` for `owner`; null
  // while another chooser is open.
  static PageColorChooser* OpenPageColorChooser(base::WeakLink<PageColorChooserClient> page,
                                                uint32_t initial_argb, win::HWND owner);
  // The open chooser, or null.
  static PageColorChooser* current();

  // The page ends the chooser: as when the dialog ended.
  void CloseChooser() { DialogEnded(); }
  // ColorDialogListener.
  void ColorPicked(uint32_t argb) override;
  void DialogEnded() override;

  NativeColorDialog* dialog() const { return dialog_.get(); }

 private:
  explicit PageColorChooser(base::WeakLink<PageColorChooserClient> page);
  ~PageColorChooser() override;

  base::WeakLink<PageColorChooserClient> page_;
  base::RefPtr<NativeColorDialog> dialog_;
};

}  // namespace app

#endif  // APP_API_PAGE_PAGE_COLOR_CHOOSER_H_
