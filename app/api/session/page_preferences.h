// PagePreferences: the preference record of a page view made by a script: the options the
// script gave, completed with defaults, kept as a Value dictionary attached to the page. It
// answers preference queries, turns the preferences into switches of the page's child process
// and copies them into the page's engine settings. Every live record is also listed in a
// process-wide registry, so a page can be found from the id of its process.
//
//   app::PagePreferences::Create(page, options);             // from the page view's constructor
//   if (app::GetBooleanPreference("sandbox", page)) ...
//   app::AppendPagePreferenceSwitches(page, &child_command_line);
//   runtime_base::HostedPage* page = app::FindPageByProcessId(process_id);
//
// The record belongs to its page (as user data) and dies with it, or when a newer record is
// attached; the registry never holds a dead record. Main thread only.
//
// Names of extra switches a script asks for (the additional-arguments list) are checked: only
// names of letters, digits and hyphens that are none of the program's or the engine's own
// switches are added; the rest are dropped with a logged reason.

#ifndef APP_API_SESSION_PAGE_PREFERENCES_H_
#define APP_API_SESSION_PAGE_PREFERENCES_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app/api/binding/script_dictionary.h"
#include "base/process/command_line.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/page/engine_view.h"
#include "runtime_base/page/hosted_page.h"

namespace app {

// The preference keys the record gives defaults to or reads.
namespace page_preference_keys {
inline constexpr char kPlugins[] = "plugins";
inline constexpr char kExperimentalFeatures[] = "experimentalFeatures";
inline constexpr char kExperimentalCanvasFeatures[] = "experimentalCanvasFeatures";
inline constexpr char kNodeIntegration[] = "nodeIntegration";
inline constexpr char kNodeIntegrationInWorker[] = "nodeIntegrationInWorker";
inline constexpr char kWebviewTag[] = "webviewTag";
inline constexpr char kSandbox[] = "sandbox";
inline constexpr char kContextIsolation[] = "contextIsolation";
inline constexpr char kNativeWindowOpen[] = "nativeWindowOpen";
inline constexpr char kJavascript[] = "javascript";
inline constexpr char kImages[] = "images";
inline constexpr char kTextAreasAreResizable[] = "textAreasAreResizable";
inline constexpr char kWebgl[] = "webgl";
inline constexpr char kWebSecurity[] = "webSecurity";
inline constexpr char kAllowInsecureContent[] = "allowInsecureContentLoading";
inline constexpr char kOffscreen[] = "offscreen";
inline constexpr char kSpellchecking[] = "spellchecking";
inline constexpr char kPreload[] = "preload";
inline constexpr char kPreloadUrl[] = "preloadURL";
inline constexpr char kBackgroundColor[] = "backgroundColor";
inline constexpr char kGuestInstanceId[] = "guestInstanceId";
inline constexpr char kOpenerId[] = "openerId";
inline constexpr char kAdditionalArguments[] = "additionalArguments";
inline constexpr char kDefaultLocale[] = "defaultLocale";
inline constexpr char kDisableEngineFeatures[] = "disableBlinkFeatures";
inline constexpr char kDefaultFontFamily[] = "defaultFontFamily";
inline constexpr char kDefaultFontSize[] = "defaultFontSize";
inline constexpr char kDefaultMonospaceFontSize[] = "defaultMonospaceFontSize";
inline constexpr char kMinimumFontSize[] = "minimumFontSize";
inline constexpr char kDefaultEncoding[] = "defaultEncoding";
}  // namespace page_preference_keys

// The switches of the page's child process that the preferences produce.
namespace page_preference_switches {
inline constexpr char kPlugins[] = "enable-plugins";
inline constexpr char kExperimentalFeatures[] = "enable-experimental-features";
inline constexpr char kExperimentalCanvasFeatures[] = "enable-experimental-canvas-features";
inline constexpr char kNodeIntegration[] = "node-integration";
inline constexpr char kNodeIntegrationInWorker[] = "node-integration-in-worker";
inline constexpr char kWebviewTag[] = "webview-tag";
inline constexpr char kSandbox[] = "enable-sandbox";
inline constexpr char kNoSandbox[] = "no-sandbox";
inline constexpr char kContextIsolation[] = "isolate-js-context";
inline constexpr char kPreloadPath[] = "preload";
inline constexpr char kNativeWindowOpen[] = "use-native-opener";
inline constexpr char kBackgroundColor[] = "background-color";
inline constexpr char kGuestInstanceId[] = "guest-instance-id";
inline constexpr char kOpenerId[] = "opener-id";
inline constexpr char kDefaultLocale[] = "default-locale";
inline constexpr char kDisableEngineFeatures[] = "disable-engine-features";
// The engine settings of the page's fonts (AppendEngineSettingSwitches).
inline constexpr char kDefaultFontSize[] = "default-font-size";
inline constexpr char kDefaultMonospaceFontSize[] = "default-monospace-font-size";
inline constexpr char kMinimumFontSize[] = "minimum-font-size";
inline constexpr char kStandardFontFamily[] = "standard-font-family";
inline constexpr char kSerifFontFamily[] = "serif-font-family";
inline constexpr char kSansSerifFontFamily[] = "sans-serif-font-family";
inline constexpr char kMonospaceFontFamily[] = "monospace-font-family";
inline constexpr char kCursiveFontFamily[] = "cursive-font-family";
inline constexpr char kFantasyFontFamily[] = "fantasy-font-family";
inline constexpr char kTrue[] = "true";
inline constexpr char kFalse[] = "false";
}  // namespace page_preference_switches

// The page's engine settings that the preferences set: booleans 1 to 6, integers 1 to 3, the
// font families of the common script in six maps, and one text.
struct PageEngineSettings {
  static constexpr int kBooleanCount = 6;
  static constexpr int kIntegerCount = 3;
  // The script code under which the families are stored.
  static constexpr char kCommonScript[] = "Zyyy";
  enum FamilyMap { kStandard, kSerif, kSansSerif, kMonospace, kCursive, kFantasy, kFamilyCount };

  bool booleans[kBooleanCount] = {};
  bool boolean_set[kBooleanCount] = {};
  int32_t integers[kIntegerCount] = {};
  bool integer_set[kIntegerCount] = {};
  std::map<std::string, std::u16string> families[kFamilyCount];
  std::string text;
  bool text_set = false;
};

class PagePreferences : public runtime_base::UserDataRecord {
 public:
  // The option keys removed before the options become preferences (they hold script objects).
  static constexpr std::string_view kRemovedOptionKeys[] = {"embedder", "session", "channel"};

  // Makes the record for `page` from the script's creation options (an empty dictionary view
  // gives the defaults) and attaches it, destroying a record attached before. Needs an entered
  // context when `options` is not empty. Returns the record, owned by the page.
  static PagePreferences* Create(runtime_base::HostedPage* page, const ScriptDictionary& options);
  // The same from options already converted to a dictionary.
  static PagePreferences* CreateFromValues(runtime_base::HostedPage* page,
                                           base::ValueDictionary options);

  ~PagePreferences() override;

  runtime_base::HostedPage* page() const { return page_; }
  const base::ValueDictionary& preferences() const { return preferences_; }
  base::ValueDictionary* mutable_preferences() { return &preferences_; }
  // The copy taken at creation and before each switch computation.
  const base::ValueDictionary& snapshot() const { return snapshot_; }

 private:
  friend void AppendPagePreferenceSwitches(runtime_base::HostedPage* page,
                                           base::CommandLine* command_line);

  PagePreferences(runtime_base::HostedPage* page, base::ValueDictionary preferences);
  static PagePreferences* Attach(std::unique_ptr<PagePreferences> record);
  void ApplyDefaults(bool web_security_given_false);

  runtime_base::HostedPage* page_;
  base::ValueDictionary preferences_;
  base::ValueDictionary snapshot_;
};

// The record attached to `page`, or null (also for a null page).
PagePreferences* GetPagePreferences(runtime_base::HostedPage* page);

// The boolean stored at `key` (a dot-separated path) of the page's record; false without a
// record or a boolean there.
bool GetBooleanPreference(std::string_view key, runtime_base::HostedPage* page);
bool IsSandboxed(runtime_base::HostedPage* page);
bool IsContextIsolated(runtime_base::HostedPage* page);
bool ArePluginsEnabled(runtime_base::HostedPage* page);
bool IsSpellchecking(runtime_base::HostedPage* page);

// An integer at `key`: true with it when the key holds an integer, or a string that reads as a
// decimal integer; false otherwise.
bool GetIntegerPreference(const PagePreferences& record, std::string_view key, int32_t* out);

// The first page, in record creation order, whose process host reports `process_id`; null when
// none does.
runtime_base::HostedPage* FindPageByProcessId(int32_t process_id);

// Adds the switches the page's preferences ask for to its child process's command line; nothing
// for a page without a record.
void AppendPagePreferenceSwitches(runtime_base::HostedPage* page, base::CommandLine* command_line);

// True when the switches of a page's process keep the script runtime out of its pages: the
// sandbox switch, or the runtime switch given as false (what AppendPagePreferenceSwitches adds for
// `sandbox: true` and `nodeIntegration: false`). Any thread.
bool PageSwitchesForbidRuntime(const base::CommandLine& line);

// True when a script-given switch name may be added to a child process: non-empty, letters,
// digits and hyphens only, and not one of the program's or the engine's own switches. `reason`
// (may be null) says why not.
bool IsAcceptableExtraSwitch(std::string_view name, std::string* reason);

// Copies the preferences into the page's engine settings; items whose key is absent or of
// another type are skipped.
void ApplyPagePreferences(runtime_base::HostedPage* page, PageEngineSettings* settings);

// Carries the font settings the page's preferences give (ApplyPagePreferences: the three sizes
// and the common-script families) to its child process as switches; nothing for a page without
// a record or for settings the preferences leave alone.
void AppendEngineSettingSwitches(runtime_base::HostedPage* page, base::CommandLine* command_line);

// The other end, in the page process: the font settings of `line` written into `preferences`.
// A size that is not a decimal number of pixels from 1 to 1000 is ignored with a logged reason;
// the rest of `preferences` stays as it was.
void ReadEngineSettingSwitches(const base::CommandLine& line,
                               runtime_base::EnginePreferences* preferences);

}  // namespace app

#endif  // APP_API_SESSION_PAGE_PREFERENCES_H_
