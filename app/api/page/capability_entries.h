// The page side's capability entries: two routines that ask the main side, each with one
// synchronous name lookup (NameLookupMessage, 0x1e001c, control route), whether a component is
// available, and add entries to the caller's list only when it is.
//
//   std::vector<std::unique_ptr<app::CapabilityEntry>> entries;
//   app::AddFixedCapabilityEntries(&entries);      // five FixedCapabilityEntry when available
//   app::AddReportedCapabilityEntry(&entries);     // one ReportedCapabilityEntry when available
//
// The main side answers from its name registry (utility_message_handlers.h) by the identifier
// texts below, so both sides use the same ones. A send that fails or a reply that does not read
// counts as not available: nothing is added. The reported entry's mask starts at 0x13 and gains
// a bit per codec text the answer lists under kCodecListName (comma-separated, trimmed, compared
// exactly). The page process's main thread; the send blocks until the reply arrives.

#ifndef APP_API_PAGE_CAPABILITY_ENTRIES_H_
#define APP_API_PAGE_CAPABILITY_ENTRIES_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime_base/ipc/host_message.h"

namespace app {

// The identifiers of the two questions (32 characters each).
inline constexpr char kFixedCapabilityIdentifier[] = "kiln.capability.fixed-entries.v1";
inline constexpr char kReportedCapabilityIdentifier[] = "kiln.capability.codec-support.v1";
// The names of the five fixed entries, in the order they are added.
inline constexpr const char* kFixedCapabilityNames[] = {
    "application/x-kiln-media-kind",
    "application/x-kiln-media-kind;codecs=opus",
    "application/x-kiln-media-kind;codecs=vp8",
    "application/x-kiln-media-stream;profile=main",
    "application/x-kiln-media-source;mse",
};
// The answer's name whose value lists the codecs, and the codec texts with their mask bits.
inline constexpr char16_t kCodecListName[] = u"codecs";
inline constexpr char kCodecTextShort[] = "vp8";    // 0x04
inline constexpr char kCodecTextLong[] = "h.264";   // 0x48
inline constexpr char kCodecTextMiddle[] = "opus";  // 0x20
inline constexpr uint32_t kReportedCapabilityBaseMask = 0x13;

class CapabilityEntry {
 public:
  virtual ~CapabilityEntry() = default;
};

// An entry always supported for kinds 1 to 3, with every capability (mask 127).
class FixedCapabilityEntry final : public CapabilityEntry {
 public:
  explicit FixedCapabilityEntry(std::string name) : name_(std::move(name)) {}

  std::string name() const { return name_; }
  bool SupportsKind(int32_t kind) const { return kind >= 1 && kind <= 3; }
  uint32_t CapabilityMask() const { return 127; }
  // 9 for no requirement, 0 for any other.
  int32_t RuleFor(const std::string& requirement) const { return requirement.empty() ? 9 : 0; }
  int32_t FirstLimit() const { return 3; }
  int32_t SecondLimit() const { return 1; }
  int32_t ThirdLimit() const { return 2; }
  static const char* Identifier() { return kFixedCapabilityIdentifier; }

 private:
  std::string name_;
};

// An entry made from a mask and six small integers the media setup interprets.
class ReportedCapabilityEntry final : public CapabilityEntry {
 public:
  ReportedCapabilityEntry(uint32_t mask, std::vector<int32_t> parameters)
      : mask_(mask), parameters_(std::move(parameters)) {}

  uint32_t mask() const { return mask_; }
  const std::vector<int32_t>& parameters() const { return parameters_; }

 private:
  uint32_t mask_;
  std::vector<int32_t> parameters_;
};

using CapabilityEntryList = std::vector<std::unique_ptr<CapabilityEntry>>;

// The main side's answer to one question.
struct CapabilityQueryReply {
  bool available = false;
  std::vector<std::u16string> names;
  std::vector<std::u16string> values;
};

// Through `sender` (the page process's channel when null).
CapabilityQueryReply QueryCapability(const std::string& identifier,
                                     runtime_base::HostMessageSender* sender = nullptr);
void AddFixedCapabilityEntries(CapabilityEntryList* list,
                               runtime_base::HostMessageSender* sender = nullptr);
void AddReportedCapabilityEntry(CapabilityEntryList* list,
                                runtime_base::HostMessageSender* sender = nullptr);
// The value belonging to the first name equal to kCodecListName, split at commas and trimmed
// (empty pieces kept); empty when no name matches or the value is missing.
std::vector<std::string> ExtractCodecList(const std::vector<std::u16string>& names,
                                          const std::vector<std::u16string>& values);

}  // namespace app

#endif  // APP_API_PAGE_CAPABILITY_ENTRIES_H_
