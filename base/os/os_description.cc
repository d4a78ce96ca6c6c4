/*
 * Builds one process-wide record from fixed version numbers and from what `uname` and `sysconf`
 * report. The classification is kept in functions that depend on their arguments alone, so systems
 * other than the running one can be classified too. `GetOsDescription` publishes the record
 * through an atomic pointer, while `GetOsVersionClass` looks at an override first and touches the
 * record only when none is set.
 */
#include "base/os/os_description.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace base {
namespace {

// The version this platform answers with: the newest class the system distinguishes.
constexpr int32_t kMajor = 10;
constexpr int32_t kMinor = 0;
constexpr int32_t kBuild = 19045;
// The product-information answer: a professional edition.
constexpr uint32_t kProductType = 48;
constexpr uint32_t kAllocationGranularity = 65536;

constexpr uint32_t kValueTypeBinary = 3;
constexpr uint32_t kValueTypeDword = 4;

// Native architecture codes.
constexpr int32_t kNativeX86 = 0;
constexpr int32_t kNativeIa64 = 6;
constexpr int32_t kNativeX64 = 9;
constexpr int32_t kNativeOther = 0xFFFF;

std::atomic<OsDescription*> g_description{nullptr};

int32_t NativeArchitecture(const char* machine) {
  if (std::strcmp(machine, "x86_64") == 0) return kNativeX64;
  if (std::strcmp(machine, "ia64") == 0) return kNativeIa64;
  // Any "i?86" matches, such as "i386" and "i686"; the second character is not looked at.
  if (machine[0] == 'i' && std::strcmp(machine + 2, "86") == 0) return kNativeX86;
  return kNativeOther;
}

int32_t ArchitectureClass(int32_t native) {
  switch (native) {
    case kNativeX86:
      return kArchitectureX86;
    case kNativeX64:
      return kArchitectureX64;
    case kNativeIa64:
      return kArchitectureIa64;
    default:
      return kArchitectureOther;
  }
}

}  // namespace

int32_t ClassifyOsVersion(int32_t major, int32_t minor, int32_t build) {
  if (major < 5) return kOsClassPreXp;
  if (major == 5) {
    if (minor <= 0) return kOsClassPreXp;
    // Every minor above 1 counts as Server 2003, so 5.7 gives the same class as 5.2.
    return minor == 1 ? kOsClassXp : kOsClassServer2003;
  }
  if (major == 6) {
    switch (minor) {
      case 0:
        return kOsClassVista;
      case 1:
        return kOsClassWin7;
      case 2:
        return kOsClassWin8;
      default:
        return kOsClassWin81;
    }
  }
  // Each limit is the first build of the next class: 10585 is still class 7, 10586 is class 8,
  // 14393 is class 9. The minor number plays no part.
  if (major == 10) {
    if (build < 10586) return kOsClassWin10;
    if (build < 14393) return kOsClassWin10Th2;
    return kOsClassWin10Rs1;
  }
  // Majors 7 to 9 end up here as well as 11 and above.
  return kOsClassLater;
}

int32_t ClassifyOsEdition(int32_t major, int32_t minor, uint32_t product_type, bool workstation,
                          uint32_t suite_mask, int32_t native_architecture) {
  // For these majors the product type alone decides; the workstation flag, suite mask and
  // architecture are ignored.
  if (major == 6 || major == 10) {
    switch (product_type) {
      case 1:
      case 4:
      case 6:
      case 48:
        return kEditionProfessional;
      case 7:
      case 8:
      case 9:
      case 10:
      case 12:
      case 13:
      case 14:
      case 15:
      case 17:
      case 18:
      case 25:
        return kEditionServer;
      default:
        return kEditionOther;
    }
  }
  if (major == 5 && minor == 2) {
    // The x64 desktop edition of Windows XP also reports 5.2, so a workstation on x64 is taken out
    // before the server answer.
    if (workstation && native_architecture == kNativeX64) return kEditionProfessional;
    return (suite_mask & 0x8000) ? kEditionOther : kEditionServer;
  }
  if (major == 5 && minor == 1) return (suite_mask & 0x200) ? kEditionOther : kEditionProfessional;
  return kEditionOther;
}

int32_t DecodeOsPatchValue(uint32_t type, const void* data, uint32_t size) {
  if ((type != kValueTypeBinary && type != kValueTypeDword) || size != 4 || !data) return 0;
  int32_t value;
  // Copied bytewise because `data` may point at raw bytes without the alignment of an int32_t.
  std::memcpy(&value, data, sizeof(value));
  return value;
}

int32_t ReadOsPatchNumber() {
  struct utsname names;
  if (uname(&names) != 0) return 0;
  int major = 0, minor = 0, patch = 0;
  // All three numbers must parse: "5.15.90-generic" gives 90, while "5.15" converts only two and
  // gives 0.
  if (std::sscanf(names.release, "%d.%d.%d", &major, &minor, &patch) != 3) return 0;
  return DecodeOsPatchValue(kValueTypeDword, &patch, sizeof(patch));
}

OsDescription* MakeOsDescription() {
  auto* os = new OsDescription;
  // A 64-bit process on a 64-bit system: no emulation.
  os->emulation_status = kNotEmulated;
  os->major = kMajor;
  os->minor = kMinor;
  os->build = kBuild;
  os->patch = ReadOsPatchNumber();
  os->version_class = ClassifyOsVersion(os->major, os->minor, os->build);
  struct utsname names;
  int32_t native = uname(&names) == 0 ? NativeArchitecture(names.machine) : kNativeOther;
  os->architecture = ArchitectureClass(native);
  long processors = sysconf(_SC_NPROCESSORS_ONLN);
  // `sysconf` returns -1 on failure; the count is then 1, so it is always positive.
  os->processor_count = processors > 0 ? static_cast<int32_t>(processors) : 1;
  os->allocation_granularity = kAllocationGranularity;
  // With major 10 only the product type matters here; the last three arguments do not change the
  // result.
  os->edition = ClassifyOsEdition(os->major, os->minor, kProductType, true, 0, native);
  return os;
}

const OsDescription& GetOsDescription() {
  OsDescription* published = g_description.load(std::memory_order_acquire);
  if (published) return *published;
  OsDescription* made = MakeOsDescription();
  // Losing the race makes the exchange load the winner's pointer into `published`, which is why
  // that variable can be returned below. The release half makes the filled-in fields visible to
  // the acquire load of other threads.
  if (g_description.compare_exchange_strong(published, made, std::memory_order_acq_rel)) {
    return *made;
  }
  // Another thread published first: ours goes, theirs is the one.
  delete made;
  return *published;
}

namespace {
std::atomic<int32_t> g_version_class_override{-1};
}  // namespace

int32_t GetOsVersionClass() {
  const int32_t forced = g_version_class_override.load(std::memory_order_relaxed);
  // A forced class answers without creating the description. Relaxed order is enough because the
  // number stands alone and guards no other data.
  return forced >= 0 ? forced : GetOsDescription().version_class;
}

void OverrideOsVersionClass(int32_t version_class) {
  // Every negative value is stored as -1; class 0 remains a valid override.
  g_version_class_override.store(version_class < 0 ? -1 : version_class, std::memory_order_relaxed);
}

}  // namespace base
