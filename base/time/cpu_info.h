// CpuInfo: the processor's identification and feature flags, read with the CPUID instruction.
//
//   base::CpuInfo cpu;
//   if (cpu.has_invariant_tsc()) { ... }
//   std::string vendor = cpu.vendor();   // "GenuineIntel", "AuthenticAMD", ...
//
// Built by identifying the processor the calling thread runs on (every processor of a machine
// answers alike); a second constructor identifies from recorded answers, for tests and analysis.
// A plain value once built: any thread may read it.

#ifndef BASE_TIME_CPU_INFO_H_
#define BASE_TIME_CPU_INFO_H_

#include <stdint.h>

#include <string>

namespace base {

class CpuInfo {
 public:
  struct Registers {
    uint32_t eax, ebx, ecx, edx;
  };
  // Answers one CPUID leaf (with its sub-leaf) and the XCR0 register (read only when the
  // operating system has enabled XSAVE).
  using CpuidReader = Registers (*)(uint32_t leaf, uint32_t subleaf);
  using Xcr0Reader = uint64_t (*)();

  CpuInfo();
  CpuInfo(CpuidReader cpuid, Xcr0Reader xcr0);

  int32_t signature() const { return signature_; }
  int32_t type() const { return type_; }
  int32_t family() const { return family_; }
  int32_t model() const { return model_; }
  int32_t stepping() const { return stepping_; }
  int32_t extended_model() const { return extended_model_; }
  int32_t extended_family() const { return extended_family_; }

  bool has_mmx() const { return has_mmx_; }
  bool has_sse() const { return has_sse_; }
  bool has_sse2() const { return has_sse2_; }
  bool has_sse3() const { return has_sse3_; }
  bool has_ssse3() const { return has_ssse3_; }
  bool has_sse41() const { return has_sse41_; }
  bool has_sse42() const { return has_sse42_; }
  bool has_popcnt() const { return has_popcnt_; }
  // AVX only when the operating system saves the AVX state (XCR0 bits 1 and 2).
  bool has_avx() const { return has_avx_; }
  bool has_avx2() const { return has_avx2_; }
  bool has_aesni() const { return has_aesni_; }
  bool has_invariant_tsc() const { return has_invariant_tsc_; }

  // The 12-character vendor text; a fixed default when the processor could not be identified.
  const std::string& vendor() const { return vendor_; }
  // The 48-byte brand text as the processor gives it, NUL padding included; empty when the
  // processor has none.
  const std::string& brand() const { return brand_; }

 private:
  void Identify(CpuidReader cpuid, Xcr0Reader xcr0);

  int32_t signature_ = 0;
  int32_t type_ = 0;
  int32_t family_ = 0;
  int32_t model_ = 0;
  int32_t stepping_ = 0;
  int32_t extended_model_ = 0;
  int32_t extended_family_ = 0;
  bool has_mmx_ = false;
  bool has_sse_ = false;
  bool has_sse2_ = false;
  bool has_sse3_ = false;
  bool has_ssse3_ = false;
  bool has_sse41_ = false;
  bool has_sse42_ = false;
  bool has_popcnt_ = false;
  bool has_avx_ = false;
  bool has_avx2_ = false;
  bool has_aesni_ = false;
  bool has_invariant_tsc_ = false;
  std::string vendor_ = "unidentified";
  std::string brand_;
};

}  // namespace base

#endif  // BASE_TIME_CPU_INFO_H_
