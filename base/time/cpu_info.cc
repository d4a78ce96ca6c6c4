/*
 * Decodes CPUID answers into a CpuInfo. Both constructors pass a pair of reader functions to
 * Identify, so the real processor and recorded answers take the same path. Leaves 0 and 0x80000000
 * report the highest basic and extended leaf; the others are read only within those limits, and
 * fields whose leaf is out of reach keep their defaults from the class.
 */
#include "base/time/cpu_info.h"

#include <cpuid.h>
#include <string.h>

namespace base {

namespace {

CpuInfo::Registers ReadCpuid(uint32_t leaf, uint32_t subleaf) {
  CpuInfo::Registers registers{};
  __cpuid_count(leaf, subleaf, registers.eax, registers.ebx, registers.ecx, registers.edx);
  return registers;
}

// XGETBV with ECX 0 returns XCR0 in EDX:EAX. It faults unless the operating system has enabled
// XSAVE, so Identify tests that bit first.
uint64_t ReadXcr0() {
  uint32_t low, high;
  asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (uint64_t{high} << 32) | low;
}

bool Bit(uint32_t word, int bit) { return (word >> bit) & 1; }

void AppendWord(std::string* text, uint32_t word) {
  char bytes[4];
  memcpy(bytes, &word, sizeof(bytes));
  text->append(bytes, sizeof(bytes));
}

}  // namespace

CpuInfo::CpuInfo() { Identify(&ReadCpuid, &ReadXcr0); }

CpuInfo::CpuInfo(CpuidReader cpuid, Xcr0Reader xcr0) { Identify(cpuid, xcr0); }

void CpuInfo::Identify(CpuidReader cpuid, Xcr0Reader xcr0) {
  Registers leaf0 = cpuid(0, 0);
  uint32_t max_basic_leaf = leaf0.eax;
  vendor_.clear();
  // The vendor text runs EBX, EDX, ECX: "Genu", "ineI", "ntel".
  AppendWord(&vendor_, leaf0.ebx);
  AppendWord(&vendor_, leaf0.edx);
  AppendWord(&vendor_, leaf0.ecx);

  if (max_basic_leaf > 0) {
    Registers leaf1 = cpuid(1, 0);
    signature_ = static_cast<int32_t>(leaf1.eax);
    type_ = (signature_ >> 12) & 3;
    family_ = (signature_ >> 8) & 0xF;
    // The extended model becomes the high digit: 0x000906EA gives 0xE | 0x90 = 0x9E. family_ stays
    // the base field alone, so 0x00800F11 gives 15, with 8 in extended_family_.
    model_ = ((signature_ >> 4) & 0xF) | ((signature_ >> 12) & 0xF0);
    stepping_ = signature_ & 0xF;
    extended_model_ = (signature_ >> 16) & 0xF;
    extended_family_ = (signature_ >> 20) & 0xFF;

    has_mmx_ = Bit(leaf1.edx, 23);
    has_sse_ = Bit(leaf1.edx, 25);
    has_sse2_ = Bit(leaf1.edx, 26);
    has_sse3_ = Bit(leaf1.ecx, 0);
    has_ssse3_ = Bit(leaf1.ecx, 9);
    has_sse41_ = Bit(leaf1.ecx, 19);
    has_sse42_ = Bit(leaf1.ecx, 20);
    has_popcnt_ = Bit(leaf1.ecx, 23);
    has_aesni_ = Bit(leaf1.ecx, 25);
    // XSAVE, OS-enabled XSAVE and AVX; XCR0 may be read only once the second is known.
    bool avx_usable = Bit(leaf1.ecx, 26) && Bit(leaf1.ecx, 27) && Bit(leaf1.ecx, 28);
    // Both bits must be set: an XCR0 of 3 gives 3 & 6 = 2, so AVX stays off.
    has_avx_ = avx_usable && (xcr0() & 6) == 6;
    if (max_basic_leaf >= 7) has_avx2_ = has_avx_ && Bit(cpuid(7, 0).ebx, 5);
  }

  // Note: the extended-leaf maximum is compared unsigned. Processors without extended leaves
  // answer with basic-leaf data, whose small values must not pass for "has brand leaves".
  uint32_t max_extended_leaf = cpuid(0x80000000, 0).eax;
  if (max_extended_leaf >= 0x80000004) {
    brand_.clear();
    for (uint32_t leaf = 0x80000002; leaf <= 0x80000004; ++leaf) {
      Registers part = cpuid(leaf, 0);
      AppendWord(&brand_, part.eax);
      AppendWord(&brand_, part.ebx);
      AppendWord(&brand_, part.ecx);
      AppendWord(&brand_, part.edx);
    }
  }
  if (max_extended_leaf >= 0x80000007) {
    has_invariant_tsc_ = Bit(cpuid(0x80000007, 0).edx, 8);
  }
}

}  // namespace base
