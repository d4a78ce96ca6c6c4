/*
 * Checks which registry the process-wide pointer names as registries come and go, and how long the
 * owned services last. The tests share that pointer, so each one destroys its registries before it
 * ends. Small subclasses stand in for the real client, and one of them replaces the
 * notification-host factory to control its answers.
 */
#include "app/services/service_registry.h"

#include <gtest/gtest.h>

#include "app/host/media_access.h"
#include "app/services/inspection/network_file_log.h"

#include <memory>

#include "app/services/notifications/desktop_notification.h"

namespace app {
namespace {

// Adds nothing, but is needed to create a registry at all: the base's constructor and destructor
// are protected.
class TestRegistry final : public ServiceRegistry {};

class EmptyHost final : public NotificationHost {
 protected:
  std::unique_ptr<DesktopNotification> MakeNotification(NotificationEventSink*) override {
    return nullptr;
  }
};

// A registry whose notification-host factory answers null until told otherwise.
class CountingRegistry final : public ServiceRegistry {
 public:
  int asked = 0;
  bool answer = false;

 protected:
  std::unique_ptr<NotificationHost> MakeNotificationHost() override {
    // Counts null answers too, so the test can tell a repeated request from a kept host.
    ++asked;
    return answer ? std::make_unique<EmptyHost>() : nullptr;
  }
};

TEST(ServiceRegistryTest, ThePointerNamesTheNewestRegistryUntilItGoes) {
  // Holds only if no earlier test in the process left a registry alive.
  ASSERT_EQ(ServiceRegistry::Get(), nullptr);
  auto first = std::make_unique<TestRegistry>();
  EXPECT_EQ(ServiceRegistry::Get(), first.get());
  EXPECT_EQ(first->AsMainProcessClient(), nullptr) << "not a main-process client";

  // A second registry takes the pointer; its going clears it and does not bring the first back.
  auto second = std::make_unique<TestRegistry>();
  EXPECT_EQ(ServiceRegistry::Get(), second.get());
  second.reset();
  EXPECT_EQ(ServiceRegistry::Get(), nullptr);

  // An older registry that goes while a newer one lives leaves the newer one published.
  auto third = std::make_unique<TestRegistry>();
  // Here the pointer names the third registry, so the first one's destructor fails its comparison
  // and leaves it alone.
  first.reset();
  EXPECT_EQ(ServiceRegistry::Get(), third.get());
  third.reset();
  EXPECT_EQ(ServiceRegistry::Get(), nullptr);
}

TEST(ServiceRegistryTest, TheAuxiliaryObjectIsMadeOnceAndGoesWithIt) {
  auto registry = std::make_unique<TestRegistry>();
  AuxiliaryService* auxiliary = registry->GetAuxiliaryObject();
  EXPECT_EQ(registry->GetAuxiliaryObject(), auxiliary);
  EXPECT_EQ(auxiliary->owner(), registry.get());
  EXPECT_EQ(auxiliary->value(), -1);

  // Taken before the reset, since the raw pointer dangles afterwards and only the link can still
  // be tested.
  base::WeakLink<RegistryService> auxiliary_link = auxiliary->GetWeakLink();
  registry.reset();
  EXPECT_FALSE(auxiliary_link) << "destroyed with the registry";
}

TEST(ServiceRegistryTest, ANullNotificationHostIsAskedForAgainAndAHostIsKept) {
  CountingRegistry registry;
  EXPECT_EQ(registry.GetNotificationHost(), nullptr);
  EXPECT_EQ(registry.GetNotificationHost(), nullptr);
  EXPECT_EQ(registry.asked, 2) << "a null answer is not kept";
  registry.answer = true;
  NotificationHost* host = registry.GetNotificationHost();
  // Stops here on null, as the next comparison would also pass with null on both sides.
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(registry.GetNotificationHost(), host);
  // Two null answers and one host make 3; the fourth request returns the kept host without calling
  // the factory.
  EXPECT_EQ(registry.asked, 3) << "a host is made once";
}

TEST(ServiceRegistryTest, ItGivesTheProcessWideCaptureDevicesAndNetworkLog) {
  TestRegistry registry;
  EXPECT_EQ(registry.GetCaptureDeviceDirectory(), CaptureDeviceDirectory::Get());
  // The equality above would also hold if both calls gave null, so this is checked separately.
  EXPECT_NE(registry.GetCaptureDeviceDirectory(), nullptr);
  EXPECT_EQ(registry.GetNetworkLog(), NetworkFileLog::Get());
}

}  // namespace
}  // namespace app
