/*
 * Runs the tasks on the network test thread and checks what they changed in the context's services
 * and how many times they answered. FixtureOwner and FixtureStore stand in for the real entry
 * store, so a case can choose whether the open succeeds at once, fails or stays pending, and what
 * the store then reports. The remaining tests use the context's own lookup, cache and credential
 * services. Results are written through pointers to locals and read right after RunOn, which
 * therefore has to have finished the work by then.
 */
#include "app/api/partition/partition_request_tasks.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "base/callback/bind.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/test/network_test_thread.h"

namespace app {
namespace {

using runtime_base::NetworkTestThread;

// A store whose statistics and open behaviour each case chooses.
class FixtureStore : public runtime_base::EntryStore {
 public:
  // Answers before it returns, so the result is already there when the operation's task ends. The
  // count shows whether the store was reached at all.
  void RemoveAllEntries(base::Callback<void(int)> done) override {
    ++removals;
    done.Run(remove_result);
  }
  std::vector<std::pair<std::string, std::string>> GetStatistics() const override {
    return statistics;
  }
  std::vector<std::pair<std::string, std::string>> statistics;
  int remove_result = 0;
  int removals = 0;
};

// kAtOnce fills the slot and returns success, kFailsAtOnce returns an error and leaves the slot
// null, and kPending fills the slot but holds the callback back until Finish.
enum class OpenMode { kAtOnce, kFailsAtOnce, kPending };

// The store is borrowed, so it must be alive whenever an operation runs against this owner.
class FixtureOwner : public runtime_base::StoreOwner {
 public:
  FixtureOwner(FixtureStore* store, OpenMode mode) : store_(store), mode_(mode) {}
  int OpenStore(runtime_base::EntryStore** store, base::Callback<void(int)> done) override {
    switch (mode_) {
      case OpenMode::kAtOnce:
        *store = store_;
        return 0;
      case OpenMode::kFailsAtOnce:
        return runtime_base::kNetFailed;
      case OpenMode::kPending:
        *store = store_;
        // Only the newest callback is kept: a second pending open drops the first one, which then
        // never answers.
        pending_ = done;
        return runtime_base::kNetIoPending;
    }
    return 0;
  }
  // Needs an earlier pending open. Call it on the network thread, where the completion is meant to
  // run.
  void Finish(int rv) { pending_.Run(rv); }

 private:
  FixtureStore* store_;
  OpenMode mode_;
  base::Callback<void(int)> pending_;
};

class PartitionRequestTasksTest : public ::testing::Test {
 protected:
  RequestGetter Getter() {
    return runtime_base::MakeBorrowingRequestContextGetter(net_.thread().Runner(), net_.context());
  }
  runtime_base::RequestThreadServices* Services() { return net_.context()->services(); }

  // Runs a store operation on the network thread; the answers it gave there.
  std::vector<int32_t> RunStore(StoreOperation operation, std::function<void()> after = {}) {
    // The reply holds this local's address, so an open left pending must not be finished after the
    // function returns.
    std::vector<int32_t> answers;
    net_.RunOn([&] {
      OpenStoreForOperation(Getter(), operation,
                            base::BindRepeating([](std::vector<int32_t>* answers,
                                                   int32_t value) { answers->push_back(value); },
                                                &answers));
      // Runs in the same network-thread task, after the open, so a pending open can be finished
      // while the answers still exist.
      if (after) after();
    });
    return answers;
  }

  NetworkTestThread net_;
};

TEST_F(PartitionRequestTasksTest, StatisticIsParsedFromTheStoreReport) {
  // The expected value is a list so that a missing or a second answer fails as well. The number is
  // read as a prefix, so " +123abc" gives 123 and text without digits gives 0, while -99999999999
  // is clamped to the lowest 32-bit value.
  struct Case {
    std::vector<std::pair<std::string, std::string>> statistics;
    std::vector<int32_t> expected;
  } cases[] = {
      {{{"stored bytes", " +123abc"}}, {123}},
      {{{"stored bytes", "-99999999999"}}, {-2147483647 - 1}},
      {{{"stored bytes", "letters"}}, {0}},
      {{{"other", "5"}, {"stored bytes", "7"}, {"stored bytes", "8"}}, {7}},
      // A key that only starts like the statistic's name does not count; no statistic at all
      // still answers, with the failure code.
      {{{"stored bytes!", "9"}}, {runtime_base::kNetFailed}},
      {{}, {runtime_base::kNetFailed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.statistics));
    FixtureStore store;
    store.statistics = c.statistics;
    // Each case installs a new owner in place of the last one, whose store went out of scope with
    // its own round.
    net_.RunOn([&] {
      Services()->set_store_owner(std::make_unique<FixtureOwner>(&store, OpenMode::kAtOnce));
    });
    EXPECT_EQ(RunStore(StoreOperation::kReadStatistic), c.expected);
    EXPECT_EQ(store.removals, 0);
  }
}

TEST_F(PartitionRequestTasksTest, StoreOpensAtOnceLaterOrNotAtAll) {
  // The default context passes its cache through: there is no store.
  EXPECT_EQ(RunStore(StoreOperation::kReadStatistic),
            std::vector<int32_t>{runtime_base::kNetFailed});
  EXPECT_EQ(RunStore(StoreOperation::kRemoveAll), std::vector<int32_t>{runtime_base::kNetFailed});

  FixtureStore store;
  // A distinct code, to show that the answer comes from the store's removal and not from the open.
  store.remove_result = -7;
  net_.RunOn([&] {
    Services()->set_store_owner(std::make_unique<FixtureOwner>(&store, OpenMode::kFailsAtOnce));
  });
  // The owner's error leaves the slot null, and that is answered as kNetFailed before the store is
  // touched.
  EXPECT_EQ(RunStore(StoreOperation::kRemoveAll), std::vector<int32_t>{runtime_base::kNetFailed});
  EXPECT_EQ(store.removals, 0);

  FixtureOwner* pending = nullptr;
  net_.RunOn([&] {
    auto owner = std::make_unique<FixtureOwner>(&store, OpenMode::kPending);
    // Kept before ownership moves to the services; it stays valid as long as this owner is
    // installed.
    pending = owner.get();
    Services()->set_store_owner(std::move(owner));
  });
  // Nothing is answered until the open completes; a failed completion passes its code on.
  EXPECT_TRUE(RunStore(StoreOperation::kRemoveAll).empty());
  // Finish(0) leads on to the removal, which answers -7. This open has replaced the callback left
  // by the unfinished one above.
  std::vector<int32_t> answers = RunStore(StoreOperation::kRemoveAll, [&] { pending->Finish(0); });
  EXPECT_EQ(answers, std::vector<int32_t>{-7});
  // A failed completion returns before it looks at the slot, although the slot is filled, so -5
  // comes back and the removal count stays at 1.
  answers = RunStore(StoreOperation::kRemoveAll, [&] { pending->Finish(-5); });
  EXPECT_EQ(answers, std::vector<int32_t>{-5});
  EXPECT_EQ(store.removals, 1);
}

TEST_F(PartitionRequestTasksTest, LookupAnswersTheRulesOrAnEmptyText) {
  auto lookup = [&](const std::string& url) {
    // The optional tells an empty text, which is a valid answer, from no answer at all.
    std::optional<std::string> answer;
    net_.RunOn([&] {
      LookupOnRequestThread(
          Getter(), runtime_base::ParsedUrl(url),
          base::BindRepeating(
              [](std::optional<std::string>* out, std::string text) { *out = text; }, &answer));
    });
    EXPECT_TRUE(answer.has_value()) << url;
    return answer.value_or("(none)");
  };
  EXPECT_EQ(lookup("http://a.test/"), "DIRECT");
  EXPECT_EQ(lookup("no url"), "");

  runtime_base::LookupConfig config = runtime_base::LookupConfig::Create();
  // The rule covers http only, so the https lookup below stays direct. The <local> exception takes
  // out host names without a dot, such as "intranet".
  config.SetRules("http=127.0.0.1:3128");
  config.SetExceptions("<local>");
  int replies = 0;
  net_.RunOn([&] {
    ApplyLookupConfig(Getter(), config, base::BindRepeating([](int* n) { ++*n; }, &replies));
  });
  EXPECT_EQ(replies, 1);
  EXPECT_EQ(lookup("http://a.test/"), "PROXY 127.0.0.1:3128");
  EXPECT_EQ(lookup("http://intranet/"), "DIRECT");
  EXPECT_EQ(lookup("https://a.test/"), "DIRECT");

  // A configuration whose URL does not parse falls back to its (empty) rules.
  runtime_base::LookupConfig bad = runtime_base::LookupConfig::Create();
  bad.SetUrl(runtime_base::ParsedUrl("::"));
  // Also shows that an empty reply is accepted. The earlier proxy rule is gone afterwards, so the
  // same http address is direct again.
  net_.RunOn([&] { ApplyLookupConfig(Getter(), bad, {}); });
  EXPECT_EQ(lookup("http://a.test/"), "DIRECT");
}

TEST_F(PartitionRequestTasksTest, CredentialRemovalByKind) {
  runtime_base::ParsedUrl origin("https://a.test");
  auto fill = [&] {
    runtime_base::CredentialCache* cache = Services()->credential_cache();
    // Drops what the previous case left, so each case starts from exactly two entries and one
    // preference.
    cache->RemoveEntriesBefore(std::numeric_limits<int64_t>::max());
    cache->Add(origin, "r", kAuthSchemeBasic, runtime_base::NewCredential(u"u", u"s"), 1);
    cache->Add(runtime_base::ParsedUrl("https://b.test"), "r", kAuthSchemeDigest,
               runtime_base::NewCredential(u"v", u"t"), 2);
    cache->preferences()->SetFor("https://a.test:443", kAuthSchemeBasic);
  };
  // Here left is how many of the two entries remain. The matching basic entry goes and leaves 1,
  // the password kind without an origin leaves 0, and the unknown kind "cookies" leaves both
  // entries and the preference.
  struct Case {
    const char* kind;
    bool with_origin;
    int32_t scheme;
    size_t left;
    bool preference_left;
  } cases[] = {
      {"password", true, kAuthSchemeBasic, 1, true},
      {"password", true, kAuthSchemeOther, 2, true},  // scheme absent: matches nothing
      {"password", false, kAuthSchemeOther, 0, true},
      {"schemePreferences", true, kAuthSchemeOther, 2, false},
      {"cookies", true, kAuthSchemeBasic, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.with_origin ? " with origin" : ""));
    CredentialRemovalOptions options;
    options.kind = c.kind;
    if (c.with_origin) options.origin = origin;
    options.realm = "r";
    options.user = u"u";
    options.secret = u"s";
    options.scheme = c.scheme;
    int replies = 0;
    int64_t changes_before = 0;
    net_.RunOn([&] {
      fill();
      // Read after filling, so that changes made by the filling do not count towards the
      // difference checked below.
      changes_before = Services()->credential_cache()->change_count();
      RemoveCredentialsOnRequestThread(Getter(), options,
                                       base::BindRepeating([](int* n) { ++*n; }, &replies));
      EXPECT_EQ(Services()->credential_cache()->size(), c.left);
      EXPECT_EQ(Services()->credential_cache()->preferences()->Has("https://a.test:443"),
                c.preference_left);
      // One announcement is expected in every case, even where nothing was removed.
      EXPECT_EQ(Services()->credential_cache()->change_count(), changes_before + 1);
    });
    EXPECT_EQ(replies, 1);
  }
}

TEST_F(PartitionRequestTasksTest, SlotsAreReplacedAndRepliesAlwaysRun) {
  int replies = 0;
  int hook_runs = 0;
  net_.RunOn([&] {
    // Gives the clearing something to remove; otherwise the size check would pass without it.
    Services()->cache_owner()->GetCache()->Put("a.test", {"127.0.0.1"});
    ClearCacheOnRequestThread(Getter(), base::BindRepeating([](int* n) { ++*n; }, &replies));
    EXPECT_EQ(Services()->cache_owner()->GetCache()->size(), 0u);
    ClearCacheOnRequestThread(Getter(), {});

    SetVerifyHook(Getter(), base::BindRepeating([](int* runs, runtime_base::VerifyRequest,
                                                   runtime_base::VerifyResultCallback) { ++*runs; },
                                                &hook_runs));
    // Stops here if no hook was installed, since the next line runs it.
    ASSERT_TRUE(Services()->verify_hook());
    Services()->verify_hook().Run(runtime_base::VerifyRequest{}, {});
    SetVerifyHook(Getter(), {});
    EXPECT_FALSE(Services()->verify_hook());

    SetAuthTextOnRequestThread(Getter(), "*.corp.test");
    EXPECT_EQ(Services()->auth_settings()->text(), "*.corp.test");
    ApplyClientSettings(Getter(), "en-US", "Kiln/1");
    // The second call must displace the settings of the first, so the checks look for the later
    // values.
    ApplyClientSettings(Getter(), "fr", "Kiln/2");
    EXPECT_EQ(Services()->client_settings()->accept_language, "fr");
    EXPECT_EQ(Services()->client_settings()->user_agent, "Kiln/2");
  });
  // Only the first clearing was given a reply; the second one ran with an empty callback.
  EXPECT_EQ(replies, 1);
  EXPECT_EQ(hook_runs, 1);
}

TEST(ParseAuthSchemeNameTest, ExactNamesOnly) {
  // Near misses in case, trailing space and length all fall through to 6, the code for other
  // names.
  struct Case {
    const char* name;
    int32_t code;
  } cases[] = {{"basic", 0}, {"digest", 1}, {"ntlm", 2}, {"negotiate", 3},
               {"Basic", 6}, {"basic ", 6}, {"", 6},     {"negotiat", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseAuthSchemeName(c.name), c.code);
  }
}

}  // namespace
}  // namespace app
