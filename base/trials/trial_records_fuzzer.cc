// Feeds arbitrary bytes to the readers of what a parent hands to a child: the input as a
// read-only segment image walked for trial and feature-override records, and as a trial-states
// text. Nothing may read outside the image or the text, and every walk must end.

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "base/metrics/record_allocator.h"
#include "base/process/logging.h"
#include "base/trials/feature_switchboard.h"
#include "base/trials/trial_record.h"
#include "base/trials/trial_states_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Corrupt images are the point here: their error messages would only slow the run down.
  base::LogSeverityThreshold = base::kLogFatal;

  std::vector<base::TrialStateEntry> entries;
  base::SplitTrialStatesText(base::StringSpan(reinterpret_cast<const char*>(data), size), &entries);

  if (size < 64) return 0;
  size_t image_size = size > (1 << 20) ? (1 << 20) : size;
  // An allocation of exactly the image, so that the sanitizer sees any access beyond it.
  void* image = malloc(image_size);
  memcpy(image, data, image_size);
  {
    base::RecordAllocator allocator(image, base::RecordAllocator::kSharedMemory, image_size, 0, "",
                                    /*readonly=*/true);
    base::RecordAllocator::Iterator walk(&allocator);
    for (uint32_t ref = walk.NextOfType(base::kTrialRecordType); ref != 0;
         ref = walk.NextOfType(base::kTrialRecordType)) {
      std::string name;
      std::string group;
      base::TrialParamMap params;
      (void)base::ReadTrialRecordNames(allocator, ref, &name, &group);
      (void)base::ReadTrialRecordParams(allocator, ref, &params);
      (void)base::IsTrialRecordActivated(allocator, ref);
    }
    base::FeatureSwitchboard overrides;
    overrides.LoadFromSegment(allocator);
    std::string enable_list;
    std::string disable_list;
    overrides.ListSettingsAsText(&enable_list, &disable_list);
  }
  free(image);
  return 0;
}
