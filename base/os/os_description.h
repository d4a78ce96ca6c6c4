// What the operating system is: version numbers, a coarse version class, edition, processor
// architecture and count, allocation granularity and 32-bit emulation.
//
//   if (base::GetOsVersionClass() >= base::kOsClassWin8) UseKnownFolders();
//   const base::OsDescription& os = base::GetOsDescription();
//
// The rest of the system compares the version class (background mode from class 3 on, tablet
// detection and known folders from class 5 on). On this platform the description answers as the
// newest class the system knows: version 10.0, build 19045 (class 9), a professional edition,
// service pack 0, no emulation; the patch number is the kernel release's third number. The
// record is made on first use, published by compare-and-swap, never destroyed, and read from any
// thread without locking.

#ifndef BASE_OS_OS_DESCRIPTION_H_
#define BASE_OS_OS_DESCRIPTION_H_

#include <cstdint>
#include <string>

namespace base {

// Version classes.
enum OsVersionClass : int32_t {
  kOsClassPreXp = 0,
  kOsClassXp = 1,
  kOsClassServer2003 = 2,
  kOsClassVista = 3,
  kOsClassWin7 = 4,
  kOsClassWin8 = 5,
  kOsClassWin81 = 6,
  kOsClassWin10 = 7,
  kOsClassWin10Th2 = 8,
  kOsClassWin10Rs1 = 9,
  kOsClassLater = 10,
};

enum OsEdition : int32_t { kEditionOther = 0, kEditionProfessional = 1, kEditionServer = 2 };

enum OsArchitecture : int32_t {
  kArchitectureX86 = 0,
  kArchitectureX64 = 1,
  kArchitectureIa64 = 2,
  kArchitectureOther = 3,
};

enum OsEmulationStatus : int32_t { kNotEmulated = 0, kEmulated = 1, kEmulationUnknown = 2 };

struct OsDescription {
  int32_t version_class = 0;
  int32_t major = 0;
  int32_t minor = 0;
  int32_t build = 0;
  int32_t patch = 0;
  int32_t edition = 0;
  int32_t service_pack_major = 0;
  int32_t service_pack_minor = 0;
  std::string service_pack_text;
  int32_t architecture = 0;
  int32_t processor_count = 0;
  uint32_t allocation_granularity = 0;
  int32_t emulation_status = 0;
};

// The process-wide description, made on first use.
const OsDescription& GetOsDescription();
int32_t GetOsVersionClass();
// Makes GetOsVersionClass answer `version_class` (the headless desktop's scenario picks the
// system it plays); a negative value goes back to the running system's class. The description
// itself is not changed.
void OverrideOsVersionClass(int32_t version_class);

// The version class of (major, minor, build).
int32_t ClassifyOsVersion(int32_t major, int32_t minor, int32_t build);

// The edition class. `product_type` is the product-information answer for major 6 and 10 (0 when
// that query is unavailable), `workstation` whether the product type is a workstation,
// `suite_mask` the version query's suite bits, `native_architecture` the system's code (9 x64).
int32_t ClassifyOsEdition(int32_t major, int32_t minor, uint32_t product_type, bool workstation,
                          uint32_t suite_mask, int32_t native_architecture);

// The patch number from a stored value: the value when its type is raw bytes (3) or a 32-bit
// number (4) and it is 4 bytes long, else 0.
int32_t DecodeOsPatchValue(uint32_t type, const void* data, uint32_t size);
// The patch number of the running system (0 when unavailable).
int32_t ReadOsPatchNumber();

// Builds a new description (what `GetOsDescription` publishes).
OsDescription* MakeOsDescription();

}  // namespace base

#endif  // BASE_OS_OS_DESCRIPTION_H_
