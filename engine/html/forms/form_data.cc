#include "engine/html/forms/form_data.h"

#include "engine/html/fileapi/blob_file.h"

namespace engine {

void FormData::Trace(runtime_base::GcTracer* tracer) const {
  for (const Entry& entry : entries_) tracer->TraceMember(entry.file);
}

}  // namespace engine
