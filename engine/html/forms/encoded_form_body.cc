/*
 * Collects a form's request body as an ordered list of elements and converts it, in that order, to
 * the upload data a request sends. Neighbouring runs of bytes are merged as they are added, while
 * files and blobs stay references that are looked into only when the upload data is built.
 */
#include "engine/html/forms/encoded_form_body.h"

#include "base/files/file_system_queries.h"
#include "base/path/file_path.h"

namespace engine {

void EncodedFormBody::AppendData(std::string_view bytes) {
  if (bytes.empty()) return;
  // The empty test must come first, as back() needs an element. Appending "a", "b", a file and
  // then "c" gives three elements: "ab", the file and "c".
  if (elements_.empty() || elements_.back().kind != Element::Kind::kBytes) {
    // A default Element is already of kind kBytes.
    elements_.push_back(Element());
  }
  elements_.back().bytes.append(bytes);
}

void EncodedFormBody::AppendFile(std::string path) {
  Element element;
  element.kind = Element::Kind::kFile;
  element.path = std::move(path);
  elements_.push_back(std::move(element));
}

void EncodedFormBody::AppendFileSystemFile(std::string url) {
  Element element;
  element.kind = Element::Kind::kFileSystemFile;
  element.file_system_url = std::move(url);
  elements_.push_back(std::move(element));
}

void EncodedFormBody::AppendBlob(std::string id, base::RefPtr<BlobDataHandle> handle) {
  Element element;
  element.kind = Element::Kind::kBlob;
  element.blob_id = std::move(id);
  element.blob = std::move(handle);
  elements_.push_back(std::move(element));
}

std::string EncodedFormBody::FlattenBytes() const {
  std::string bytes;
  for (const Element& element : elements_) {
    if (element.kind == Element::Kind::kBytes) bytes += element.bytes;
  }
  return bytes;
}

std::shared_ptr<runtime_base::UploadData> EncodedFormBody::ToUploadData() const {
  auto upload = std::make_shared<runtime_base::UploadData>();
  for (const Element& element : elements_) {
    switch (element.kind) {
      case Element::Kind::kBytes:
        upload->AppendBytes(element.bytes);
        break;
      case Element::Kind::kFile: {
        int64_t size = 0;
        // The size is taken at this moment, so changes made to the file since it was appended
        // count. An empty file adds no range, just like one whose size cannot be had.
        if (base::GetSizeOfPath(base::FilePath::FromUtf8Text(element.path), &size) && size > 0) {
          upload->AppendFileRange(element.path, 0, static_cast<uint64_t>(size));
        }
        break;
      }
      case Element::Kind::kFileSystemFile:
        break;
      case Element::Kind::kBlob:
        // AppendBlob accepts a null handle; such an element sends nothing.
        if (element.blob == nullptr) break;
        for (const BlobSegment& segment : element.blob->segments()) {
          // Bytes take precedence over a path, and a segment with neither adds nothing.
          if (segment.bytes != nullptr) {
            upload->AppendBytes(segment.bytes->substr(segment.offset, segment.length));
          } else if (!segment.path.empty()) {
            upload->AppendFileRange(segment.path, segment.offset, segment.length);
          }
        }
        break;
    }
  }
  return upload;
}

}  // namespace engine
