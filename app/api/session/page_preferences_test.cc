/*
 * These tests check the preference record from end to end: options go in as JSON or as a script
 * object, and the defaults, child-process switches, engine settings and process registry are read
 * back. Most tests attach a record to a TestPage with CreateFromValues and then query it through
 * the page. The first test goes through Create and needs the script engine fixture. Table-driven
 * tests build a fresh page or command line for a case where earlier state could leak into it.
 * Pages are locals or owned pointers, so their records leave the process-wide registry when a test
 * ends.
 */
#include "app/api/session/page_preferences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/api/session/test/test_pages.h"
#include "app/test/script_engine_fixture.h"
#include "base/values/json_reader.h"

namespace app {
namespace {

namespace keys = page_preference_keys;

// Bad JSON is reported with EXPECT, because the ASSERT macros return without a value and cannot be
// used in a function that returns one. The empty dictionary returned then lets the calling test go
// on without touching a null pointer.
base::ValueDictionary Dictionary(const std::string& json) {
  std::unique_ptr<base::Value> value = base::ReadJson(json);
  auto dictionary = base::ValueDictionary::TakeFromOwned(std::move(value));
  EXPECT_NE(dictionary, nullptr) << json;
  return dictionary == nullptr ? base::ValueDictionary() : std::move(*dictionary);
}

// The switches a record adds to an empty command line, as the line's argument text.
std::string SwitchesOf(TestPage* page, const std::string& json) {
  // Attaching replaces any record the page already had, so the switches come from this JSON alone.
  PagePreferences::CreateFromValues(page, Dictionary(json));
  base::CommandLine line(base::SwitchRules::kPosix);
  AppendPagePreferenceSwitches(page, &line);
  std::string text;
  // The expected texts depend on the order in which switches() yields the names, which is
  // alphabetical: "no-sandbox" comes before "node-integration", and that before "webview-tag". A
  // new expected switch has to be written at its sorted place. A switch without a value is printed
  // as its bare name, with no "=".
  for (const auto& [name, value] : line.switches()) {
    text += " " + name;
    if (!value.empty()) text += "=" + std::string(value.begin(), value.end());
  }
  return text;
}

class PagePreferencesScriptTest : public ScriptEngineTest {};

TEST_F(PagePreferencesScriptTest, DefaultsFillMissingAndWronglyTypedKeys) {
  // The constructor argument is the id that the page's process host reports, which is what
  // FindPageByProcessId compares.
  TestPage page(3);
  v8::Local<v8::Value> options =
      Run("({plugins: 5, webSecurity: false, session: {}, embedder: 1, zoom: 2})");
  // An empty handle means the script failed to run, and casting it to an object below would not be
  // valid.
  ASSERT_FALSE(options.IsEmpty());
  PagePreferences* record =
      PagePreferences::Create(&page, ScriptDictionary(isolate(), options.As<v8::Object>()));
  const base::ValueDictionary& p = record->preferences();
  struct Row {
    const char* key;
    bool value;
  };
  // Each row is a boolean key with its value after creation. Only webSecurity keeps a value the
  // script gave; plugins was given as 5, so its default replaces it. Turning web security off
  // explicitly is also what makes the insecure-content default true.
  const Row rows[] = {
      {keys::kPlugins, false},  // a number under a boolean key is replaced
      {keys::kExperimentalFeatures, false},
      {keys::kExperimentalCanvasFeatures, false},
      {keys::kNodeIntegration, true},
      {keys::kNodeIntegrationInWorker, false},
      {keys::kWebviewTag, true},  // follows node integration, absent here
      {keys::kSandbox, false},
      {keys::kContextIsolation, false},
      {keys::kNativeWindowOpen, false},
      {keys::kJavascript, true},
      {keys::kImages, true},
      {keys::kTextAreasAreResizable, true},
      {keys::kWebgl, true},
      {keys::kWebSecurity, false},          // given
      {keys::kAllowInsecureContent, true},  // web security explicitly off
      {keys::kOffscreen, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    // Starting from the opposite of the expected value makes a lookup that succeeds without
    // writing its output fail the comparison.
    bool value = !row.value;
    ASSERT_TRUE(p.LookupBooleanAtPath(row.key, &value));
    EXPECT_EQ(value, row.value);
  }
  // The script-object keys are gone; others pass through; the snapshot matches.
  EXPECT_FALSE(p.ContainsKey("session"));
  EXPECT_FALSE(p.ContainsKey("embedder"));
  EXPECT_TRUE(p.ContainsKey("zoom"));
  EXPECT_TRUE(base::Value::SameAs(record->snapshot(), p));
  EXPECT_EQ(GetPagePreferences(&page), record);
}

TEST(PagePreferencesTest, DependentDefaults) {
  struct Case {
    const char* options;
    bool webview_tag;
    bool insecure_content;
  };
  // The webview tag follows node integration unless it is given itself, as the third case shows
  // with false and true. Insecure content defaults to true only for a boolean false under
  // webSecurity; the string "no" has the wrong type, so it counts as not given and the result
  // stays false.
  const Case cases[] = {
      {"{}", true, false},
      {R"({"nodeIntegration": false})", false, false},
      {R"({"nodeIntegration": false, "webviewTag": true})", true, false},
      {R"({"webSecurity": true})", true, false},
      {R"({"webSecurity": false})", true, true},
      {R"({"webSecurity": "no"})", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    TestPage page(1);
    PagePreferences::CreateFromValues(&page, Dictionary(c.options));
    EXPECT_EQ(GetBooleanPreference(keys::kWebviewTag, &page), c.webview_tag);
    EXPECT_EQ(GetBooleanPreference(keys::kAllowInsecureContent, &page), c.insecure_content);
  }
}

TEST(PagePreferencesTest, SwitchesOfThePagesChildProcess) {
  struct Case {
    const char* options;
    const char* switches;
  };
  const Case cases[] = {
      {"{}", " no-sandbox node-integration=true webview-tag=true"},
      {R"({"plugins": true, "sandbox": true, "contextIsolation": true,
           "nodeIntegration": false, "nativeWindowOpen": true})",
       " enable-plugins enable-sandbox isolate-js-context node-integration=false"
       " use-native-opener webview-tag=false"},
      {R"({"preload": "/opt/app/preload.js"})",
       " no-sandbox node-integration=true preload=/opt/app/preload.js webview-tag=true"},
      // A relative path adds nothing, and the URL key is not consulted.
      {R"({"preload": "preload.js", "preloadURL": "file:///opt/p.js"})",
       " no-sandbox node-integration=true webview-tag=true"},
      {R"({"preloadURL": "file:///opt/p.js"})",
       " no-sandbox node-integration=true preload=/opt/p.js webview-tag=true"},
      {R"({"preloadURL": "https://example.test/p.js"})",
       " no-sandbox node-integration=true webview-tag=true"},
      {R"({"guestInstanceId": 4, "openerId": 9, "backgroundColor": "#fff",
           "defaultLocale": "de", "disableBlinkFeatures": "A,B"})",
       " background-color=#fff default-locale=de disable-engine-features=A,B"
       " guest-instance-id=4 no-sandbox node-integration=true opener-id=9 webview-tag=true"},
      // Extra switches: only well-formed names that are not the program's own.
      {R"({"additionalArguments": ["my-flag", "", 3, "a=b", "x y", "expose-gc", "--inspect",
                                   "Require", "ok2"]})",
       " my-flag no-sandbox node-integration=true ok2 webview-tag=true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    TestPage page(1);
    EXPECT_EQ(SwitchesOf(&page, c.options), c.switches);
  }
}

TEST(PagePreferencesTest, ExtraSwitchNamesAreChecked) {
  struct Case {
    const char* name;
    bool accepted;
  };
  // The comparison with reserved names ignores case, since "INSPECT" is refused like "inspect".
  // "--inspect-brk" consists of permitted characters only, so it has to be refused as a reserved
  // name despite its leading hyphens.
  const Case cases[] = {
      {"my-flag", true},  {"A1-b", true},       {"", false},
      {"a=b", false},     {"a b", false},       {"a\nb", false},
      {"inspect", false}, {"INSPECT", false},   {"--inspect-brk", false},
      {"eval", false},    {"expose-gc", false}, {"max-old-space-size", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reason;
    EXPECT_EQ(IsAcceptableExtraSwitch(c.name, &reason), c.accepted) << reason;
    // The reason is filled exactly when the name is refused, so callers can log it without a
    // further check.
    EXPECT_EQ(reason.empty(), c.accepted);
  }
}

TEST(PagePreferencesTest, IntegerPreferenceAcceptsNumericStrings) {
  TestPage page(1);
  PagePreferences* record = PagePreferences::CreateFromValues(
      &page, Dictionary(R"({"a": 12, "b": "34", "c": "x5", "d": true, "e": {"f": "-7"}})"));
  struct Case {
    const char* key;
    bool found;
    int32_t value;
  };
  // The text "34" is parsed to 34, but "x5" is refused as a whole and true is not turned into 1.
  // The key "e.f" is a path: it enters the dictionary at "e" and parses "-7" there.
  const Case cases[] = {{"a", true, 12}, {"b", true, 34},   {"c", false, 0},
                        {"d", false, 0}, {"e.f", true, -7}, {"missing", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    int32_t value = 0;
    EXPECT_EQ(GetIntegerPreference(*record, c.key, &value), c.found);
    // The output is compared only on success; nothing is required of it when the lookup fails.
    if (c.found) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(PagePreferencesTest, EngineSettingsFromPreferences) {
  TestPage page(1);
  PagePreferences::CreateFromValues(&page, Dictionary(R"({
      "javascript": false, "webSecurity": false, "allowInsecureContentLoading": false,
      "defaultFontFamily": {"serif": "Noto Serif", "monospace": 3},
      "defaultFontSize": "17", "minimumFontSize": "small", "defaultEncoding": "latin1"})"));
  PageEngineSettings settings;
  ApplyPagePreferences(&page, &settings);
  EXPECT_FALSE(settings.booleans[0]);
  // A false value alone would prove nothing, since an untouched settings struct holds false as
  // well. The set flag shows that the javascript key was really applied.
  EXPECT_TRUE(settings.boolean_set[0]);
  EXPECT_FALSE(settings.booleans[4]);
  // The insecure-content key overrides the negation of web security.
  EXPECT_FALSE(settings.booleans[5]);
  // Families are stored per script code, so the lookup needs the common script's key. Indexing a
  // map creates a missing entry as empty text, which would fail this comparison.
  EXPECT_EQ(settings.families[PageEngineSettings::kSerif][PageEngineSettings::kCommonScript],
            u"Noto Serif");
  // The monospace family was given as the number 3, so it is skipped and its map gets no entry at
  // all.
  EXPECT_TRUE(settings.families[PageEngineSettings::kMonospace].empty());
  EXPECT_EQ(settings.integers[0], 17);
  EXPECT_TRUE(settings.integer_set[0]);
  // Of the two remaining sizes one is absent and the other is the text "small", which does not
  // parse. Both cases leave the set flag clear.
  EXPECT_FALSE(settings.integer_set[1]);
  EXPECT_FALSE(settings.integer_set[2]);
  EXPECT_EQ(settings.text, "latin1");
}

// The font settings travel to the page process as switches and come back as the engine's
// preferences there: the sizes that parse, the families by their maps; a size out of range, or
// one that is no number, leaves the engine's own value.
TEST(PagePreferencesTest, FontSettingsReachThePageProcessThroughSwitches) {
  TestPage page(2);
  PagePreferences::CreateFromValues(&page, Dictionary(R"({
      "defaultFontFamily": {"standard": "Body Face", "monospace": "Code Face"},
      "defaultFontSize": 20, "defaultMonospaceFontSize": "11", "minimumFontSize": 9})"));
  // The same line object plays both ends: the browser side writes the switches into it and the
  // page side reads them out. The monospace size starts as the text "11" and arrives as the
  // integer 11.
  base::CommandLine line(base::SwitchRules::kPosix);
  AppendEngineSettingSwitches(&page, &line);
  runtime_base::EnginePreferences preferences;
  ReadEngineSettingSwitches(line, &preferences);
  EXPECT_EQ(preferences.default_font_size, 20);
  EXPECT_EQ(preferences.default_fixed_font_size, 11);
  EXPECT_EQ(preferences.minimum_font_size, 9);
  EXPECT_EQ(preferences.standard_font_family, "Body Face");
  EXPECT_EQ(preferences.fixed_font_family, "Code Face");
  // No serif family was given, so no switch carries one and the field keeps its initial value.
  EXPECT_EQ(preferences.serif_font_family, "");

  // A page without a record adds nothing.
  TestPage bare(3);
  base::CommandLine empty(base::SwitchRules::kPosix);
  AppendEngineSettingSwitches(&bare, &empty);
  EXPECT_TRUE(empty.switches().empty());

  // 0 and 1001 lie just outside the accepted range of 1 to 1000. "12px" shows that a leading
  // number is not enough, and the empty text that a switch without a value is ignored.
  for (const char* text : {"0", "-3", "1001", "12px", ""}) {
    SCOPED_TRACE(text);
    base::CommandLine bad(base::SwitchRules::kPosix);
    bad.AddSwitchAscii(page_preference_switches::kDefaultFontSize, text);
    runtime_base::EnginePreferences kept;
    // 7 is a valid size that none of the texts contains, so any write by the reader would show.
    kept.default_font_size = 7;
    ReadEngineSettingSwitches(bad, &kept);
    EXPECT_EQ(kept.default_font_size, 7);
  }
}

TEST(PagePreferencesTest, RegistryFindsLivePagesOnly) {
  // The registry is shared by the whole process, so this also shows that no earlier test left a
  // live record under this id.
  EXPECT_EQ(FindPageByProcessId(77), nullptr);
  auto first = std::make_unique<TestPage>(77);
  TestPage second(77);
  PagePreferences::CreateFromValues(first.get(), base::ValueDictionary());
  PagePreferences::CreateFromValues(&second, base::ValueDictionary());
  // Both pages report 77, and the one whose record was created first is found.
  EXPECT_EQ(FindPageByProcessId(77), first.get());
  // A replaced record leaves the registry with the old one gone.
  PagePreferences::CreateFromValues(first.get(), base::ValueDictionary());
  // The first page's new record is now younger than the second page's, so the order is reversed
  // although both pages are still alive.
  EXPECT_EQ(FindPageByProcessId(77), &second);
  first.reset();
  EXPECT_EQ(FindPageByProcessId(77), &second);
  EXPECT_FALSE(GetBooleanPreference(keys::kSandbox, nullptr));
  EXPECT_FALSE(IsSandboxed(nullptr));
}

}  // namespace
}  // namespace app
