#include "app/services/host_service_base.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace app
