/*
 * Runs the decoding in CpuInfo on invented CPUID answers, and once on the real processor. The
 * readers are plain function pointers and carry no state, so Identify points g_processor at a
 * FakeProcessor before constructing, and they look the answers up there. Tests of missing features
 * take ModernProcessor and alter one answer.
 */
#include "base/time/cpu_info.h"

#include <string.h>

#include <map>

#include <gtest/gtest.h>

namespace base {
namespace {

// A processor described by its CPUID answers, leaf by leaf.
struct FakeProcessor {
  std::map<uint32_t, CpuInfo::Registers> leaves;
  uint64_t xcr0 = 0;
};
// Needed only while Identify runs. A test may pass a temporary, which is gone once the CpuInfo is
// built, so the readers must not be called later.
const FakeProcessor* g_processor = nullptr;

// A leaf that is not in the map answers with zeros.
CpuInfo::Registers FakeCpuid(uint32_t leaf, uint32_t) {
  auto found = g_processor->leaves.find(leaf);
  return found == g_processor->leaves.end() ? CpuInfo::Registers{} : found->second;
}
uint64_t FakeXcr0() { return g_processor->xcr0; }

CpuInfo Identify(const FakeProcessor& processor) {
  g_processor = &processor;
  return CpuInfo(&FakeCpuid, &FakeXcr0);
}

constexpr uint32_t kAvxBits = (1u << 26) | (1u << 27) | (1u << 28);

FakeProcessor ModernProcessor() {
  FakeProcessor processor;
  uint32_t vendor[3];
  memcpy(vendor, "GenuineIntel", 12);
  // Registers are listed EAX, EBX, ECX, EDX but the text runs EBX, EDX, ECX, so the last two words
  // swap.
  processor.leaves[0] = {7, vendor[0], vendor[2], vendor[1]};
  // Family 6, extended model 9, model 14, stepping 10.
  processor.leaves[1] = {0x000906EA, 0, kAvxBits | (1u << 25) | (1u << 23) | 1, 1u << 26};
  processor.leaves[7] = {0, 1u << 5, 0, 0};
  processor.leaves[0x80000000] = {0x80000008, 0, 0, 0};
  processor.leaves[0x80000007] = {0, 0, 0, 1u << 8};
  const char brand[49] = "Test Processor @ 3.00GHz";  // NUL padded to 48 bytes
  for (uint32_t i = 0; i < 3; ++i) {
    CpuInfo::Registers part;
    memcpy(&part, brand + 16 * i, 16);
    processor.leaves[0x80000002 + i] = part;
  }
  processor.xcr0 = 0x7;
  return processor;
}

TEST(CpuInfoTest, ReadsSignatureFeaturesVendorAndBrand) {
  CpuInfo cpu = Identify(ModernProcessor());
  EXPECT_EQ(cpu.vendor(), "GenuineIntel");
  EXPECT_EQ(cpu.signature(), 0x000906EA);
  EXPECT_EQ(cpu.family(), 6);
  EXPECT_EQ(cpu.model(), 0x9E);
  EXPECT_EQ(cpu.stepping(), 10);
  EXPECT_EQ(cpu.extended_model(), 9);
  EXPECT_EQ(cpu.extended_family(), 0);
  EXPECT_TRUE(cpu.has_avx());
  EXPECT_TRUE(cpu.has_avx2());
  EXPECT_TRUE(cpu.has_aesni());
  EXPECT_TRUE(cpu.has_popcnt());
  EXPECT_TRUE(cpu.has_sse3());
  EXPECT_TRUE(cpu.has_sse2());
  // Bit 23 is set in ECX (POPCNT) but not in EDX (MMX), so mixing up the registers fails here.
  EXPECT_FALSE(cpu.has_mmx());
  EXPECT_TRUE(cpu.has_invariant_tsc());
  ASSERT_EQ(cpu.brand().size(), 48u);  // the NUL padding is kept
  EXPECT_EQ(cpu.brand().substr(0, 24), "Test Processor @ 3.00GHz");
  EXPECT_EQ(cpu.brand()[47], '\0');
}

TEST(CpuInfoTest, AvxNeedsTheOperatingSystemAndAvx2NeedsLeaf7) {
  FakeProcessor no_os_state = ModernProcessor();
  no_os_state.xcr0 = 0x3;  // the upper AVX state is not saved
  CpuInfo without_state = Identify(no_os_state);
  EXPECT_FALSE(without_state.has_avx());
  EXPECT_FALSE(without_state.has_avx2());

  FakeProcessor old_leaves = ModernProcessor();
  // Leaf 7 still reports AVX2 here; the lowered maximum alone must keep it from being read.
  old_leaves.leaves[0].eax = 6;
  CpuInfo without_leaf7 = Identify(old_leaves);
  EXPECT_TRUE(without_leaf7.has_avx());
  EXPECT_FALSE(without_leaf7.has_avx2());
}

TEST(CpuInfoTest, ProcessorWithoutExtendedLeaves) {
  FakeProcessor basic = ModernProcessor();
  // Without extended leaves the processor answers with basic-leaf data: a small value.
  basic.leaves[0x80000000] = {0x0000000D, 0, 0, 0};
  // The brand and invariant-counter leaves are still in the map, so empty results show they were
  // not read.
  CpuInfo cpu = Identify(basic);
  EXPECT_TRUE(cpu.brand().empty());
  EXPECT_FALSE(cpu.has_invariant_tsc());
}

TEST(CpuInfoTest, ThisProcessor) {
  CpuInfo cpu;
  EXPECT_EQ(cpu.vendor().size(), 12u);
  EXPECT_TRUE(cpu.has_sse2());  // every x86-64 processor has it
}

}  // namespace
}  // namespace base
