/*
 * Checks the network log from end to end: a loopback server answers one request with a redirect
 * and then a body, a second request fails because of its scheme, and the written log is parsed
 * back and counted. The observer is added and removed on the network thread, and the log is read
 * after the removal, when no further events are written to the stream.
 */
#include "runtime_base/loader/network_log.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/values/json_reader.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"

namespace runtime_base {
namespace {

struct LoggedEvent {
  std::string type;
  std::string phase;
  int64_t source = 0;
  std::unique_ptr<base::ValueDictionary> params;
};

// Reads a log back: the constants line, then the events.
std::vector<LoggedEvent> ReadLog(FILE* stream, std::unique_ptr<base::Value>* constants) {
  // Writing left the position at the end of the stream; C also requires a repositioning call
  // between writing to a stream and reading from it.
  rewind(stream);
  std::vector<LoggedEvent> events;
  char* line = nullptr;
  size_t capacity = 0;
  bool first = true;
  // getline grows one buffer and reuses it for each line, which is why it is freed once after the
  // loop. It returns -1 at the end of the file.
  while (getline(&line, &capacity, stream) > 0) {
    std::unique_ptr<base::Value> value = base::ReadJson(line);
    EXPECT_NE(value, nullptr) << line;
    if (value == nullptr) break;
    auto dictionary = base::ValueDictionary::TakeFromOwned(std::move(value));
    if (first) {
      first = false;
      const base::Value* found = nullptr;
      EXPECT_TRUE(dictionary->LookupForKey("constants", &found)) << line;
      // The found value belongs to the dictionary, which ends with this pass of the loop, so the
      // caller gets a clone.
      if (found != nullptr) *constants = found->Clone();
      continue;
    }
    LoggedEvent event;
    double source = 0;
    EXPECT_TRUE(dictionary->LookupStringForKey("type", &event.type));
    EXPECT_TRUE(dictionary->LookupStringForKey("phase", &event.phase));
    EXPECT_TRUE(dictionary->LookupDoubleForKey("source", &source));
    event.source = static_cast<int64_t>(source);
    const base::ValueDictionary* params = nullptr;
    EXPECT_TRUE(dictionary->LookupDictionaryForKey("params", &params));
    if (params != nullptr) event.params = params->Clone();
    events.push_back(std::move(event));
  }
  free(line);
  return events;
}

// A redirect and a successful body, and a failing request: every request has one start and one
// end, and the redirect, transactions, reads and the error come in between, without credentials.
TEST(NetworkLogTest, ARunReadsBackAsJsonLinesWithOneStartAndEndPerRequest) {
  LoopbackHttpServer server;
  server.Route("/from", [](const TestHttpRequest&, TestHttpConnection& c) {
    c.Write("HTTP/1.1 302 Found\r\nLocation: /to\r\nContent-Length: 0\r\n\r\n");
  });
  server.Route("/to", [](const TestHttpRequest&, TestHttpConnection& c) {
    WriteTestAnswer(c, 200, TestBodyPattern(10000));
  });
  ASSERT_TRUE(server.Start());
  NetworkTestThread net;
  FILE* stream = tmpfile();
  // The observer closes this stream in its destructor, so the test does not close it and reads the
  // log while the observer is still in scope.
  ASSERT_NE(stream, nullptr);
  FileNetworkLogObserver observer(stream, NetworkLogConstants());
  net.RunOn([&] { observer.StartObserving(net.context()); });

  std::string url = server.Url("/from");
  // Puts the credentials right behind the three characters of "://", so that the check of logged
  // addresses below has something to find if they leak into the log.
  url.insert(url.find("://") + 3, "user:secret@");
  FetchResult fetched = net.Fetch(url);
  ASSERT_EQ(fetched.error, kNetOk);
  EXPECT_EQ(fetched.body.size(), 10000u);
  EXPECT_NE(net.Fetch("nosuchscheme://x/").error, kNetOk);
  net.RunOn([&] { net.context()->RemoveNetworkLogObserver(&observer); });

  std::unique_ptr<base::Value> constants;
  std::vector<LoggedEvent> events = ReadLog(stream, &constants);
  ASSERT_NE(constants, nullptr);
  const base::ValueDictionary* constants_dictionary = nullptr;
  ASSERT_TRUE(constants->AsDictionary(&constants_dictionary));
  EXPECT_TRUE(constants_dictionary->ContainsKey("eventTypes"));

  // Phases are grouped by source in log order, so the events of one request are compared on their
  // own even if another's came in between.
  std::map<int64_t, std::vector<std::string>> request_phases;
  std::map<std::string, int> counts;
  int64_t bytes_read = 0;
  for (const LoggedEvent& event : events) {
    ++counts[event.type];
    if (event.type == kNetworkLogRequestEvent) request_phases[event.source].push_back(event.phase);
    int32_t bytes = 0;
    if (event.type == kNetworkLogReadEvent && event.params->LookupIntegerForKey("bytes", &bytes)) {
      bytes_read += bytes;
    }
    std::string address;
    if (event.params->LookupStringForKey("url", &address) ||
        event.params->LookupStringForKey("location", &address)) {
      EXPECT_EQ(address.find("secret"), std::string::npos) << address;
    }
  }
  // A redirect stays within its request and keeps the source, so two fetches give two sources
  // although three addresses were involved.
  ASSERT_EQ(request_phases.size(), 2u);
  for (const auto& [source, phases] : request_phases) {
    SCOPED_TRACE(source);
    EXPECT_EQ(phases, (std::vector<std::string>{"start", "end"}));
  }
  EXPECT_EQ(counts[kNetworkLogRedirectEvent], 1);
  // Two hops with two events each make 4; the request with the unknown scheme adds no transaction.
  EXPECT_EQ(counts[kNetworkLogTransactionEvent], 4) << "a start and an end per hop";
  EXPECT_EQ(counts[kNetworkLogErrorEvent], 1);
  // The sum is compared, not the number of reads, because the body may arrive in pieces of any
  // size.
  EXPECT_EQ(bytes_read, 10000);
}

}  // namespace
}  // namespace runtime_base
