#include "app/api/network/request_job_factory.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime_base/loader/url_request.h"

namespace app {
namespace {

// A handler that notes its deletion and the requests it was asked for, by name.
class NamedHandler : public SchemeHandler {
 public:
  NamedHandler(std::string name, std::string* log) : name_(std::move(name)), log_(log) {}
  ~NamedHandler() override { *log_ += "~" + name_ + " "; }
  std::unique_ptr<runtime_base::RequestJob> CreateJob(runtime_base::UrlRequest*) override {
    *log_ += name_ + " ";
    return nullptr;
  }

 private:
  std::string name_;
  std::string* log_;
};

class RequestJobFactoryTest : public testing::Test {
 protected:
  std::unique_ptr<SchemeHandler> Handler(const std::string& name) {
    return std::make_unique<NamedHandler>(name, &log_);
  }
  // Asks the factory for a request of `url`; the log says which handler answered.
  void Ask(const std::string& url, bool marked = false) {
    runtime_base::UrlRequest request(&context_, runtime_base::ParsedUrl(url), nullptr);
    if (marked) request.SetMark(&RequestJobFactory::kExclusionMark);
    factory_.CreateJobForRequest(request.url().scheme(), &request);
  }
  std::string TakeLog() { return std::exchange(log_, std::string()); }

  std::string log_;
  runtime_base::RequestContext context_;
  RequestJobFactory factory_{&context_};
};

TEST_F(RequestJobFactoryTest, RegisterOverrideRestoreAndRemove) {
  EXPECT_TRUE(factory_.SetSchemeHandler("app", Handler("a")));
  // A second registration is refused and its handler deleted; the first stays.
  EXPECT_FALSE(factory_.SetSchemeHandler("app", Handler("b")));
  EXPECT_EQ(TakeLog(), "~b ");
  Ask("app://x/");
  EXPECT_EQ(TakeLog(), "a ");
  // Overriding an unknown scheme, or overriding twice, is refused.
  EXPECT_FALSE(factory_.OverrideSchemeHandler("other", Handler("c")));
  EXPECT_EQ(TakeLog(), "~c ");
  EXPECT_TRUE(factory_.OverrideSchemeHandler("app", Handler("d")));
  EXPECT_FALSE(factory_.OverrideSchemeHandler("app", Handler("e")));
  EXPECT_EQ(TakeLog(), "~e ");
  Ask("app://x/");
  EXPECT_EQ(TakeLog(), "d ");
  // Restoring brings the displaced handler back and deletes the overriding one.
  EXPECT_TRUE(factory_.RestoreSchemeHandler("app"));
  EXPECT_FALSE(factory_.RestoreSchemeHandler("app"));
  EXPECT_EQ(TakeLog(), "~d ");
  Ask("app://x/");
  Ask("app://x/", /*marked=*/true);
  EXPECT_EQ(TakeLog(), "a ");
  EXPECT_TRUE(factory_.SetSchemeHandler("app", nullptr));
  EXPECT_FALSE(factory_.SetSchemeHandler("app", nullptr));
  EXPECT_EQ(TakeLog(), "~a ");
}

TEST_F(RequestJobFactoryTest, HandlesUrls) {
  factory_.SetSchemeHandler("app", Handler("a"));
  struct Case {
    const char* url;
    bool handled;
  } cases[] = {
      {"app://x/", true},     {"http://x/", true}, {"data:,x", true},
      {"gopher://x/", false}, {"not a url", true}, {"APP://x/", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(factory_.HandlesUrl(runtime_base::ParsedUrl(c.url)), c.handled);
  }
}

TEST_F(RequestJobFactoryTest, ClearKeepsDisplacedHandlersUntilTheFactoryGoes) {
  {
    RequestJobFactory factory(&context_);
    factory.SetSchemeHandler("app", Handler("a"));
    factory.OverrideSchemeHandler("app", Handler("b"));
    factory.ClearHandlers();
    EXPECT_EQ(TakeLog(), "~b ");
    EXPECT_FALSE(factory.HandlesScheme("app"));
  }
  EXPECT_EQ(TakeLog(), "~a ");
}

}  // namespace
}  // namespace app
