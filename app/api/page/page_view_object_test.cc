#include "app/api/page/page_view_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

class PageViewOptionsTest : public ScriptEngineTest {
 protected:
  int32_t ModeOf(const std::string& source) {
    v8::Local<v8::Value> value = Run("(" + source + ")");
    EXPECT_FALSE(value.IsEmpty()) << source;
    if (value.IsEmpty() || !value->IsObject()) return -1;
    return PageViewObject::ReadMode(ScriptDictionary(isolate(), value.As<v8::Object>()));
  }
};

TEST_F(PageViewOptionsTest, TheFirstTrueModeOptionInOrderWins) {
  struct Case {
    const char* options;
    int32_t mode;
  };
  const Case kCases[] = {
      {"{}", kPageViewWindow},
      {"{subview: true, isBackgroundPage: true, isServicePage: true, offscreen: true}",
       kPageViewSubview},
      {"{isBackgroundPage: true, isServicePage: true, offscreen: true}", kPageViewBackground},
      {"{isServicePage: true, offscreen: true}", kPageViewService},
      {"{offscreen: true}", kPageViewOffscreen},
      // False and wrongly typed options count as absent.
      {"{subview: false, offscreen: true}", kPageViewOffscreen},
      {"{subview: 1, isBackgroundPage: 'yes', isServicePage: true}", kPageViewService},
      {"{subview: {}, offscreen: null}", kPageViewWindow},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.options);
    EXPECT_EQ(ModeOf(c.options), c.mode);
  }
}

TEST(PageViewModeTest, ModeTextsHaveTheirLengthsAndOtherValuesNone) {
  const size_t kLengths[] = {14, 6, 11, 6, 7, 9};
  for (int32_t mode = 0; mode < 6; ++mode) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(PageViewModeToText(mode).size(), kLengths[mode]);
  }
  // The off-screen option's key is its mode's text.
  EXPECT_EQ(PageViewModeToText(kPageViewOffscreen), PageViewObject::kOffscreenOption);
  EXPECT_EQ(PageViewModeToText(-1), "");
  EXPECT_EQ(PageViewModeToText(6), "");
}

// The prototype's own members in the class's order: the two common members, the 84 methods,
// then the 5 accessors, each with the length its name must have and its kind.
enum MemberKind { kMethod, kGetter };
struct MemberName {
  const char* name;
  size_t length;
  MemberKind kind;
};
constexpr MemberName kPageViewMembers[] = {
    {"destroy", 7, kMethod},
    {"isDestroyed", 11, kMethod},
    // Methods.
    {"getId", 5, kMethod},
    {"getProcessId", 12, kMethod},
    {"getOSProcessId", 14, kMethod},
    {"equal", 5, kMethod},
    {"navigate", 8, kMethod},
    {"downloadURL", 11, kMethod},
    {"address", 7, kMethod},
    {"getTitle", 8, kMethod},
    {"isLoading", 9, kMethod},
    {"isLoadingMainFrame", 18, kMethod},
    {"isWaitingForResponse", 20, kMethod},
    {"abort", 5, kMethod},
    {"retreat", 7, kMethod},
    {"goForwards", 10, kMethod},
    {"historyJump", 11, kMethod},
    {"isCrashed", 9, kMethod},
    {"setUserAgent", 12, kMethod},
    {"getUserAgent", 12, kMethod},
    {"savePage", 8, kMethod},
    {"openExaminer", 12, kMethod},
    {"closeExaminer", 13, kMethod},
    {"isExaminerOpened", 16, kMethod},
    {"isExaminerFocused", 17, kMethod},
    {"dispatchDebuggerInput", 21, kMethod},
    {"sendDebuggerStopSignal", 22, kMethod},
    {"toggleExaminer", 14, kMethod},
    {"examineAtPoint", 14, kMethod},
    {"setBlockKeysForwarding", 22, kMethod},
    {"setSoundMuted", 13, kMethod},
    {"isSoundMuted", 12, kMethod},
    {"undo", 4, kMethod},
    {"redo", 4, kMethod},
    {"cut", 3, kMethod},
    {"copy", 4, kMethod},
    {"paste", 5, kMethod},
    {"pasteWithoutFormat", 18, kMethod},
    {"remove", 6, kMethod},
    {"selectAll", 9, kMethod},
    {"deselect", 8, kMethod},
    {"putText", 7, kMethod},
    {"replaceCurrentWord", 18, kMethod},
    {"searchText", 10, kMethod},
    {"stopSearchText", 14, kMethod},
    {"focus", 5, kMethod},
    {"isFocused", 9, kMethod},
    {"setInactive", 11, kMethod},
    {"relay", 5, kMethod},
    {"pushInputEvent", 14, kMethod},
    {"startFrameSubscription", 22, kMethod},
    {"endFrameSubscription", 20, kMethod},
    {"dragFiles", 9, kMethod},
    {"setSize", 7, kMethod},
    {"isInner", 7, kMethod},
    {"isOffscreen", 11, kMethod},
    {"beginPainting", 13, kMethod},
    {"haltPainting", 12, kMethod},
    {"isPainting", 10, kMethod},
    {"setFrameRate", 12, kMethod},
    {"getFrameRate", 12, kMethod},
    {"invalidate", 10, kMethod},
    {"setZoomLevel", 12, kMethod},
    {"readZoomLevel", 13, kMethod},
    {"setZoomFactor", 13, kMethod},
    {"readZoomFactor", 14, kMethod},
    {"getMode", 7, kMethod},
    {"getPagePreference", 17, kMethod},
    {"getLastPagePreference", 21, kMethod},
    {"getEnclosingTopWindow", 21, kMethod},
    {"checkStoredState", 16, kMethod},
    {"clearStoredStateForPage", 23, kMethod},
    {"attachToServiceAgent", 20, kMethod},
    {"print", 5, kMethod},
    {"listOutputs", 11, kMethod},
    {"pageRequest", 11, kMethod},
    {"addWorkspace", 12, kMethod},
    {"removeWorkspace", 15, kMethod},
    {"noOperationKeptForOldUsers", 26, kMethod},
    {"frameAction", 11, kMethod},
    {"captureView", 11, kMethod},
    {"linkWindows", 11, kMethod},
    {"getNativeView", 13, kMethod},
    {"setContentsPreferenceText", 25, kMethod},
    {"getContentsPreferenceText", 25, kMethod},
    {"grantPathToProcess", 18, kMethod},
    // Accessors.
    {"id", 2, kGetter},
    {"session", 7, kGetter},
    {"hostingPageView", 15, kGetter},
    {"debuggerPageContent", 19, kGetter},
    {"userData", 8, kGetter},
    {"inspector", 9, kGetter},
};
constexpr size_t kCommonCount = 2;
constexpr size_t kMethodCount = 84;
constexpr size_t kAccessorCount = 6;
static_assert(std::size(kPageViewMembers) == kCommonCount + kMethodCount + kAccessorCount);

class PageViewClassTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    SetGlobal("PageContent", PageViewObject::GetPageViewClassTemplate(isolate())
                                 ->GetFunction(context())
                                 .ToLocalChecked());
  }
  std::string Evaluate(const std::string& source) {
    v8::Local<v8::Value> value = Run(source);
    EXPECT_FALSE(value.IsEmpty()) << LastErrorMessage();
    return value.IsEmpty() ? "" : ScriptValueToUtf8StringOrEmpty(value);
  }
};

TEST_F(PageViewClassTest, ThePrototypeHoldsTheWholeMemberTableInItsOrder) {
  for (const MemberName& member : kPageViewMembers) {
    EXPECT_EQ(std::string_view(member.name).size(), member.length) << member.name;
  }
  EXPECT_EQ(Evaluate("PageContent.name"), PageViewObject::kClassName);
  // Each own property in order, with what it is: a method (a plain value that is a function) or
  // a getter without a setter.
  const std::string installed = Evaluate(
      "Object.getOwnPropertyNames(PageContent.prototype).filter((n) => n !== 'constructor')"
      "  .map((n) => { const d = Object.getOwnPropertyDescriptor(PageContent.prototype, n);"
      "    if (typeof d.value === 'function' && !d.get && !d.set) return n + ':method';"
      "    if (typeof d.get === 'function' && d.set === undefined && !('value' in d))"
      "      return n + ':getter';"
      "    return n + ':other'; }).join(' ')");
  std::string expected;
  for (const MemberName& member : kPageViewMembers) {
    if (!expected.empty()) expected += ' ';
    expected += std::string(member.name) + (member.kind == kGetter ? ":getter" : ":method");
  }
  EXPECT_EQ(installed, expected);
  // The kinds follow the class's layout: methods up to the accessors, getters after.
  for (size_t i = 0; i < std::size(kPageViewMembers); ++i) {
    SCOPED_TRACE(kPageViewMembers[i].name);
    EXPECT_EQ(kPageViewMembers[i].kind, i < kCommonCount + kMethodCount ? kMethod : kGetter);
  }
}

TEST_F(PageViewClassTest, MembersOfAnObjectWithoutItsNativeThrowTheHolderError) {
  // The class made by script has no native object: members and accessors refuse, and assigning to
  // an accessor changes nothing (there is no setter).
  EXPECT_EQ(Evaluate("(() => { const shell = new PageContent();"
                     "  const errors = [];"
                     "  for (const run of [() => shell.getId(), () => shell.id,"
                     "                     () => shell.grantPathToProcess('file:///tmp')]) {"
                     "    try { run(); errors.push('none'); } catch (e) { errors.push(e.message); }"
                     "  }"
                     "  shell.id = 5;"
                     "  errors.push(Object.getOwnPropertyNames(shell).length, shell.isDestroyed());"
                     "  return errors.join('|'); })()"),
            "Native object is released|Native object is released|Native object is released|0|"
            "true");
}

TEST(GrantablePathTest, OnlyAbsoluteFilePathsWithoutParentStepsAreGranted) {
  struct Case {
    const char* url;
    const char* path;  // "" when refused
  };
  const Case kCases[] = {
      {"file:///tmp/data/a.txt", "/tmp/data/a.txt"},
      {"file://localhost/tmp/a%20b", "/tmp/a b"},
      {"file:///srv/my%20data/a.txt", "/srv/my data/a.txt"},
      {"file:///tmp/caf%C3%A9", "/tmp/caf\xc3\xa9"},
      // The URL parser removes plain dot segments; escaped separators could smuggle one back.
      {"file:///tmp/../etc/passwd", "/etc/passwd"},
      {"file:///tmp/x%2F..%2F..%2Fetc", ""},
      {"file:///srv/%2E%2E%2Fetc", ""},
      // Under the POSIX rules a backslash is part of a name, so this is a name, not a step up.
      {"file:///tmp/x%5C..", "/tmp/x\\.."},
      {"file://server/share/a", ""},
      {"http://127.0.0.1/tmp/a", ""},
      {"/tmp/a", ""},
      {"tmp/a", ""},
      {"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.url);
    base::FilePath path = base::FilePath::FromUtf8Text("/unchanged");
    const bool granted = GrantablePathFromUrl(runtime_base::ParsedUrl(c.url), &path);
    EXPECT_EQ(granted, *c.path != '\0');
    EXPECT_EQ(path.ToUtf8Text(), granted ? c.path : "/unchanged");
  }
}

PageViewModeResult ModeOfNumber(int32_t mode) { return {mode}; }
PageContentsResult NoContents() { return {}; }

TEST_F(PageViewClassTest, ModesReachScriptsAsTextsAndMissingContentsAsNull) {
  SetGlobal(
      "modeText",
      CreateFunctionTemplate(isolate(), &ModeOfNumber)->GetFunction(context()).ToLocalChecked());
  SetGlobal(
      "noContents",
      CreateFunctionTemplate(isolate(), &NoContents)->GetFunction(context()).ToLocalChecked());
  EXPECT_EQ(Evaluate("[0, 1, 2, 3, 4, 5, 6].map(modeText).join(' ')"),
            "backgroundPage window servicePage remote subview offscreen ");
  EXPECT_EQ(Evaluate("String(noContents())"), "null");
}

}  // namespace
}  // namespace app
