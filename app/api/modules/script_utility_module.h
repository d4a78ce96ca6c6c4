// The script utility module: low-level services the application's own script layer needs and the
// engine does not give scripts. Loaded by name in the main process and in pages that have the
// runtime:
//
//   const util = process._linkedBinding('script_utility');
//   util.setHiddenValue(object, 'key', value);   // unseen by scripts, found by an equal key
//   util.getHiddenValue(object, 'key');          // the value, or undefined
//   util.clearHiddenValue(object, 'key');
//   util.getObjectHash(object);                  // the object's identity hash
//   util.captureHeapSnapshot();                  // takes a heap snapshot and drops it
//   util.notifyViaPageView(object, 7, view);     // main process: the view's page hears of it
//   util.notifyViaHost(object, 7);               // page: the main process hears of it
//   util.createIdWeakMap(); util.createPairWeakMap();
//   util.requestEngineAction();                  // one request to the engine, answers nothing
//   util.urlsMatch('https://a/x#1', 'https://a/x');   // true: fragments are left out
//
// Collections are reported by the release notifiers (app/api/modules/release_notifiers.h). An
// argument of the wrong kind (no object, a key that is no string, an id that is no 32-bit integer,
// a view that is no page view, a URL that is no string, a missing value) throws the argument
// error and does nothing. Script thread only; the module keeps no state.

#ifndef APP_API_MODULES_SCRIPT_UTILITY_MODULE_H_
#define APP_API_MODULES_SCRIPT_UTILITY_MODULE_H_

#include <string>
#include <string_view>

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

namespace app {

inline constexpr char kScriptUtilityModuleName[] = "script_utility";

// The text a URL is compared by: the URL without its fragment, or the empty text when it does
// not parse.
std::string UrlComparisonText(std::string_view url);

// Registers the module; once, at start-up, on the main thread.
void RegisterScriptUtilityModule();

void InstallScriptUtilityModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                v8::Local<v8::Context> context);

}  // namespace app

#endif  // APP_API_MODULES_SCRIPT_UTILITY_MODULE_H_
