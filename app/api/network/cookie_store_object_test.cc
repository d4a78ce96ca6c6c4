/*
 * Drives the cookies object end to end: script text goes in, a real cookie store works on the
 * network thread, and the answers come back to script callbacks. The fixture gives its tests an
 * in-memory store whose change callback feeds a relay, and publishes the object as the global
 * `cookies` with its event emitter replaced by one that logs into the array `seen`. A test runs
 * script, settles both threads and compares the drained log as JSON, which checks the order of
 * events and answers along with their content. The parsing of set details is tested directly,
 * without the fixture.
 */
#include "app/api/network/cookie_store_object.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/network/test/request_hook_test_fixture.h"
#include "base/callback/bind.h"
#include "base/files/file_operations.h"
#include "base/time/time_values.h"
#include "base/values/json_reader.h"

namespace app {
namespace {

// A getter over the fixture's context.
class FixedContextGetter final : public runtime_base::RequestContextGetter {
 public:
  explicit FixedContextGetter(runtime_base::RequestContext* context) : context_(context) {}
  runtime_base::RequestContext* GetContext() override { return context_; }
  base::RefPtr<base::TaskRunner> GetNetworkTaskRunner() const override {
    return runtime_base::GetHostThreadRunner(runtime_base::kHostThreadIo);
  }

 private:
  // Borrowed: the fixture's context must outlive each task that still holds a reference to this
  // getter.
  runtime_base::RequestContext* context_;
};

class CookieStoreObjectTest : public RequestHookTest {
 protected:
  void SetUp() override {
    RequestHookTest::SetUp();
    relay_ = base::MakeRefCounted<CookieChangeRelay>();
    // The store belongs to the network thread, so it is made, connected to the relay and handed to
    // the context there. The callback binds its own reference to the relay.
    OnNetwork([this] {
      auto store = std::make_unique<runtime_base::CookieStore>();
      store->set_change_callback(base::BindRepeating(
          [](const base::RefPtr<CookieChangeRelay>& relay, const runtime_base::CookieRecord& cookie,
             bool removed, int32_t cause) { relay->CookieChanged(cookie, removed, cause); },
          relay_));
      context()->set_cookie_store(std::move(store));
    });
    v8::HandleScope scope(isolate());
    auto [wrapper, object] = CookieStoreObject::Create(
        isolate(), base::MakeRefCounted<FixedContextGetter>(context()), relay_);
    ASSERT_NE(object, nullptr);
    object_ = object;
    SetGlobal("cookies", wrapper);
    // Shadows the emitter on the wrapper, so a change is recorded instead of dispatched. The event
    // argument is dropped and the cookie cut down to name and value, which keeps times out of the
    // expected text.
    Run("globalThis.seen = [];"
        "cookies._emitNativeEvent = (name, event, cookie, cause, removed) =>"
        "  seen.push([name, cookie.name, cookie.value, cause, removed]);");
  }
  void TearDown() override {
    // The object goes while the relay and the context still exist. After a test that deleted it
    // and cleared the pointer, this deletes null, which does nothing. The store is then dropped on
    // the thread it lives on.
    delete object_;
    OnNetwork([this] { context()->set_cookie_store(nullptr); });
    RequestHookTest::TearDown();
  }

  // Runs `source`, which must not throw, then lets the network thread and the answers it posted
  // run.
  void RunAndSettle(const std::string& source) {
    {
      v8::HandleScope scope(isolate());
      EXPECT_FALSE(Run(source).IsEmpty()) << source << ": " << LastErrorMessage();
    }
    Settle();
  }
  void Settle() {
    // An empty task serves as a barrier: it queues behind the store tasks already posted, so once
    // it has run, their answers are waiting on the main thread for the loop below.
    OnNetwork([] {});
    base::LoopRun drain;
    drain.StopWhenIdle();
    drain.Run();
  }
  // splice(0) empties the log while reading it, so a call returns just what was recorded since the
  // one before.
  std::string Seen() {
    v8::HandleScope scope(isolate());
    return ScriptValueToUtf8StringOrEmpty(Run("JSON.stringify(seen.splice(0))"));
  }

  base::RefPtr<CookieChangeRelay> relay_;
  CookieStoreObject* object_ = nullptr;
};

TEST_F(CookieStoreObjectTest, SetGetRemoveAndFlushFromScript) {
  RunAndSettle(
      "cookies.set({url: 'http://www.a.test/app/x', name: 'one', value: '1'}, e => seen.push(e));"
      "cookies.set({url: 'http://www.a.test/', name: 'two', value: '2', domain: 'a.test',"
      "             path: '/', expirationDate: 4102444800}, e => seen.push(e));"
      "cookies.set({url: 'http://b.test/', name: 'three', value: '3', httpOnly: true},"
      "            e => seen.push(e));"
      "cookies.set({url: 'http://b.test/', name: 'bad', value: '3', domain: 'a.test'},"
      "            e => seen.push(e && e.message));");
  // Each change is logged ahead of the answer to the call that caused it. The last cookie names a
  // domain that does not cover its host b.test, so it yields the error and no change entry.
  EXPECT_EQ(Seen(),
            "[[\"changed\",\"one\",\"1\",\"explicit\",false],null,"
            "[\"changed\",\"two\",\"2\",\"explicit\",false],null,"
            "[\"changed\",\"three\",\"3\",\"explicit\",false],null,"
            "\"Setting cookie failed\"]");

  RunAndSettle(
      "const names = (e, list) => seen.push([e, list.map(c => c.name).join()]);"
      "cookies.get({}, names);"
      "cookies.get({url: 'http://www.a.test/app/y'}, names);"
      "cookies.get({url: 'http://www.a.test/', session: true}, names);"
      "cookies.get({domain: 'a.test'}, names);"
      "cookies.get({name: 'three'}, (e, list) => seen.push(list[0]));");
  EXPECT_EQ(Seen(),
            "[[null,\"two,three,one\"],[null,\"one,two\"],[null,\"\"],[null,\"two,one\"],"
            "{\"name\":\"three\",\"value\":\"3\",\"domain\":\"b.test\",\"hostOnly\":true,"
            "\"path\":\"/\",\"secure\":false,\"httpOnly\":true,\"session\":true}]");

  RunAndSettle(
      "cookies.remove('http://www.a.test/app/', 'one', (...args) => seen.push(args.length));"
      "cookies.flushStore((...args) => seen.push('flushed', args.length, args[0]));");
  // The argument counts tell the two answers apart: remove passes nothing, flushStore passes
  // exactly one null.
  EXPECT_EQ(Seen(), "[[\"changed\",\"one\",\"1\",\"explicit\",true],0,\"flushed\",1,null]");

  // An expiration of 0 is the Unix epoch: the cookie it replaces goes, nothing is stored.
  RunAndSettle(
      "cookies.set({url: 'http://www.a.test/', name: 'two', domain: 'a.test', path: '/',"
      "             expirationDate: 0}, e => seen.push(e));"
      "cookies.get({}, names);");
  // The event carries the old value "2" and removed = true, as it describes the cookie that went.
  // The set itself counts as a success and answers null.
  EXPECT_EQ(Seen(),
            "[[\"changed\",\"two\",\"2\",\"expired-overwrite\",true],null,[null,\"three\"]]");
}

TEST_F(CookieStoreObjectTest, AFlushThatCannotWriteCallsBackWithAnErrorNamingTheCause) {
  // The store's folder is made unwritable in ways that hold for every user, root too: its path
  // runs through a regular file, or the folder is replaced by one after the store opened.
  char made[] = "/tmp/kiln-cookie-flush-XXXXXX";
  // mkdtemp writes the final name over the X's, hence the writable array instead of a string
  // literal.
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string top = made;
  struct Case {
    const char* name;
    bool open_first;  // the store opens its file, then loses its folder
    const char* cause;
  };
  const Case cases[] = {{"a folder under a regular file", false, "cookies kept in memory only: "},
                        {"a folder replaced after opening", true, "cookies not written: "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = top + "/" + (c.open_first ? "replaced" : "file/store");
    if (c.open_first) {
      ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    } else {
      // The temporary stream is closed at the end of the statement, so the regular file is on disk
      // before the store tries to open a path through it.
      std::ofstream(top + "/file") << "not a folder";
    }
    OnNetwork([&] {
      auto store = std::make_unique<runtime_base::CookieStore>(
          base::FilePath::FromUtf8Text(folder + "/Cookies"));
      EXPECT_EQ(store->persistent(), c.open_first);
      store->set_change_callback(base::BindRepeating(
          [](const base::RefPtr<CookieChangeRelay>& relay, const runtime_base::CookieRecord& cookie,
             bool removed, int32_t cause) { relay->CookieChanged(cookie, removed, cause); },
          relay_));
      context()->set_cookie_store(std::move(store));
    });
    if (c.open_first) {
      // Done after the store has opened its file: the store still counts as persistent, and the
      // failure shows up at the write, giving the second cause.
      ASSERT_TRUE(base::DeletePath(base::FilePath::FromUtf8Text(folder), true));
      std::ofstream(folder) << "not a folder";
    }
    testing::internal::CaptureStderr();
    RunAndSettle(
        "cookies.set({url: 'http://a.test/', name: 'n', value: 'v',"
        "             expirationDate: Date.now() / 1000 + 3600}, e => seen.push(e));"
        "cookies.flushStore((...args) => seen.push(args.length, args[0] instanceof Error,"
        "                                          String(args[0].message)));");
    (void)testing::internal::GetCapturedStderr();
    const std::string seen = Seen();
    // rfind with start position 0 can match only at the beginning, so this is a prefix test. The
    // rest of the message, after the cause, is left unchecked. The set answers null in both cases;
    // only the flush reports the trouble.
    EXPECT_EQ(seen.rfind("[[\"changed\",\"n\",\"v\",\"explicit\",false],null,1,true,\"" +
                             std::string(CookieStoreObject::kFlushFailedMessage) + ": " + c.cause,
                         0),
              0u)
        << seen;
    // Ends this case's store on its own thread before the next case installs another and before
    // the folder is deleted.
    OnNetwork([this] { context()->set_cookie_store(nullptr); });
  }
  EXPECT_TRUE(base::DeletePath(base::FilePath::FromUtf8Text(top), true));
}

TEST_F(CookieStoreObjectTest, WrongArgumentsThrowAndPostNothing) {
  // Covers a missing callback, a filter that is no object, a number as callback or URL, and a
  // receiver that is not a cookies object.
  const char* kCalls[] = {
      "cookies.get({})",
      "cookies.get('x', () => 0)",
      "cookies.set({url: 'http://a.test/', name: 'n'}, 5)",
      "cookies.remove(5, 'n', () => 0)",
      "cookies.remove('http://a.test/', 'n')",
      "cookies.flushStore()",
      "cookies.get.call({}, {}, () => 0)",
  };
  for (const char* call : kCalls) {
    SCOPED_TRACE(call);
    v8::HandleScope scope(isolate());
    EXPECT_TRUE(Run(call).IsEmpty());
  }
  // Settling first gives a task posted by mistake the time to run; the set call would then leave a
  // cookie in the store.
  Settle();
  OnNetwork([this] { EXPECT_EQ(context()->cookie_store()->size(), 0u); });
  EXPECT_EQ(Seen(), "[]");
}

TEST_F(CookieStoreObjectTest, AnswersReachTheFunctionAfterTheObjectIsGone) {
  {
    v8::HandleScope scope(isolate());
    ASSERT_FALSE(
        Run("cookies.set({url: 'http://a.test/', name: 'n', value: 'v'}, e => seen.push('set'));"
            "cookies.get({}, (e, list) => seen.push(list.length));")
            .IsEmpty());
  }
  // Both tasks may still be under way, but no answer can have run yet, because the main loop runs
  // only in Settle. Clearing the pointer keeps TearDown from deleting the object twice.
  delete object_;
  object_ = nullptr;
  Settle();
  // No change event: the object stopped listening when it went.
  EXPECT_EQ(Seen(), "[\"set\",1]");
}

TEST(CookieDetailsTest, TimesAndEntriesOfSetDetails) {
  std::unique_ptr<base::Value> value = base::ReadJson(
      "{\"url\": \"https://a.test/x\", \"name\": \"n\", \"value\": 7, \"secure\": true,"
      " \"httpOnly\": \"yes\", \"creationDate\": 1.5, \"expirationDate\": 0}");
  // Points into `value`, which has to stay alive while the details are read.
  const base::ValueDictionary* details = nullptr;
  ASSERT_TRUE(value && value->AsDictionary(&details));
  runtime_base::ParsedUrl url;
  runtime_base::CookieDetails cookie;
  CookieStoreObject::ReadCookieDetails(*details, &url, &cookie);
  EXPECT_EQ(url.text(), "https://a.test/x");
  EXPECT_EQ(cookie.name, "n");
  EXPECT_EQ(cookie.value, "");  // not a string
  EXPECT_TRUE(cookie.secure);
  EXPECT_FALSE(cookie.http_only);
  // 1.5 seconds are 1500000 microseconds, counted from the Unix epoch's place on the WallTime
  // scale.
  EXPECT_EQ(cookie.creation, base::WallTime::kUnixEpochOffset + 1500000);
  EXPECT_EQ(cookie.expiry, base::WallTime::kUnixEpochOffset);  // exactly 0: the epoch
  EXPECT_EQ(cookie.last_access, 0);                            // absent: no time
}

}  // namespace
}  // namespace app
