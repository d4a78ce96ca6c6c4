#include "app/services/service_registry.h"

#include <gtest/gtest.h>

#include "app/host/media_access.h"
#include "app/services/inspection/network_file_log.h"

#include <memory>

namespace app {
namespace {

class TestRegistry final : public ServiceRegistry {};

TEST(ServiceRegistryTest, ThePointerNamesTheNewestRegistryUntilItGoes) {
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
  first.reset();
  EXPECT_EQ(ServiceRegistry::Get(), third.get());
  third.reset();
  EXPECT_EQ(ServiceRegistry::Get(), nullptr);
}

TEST(ServiceRegistryTest, ItsTwoServiceObjectsAreMadeOnceAndGoWithIt) {
  auto registry = std::make_unique<TestRegistry>();
  AuxiliaryService* auxiliary = registry->GetAuxiliaryObject();
  NotificationHost* notifications = registry->GetNotificationHost();
  EXPECT_EQ(registry->GetAuxiliaryObject(), auxiliary);
  EXPECT_EQ(registry->GetNotificationHost(), notifications);
  EXPECT_EQ(auxiliary->owner(), registry.get());
  EXPECT_EQ(notifications->owner(), registry.get());
  EXPECT_EQ(auxiliary->value(), -1);

  base::WeakLink<RegistryService> auxiliary_link = auxiliary->GetWeakLink();
  base::WeakLink<RegistryService> notifications_link = notifications->GetWeakLink();
  registry.reset();
  EXPECT_FALSE(auxiliary_link) << "destroyed with the registry";
  EXPECT_FALSE(notifications_link) << "destroyed with the registry";
}

TEST(ServiceRegistryTest, ItGivesTheProcessWideCaptureDevicesAndNetworkLog) {
  TestRegistry registry;
  EXPECT_EQ(registry.GetCaptureDeviceDirectory(), CaptureDeviceDirectory::Get());
  EXPECT_NE(registry.GetCaptureDeviceDirectory(), nullptr);
  EXPECT_EQ(registry.GetNetworkLog(), NetworkFileLog::Get());
}

}  // namespace
}  // namespace app
