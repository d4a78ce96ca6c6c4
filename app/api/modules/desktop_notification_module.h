// DesktopNotificationObject: the native object behind one script DesktopNotification, and the
// "desktop_notification" module that gives scripts the class.
//
//   const { DesktopNotification, isAvailable } =
//       process._linkedBinding('desktop_notification');
//   if (isAvailable()) {                              // after the application is ready
//     const note = new DesktopNotification({ title: 'Backup', body: 'All files copied' });
//     note.on('click', () => console.log('clicked'));
//     note.on('close', () => console.log('closed'));
//     note.present();
//   }
//
// The options and the accessor properties (title, caption, body, silent, inputHint,
// acceptsInput, actions, tone) are read at `present`, which closes the notification shown before
// and shows a new one through the process's notification host (app/services/notifications/).
// Its reports reach the object in posted tasks through a weak link: 'click' when the user
// clicked it, 'close' when it was dismissed; a notification that outlives its script object
// reports to nobody. Engine (main) thread only.

#ifndef APP_API_MODULES_DESKTOP_NOTIFICATION_MODULE_H_
#define APP_API_MODULES_DESKTOP_NOTIFICATION_MODULE_H_

#include <string>
#include <vector>

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-template.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/registered_script_object.h"
#include "app/services/notifications/desktop_notification.h"
#include "base/memory/weak_link.h"
#include "gfx2d/bitmap.h"

namespace app {

class DesktopNotificationObject final : public RegisteredScriptObject<DesktopNotificationObject>,
                                        public NotificationEventSink {
 public:
  static const ScriptClassTag kScriptClass;

  static constexpr char kModuleName[] = "desktop_notification";
  static constexpr char kClassName[] = "DesktopNotification";
  static constexpr char kNotReadyMessage[] =
      "A DesktopNotification can only be made once the application is ready";

  static void RegisterModule();
  static void InstallModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                            v8::Local<v8::Context> context);
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  // Reads an array of action objects ({kind, label}); false (and `out` untouched) when the value
  // is no array or an element is no object with a string kind.
  static bool ReadNotificationActionList(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                         std::vector<NotificationAction>* out);

  // A new object for `wrapper` with its options read from `cursor`'s first argument.
  static DesktopNotificationObject* Create(ArgumentCursor* cursor);

  // Stops its presentation reporting here; the presentation stays on screen.
  ~DesktopNotificationObject() override;

  // The script members.
  void Present();
  void Close();
  std::u16string title() const { return title_; }
  void SetTitle(const std::u16string& text) { title_ = text; }
  std::u16string caption() const { return caption_; }
  void SetCaption(const std::u16string& text) { caption_ = text; }
  std::u16string body() const { return body_; }
  void SetBody(const std::u16string& text) { body_ = text; }
  bool silent() const { return silent_; }
  void SetSilent(bool silent) { silent_ = silent; }
  std::u16string input_hint() const { return input_hint_; }
  void SetInputHint(const std::u16string& text) { input_hint_ = text; }
  bool accepts_input() const { return accepts_input_; }
  void SetAcceptsInput(bool accepts) { accepts_input_ = accepts; }
  v8::Local<v8::Value> GetActions(v8::Isolate* isolate);
  void SetActions(ArgumentCursor* cursor);
  std::u16string tone() const { return tone_; }
  void SetTone(const std::u16string& text) { tone_ = text; }

  // NotificationEventSink.
  void Clicked() override;
  void Closed() override;

  DesktopNotification* presentation() const { return presentation_.get(); }

 private:
  DesktopNotificationObject();

  void ReadOptions(ArgumentCursor* cursor);
  void PostEvent(const char* name);
  static void EmitIfAlive(base::WeakLink<DesktopNotificationObject> object, const char* name);

  std::u16string title_;
  std::u16string caption_;
  std::u16string body_;
  gfx2d::Bitmap icon_;
  std::u16string icon_path_;
  bool image_given_ = false;
  bool silent_ = false;
  std::u16string input_hint_;
  bool accepts_input_ = false;
  std::vector<NotificationAction> actions_;
  std::u16string tone_;
  base::WeakLink<DesktopNotification> presentation_;
  base::WeakLinkIssuerFor<DesktopNotificationObject> weak_links_{this};
};

}  // namespace app

#endif  // APP_API_MODULES_DESKTOP_NOTIFICATION_MODULE_H_
