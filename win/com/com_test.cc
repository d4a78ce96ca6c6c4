#include "win/com/com.h"

#include <gtest/gtest.h>

#include <thread>

namespace win {
namespace {

TEST(ComTest, ApartmentCountsAndModes) {
  std::thread([] {
    EXPECT_EQ(CurrentApartmentKind(), -1);
    EXPECT_EQ(CoInitializeEx(nullptr, kCoinitApartmentThreaded), kSOk);
    EXPECT_EQ(CoInitializeEx(nullptr, kCoinitApartmentThreaded | 0x4), kSFalse);
    EXPECT_EQ(CoInitializeEx(nullptr, kCoinitMultithreaded), kRpcEChangedMode);
    EXPECT_EQ(CurrentApartmentKind(), static_cast<int>(kCoinitApartmentThreaded));
    CoUninitialize();
    EXPECT_EQ(CurrentApartmentKind(), static_cast<int>(kCoinitApartmentThreaded));
    CoUninitialize();
    EXPECT_EQ(CurrentApartmentKind(), -1);
    CoUninitialize();  // an extra call is ignored
    EXPECT_EQ(CoInitializeEx(nullptr, kCoinitMultithreaded), kSOk);
    CoUninitialize();
  }).join();
  EXPECT_EQ(CoInitializeEx(reinterpret_cast<void*>(1), 0), kEInvalidArg);
}

}  // namespace
}  // namespace win
