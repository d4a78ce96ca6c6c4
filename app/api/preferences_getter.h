// InstallPreferencesGetter: gives a page's scripts a function that answers the preference list
// the main side last sent to this page process (app/host/page_side/preference_list_receiver.h).
//
//   app::InstallPreferencesGetter(&controllers.preferences(), isolate, process_object);
//   // in script: process.readPagePreferencesFromMain()  -> [ ... ] or null before the first list
//
// The function reads the receiver's list each time it is called, so a list that arrives after
// the script context was set up is seen, and a list replaced by a newer one is never read after
// it was freed. Each call answers a fresh script copy. The receiver is not owned and must outlive
// every context the function was installed in. Page process main thread only.

#ifndef APP_API_PREFERENCES_GETTER_H_
#define APP_API_PREFERENCES_GETTER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

namespace app {

class PreferenceListReceiver;

inline constexpr char kPreferencesGetterName[] = "readPagePreferencesFromMain";

// Sets kPreferencesGetterName on `object`; false when the engine refused (an exception is then
// pending in `isolate`).
bool InstallPreferencesGetter(const PreferenceListReceiver* receiver, v8::Isolate* isolate,
                              v8::Local<v8::Object> object);

}  // namespace app

#endif  // APP_API_PREFERENCES_GETTER_H_
