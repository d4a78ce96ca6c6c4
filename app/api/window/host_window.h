// HostWindow: the top-level window a script window owns: the window core (WindowBase) over one
// plain window of the desktop, showing the page it was made for.
//
//   auto window = std::make_unique<app::HostWindow>(page_host->holder(), options, parent);
//   app::ApplyWindowOptions(window.get(), options);   // position, limits, title, showing
//   window->SetIcons(small_icon, big_icon);          // copies both handles
//   window->Close();                                  // observers may prevent it
//
// A stand-in: the native host window (with its widget layer, menu bar, accelerator table and
// taskbar integration) replaces it. Until then it does the least a window must: it creates a
// desktop window (framed or a frameless popup, owned by the parent's window) whose bounds,
// title, visibility and icons are the desktop's own, presents the page view's bitmap on the
// window's surface whenever it is shown, resized or repainted (so a desktop dump shows the page),
// turns the desktop's close, move, size and activation messages into the window core's requests
// and notifications, and records every other operation of the window interface in calls()
// ("SetMovable false") without acting on it. A request for its client area's accessibility object
// while the desktop reports a screen reader switches assistive support on and tells the
// application (ApplicationObject::NotifyAccessibilitySupportChanged), unless support is on already
// by the application's choice or an earlier request.
//
// Closing: Close (and the desktop's close) asks the observers and then the page
// (WindowBase::RequestClose); when the page goes, or on CloseWithoutAsking, the desktop window is
// destroyed and the observers hear OnClosed once. A window without a page closes as soon as no
// observer refuses. The window does not own the page's holder; the holder's contents must outlive
// the window or tell it that they go (they do, as a page contents observer). Main thread only.

#ifndef APP_API_WINDOW_HOST_WINDOW_H_
#define APP_API_WINDOW_HOST_WINDOW_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "app/api/binding/script_dictionary.h"
#include "app/api/page/page_contents_holder.h"
#include "app/host/window_base.h"
#include "runtime_base/page/page_contents.h"
#include "runtime_base/page/user_data_host.h"
#include "win/window.h"

namespace app {

namespace internal {

// The page link the window core reads in its constructor: a base of HostWindow listed before
// WindowBase, so it exists when the core asks it for the contents.
class HostWindowPageLink : public runtime_base::PageHost {
 public:
  explicit HostWindowPageLink(PageContentsHolder* holder)
      : contents_(holder != nullptr ? holder->contents() : nullptr) {}

  runtime_base::PageContents* GetContents() override { return contents_; }
  void DetachWindow() override { contents_ = nullptr; }

 protected:
  ~HostWindowPageLink() override = default;
  // The shown page's contents; null once they are gone.
  runtime_base::HostedPageContents* hosted_contents() const { return contents_; }

 private:
  runtime_base::HostedPageContents* contents_;
};

}  // namespace internal

class HostWindow final : private internal::HostWindowPageLink,
                         public WindowBase,
                         public runtime_base::UserDataHost {
 public:
  // The desktop's class of these windows.
  static constexpr char16_t kWindowClassName[] = u"KilnHostWindow";
  // Creation options the window reads itself (ApplyWindowOptions reads the others).
  static constexpr char kWidthOption[] = "width";    // integer, 800
  static constexpr char kHeightOption[] = "height";  // integer, 600
  static constexpr int32_t kDefaultWidth = 800;
  static constexpr int32_t kDefaultHeight = 600;

  // Creates the desktop window, hidden, for the page `holder` holds (may be null: a window
  // without a page), owned by `parent`'s window when a parent is given.
  HostWindow(PageContentsHolder* holder, const ScriptDictionary& options, HostWindow* parent);
  ~HostWindow() override;

  // The desktop window; null once it is destroyed.
  win::HWND handle() const { return handle_; }

  // Keeps copies of both handles (either may be null), destroying the copies kept before, and
  // gives them to the desktop window as its small and big icon.
  void SetIcons(win::HICON small_icon, win::HICON big_icon);
  win::HICON small_icon() const { return small_icon_; }
  win::HICON big_icon() const { return big_icon_; }

  // Set when the window's page view renders off the screen.
  void set_offscreen(bool offscreen) { offscreen_ = offscreen; }
  bool offscreen() const { return offscreen_; }

  // Presents the page view's bitmap, sized to the client area, on the window's surface.
  void Repaint();

  // The recorded operations, in call order.
  const std::vector<std::string>& calls() const { return calls_; }

  // WindowBase.
  void Close() override;
  void CloseWithoutAsking() override;
  void ForceClose(bool ask_page) override;
  void Show() override;
  void SetFullScreen(bool full_screen) override;
  void SetBounds(const WindowRect& bounds, bool animate) override;
  WindowRect GetBounds() const override;
  void SetMovable(bool movable) override;
  void SetFullScreenAllowed(bool allowed) override;
  void SetClosable(bool closable) override;
  void SetTopmost(bool on_top, const std::string& level, int32_t relative_level,
                  std::string* error) override;
  void Center() override;
  void SetTitle(const std::string& title) override;
  void SetHiddenFromTaskbar(bool hidden) override;
  void SetLockedFullScreen(bool locked) override;
  void SetBackgroundColor(const std::string& color) override;
  void SetShadowEnabled(bool enabled) override;
  void SetOpacity(double opacity) override;
  bool IsRevealVetoed() const override { return false; }
  bool WantsUnresponsiveReport() const override { return true; }
  uint32_t GetViewBackgroundColor() const override { return background_color_; }
  win::HWND GetNativeView() const override { return handle_; }
  win::HWND GetNativeWindow() const override { return handle_; }
  win::HWND GetNativeWindowHandle() const override { return handle_; }
  WindowRect ContentBoundsToWindowBounds(const WindowRect& bounds) const override;
  WindowRect WindowBoundsToContentBounds(const WindowRect& bounds) const override;

 private:
  static win::LRESULT WindowProcedure(win::HWND window, win::UINT message, win::WPARAM wparam,
                                      win::LPARAM lparam);
  win::LRESULT HandleMessage(win::UINT message, win::WPARAM wparam, win::LPARAM lparam);
  // Takes the desktop window away without raising anything.
  void DestroyDesktopWindow();
  // A request for the client area's accessibility object.
  void OnClientObjectRequested();
  void Record(std::string call) { calls_.push_back(std::move(call)); }

  win::HWND handle_ = nullptr;
  win::HICON small_icon_ = nullptr;
  win::HICON big_icon_ = nullptr;
  uint32_t background_color_ = 0xFFFFFFFF;
  bool offscreen_ = false;
  std::vector<std::string> calls_;
};

}  // namespace app

#endif  // APP_API_WINDOW_HOST_WINDOW_H_
