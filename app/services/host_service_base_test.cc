/*
 * Checks what a host service base does at start-up and shutdown, then how the front end's pages
 * are recognised and served. The start-up test changes process-wide state (the post hook, the
 * delegate list, the request handlers, the preference functions), so it resets what it compares
 * against first and undoes its registrations at the end. The page test goes from the factory's
 * verdict on an address, through the controller it creates, to the files that controller makes
 * available in the page's sources.
 */
#include "app/services/host_service_base.h"

#include <gtest/gtest.h>

#include "app/services/base_layer_delegates.h"
#include "app/services/inspection/front_end_request_handler.h"
#include "app/services/inspection/inspection_front_end_settings.h"
#include "app/services/inspection/front_end_pages.h"
#include "app/services/partitions/preference_registry.h"
#include "base/callback/bind.h"
#include "base/tasks/task_worker_state.h"
#include "runtime_base/loader/request_handler.h"
#include "runtime_base/page/inspection_target_host.h"
#include "runtime_base/process/host_delegates.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace app {
namespace {

// Writes its name to a shared list when destroyed, which makes the order of destruction visible.
// The list is not owned and has to outlive every service that points to it.
class NamedService final : public HostService {
 public:
  NamedService(std::vector<std::string>* gone, std::string name)
      : gone_(gone), name_(std::move(name)) {}
  ~NamedService() override { gone_->push_back(name_); }

 private:
  std::vector<std::string>* gone_;
  std::string name_;
};

class TestHost final : public HostServiceBase {};

TEST(HostServiceBaseTest, ItsObjectsStartNullAndGoWithItThirdFirstSecond) {
  // Declared before the hosts, which live in inner blocks, so the list is still there when their
  // services write to it.
  std::vector<std::string> gone;
  auto make = [&gone](const char* name) { return std::make_unique<NamedService>(&gone, name); };
  {
    TestHost empty;
    EXPECT_EQ(empty.first_object(), nullptr);
    EXPECT_EQ(empty.second_object(), nullptr);
    EXPECT_EQ(empty.third_object(), nullptr);
  }
  {
    TestHost host;
    host.SetPreStartupObjects(make("old first"), make("old second"));
    // The second call replaces both objects while the host lives on, so the old pair must already
    // be in the list before the block ends.
    host.SetPreStartupObjects(make("first"), make("second"));
    EXPECT_EQ(gone, (std::vector<std::string>{"old first", "old second"})) << "replaced ones go";
    host.SetLastStartupObject(make("third"));
    EXPECT_NE(host.third_object(), nullptr);
    // Drops the two "old" entries, so that the comparison after the block sees only what the
    // host's own destruction adds.
    gone.clear();
  }
  // The object set last goes first, but the other two go in the order they were passed, so this is
  // not a plain reversal of 1, 2, 3.
  EXPECT_EQ(gone, (std::vector<std::string>{"third", "first", "second"}));
}

// The step before start-up reads the path of the running program; registering the process's
// services hands the base layer the application's two delegates, each once.
TEST(HostServiceBaseTest, StartupStepsReadThePathAndRegisterTheDelegates) {
  TestHost host;
  // Starts without a hook. The refused call below proves that a later accepted one is due to
  // RunPreStartupStep and not to a hook left by another test.
  base::InstallPostHook(nullptr);
  base::BoundCallback unforwarded = base::BindOnce([] {});
  ASSERT_FALSE(base::CallInstalledHook(KILN_FROM_HERE, &unforwarded, base::Duration(),
                                       base::WorkerStopPolicy::kBlockShutdown));
  ASSERT_TRUE(host.RunPreStartupStep());
  EXPECT_FALSE(host.executable_path().empty());
  EXPECT_EQ(host.executable_path().front(), u'/');
  // From now on a worker post made while the pools are not enabled is taken by the base layer
  // (runtime_base/threads/worker_post_forwarding.h says where it goes).
  base::BoundCallback forwarded = base::BindOnce([] {});
  EXPECT_TRUE(base::CallInstalledHook(KILN_FROM_HERE, &forwarded, base::Duration(),
                                      base::WorkerStopPolicy::kSkipOnShutdown));
  EXPECT_TRUE(forwarded.is_empty()) << "handed on";
  base::InstallPostHook(nullptr);

  // The list is compared as a whole below, so entries left by other tests would make it fail.
  runtime_base::ClearHostDelegatesForTesting();
  base::CommandLine line;
  host.RegisterProcessServices(line);
  // Repeated on purpose: the list must still hold two delegates, not four.
  host.RegisterProcessServices(line);
  EXPECT_EQ(runtime_base::RegisteredHostDelegates(),
            (std::vector<runtime_base::HostDelegate*>{BaseLayerDelegate::Get(),
                                                      GetFrontEndPagesFactory()}));
  // The front end's pages are served in the process, and the tools' keys reach every partition.
  EXPECT_TRUE(FrontEndRequestHandler::Instance()->Handles(
      runtime_base::ParsedUrl("http://frontend/inspect/index.html")));
  // A fresh registry knows no keys of its own here; the zoom key can only get in through the
  // functions that registration has added.
  PreferenceRegistry registry;
  RunPreferenceRegistrationFunctions(&registry);
  EXPECT_TRUE(registry.IsRegistered(kInspectionZoomKey));
  runtime_base::UnregisterRequestHandler(FrontEndRequestHandler::Instance());
  RemovePreferenceRegistrationFunction(&RegisterInspectionFrontEndPreferences);
  // In-process inspection clients go through the relay; later tests start without one.
  runtime_base::SetInspectionTargetRelay(nullptr);
  runtime_base::ClearHostDelegatesForTesting();
}

TEST(FrontEndPagesFactoryTest, OnlyPagesOfTheFrontEndHostAreItsOwn) {
  FrontEndPagesFactory* pages = GetFrontEndPagesFactory();
  // There is one factory for the process. The loop below relies on this, because the page type it
  // expects is the factory's own pointer.
  EXPECT_EQ(GetFrontEndPagesFactory(), pages);
  // The host alone decides, and it must match in full: two different schemes are accepted, while
  // "frontend.test" and a path that merely contains "frontend" are not.
  struct Case {
    const char* address;
    bool front_end;
  } cases[] = {{"kiln://frontend/inspector.html", true},
               {"https://frontend/", true},
               {"https://frontend.test/", false},
               {"https://example.test/frontend", false},
               {"not an address", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    runtime_base::ParsedUrl address(c.address);
    EXPECT_EQ(pages->GetPageType("", address), c.front_end ? pages : nullptr);
    // New sources for each case, since one registered by an earlier front-end address would
    // otherwise be found again for an address that must register none.
    runtime_base::InternalResourceSources sources;
    runtime_base::InternalPageProfile profile;
    profile.resource_sources = &sources;
    EXPECT_EQ(pages->CreateController(profile, nullptr, address) != nullptr, c.front_end);
    EXPECT_EQ(sources.Find(kFrontEndHost) != nullptr, c.front_end);
  }
  // A front-end page's controller registers the source of the built-in files with the page's
  // sources: paths under the request prefix are resolved first and served with their types;
  // others give nothing.
  runtime_base::InternalResourceSources sources;
  runtime_base::InternalPageProfile profile;
  profile.resource_sources = &sources;
  std::unique_ptr<FrontEndPageController> controller =
      pages->CreateController(profile, nullptr, runtime_base::ParsedUrl("http://frontend/"));
  ASSERT_NE(controller, nullptr);
  // In the first row "x/.." cancels out and leaves /inspect/tools.js; the second shows that the
  // prefix is matched without regard to case. The last two ask for a file that does not exist and
  // for a path without the prefix.
  struct Request {
    const char* address;
    const char* type;
    const char* holds;  // null: no bytes
  } requests[] = {
      {"http://frontend/inspect/x/../tools.js", "text/javascript; utf-8", "kilnFrontEnd"},
      {"http://frontend/INSPECT/tools.js", "text/javascript; utf-8", "kilnFrontEnd"},
      {"http://frontend/inspect/missing.html", "text/html", nullptr},
      {"http://frontend/tools.js", "text/javascript; utf-8", nullptr},
  };
  for (const Request& r : requests) {
    SCOPED_TRACE(r.address);
    // Neither string starts empty, so a request whose callback never runs fails the check for
    // empty bytes instead of passing it by accident.
    std::string type = "unset", bytes = "unset";
    // The callback writes to locals that are read right after this call, so the answer has to
    // arrive before StartRequest returns.
    sources.StartRequest(runtime_base::ParsedUrl(r.address), [&](std::string t, std::string b) {
      type = std::move(t);
      bytes = std::move(b);
    });
    if (r.holds == nullptr) {
      EXPECT_TRUE(bytes.empty());
      continue;
    }
    EXPECT_EQ(type, r.type);
    EXPECT_NE(bytes.find(r.holds), std::string::npos);
  }
}

}  // namespace
}  // namespace app
