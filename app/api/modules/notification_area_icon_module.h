// StatusAreaIconObject: the native object behind one script StatusAreaIcon, an icon of the
// taskbar's notification area, and the "status_area_icon" module that gives scripts the class.
//
//   const { StatusAreaIcon } = process._linkedBinding('status_area_icon');
//   const icon = new StatusAreaIcon('/opt/app/tray.png');     // after the application is ready
//   icon.setHoverText('Backups');
//   icon.showBalloon({ title: 'Done', content: 'All files copied' });
//   icon.on('click', (event, bounds, position) => console.log(event.shiftKey, bounds.x));
//   icon.setMenu(menu);          // a right click then opens the menu instead of 'contextmenu'
//
// The object owns its NotificationAreaIcon (app/services/notifications/) and observes it: clicks
// become 'click' (event, bounds, position), 'dblclick' (event, bounds) and 'contextmenu' (event,
// bounds), whose event objects carry shiftKey, ctrlKey, altKey and metaKey; the balloon's notices
// become 'balloonshow', 'balloonuserclick' and 'balloontimeout'. Bounds and positions are in
// device-independent units of the screen. The menu given to setMenu is held while the icon refers
// to it. When the object goes (collected, destroy(), the host's shutdown) it stops observing at
// once and hands the native icon to the thread's task loop, which deletes it in a later task, so
// the icon leaves the area shortly after and nothing it raises meanwhile reaches the freed object.
// Engine (main) thread only.

#ifndef APP_API_MODULES_NOTIFICATION_AREA_ICON_MODULE_H_
#define APP_API_MODULES_NOTIFICATION_AREA_ICON_MODULE_H_

#include <stdint.h>

#include <memory>
#include <string>

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-template.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/registered_script_object.h"
#include "app/services/notifications/notification_area_icon.h"
#include "base/memory/weak_link.h"

namespace app {

class StatusAreaIconObject final : public RegisteredScriptObject<StatusAreaIconObject>,
                                   public NotificationAreaIconObserver {
 public:
  static const ScriptClassTag kScriptClass;

  static constexpr char kModuleName[] = "status_area_icon";
  static constexpr char kClassName[] = "StatusAreaIcon";
  static constexpr char kNotReadyMessage[] =
      "A StatusAreaIcon can only be made once the application is ready";
  static constexpr char kBalloonTextsMessage[] =
      "showBalloon needs a title and a content, both strings";
  // The indicator modes' words: 0, 1 and 2.
  static constexpr char kPassiveMode[] = "passive";
  static constexpr char kActiveMode[] = "active";
  static constexpr char kAttentionMode[] = "attention";

  static void RegisterModule();
  static void InstallModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                            v8::Local<v8::Context> context);
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  // A word gives its mode; otherwise true gives 2 and false 1; anything else fails.
  static bool ParseIndicatorMode(v8::Local<v8::Value> value, int32_t* mode);

  // A new object for `wrapper` with a new native icon showing `icon`; null when no icon is given.
  static StatusAreaIconObject* Create(v8::Isolate* isolate, v8::Local<v8::Object> wrapper,
                                      win::HICON icon);

  ~StatusAreaIconObject() override;

  NotificationAreaIcon* icon() const { return icon_.get(); }

  // The script members.
  void SetIcon(ArgumentCursor* cursor);
  void SetAlternateIcon(ArgumentCursor* cursor);
  void SetHoverText(const std::string& text);
  void SetTitleText(const std::string& text);
  void SetIndicatorMode(ArgumentCursor* cursor);
  void ShowBalloon(ArgumentCursor* cursor);
  void ShowMenu(ArgumentCursor* cursor);
  void SetMenu(ArgumentCursor* cursor);
  v8::Local<v8::Value> GetBounds(v8::Isolate* isolate);

  // NotificationAreaIconObserver.
  void OnIconClicked(const runtime_base::UiRect& bounds, const runtime_base::UiPoint& cursor,
                     int32_t flags) override;
  void OnIconDoubleClicked(const runtime_base::UiRect& bounds, int32_t flags) override;
  void OnBalloonShown() override;
  void OnBalloonClicked() override;
  void OnBalloonClosed() override;
  void OnIconRightClicked(const runtime_base::UiRect& bounds, int32_t flags) override;

 private:
  StatusAreaIconObject();

  // Emits a click event whose event object carries the modifier keys of `flags`.
  template <typename... Payload>
  void EmitClick(const char* name, int32_t flags, const Payload&... payload);

  v8::Global<v8::Object> menu_;
  std::unique_ptr<NotificationAreaIcon> icon_;
  // Dead once the icon is gone some other way (the host deleted it at exit).
  base::WeakLink<NotificationAreaIcon> icon_link_;
};

}  // namespace app

#endif  // APP_API_MODULES_NOTIFICATION_AREA_ICON_MODULE_H_
