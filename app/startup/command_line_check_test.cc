/*
 * Runs the blocked-switch table, and the checks built on it, through tables of cases. It goes from
 * the shape of the table's names, their coverage of the program's switches and the reading of
 * negated forms to single arguments and then whole command lines. That order follows the
 * dependency: a whole line is refused only through the argument check, which in turn asks the
 * table. The tests share no state.
 */
#include "app/startup/command_line_check.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/api/session/page_preferences.h"
#include "app/api/content_registration_client.h"
#include "app/api/network/protocol_module.h"
#include "app/api/page_process_client.h"
#include "app/api/page_runtime_client.h"
#include "app/api/process/crash_report_client.h"
#include "app/api/process/relaunch_request.h"
#include "app/api/sandboxed_page_client.h"
#include "app/api/session/session_context.h"
#include "app/host/application_switches.h"
#include "app/host/blocked_switch_table.h"
#include "app/services/base_layer_delegates.h"
#include "app/startup/crash_service_switches.h"
#include "app/startup/script_engine_environment.h"
#include "base/process/verbose_logging.h"
#include "base/tasks/task_stats.h"
#include "base/text/text_direction.h"
#include "base/trace/memory_dump_registry.h"
#include "base/trials/feature_switchboard.h"
#include "base/trials/trial_registry.h"
#include "base/windows/tablet_mode.h"
#include "runtime_base/process/process_types.h"

namespace app {
namespace {

TEST(BlockedSwitchTableTest, NamesAreUniqueSortedLowerCaseAndWithoutPrefix) {
  std::span<const std::string_view> table = BlockedSwitchTable();
  ASSERT_FALSE(table.empty());
  EXPECT_LE(table.size(), kBlockedSwitchCapacity);
  std::set<std::string_view> seen;
  for (size_t i = 0; i < table.size(); ++i) {
    std::string_view name = table[i];
    SCOPED_TRACE(std::string(name));
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(seen.insert(name).second) << "duplicate";
    if (i > 0) {
      // The binary search in NegatedFormsOfListedNames relies on this strict order; in an unsorted
      // table it could miss a listed name and pass for the wrong reason.
      EXPECT_LT(table[i - 1], name) << "out of byte order";
    }
    // An entry must look like what IsBlockedSwitchArgument has left once prefix, value and
    // capitals are gone. For "--Inspect=1" it looks up "inspect", which an entry spelt
    // "--inspect", "inspect=" or "Inspect" would not equal.
    EXPECT_NE(name.front(), '-') << "prefix left in";
    EXPECT_EQ(name.find('='), std::string_view::npos) << "value separator in a name";
    for (char c : name) EXPECT_FALSE(c >= 'A' && c <= 'Z') << "capital letter";
  }
  // The program's own, the runtime's and the engine's switches are all there.
  for (std::string_view name : {"engine-flags", "inspect", "inspect-brk", "e", "expose-gc",
                                "no-expose-gc", "allow-natives-syntax"}) {
    EXPECT_TRUE(IsBlockedSwitchName(name)) << name;
  }
  // The match is on the whole name: neither the beginning of a listed name nor one with a trailing
  // blank counts.
  EXPECT_FALSE(IsBlockedSwitchName("inspec"));
  EXPECT_FALSE(IsBlockedSwitchName("inspect "));
}

// Every switch the program reads or hands to its children is in the table, so that a URL handed
// over by another program cannot be followed by any of them.
TEST(BlockedSwitchTableTest, HoldsEveryOneOfTheProgramsSwitches) {
  namespace preference = page_preference_switches;
  const std::u16string_view relaunch_parent = kRelaunchParentSwitch;
  // The constant is wide and carries two characters before the name and one after it, which the
  // table's names lack. Both ends are cut, and the iterator range narrows each unit to a char,
  // which keeps the name intact only while it is ASCII.
  const std::string relaunch_parent_name(relaunch_parent.begin() + 2, relaunch_parent.end() - 1);
  // These are views, so relaunch_parent_name has to be a named string that lives as long as the
  // array; a temporary would leave its entry dangling. A new switch that the program reads or
  // passes on needs an entry here as well as in the table, since this test knows only what is
  // listed.
  const std::string_view own[] = {
      // The application mode and its processes.
      kLoggingSwitch, kKeepDefaultsSwitch, kPlainPageSwitch, kPlainPageCompanionSwitch,
      kRuntimePageSwitch, kAlwaysAddedSwitch, kLocaleSwitch, kAppPathSwitch, kEngineFlagsSwitch,
      kTestCollectionSwitch, kInspectionPortSwitch, kStandardSchemesSwitch,
      kPolicyExemptSchemesSwitch, kIsolatedWorldSwitch, kAppUserModelIdSwitch,
      kTransparentPagesSwitch, kBackgroundColorSwitch, kUnfilteredRequestsSwitch,
      relaunch_parent_name, kProcessTypeSwitch, runtime_base::kProcessTypeSwitch,
      runtime_base::kChannelSwitch, kSandboxPreloadSwitch, kPluginPathSwitch, kPluginVersionSwitch,
      kAddonPathSwitch, kAddonVersionSwitch, kSecureSchemesSwitch, kCorsSchemesSwitch,
      ProtocolModule::kDeclaredSchemesSwitch, ProtocolModule::kSecureSchemesSwitch,
      kPreloadPathSwitch, kPageRoleSwitch, SessionContext::kDisableCacheSwitch,
      SessionContext::kSessionPartitionsSwitch, SessionContext::kDownloadsFolderSwitch,
      SessionContext::kSessionSandboxSwitch,
      // Kept in the application module's own file.
      "no-sandbox", "enable-mixed-sandbox",
      // The page preferences' switches of a page process.
      preference::kPlugins, preference::kExperimentalFeatures,
      preference::kExperimentalCanvasFeatures, preference::kNodeIntegration,
      preference::kNodeIntegrationInWorker, preference::kWebviewTag, preference::kSandbox,
      preference::kNoSandbox, preference::kContextIsolation, preference::kPreloadPath,
      preference::kNativeWindowOpen, preference::kBackgroundColor, preference::kGuestInstanceId,
      preference::kOpenerId, preference::kDefaultLocale, preference::kDisableEngineFeatures,
      // The crash-report service.
      kApplicationNameSwitch, kCrashDirectorySwitch, kDumpDirectorySwitch, kReportLimitSwitch,
      kPipeNameSwitch, kNoWindowSwitch, kReporterTagSwitch, kUploadAddressSwitch,
      // The platform library.
      base::kHeapProfilingSwitch, base::kForceUiDirectionSwitch, base::kVerboseLevelSwitch,
      base::kPerModuleVerboseSwitch, base::kTaskTimingSwitch, base::kSkipKeyboardDetectionSwitch,
      base::kEnableFeaturesSwitch, base::kDisableFeaturesSwitch, base::kTrialStatesSwitch,
      base::kTrialSegmentHandleSwitch};
  for (std::string_view name : own) {
    SCOPED_TRACE(std::string(name));
    EXPECT_TRUE(IsBlockedSwitchName(name));
  }
}

// Negated forms are read as the runtime ("no-") and the engine ("no", dash or not) read them;
// "no" before a name that is not listed stays unknown.
TEST(BlockedSwitchTableTest, NegatedFormsOfListedNames) {
  struct Case {
    std::string_view name;
    bool blocked;
  };
  // One negation is taken off, with at most one dash. "no--expose-gc" leaves "-expose-gc" and
  // "no-no-expose-gc" leaves "no-expose-gc", neither of which is listed. "node-snapshot" merely
  // begins with "no": cutting that would leave "de-snapshot", so the full name has to count too.
  const Case cases[] = {
      {"no-expose-gc", true},
      {"noexpose-gc", true},
      {"no-inspect", true},
      {"no-page-runtime", true},
      {"no-", false},
      {"no", false},
      {"no--expose-gc", false},
      {"no-no-expose-gc", false},
      {"no-my-own-thing", false},
      {"node-snapshot", true},
      {"nonode-snapshot", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(IsBlockedSwitchName(c.name), c.blocked);
  }
  // No negated form of a listed name takes a place of its own.
  for (std::string_view name : BlockedSwitchTable()) {
    if (!name.starts_with("no")) continue;
    std::string_view rest = name.substr(2);
    // At most one dash goes. A listed "no-x" gives "x", which must then be absent, while
    // "node-snapshot" gives "de-snapshot" and passes. So a negative name may be listed only where
    // its positive form is not.
    if (rest.starts_with('-')) rest.remove_prefix(1);
    EXPECT_FALSE(std::binary_search(BlockedSwitchTable().begin(), BlockedSwitchTable().end(), rest))
        << name;
  }
}

TEST(CommandLineCheckTest, BlockedSwitchArguments) {
  struct Case {
    std::u16string_view argument;
    bool blocked;
  };
  // "--" and "-" leave an empty name, which the table may not hold. U+0130 becomes two bytes in
  // UTF-8, neither of them in A-Z, so it stays as it is; folding by Unicode rules could turn it
  // into an 'i' and match.
  const Case cases[] = {
      {u"--inspect", true},
      {u"-inspect", true},
      {u"--INSPECT-Brk", true},   // capitals A-Z are folded
      {u"--inspect=9229", true},  // a value does not matter
      {u"--inspect=", true},
      {u"-e", true},
      {u"--engine-flags=--allow-natives-syntax", true},
      {u"inspect", false},     // no prefix
      {u"/inspect", false},    // not a prefix on this system
      {u"---inspect", false},  // the name would be "-inspect"
      {u"--inspectx", false},
      {u"--", false},
      {u"-", false},
      {u"--\u0130nspect", false},  // only A-Z are folded
      {u"--my-own-thing", false},
      // The runtime and the engine read '_' as '-': so does the check, for every multi-word name.
      {u"--inspect_brk=9229", true},
      {u"--INSPECT_BRK", true},
      {u"-inspect_brk_node", true},
      {u"--inspect_publish_uid=stderr", true},
      {u"--allow_natives_syntax", true},
      {u"--expose_gc", true},
      {u"--no_expose_gc", true},
      {u"--engine_flags=--allow-natives-syntax", true},
      {u"--max_old_space_size=64", true},
      {u"--inspect-brk_node", true},  // mixed spellings
      {u"--inspect__brk", false},     // two of them are two dashes
      {u"--my_own_thing", false},
      // The program's own switches.
      {u"--type=page", true},
      {u"--enable-logging", true},
      {u"--inspection-port=9222", true},
      {u"--lang=fr", true},
      {u"--no_sandbox", true},
      {u"--noexpose_gc", true},  // the engine's negation without a dash
  };
  for (const Case& c : cases) {
    // The label narrows each UTF-16 unit to its low byte, so U+0130 shows up as '0' and that case
    // reads "--0nspect". The check itself gets the untouched argument.
    SCOPED_TRACE(std::string(c.argument.begin(), c.argument.end()));
    EXPECT_EQ(IsBlockedSwitchArgument(c.argument), c.blocked);
  }
}

TEST(CommandLineCheckTest, UrlLikeArguments) {
  struct Case {
    std::u16string_view argument;
    bool url_like;
  };
  // The first ':' settles the answer by its index: 2 in "ab:" is enough, 1 in "C:" is a drive.
  // Only the first character must be a letter, so "a1:x" passes and "1a:b" does not; U+00E9 is no
  // ASCII letter and fails there as well.
  const Case cases[] = {
      {u"kiln://open", true}, {u"ab:", true},        {u"a1:x", true}, {u"c:\\path", false},
      {u"C:", false},         {u"1a:b", false},      {u":ab", false}, {u"ab c:d", false},
      {u"ab\tc:d", false},    {u"ab\rc:d", false},   {u"abc", false}, {u"", false},
      {u"-a:b", false},       {u"\u00e9a:b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.argument.begin(), c.argument.end()));
    EXPECT_EQ(IsUrlLikeArgument(c.argument), c.url_like);
  }
}

TEST(CommandLineCheckTest, WholeCommandLines) {
  struct Case {
    const char* what;
    std::vector<std::u16string> arguments;
    bool passes;
  };
  // The program path counts as argument 0 and can itself be the URL. In the lines with a lone "-"
  // or "---" the refusal comes from the "--inspect" behind it, as the names they leave are empty
  // and "-". A second URL begins with no dash, so it passes the switch test and the scan goes on.
  const Case cases[] = {
      {"empty", {}, true},
      {"plain switches", {u"kiln", u"--inspect", u"app"}, true},
      {"switch before the URL", {u"kiln", u"--inspect", u"kiln://x"}, true},
      {"switch after a URL", {u"kiln", u"kiln://x", u"--inspect"}, false},
      {"capitals after a URL", {u"kiln", u"kiln://x", u"--Inspect"}, false},
      {"value after a URL", {u"kiln", u"kiln://x", u"--inspect=0.0.0.0:9"}, false},
      {"underscore spelling after a URL", {u"kiln", u"app://x", u"--inspect_brk=9229"}, false},
      {"single dash after a URL", {u"kiln", u"kiln://x", u"-e"}, false},
      {"unknown switch after a URL", {u"kiln", u"kiln://x", u"--colour=red"}, true},
      {"terminator ends the scan", {u"kiln", u"kiln://x", u"--", u"--inspect"}, true},
      {"longer dashes do not end it", {u"kiln", u"kiln://x", u"---", u"--inspect"}, false},
      {"single dash does not end it", {u"kiln", u"kiln://x", u"-", u"--inspect"}, false},
      {"drive letter is no URL", {u"kiln", u"c:\\app", u"--inspect"}, true},
      {"two letters are a scheme", {u"kiln", u"cd:\\app", u"--inspect"}, false},
      {"blank before the colon", {u"kiln", u"my app:x", u"--inspect"}, true},
      {"tab before the colon", {u"kiln", u"my\tapp:x", u"--inspect"}, true},
      {"program path is tested too", {u"kiln://x", u"--inspect"}, false},
      {"second URL is tested as a switch", {u"kiln", u"ab://x", u"cd://y", u"--inspect"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CheckCommandLineArguments(static_cast<int>(c.arguments.size()), c.arguments.data()),
              c.passes);
  }
  // A count below 1 ends the loop before the first read, so the pointer may be null.
  EXPECT_TRUE(CheckCommandLineArguments(-1, nullptr));
}

}  // namespace
}  // namespace app
