#include "app/api/session/page_preferences.h"

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-maybe.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "app/api/binding/value_conversion.h"
#include "app/api/network/archive_file_request_job.h"
#include "app/host/blocked_switch_table.h"
#include "base/path/file_path.h"
#include "base/process/logging.h"
#include "base/text/number_conversion.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/url/parsed_url.h"

namespace app {
namespace {

namespace keys = page_preference_keys;
namespace switches = page_preference_switches;

// The user-data key of the record on its page.
const char kUserDataKey = 0;

std::vector<PagePreferences*>& Registry() {
  static std::vector<PagePreferences*>* registry = new std::vector<PagePreferences*>();
  return *registry;
}

bool LookupBoolean(const base::ValueDictionary& dictionary, std::string_view key, bool* out) {
  return dictionary.LookupBooleanAtPath(base::StringSpan(key.data(), key.size()), out);
}

// The boolean at `key`, or `fallback` when there is none.
bool BooleanOr(const base::ValueDictionary& dictionary, std::string_view key, bool fallback) {
  bool value = fallback;
  return LookupBoolean(dictionary, key, &value) ? value : fallback;
}

bool IsTrue(const base::ValueDictionary& dictionary, std::string_view key) {
  return BooleanOr(dictionary, key, false);
}

const char* TrueFalseText(bool value) { return value ? switches::kTrue : switches::kFalse; }

bool LookupString(const base::ValueDictionary& dictionary, std::string_view key, std::string* out) {
  return dictionary.LookupStringAtPath(base::StringSpan(key.data(), key.size()), out);
}

// The path of the preload preference, cut at its first NUL, when it is absolute.
void AppendPreloadSwitch(const base::ValueDictionary& preferences,
                         base::CommandLine* command_line) {
  std::u16string path;
  if (preferences.LookupString16AtPath(keys::kPreload, &path)) {
    path = path.substr(0, path.find(u'\0'));
    if (!base::FilePath::FromUtf16(path).HasAbsoluteForm()) {
      KILN_LOG(base::kLogError) << "preload script must have an absolute path";
      return;
    }
    command_line->AddSwitch(switches::kPreloadPath, path);
    return;
  }
  std::string url_text;
  if (!LookupString(preferences, keys::kPreloadUrl, &url_text)) return;
  runtime_base::ParsedUrl url(url_text);
  std::u16string file_path;
  if (url.is_valid() && url.SchemeIs("file"))
    file_path = FilePathFromFileUrl(url.path(), url.host());
  if (file_path.empty()) {
    KILN_LOG(base::kLogError) << "preload URL must be a file: URL";
    return;
  }
  command_line->AddSwitch(switches::kPreloadPath, file_path);
}

void AppendExtraSwitches(const base::ValueDictionary& preferences,
                         base::CommandLine* command_line) {
  const base::ValueList* list = nullptr;
  if (!preferences.LookupListAtPath(keys::kAdditionalArguments, &list)) return;
  for (const base::Value& element : *list) {
    std::string name;
    if (!element.AsString(&name) || name.empty()) continue;
    std::string reason;
    if (!IsAcceptableExtraSwitch(name, &reason)) {
      KILN_LOG(base::kLogWarning) << "extra page switch dropped: " << reason;
      continue;
    }
    command_line->AddBareSwitch(name);
  }
}

}  // namespace

PagePreferences::PagePreferences(runtime_base::HostedPage* page, base::ValueDictionary preferences)
    : page_(page), preferences_(std::move(preferences)) {}

PagePreferences::~PagePreferences() {
  std::vector<PagePreferences*>& registry = Registry();
  registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
}

PagePreferences* PagePreferences::Create(runtime_base::HostedPage* page,
                                         const ScriptDictionary& options) {
  base::ValueDictionary preferences;
  if (!options.IsEmpty()) {
    v8::Isolate* isolate = options.isolate();
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Object> clone = options.GetHandle()->Clone();
    for (std::string_view key : kRemovedOptionKeys) {
      v8::Local<v8::String> name =
          v8::String::NewFromUtf8(isolate, key.data(), v8::NewStringType::kNormal,
                                  static_cast<int>(key.size()))
              .ToLocalChecked();
      clone->Delete(context, name).Check();
    }
    ToValueDictionary(isolate, clone, &preferences);
  }
  return CreateFromValues(page, std::move(preferences));
}

PagePreferences* PagePreferences::CreateFromValues(runtime_base::HostedPage* page,
                                                   base::ValueDictionary options) {
  bool web_security = true;
  bool web_security_given_false =
      LookupBoolean(options, keys::kWebSecurity, &web_security) && !web_security;
  auto owned = std::unique_ptr<PagePreferences>(new PagePreferences(page, std::move(options)));
  PagePreferences* record = Attach(std::move(owned));
  record->ApplyDefaults(web_security_given_false);
  record->snapshot_.DeepMerge(record->preferences_);
  return record;
}

PagePreferences* PagePreferences::Attach(std::unique_ptr<PagePreferences> record) {
  PagePreferences* raw = record.get();
  raw->page_->SetUserData(&kUserDataKey, std::move(record));
  Registry().push_back(raw);
  return raw;
}

void PagePreferences::ApplyDefaults(bool web_security_given_false) {
  auto set_default = [this](std::string_view key, bool value) {
    bool existing = false;
    if (LookupBoolean(preferences_, key, &existing)) return existing;
    preferences_.StoreBooleanAtPath(base::StringSpan(key.data(), key.size()), value);
    return value;
  };
  set_default(keys::kPlugins, false);
  set_default(keys::kExperimentalFeatures, false);
  set_default(keys::kExperimentalCanvasFeatures, false);
  bool node_integration = set_default(keys::kNodeIntegration, true);
  set_default(keys::kNodeIntegrationInWorker, false);
  set_default(keys::kWebviewTag, node_integration);
  set_default(keys::kSandbox, false);
  set_default(keys::kContextIsolation, false);
  set_default(keys::kNativeWindowOpen, false);
  set_default(keys::kJavascript, true);
  set_default(keys::kImages, true);
  set_default(keys::kTextAreasAreResizable, true);
  set_default(keys::kWebgl, true);
  set_default(keys::kWebSecurity, true);
  set_default(keys::kAllowInsecureContent, web_security_given_false);
  set_default(keys::kOffscreen, false);
}

PagePreferences* GetPagePreferences(runtime_base::HostedPage* page) {
  if (page == nullptr) return nullptr;
  return static_cast<PagePreferences*>(page->GetUserData(&kUserDataKey));
}

bool GetBooleanPreference(std::string_view key, runtime_base::HostedPage* page) {
  PagePreferences* record = GetPagePreferences(page);
  return record != nullptr && IsTrue(record->preferences(), key);
}

bool IsSandboxed(runtime_base::HostedPage* page) {
  return GetBooleanPreference(keys::kSandbox, page);
}
bool IsContextIsolated(runtime_base::HostedPage* page) {
  return GetBooleanPreference(keys::kContextIsolation, page);
}
bool ArePluginsEnabled(runtime_base::HostedPage* page) {
  return GetBooleanPreference(keys::kPlugins, page);
}
bool IsSpellchecking(runtime_base::HostedPage* page) {
  return GetBooleanPreference(keys::kSpellchecking, page);
}

bool GetIntegerPreference(const PagePreferences& record, std::string_view key, int32_t* out) {
  base::StringSpan path(key.data(), key.size());
  const base::Value* value = nullptr;
  if (!record.preferences().LookupPath(path, &value)) return false;
  if (value->AsInteger(out)) return true;
  std::u16string text;
  if (!value->AsString(&text)) return false;
  int32_t parsed = 0;
  if (!base::ParseInt(base::WideStringSpan(text), &parsed)) return false;
  *out = parsed;
  return true;
}

runtime_base::HostedPage* FindPageByProcessId(int32_t process_id) {
  for (PagePreferences* record : Registry()) {
    runtime_base::PageProcessHost* host = record->page()->GetProcessHost();
    if (host != nullptr && host->GetId() == process_id) return record->page();
  }
  return nullptr;
}

bool IsAcceptableExtraSwitch(std::string_view name, std::string* reason) {
  auto refuse = [reason](std::string text) {
    if (reason != nullptr) *reason = std::move(text);
    return false;
  };
  if (name.empty()) return refuse("empty name");
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') {
      return refuse("\"" + std::string(name) +
                    "\" holds a character other than letters, digits "
                    "and hyphens");
    }
  }
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The table holds names without their prefix; a name given with leading hyphens is checked
  // without them too.
  std::string_view bare(lower);
  while (!bare.empty() && bare.front() == '-') bare.remove_prefix(1);
  if (IsBlockedSwitchName(lower) || IsBlockedSwitchName(bare)) {
    return refuse("\"" + std::string(name) + "\" is a switch of the program or its engine");
  }
  return true;
}

bool PageSwitchesForbidRuntime(const base::CommandLine& line) {
  return line.HasNamedSwitch(switches::kSandbox) ||
         line.SwitchValueNarrow(switches::kNodeIntegration) == switches::kFalse;
}

void AppendPagePreferenceSwitches(runtime_base::HostedPage* page, base::CommandLine* command_line) {
  PagePreferences* record = GetPagePreferences(page);
  if (record == nullptr) return;
  record->snapshot_.ClearEntries();
  record->snapshot_.DeepMerge(record->preferences_);
  const base::ValueDictionary& preferences = record->preferences_;

  if (IsTrue(preferences, keys::kPlugins)) command_line->AddBareSwitch(switches::kPlugins);
  if (IsTrue(preferences, keys::kExperimentalFeatures)) {
    command_line->AddBareSwitch(switches::kExperimentalFeatures);
  }
  if (IsTrue(preferences, keys::kExperimentalCanvasFeatures)) {
    command_line->AddBareSwitch(switches::kExperimentalCanvasFeatures);
  }
  bool node_integration = BooleanOr(preferences, keys::kNodeIntegration, true);
  command_line->AddSwitchAscii(switches::kNodeIntegration, TrueFalseText(node_integration));
  if (IsTrue(preferences, keys::kNodeIntegrationInWorker)) {
    command_line->AddBareSwitch(switches::kNodeIntegrationInWorker);
  }
  command_line->AddSwitchAscii(
      switches::kWebviewTag,
      TrueFalseText(BooleanOr(preferences, keys::kWebviewTag, node_integration)));
  if (IsTrue(preferences, keys::kSandbox)) {
    command_line->AddBareSwitch(switches::kSandbox);
  } else if (!command_line->HasNamedSwitch(switches::kSandbox)) {
    command_line->AddBareSwitch(switches::kNoSandbox);
  }
  if (IsTrue(preferences, keys::kContextIsolation)) {
    command_line->AddBareSwitch(switches::kContextIsolation);
  }
  AppendPreloadSwitch(preferences, command_line);
  if (IsTrue(preferences, keys::kNativeWindowOpen)) {
    command_line->AddBareSwitch(switches::kNativeWindowOpen);
  }
  std::string text;
  if (LookupString(preferences, keys::kBackgroundColor, &text)) {
    command_line->AddSwitchAscii(switches::kBackgroundColor, text);
  }
  int32_t number = 0;
  if (preferences.LookupIntegerAtPath(keys::kGuestInstanceId, &number)) {
    command_line->AddSwitchAscii(switches::kGuestInstanceId, base::IntToDecimalString(number));
  }
  if (preferences.LookupIntegerAtPath(keys::kOpenerId, &number)) {
    command_line->AddSwitchAscii(switches::kOpenerId, base::IntToDecimalString(number));
  }
  AppendExtraSwitches(preferences, command_line);
  if (LookupString(preferences, keys::kDefaultLocale, &text)) {
    command_line->AddSwitchAscii(switches::kDefaultLocale, text);
  }
  if (LookupString(preferences, keys::kDisableEngineFeatures, &text)) {
    command_line->AddSwitchAscii(switches::kDisableEngineFeatures, text);
  }
}

void ApplyPagePreferences(runtime_base::HostedPage* page, PageEngineSettings* settings) {
  PagePreferences* record = GetPagePreferences(page);
  if (record == nullptr) return;
  const base::ValueDictionary& preferences = record->preferences();
  auto set_boolean = [settings](int index, bool value) {
    settings->booleans[index - 1] = value;
    settings->boolean_set[index - 1] = true;
  };
  bool value = false;
  if (LookupBoolean(preferences, keys::kJavascript, &value)) set_boolean(1, value);
  if (LookupBoolean(preferences, keys::kImages, &value)) set_boolean(2, value);
  if (LookupBoolean(preferences, keys::kTextAreasAreResizable, &value)) set_boolean(3, value);
  if (LookupBoolean(preferences, keys::kWebgl, &value)) set_boolean(4, value);
  if (LookupBoolean(preferences, keys::kWebSecurity, &value)) {
    set_boolean(5, value);
    set_boolean(6, !value);
  }
  if (LookupBoolean(preferences, keys::kAllowInsecureContent, &value)) set_boolean(6, value);

  const base::ValueDictionary* families = nullptr;
  if (preferences.LookupDictionaryAtPath(keys::kDefaultFontFamily, &families)) {
    static constexpr const char* kFamilyKeys[PageEngineSettings::kFamilyCount] = {
        "standard", "serif", "sansSerif", "monospace", "cursive", "fantasy"};
    for (int map = 0; map < PageEngineSettings::kFamilyCount; ++map) {
      std::u16string family;
      if (families->LookupString16AtPath(kFamilyKeys[map], &family)) {
        settings->families[map][PageEngineSettings::kCommonScript] = family;
      }
    }
  }

  static constexpr const char* kIntegerKeys[PageEngineSettings::kIntegerCount] = {
      keys::kDefaultFontSize, keys::kDefaultMonospaceFontSize, keys::kMinimumFontSize};
  for (int index = 0; index < PageEngineSettings::kIntegerCount; ++index) {
    int32_t number = 0;
    if (!GetIntegerPreference(*record, kIntegerKeys[index], &number)) continue;
    settings->integers[index] = number;
    settings->integer_set[index] = true;
  }
  if (LookupString(preferences, keys::kDefaultEncoding, &settings->text)) {
    settings->text_set = true;
  }
}

}  // namespace app

namespace app {

namespace {

// The family switches, in the order of PageEngineSettings' family maps.
constexpr const char* kFamilySwitches[PageEngineSettings::kFamilyCount] = {
    switches::kStandardFontFamily,  switches::kSerifFontFamily,   switches::kSansSerifFontFamily,
    switches::kMonospaceFontFamily, switches::kCursiveFontFamily, switches::kFantasyFontFamily};
// The size switches, in the order of PageEngineSettings' integers.
constexpr const char* kSizeSwitches[PageEngineSettings::kIntegerCount] = {
    switches::kDefaultFontSize, switches::kDefaultMonospaceFontSize, switches::kMinimumFontSize};

constexpr int32_t kLargestFontSizeSetting = 1000;

}  // namespace

void AppendEngineSettingSwitches(runtime_base::HostedPage* page, base::CommandLine* command_line) {
  PageEngineSettings settings;
  ApplyPagePreferences(page, &settings);
  for (int index = 0; index < PageEngineSettings::kIntegerCount; ++index) {
    if (!settings.integer_set[index]) continue;
    command_line->AddSwitchAscii(kSizeSwitches[index],
                                 base::IntToDecimalString(settings.integers[index]));
  }
  for (int map = 0; map < PageEngineSettings::kFamilyCount; ++map) {
    auto family = settings.families[map].find(PageEngineSettings::kCommonScript);
    if (family == settings.families[map].end() || family->second.empty()) continue;
    command_line->AddSwitch(kFamilySwitches[map], family->second);
  }
}

void ReadEngineSettingSwitches(const base::CommandLine& line,
                               runtime_base::EnginePreferences* preferences) {
  int32_t* sizes[PageEngineSettings::kIntegerCount] = {&preferences->default_font_size,
                                                       &preferences->default_fixed_font_size,
                                                       &preferences->minimum_font_size};
  for (int index = 0; index < PageEngineSettings::kIntegerCount; ++index) {
    if (!line.HasNamedSwitch(kSizeSwitches[index])) continue;
    std::string text = line.SwitchValueNarrow(kSizeSwitches[index]);
    int32_t pixels = 0;
    if (!base::ParseInt(base::StringSpan(text), &pixels) || pixels < 1 ||
        pixels > kLargestFontSizeSetting) {
      KILN_LOG(base::kLogWarning) << "the font size \"" << text << "\" of --"
                                  << kSizeSwitches[index] << " is no size from 1 to "
                                  << kLargestFontSizeSetting << " pixels; ignored";
      continue;
    }
    *sizes[index] = pixels;
  }
  std::string* families[PageEngineSettings::kFamilyCount] = {
      &preferences->standard_font_family,   &preferences->serif_font_family,
      &preferences->sans_serif_font_family, &preferences->fixed_font_family,
      &preferences->cursive_font_family,    &preferences->fantasy_font_family};
  for (int map = 0; map < PageEngineSettings::kFamilyCount; ++map) {
    if (!line.HasNamedSwitch(kFamilySwitches[map])) continue;
    *families[map] = base::ConvertWideToUtf8(line.SwitchValue(kFamilySwitches[map]));
  }
}

}  // namespace app
