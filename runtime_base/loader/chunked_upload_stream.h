// ChunkedUploadStream: a request body that arrives while the request runs, chunk by chunk, and
// goes out as chunked transfer coding; ChunkedUploadStream::Writer, the handle its producer
// appends through.
//
//   auto stream = std::make_unique<runtime_base::ChunkedUploadStream>(0);
//   std::unique_ptr<runtime_base::ChunkedUploadStream::Writer> writer = stream->CreateWriter();
//   request->set_upload_stream(std::move(stream));
//   request->Start();
//   writer->AppendData("abc", 3, false);
//   writer->AppendData(nullptr, 0, true);                 // an empty last chunk ends the body
//
// The stream keeps every chunk it was given, so a reset (a redirect that resends the body) reads
// them again from the first byte. A read that finds nothing new waits (kNetIoPending) until the
// next append answers it. The writer holds a weak link: appending after the stream went does
// nothing. Both belong to the network thread.

#ifndef RUNTIME_BASE_LOADER_CHUNKED_UPLOAD_STREAM_H_
#define RUNTIME_BASE_LOADER_CHUNKED_UPLOAD_STREAM_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

#include "base/memory/weak_link.h"
#include "runtime_base/loader/upload_body_stream.h"

namespace runtime_base {

class ChunkedUploadStream final : public UploadBodyStream {
 public:
  class Writer {
   public:
    explicit Writer(base::WeakLink<ChunkedUploadStream> stream) : stream_(std::move(stream)) {}
    // Appends `size` bytes (`data` may be null when `size` is 0); `is_last` ends the body.
    // False when the stream is gone or already ended.
    bool AppendData(const char* data, size_t size, bool is_last);

   private:
    base::WeakLink<ChunkedUploadStream> stream_;
  };

  explicit ChunkedUploadStream(int64_t identifier);
  ~ChunkedUploadStream() override;

  std::unique_ptr<Writer> CreateWriter() {
    return std::make_unique<Writer>(weak_links_.GetWeakLink());
  }
  bool all_data_appended() const { return all_appended_; }

 private:
  bool Append(const char* data, size_t size, bool is_last);
  int InitInternal() override;
  int ReadInternal(char* buffer, int length) override;
  void ResetInternal() override;
  // Copies what is there into the waiting read's buffer.
  int CopyOut(char* buffer, int length);

  std::string bytes_;  // every byte appended so far
  size_t offset_ = 0;  // the next byte to read
  bool all_appended_ = false;
  char* waiting_buffer_ = nullptr;
  int waiting_length_ = 0;
  base::WeakLinkIssuerFor<ChunkedUploadStream> weak_links_{this};
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_CHUNKED_UPLOAD_STREAM_H_
