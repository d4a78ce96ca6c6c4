// SelectPopup: the list a menu-list select shows when it opens, as the select element drives it,
// and SelectPopupFactory, the page client's part that makes one and knows whether a popup is
// already open for a document.
//
//   engine::SetSelectPopupFactory(&factory);          // the page layer, at start-up
//   SelectPopup* popup = SelectPopupFactoryForThread().CreatePopup(*select);
//   popup->Show();                                    // later: the select's PopupDidHide
//
// Note: the page layer's native popup menu is later work; until it lands, the factory installed
// by default is RecordingSelectPopupFactory, whose popups only record the calls they get (and
// report themselves open until hidden), so the select's popup steps run and can be watched. The
// popup's owner is the select (it traces it); main thread only.

#ifndef ENGINE_HTML_FORMS_SELECT_POPUP_H_
#define ENGINE_HTML_FORMS_SELECT_POPUP_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;
class SelectElement;

// Arguments of SelectPopup::Update: what made the popup's contents stale.
inline constexpr int32_t kSelectPopupUpdateSelection = 0;
inline constexpr int32_t kSelectPopupUpdateStyle = 1;
inline constexpr int32_t kSelectPopupUpdateContents = 2;

class SelectPopup {
 public:
  virtual ~SelectPopup() = default;
  virtual void Trace(runtime_base::GcTracer* tracer) const {}
  virtual void Show() = 0;
  // Asks the popup to close; it tells its select PopupDidHide once closed.
  virtual void Hide() = 0;
  virtual void Update(int32_t reason) = 0;
  // The select lost its box: the popup must no longer call it.
  virtual void DisconnectClient() = 0;
};

class SelectPopupFactory {
 public:
  virtual ~SelectPopupFactory() = default;
  // A popup for `select`; never null.
  virtual SelectPopup* CreatePopup(SelectElement& select) = 0;
  // Whether some popup is already open for `document`'s page.
  virtual bool HasOpenedPopup(const Document& document) const = 0;
};

// The recording stand-in: each popup appends "show", "hide", "update N" and "disconnect" to
// `calls`; Hide closes at once (PopupDidHide on its select).
class RecordingSelectPopupFactory : public SelectPopupFactory {
 public:
  SelectPopup* CreatePopup(SelectElement& select) override;
  bool HasOpenedPopup(const Document& document) const override;

  std::vector<std::string> calls;
  int32_t open_count = 0;
};

// The calling thread's factory (the recording stand-in unless one was installed).
SelectPopupFactory& SelectPopupFactoryForThread();
// Installs `factory` (null: the stand-in again); answers the previous one.
SelectPopupFactory* SetSelectPopupFactory(SelectPopupFactory* factory);

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_SELECT_POPUP_H_
