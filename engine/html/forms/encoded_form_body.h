// EncodedFormBody: a request body as a form encodes it: runs of bytes, and the files and blobs of
// file entries, which stay references until the request is sent. Multipart bodies keep their
// boundary for the Content-Type header.
//
//   EncodedFormBody body = data->EncodeMultiPartFormData();
//   std::string type = "multipart/form-data; boundary=" + body.boundary();
//   std::shared_ptr<runtime_base::UploadData> upload = body.ToUploadData();
//
// A plain value; the thread that made it (the blob handles it holds may go anywhere).

#ifndef ENGINE_HTML_FORMS_ENCODED_FORM_BODY_H_
#define ENGINE_HTML_FORMS_ENCODED_FORM_BODY_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "engine/html/fileapi/blob.h"
#include "runtime_base/loader/upload_data.h"

namespace engine {

class EncodedFormBody {
 public:
  struct Element {
    enum class Kind { kBytes, kFile, kFileSystemFile, kBlob };
    Kind kind = Kind::kBytes;
    std::string bytes;            // kBytes
    std::string path;             // kFile, UTF-8
    std::string file_system_url;  // kFileSystemFile
    std::string blob_id;          // kBlob
    base::RefPtr<BlobDataHandle> blob;
  };

  // Bytes join the run of bytes before them.
  void AppendData(std::string_view bytes);
  void AppendFile(std::string path);
  void AppendFileSystemFile(std::string url);
  void AppendBlob(std::string id, base::RefPtr<BlobDataHandle> handle);

  const std::vector<Element>& elements() const { return elements_; }
  const std::string& boundary() const { return boundary_; }
  void set_boundary(std::string boundary) { boundary_ = std::move(boundary); }

  // The bytes runs joined, the files and blobs left out: the whole body when it has no files.
  std::string FlattenBytes() const;
  // The body as a request sends it: bytes, the files by their size now (a file that cannot be
  // read sends nothing), the blobs' runs of bytes and file ranges. FIXME: file-system files send
  // nothing; no reader for them exists here.
  std::shared_ptr<runtime_base::UploadData> ToUploadData() const;

 private:
  std::vector<Element> elements_;
  std::string boundary_;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_ENCODED_FORM_BODY_H_
