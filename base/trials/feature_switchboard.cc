/*
 * Keeps one process-wide table of feature overrides behind an atomic pointer. A table is filled
 * from two switch texts or from records in a shared segment, both ending in AddSetting, and is
 * then installed, after which IsEnabled and TrialOfFeature look features up in it without a lock.
 * ListSettingsAsText and StoreInSegment turn a table back into those two forms. Filling has to be
 * finished before the install, because nothing guards the map itself.
 */
#include "base/trials/feature_switchboard.h"

#include <string.h>

#include <atomic>
#include <vector>

#include "base/metrics/record_allocator.h"
#include "base/text/split_text.h"
#include "base/trials/segment_message.h"
#include "base/trials/trial_registry.h"
#include "base/values/message_buffer.h"

namespace base {
namespace {

constexpr char kDefaultStateMarker = '*';
constexpr char kTrialMarker = '<';
constexpr char kListSeparator = ',';
// The state and the message size before the message.
constexpr uint32_t kFixedPartSize = 8;

std::atomic<FeatureSwitchboard*> g_process_switchboard{nullptr};

// Replaces the installed list with `list` and destroys the old one.
void Replace(FeatureSwitchboard* list) {
  // The new pointer is published before the old list is deleted. A pointer obtained from
  // Instance() earlier must not be used after this.
  delete g_process_switchboard.exchange(list, std::memory_order_acq_rel);
}

// Reads one override record; false for a record that fails the checks of its format.
bool ReadOverrideRecord(const RecordAllocator& allocator, RecordAllocator::Reference ref,
                        uint32_t* state, std::string* name, std::string* trial_name) {
  const auto* payload = static_cast<const uint8_t*>(
      allocator.PayloadOf(ref, kFeatureOverrideRecordType, kFixedPartSize));
  if (payload == nullptr) return false;
  uint32_t message_size;
  memcpy(state, payload, sizeof(*state));
  memcpy(&message_size, payload + 4, sizeof(message_size));
  // Added in 64 bits: a size word of 0xFFFFFFFF plus 8 would wrap to 7 in 32 bits and pass the
  // check.
  if (uint64_t{message_size} + kFixedPartSize > allocator.PayloadSize(ref)) return false;
  SegmentMessageCursor cursor;
  if (!SegmentMessageCursor::Open(payload + kFixedPartSize, message_size, &cursor) ||
      !cursor.NextString(name)) {
    return false;
  }
  trial_name->clear();
  // The trial name is optional. Fewer than 4 bytes cannot hold the length of another string, so
  // the record then names no trial and is still valid.
  return cursor.remaining() < 4 || cursor.NextString(trial_name);
}

}  // namespace

FeatureSwitchboard::FeatureSwitchboard() = default;

FeatureSwitchboard::~FeatureSwitchboard() = default;

void FeatureSwitchboard::RegisterFeatureOverrides(StringSpan list, FeatureSettingState state) {
  for (const std::string& piece :
       SplitAtSeparators(list, StringSpan(&kListSeparator, 1), PieceTrimming::kTrimWhitespace,
                         EmptyPieces::kDrop)) {
    size_t marker = piece.find(kTrialMarker);
    if (marker == std::string::npos) {
      AddSetting(piece, state, nullptr);
      continue;
    }
    // For "Cache<CacheTrial" the marker is at 5, giving the name "Cache" and the trial
    // "CacheTrial". If the registry gives null, the override is kept without a trial.
    RefPtr<Trial> trial = TrialRegistry::Find(StringSpan(piece).Substring(marker + 1));
    AddSetting(StringSpan(piece).Substring(0, marker), state, trial.get());
  }
}

void FeatureSwitchboard::AddSetting(StringSpan name, FeatureSettingState state, Trial* trial) {
  if (!name.empty() && name[0] == kDefaultStateMarker) {
    name = name.Substring(1);
    state = kFeatureUseDefault;
  }
  // Looked up after the '*' is removed, so "*Wide" and "Wide" count as the same name and the first
  // one stays.
  if (overrides_.find(std::string_view(name)) != overrides_.end()) return;
  FeatureSetting setting;
  setting.state = state;
  setting.trial = trial;
  setting.has_trial = trial != nullptr;
  overrides_.emplace(name.ToString(), std::move(setting));
}

bool FeatureSwitchboard::LoadFromSwitchLists(StringSpan enable_list, StringSpan disable_list) {
  FeatureSwitchboard* installed = Instance();
  if (installed != nullptr && installed->initialized_from_command_line_) return false;
  auto list = std::make_unique<FeatureSwitchboard>();
  list->RegisterFeatureOverrides(disable_list, kFeatureDisable);
  list->RegisterFeatureOverrides(enable_list, kFeatureEnable);
  list->initialized_from_command_line_ = true;
  InstallInstance(std::move(list));
  // `installed` may be destroyed by now and is only compared with null. False here means that a
  // list was replaced, not that the call did nothing.
  return installed == nullptr;
}

void FeatureSwitchboard::InstallInstance(std::unique_ptr<FeatureSwitchboard> list) {
  // Set before the pointer is published, so a thread that sees the list sees it complete.
  list->initialized_ = true;
  Replace(list.release());
}

FeatureSwitchboard* FeatureSwitchboard::Instance() {
  return g_process_switchboard.load(std::memory_order_acquire);
}

void FeatureSwitchboard::ClearInstanceForTesting() { Replace(nullptr); }

bool FeatureSwitchboard::IsEnabled(const FeatureDefinition& feature) {
  FeatureSwitchboard* list = Instance();
  const bool by_default = feature.default_state == kFeatureEnabledByDefault;
  if (list == nullptr) return by_default;
  auto found = list->overrides_.find(std::string_view(feature.name));
  if (found == list->overrides_.end()) return by_default;
  const FeatureSetting& setting = found->second;
  if (setting.has_trial) {
    // Runs even when the override forces a state, so asking about the feature settles its trial's
    // group whatever the answer is.
    setting.trial->SettleGroup(/*lock_held=*/false);
    if (setting.trial->registered()) setting.trial->MarkActive();
  }
  if (setting.state != kFeatureUseDefault) return setting.state == kFeatureEnable;
  return by_default;
}

Trial* FeatureSwitchboard::TrialOfFeature(const FeatureDefinition& feature) {
  FeatureSwitchboard* list = Instance();
  if (list == nullptr) return nullptr;
  auto found = list->overrides_.find(std::string_view(feature.name));
  // Unlike IsEnabled, this neither settles nor activates the trial. The pointer is borrowed; the
  // list holds the reference.
  return found == list->overrides_.end() ? nullptr : found->second.trial.get();
}

void FeatureSwitchboard::ListSettingsAsText(std::string* enable_list,
                                            std::string* disable_list) const {
  enable_list->clear();
  disable_list->clear();
  for (const auto& [name, setting] : overrides_) {
    // Entries left at their default go to the enable list with a '*'. With A at default and tied
    // to T, B disabled and C enabled, the texts are "*A<T,C" and "B".
    std::string* out = setting.state == kFeatureDisable ? disable_list : enable_list;
    if (!out->empty()) out->push_back(kListSeparator);
    if (setting.state == kFeatureUseDefault) out->push_back(kDefaultStateMarker);
    out->append(name);
    if (setting.has_trial) {
      out->push_back(kTrialMarker);
      out->append(setting.trial->name());
    }
  }
}

void FeatureSwitchboard::StoreInSegment(RecordAllocator* allocator) const {
  for (const auto& [name, setting] : overrides_) {
    MessageBuffer message;
    message.WriteString8(name);
    if (setting.has_trial) message.WriteString8(setting.trial->name());
    const uint64_t message_size = message.total_size();
    RecordAllocator::Reference ref =
        allocator->Allocate(kFixedPartSize + message_size, kFeatureOverrideRecordType);
    if (ref == 0) return;
    auto* payload = static_cast<uint8_t*>(
        allocator->PayloadOf(ref, kFeatureOverrideRecordType, kFixedPartSize + message_size));
    const uint32_t state = setting.state;
    const uint32_t size_word = static_cast<uint32_t>(message_size);
    memcpy(payload, &state, sizeof(state));
    memcpy(payload + 4, &size_word, sizeof(size_word));
    // The message is copied together with its header, which the size word counts too. Enqueue
    // comes last, once the record is filled in.
    memcpy(payload + kFixedPartSize, message.header(), message_size);
    allocator->Enqueue(ref);
  }
}

void FeatureSwitchboard::LoadFromSegment(const RecordAllocator& allocator) {
  RecordAllocator::Iterator records(&allocator);
  for (RecordAllocator::Reference ref = records.NextOfType(kFeatureOverrideRecordType); ref != 0;
       ref = records.NextOfType(kFeatureOverrideRecordType)) {
    uint32_t state = 0;
    std::string name;
    std::string trial_name;
    if (!ReadOverrideRecord(allocator, ref, &state, &name, &trial_name)) continue;
    RefPtr<Trial> trial;
    // The trial is looked up once, here, so it has to be registered before the segment is loaded
    // to be tied to the feature.
    if (!trial_name.empty()) trial = TrialRegistry::Find(trial_name);
    AddSetting(name, static_cast<FeatureSettingState>(state), trial.get());
  }
}

}  // namespace base
