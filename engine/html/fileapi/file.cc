#include "engine/html/fileapi/file.h"

namespace engine {
namespace {

// The blob of a file: its bytes when it is made from bytes, else none yet.
base::RefPtr<BlobDataHandle> DataOf(const File::Fields& fields) {
  BlobData data(fields.type);
  if (fields.backing == File::Backing::kBytes && fields.bytes != nullptr) {
    data.AppendShared(fields.bytes);
  }
  return BlobDataHandle::Create(std::move(data));
}

}  // namespace

File::Fields File::FromPath(const std::u16string& path, const std::u16string& display_name) {
  Fields fields;
  fields.backing = Backing::kPath;
  fields.path = path;
  if (!display_name.empty()) {
    fields.name = display_name;
  } else {
    size_t slash = path.find_last_of(u"/\\");
    fields.name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  }
  return fields;
}

File::File(Fields fields) : Blob(DataOf(fields)), fields_(std::move(fields)) {}

int64_t File::size() const {
  if (fields_.backing == Backing::kBytes || closed()) return Blob::size();
  return static_cast<int64_t>(fields_.size);
}

}  // namespace engine
