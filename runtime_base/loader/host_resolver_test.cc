/*
 * Checks the system resolver both as a plain call and as an asynchronous request.
 * ResolveWithSystem is called directly with loopback names, while the second test drives a
 * SystemHostResolver on a network thread and waits on a gate that the completion callback opens.
 * That test starts two requests for the same key, so that the one it keeps marks the point by
 * which a reply to the cancelled one would have come.
 */
#include "runtime_base/loader/host_resolver.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/callback/bind.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/test/network_test_thread.h"

namespace runtime_base {
namespace {

TEST(HostResolverTest, LoopbackNamesResolveThroughTheSystem) {
  // A null expected_address marks a row that must fail and leave the address list empty.
  struct Case {
    HostResolveKey key;
    int result;
    const char* expected_address;
  };
  const Case cases[] = {
      {{"localhost", 8080, 4, 0}, kNetOk, "127.0.0.1"},
      {{"127.0.0.1", 1, 0, 0}, kNetOk, "127.0.0.1"},
      {{"::1", 1, 6, 0}, kNetOk, "::1"},
      {{"", 1, 0, 0}, kNetNameNotResolved, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.host);
    AddressList addresses;
    EXPECT_EQ(ResolveWithSystem(c.key, &addresses), c.result);
    if (c.expected_address == nullptr) {
      EXPECT_TRUE(addresses.endpoints.empty());
      continue;
    }
    // Stops the test here on an empty list, because the next lines index its first element.
    ASSERT_FALSE(addresses.endpoints.empty());
    EXPECT_EQ(addresses.endpoints[0].address, c.expected_address);
    EXPECT_EQ(addresses.endpoints[0].port, c.key.port);
    EXPECT_EQ(addresses.host, c.key.host);
  }
}

TEST(HostResolverTest, ResolvesOnItsWorkerAndCancelsOnDeletion) {
  NetworkTestThread net;
  TestGate done;
  int result = 1;
  AddressList addresses;
  std::unique_ptr<SystemHostResolver> resolver;
  std::unique_ptr<HostResolver::Request> request;
  std::unique_ptr<HostResolver::Request> cancelled;
  AddressList cancelled_addresses;
  bool cancelled_ran = false;
  net.RunOn([&] {
    resolver = std::make_unique<SystemHostResolver>();
    EXPECT_EQ(resolver->Resolve({"localhost", 80, 4, 0}, 0, &cancelled_addresses,
                                base::BindOnce([](bool* ran, int) { *ran = true; }, &cancelled_ran),
                                &cancelled, {}),
              kNetIoPending);
    // Deleting the request is what cancels it; its callback and its address list must stay
    // untouched from here on.
    cancelled.reset();
    EXPECT_EQ(resolver->Resolve({"localhost", 80, 4, 0}, 0, &addresses,
                                base::BindOnce(
                                    [](int* out, TestGate* done, int value) {
                                      *out = value;
                                      done->Open();
                                    },
                                    &result, &done),
                                &request, {}),
              kNetIoPending);
    EXPECT_NE(request, nullptr);
    EXPECT_FALSE(resolver->HasCachedResolution({"localhost", 80, 4, 0}));
  });
  // Waits outside the network thread, which stays free to run the callback that opens the gate.
  done.Wait();
  net.RunOn([&] {
    EXPECT_EQ(result, kNetOk);
    EXPECT_EQ(addresses.endpoints[0].address, "127.0.0.1");
    // The cancelled request's reply came before the kept one's (one worker, in order).
    EXPECT_FALSE(cancelled_ran);
    EXPECT_TRUE(cancelled_addresses.endpoints.empty());
    // Both requests count, so a cancelled resolution is still made and equal keys are not merged.
    EXPECT_EQ(resolver->system_resolution_count(), 2);
    request.reset();
    resolver.reset();
  });
}

}  // namespace
}  // namespace runtime_base
