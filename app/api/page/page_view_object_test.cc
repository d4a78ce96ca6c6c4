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
// then the 5 accessors, each with the length its name must have.
struct MemberName {
  const char* name;
  size_t length;
};
constexpr MemberName kPageViewMembers[] = {
    {"destroy", 7},
    {"isDestroyed", 11},
    // Methods.
    {"getId", 5},
    {"getProcessId", 12},
    {"getOSProcessId", 14},
    {"equal", 5},
    {"navigate", 8},
    {"downloadURL", 11},
    {"address", 7},
    {"getTitle", 8},
    {"isLoading", 9},
    {"isLoadingMainFrame", 18},
    {"isWaitingForResponse", 20},
    {"abort", 5},
    {"retreat", 7},
    {"goForwards", 10},
    {"historyJump", 11},
    {"isCrashed", 9},
    {"setUserAgent", 12},
    {"getUserAgent", 12},
    {"savePage", 8},
    {"openExaminer", 12},
    {"closeExaminer", 13},
    {"isExaminerOpened", 16},
    {"isExaminerFocused", 17},
    {"dispatchDebuggerInput", 21},
    {"sendDebuggerStopSignal", 22},
    {"toggleExaminer", 14},
    {"examineAtPoint", 14},
    {"setBlockKeysForwarding", 22},
    {"setSoundMuted", 13},
    {"isSoundMuted", 12},
    {"undo", 4},
    {"redo", 4},
    {"cut", 3},
    {"copy", 4},
    {"paste", 5},
    {"pasteWithoutFormat", 18},
    {"remove", 6},
    {"selectAll", 9},
    {"deselect", 8},
    {"putText", 7},
    {"replaceCurrentWord", 18},
    {"searchText", 10},
    {"stopSearchText", 14},
    {"focus", 5},
    {"isFocused", 9},
    {"setInactive", 11},
    {"relay", 5},
    {"pushInputEvent", 14},
    {"startFrameSubscription", 22},
    {"endFrameSubscription", 20},
    {"dragFiles", 9},
    {"setSize", 7},
    {"isInner", 7},
    {"isOffscreen", 11},
    {"beginPainting", 13},
    {"haltPainting", 12},
    {"isPainting", 10},
    {"setFrameRate", 12},
    {"getFrameRate", 12},
    {"invalidate", 10},
    {"setZoomLevel", 12},
    {"readZoomLevel", 13},
    {"setZoomFactor", 13},
    {"readZoomFactor", 14},
    {"getMode", 7},
    {"getPagePreference", 17},
    {"getLastPagePreference", 21},
    {"getEnclosingTopWindow", 21},
    {"checkStoredState", 16},
    {"clearStoredStateForPage", 23},
    {"attachToServiceAgent", 20},
    {"print", 5},
    {"listOutputs", 11},
    {"pageRequest", 11},
    {"addWorkspace", 12},
    {"removeWorkspace", 15},
    {"noOperationKeptForOldUsers", 26},
    {"frameAction", 11},
    {"captureView", 11},
    {"linkWindows", 11},
    {"getNativeView", 13},
    {"setContentsPreferenceText", 25},
    {"getContentsPreferenceText", 25},
    {"grantPathToProcess", 18},
    // Accessors.
    {"id", 2},
    {"session", 7},
    {"hostingPageView", 15},
    {"debuggerPageContent", 19},
    {"userData", 8},
};
constexpr size_t kCommonCount = 2;
constexpr size_t kMethodCount = 84;
constexpr size_t kAccessorCount = 5;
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

TEST_F(PageViewClassTest, ThePrototypesOwnNamesFollowTheClassOrder) {
  for (const MemberName& member : kPageViewMembers) {
    EXPECT_EQ(std::string_view(member.name).size(), member.length) << member.name;
  }
  EXPECT_EQ(Evaluate("PageContent.name"), PageViewObject::kClassName);
  std::vector<std::string> installed;
  std::string names = Evaluate(
      "Object.getOwnPropertyNames(PageContent.prototype).filter((n) => n !== 'constructor')"
      ".join(' ')");
  for (size_t start = 0; start < names.size();) {
    size_t end = names.find(' ', start);
    if (end == std::string::npos) end = names.size();
    installed.push_back(names.substr(start, end - start));
    start = end + 1;
  }
  // The common members come first; every installed name is in the table, in the table's order.
  ASSERT_GE(installed.size(), kCommonCount);
  EXPECT_EQ(installed[0], kPageViewMembers[0].name);
  EXPECT_EQ(installed[1], kPageViewMembers[1].name);
  size_t next = 0;
  for (const std::string& name : installed) {
    SCOPED_TRACE(name);
    while (next < std::size(kPageViewMembers) && name != kPageViewMembers[next].name) ++next;
    ASSERT_LT(next, std::size(kPageViewMembers)) << "not in the table, or out of its order";
    const bool accessor = next >= kCommonCount + kMethodCount;
    EXPECT_EQ(Evaluate("(d => typeof d.get + ' ' + typeof d.set + ' ' + typeof d.value)("
                       "Object.getOwnPropertyDescriptor(PageContent.prototype, '" +
                       name + "'))"),
              accessor ? "function undefined undefined" : "undefined undefined function");
    ++next;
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
