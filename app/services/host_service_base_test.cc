#include "app/services/host_service_base.h"

#include <gtest/gtest.h>

#include "app/services/base_layer_delegates.h"
#include "app/services/inspection/frontend_page_kinds.h"
#include "runtime_base/process/host_delegates.h"

#include <memory>
#include <string>
#include <vector>

namespace app {
namespace {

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
    host.SetPreStartupObjects(make("first"), make("second"));
    EXPECT_EQ(gone, (std::vector<std::string>{"old first", "old second"})) << "replaced ones go";
    host.SetLastStartupObject(make("third"));
    EXPECT_NE(host.third_object(), nullptr);
    gone.clear();
  }
  EXPECT_EQ(gone, (std::vector<std::string>{"third", "first", "second"}));
}

// The step before start-up reads the path of the running program; registering the process's
// services hands the base layer the application's two delegates, each once.
TEST(HostServiceBaseTest, StartupStepsReadThePathAndRegisterTheDelegates) {
  TestHost host;
  ASSERT_TRUE(host.RunPreStartupStep());
  EXPECT_FALSE(host.executable_path().empty());
  EXPECT_EQ(host.executable_path().front(), u'/');

  runtime_base::ClearHostDelegatesForTesting();
  base::CommandLine line;
  host.RegisterProcessServices(line);
  host.RegisterProcessServices(line);
  EXPECT_EQ(runtime_base::RegisteredHostDelegates(),
            (std::vector<runtime_base::HostDelegate*>{BaseLayerDelegate::Get(),
                                                      GetFrontEndPagesFactory()}));
  runtime_base::ClearHostDelegatesForTesting();
}

TEST(FrontEndPagesFactoryTest, OnlyPagesOfTheFrontEndHostAreItsOwn) {
  FrontEndPagesFactory* pages = GetFrontEndPagesFactory();
  EXPECT_EQ(GetFrontEndPagesFactory(), pages);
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
    EXPECT_EQ(pages->CreateController(nullptr, address), nullptr) << "no controller yet";
  }
}

}  // namespace
}  // namespace app
