#include "win/diagnostics/symbol_services.h"

#include <gtest/gtest.h>

#include <string>

namespace {

__attribute__((noinline)) int NamedFunctionForLookup(int value) {
  asm volatile("" ::: "memory");
  return value * 3 + 1;
}

class SymbolServicesTest : public testing::Test {
 protected:
  void SetUp() override {
    win::SymSetOptions(win::kSymoptDeferredLoads | win::kSymoptUndname | win::kSymoptLoadLines);
    ASSERT_TRUE(win::SymInitialize(process_, nullptr, /*invade_process=*/1));
  }
  void TearDown() override { EXPECT_TRUE(win::SymCleanup(process_)); }

  const win::HANDLE process_ = win::GetCurrentProcess();
};

TEST_F(SymbolServicesTest, NamesFileAndLineOfAnAddress) {
  const uint64_t start = reinterpret_cast<uintptr_t>(&NamedFunctionForLookup);
  win::SymbolInfo symbol;
  symbol.MaxNameLen = win::kMaxSymbolNameLength;
  uint64_t displacement = 99;
  ASSERT_TRUE(win::SymFromAddr(process_, start + 2, &displacement, &symbol));
  EXPECT_STREQ(symbol.Name, "(anonymous namespace)::NamedFunctionForLookup(int)");
  EXPECT_EQ(symbol.NameLen, strlen(symbol.Name));
  EXPECT_EQ(displacement, 2u);
  EXPECT_EQ(symbol.Address, start);
  EXPECT_NE(symbol.ModBase, 0u);

  win::ImagehlpLine64 line;
  win::DWORD line_displacement = 0;
  ASSERT_TRUE(win::SymGetLineFromAddr64(process_, start, &line_displacement, &line));
  EXPECT_NE(std::string(line.FileName).find("symbol_services_test.cc"), std::string::npos);
  EXPECT_GT(line.LineNumber, 0u);
}

TEST_F(SymbolServicesTest, OptionsShapeTheAnswers) {
  const uint64_t start = reinterpret_cast<uintptr_t>(&NamedFunctionForLookup);
  // Without undecorated names the stored name comes back, cut to the room given.
  win::SymSetOptions(win::kSymoptDeferredLoads);
  win::SymbolInfo symbol;
  symbol.MaxNameLen = 8;
  ASSERT_TRUE(win::SymFromAddr(process_, start, nullptr, &symbol));
  EXPECT_STREQ(symbol.Name, "_ZN12_GL");
  // Without line information no line is looked up.
  win::ImagehlpLine64 line;
  EXPECT_FALSE(win::SymGetLineFromAddr64(process_, start, nullptr, &line));
}

TEST_F(SymbolServicesTest, AddressesOutsideEveryModuleHaveNoSymbol) {
  win::SymbolInfo symbol;
  symbol.MaxNameLen = win::kMaxSymbolNameLength;
  win::SetLastError(0);
  EXPECT_FALSE(win::SymFromAddr(process_, 0x10, nullptr, &symbol));
  EXPECT_EQ(win::GetLastError(), win::kErrorModNotFound);
  win::ImagehlpLine64 line;
  EXPECT_FALSE(win::SymGetLineFromAddr64(process_, 0x10, nullptr, &line));
}

TEST_F(SymbolServicesTest, SearchPathReadsBackAndRefusesSmallBuffers) {
  char16_t buffer[64];
  ASSERT_TRUE(win::SymGetSearchPathW(process_, buffer, 64));
  EXPECT_EQ(std::u16string(buffer), u":.debug:/usr/lib/debug");
  ASSERT_TRUE(win::SymSetSearchPathW(process_, u".debug:/opt/kiln"));
  ASSERT_TRUE(win::SymGetSearchPathW(process_, buffer, 64));
  EXPECT_EQ(std::u16string(buffer), u".debug:/opt/kiln");

  char16_t small[4];
  EXPECT_FALSE(win::SymGetSearchPathW(process_, small, 4));
  EXPECT_EQ(win::GetLastError(), win::kErrorInsufficientBuffer);
  EXPECT_EQ(std::u16string(small), u".de");
}

TEST_F(SymbolServicesTest, OneSessionAtATimeForThisProcessOnly) {
  EXPECT_FALSE(win::SymInitialize(process_, nullptr, 1));
  EXPECT_EQ(win::GetLastError(), win::kErrorAlreadyExists);
  EXPECT_FALSE(win::SymInitialize(/*another process*/ 12, nullptr, 1));
  EXPECT_EQ(win::GetLastError(), win::kErrorInvalidHandle);
}

}  // namespace
