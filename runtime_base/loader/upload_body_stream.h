// UploadBodyStream: the body a transaction sends, read as a stream that may answer later. The
// base keeps what every stream shares (its size or chunked flag, its identifier, whether the
// last byte was read) and turns a late answer of a derived stream into the caller's completion;
// ElementsUploadStream reads an UploadData (bytes and file ranges) at once.
//
//   runtime_base::ElementsUploadStream stream(upload_data);
//   int result = stream.Init(base::BindOnce(&Sender::OnInit, this));     // 0, error or pending
//   int got = stream.Read(buffer, 4096, base::BindOnce(&Sender::OnRead, this));
//   // a count, 0 at the end, a negative network error, or kNetIoPending: the callback runs
//
// A derived stream implements InitInternal, ReadInternal and ResetInternal; when one of them
// answered kNetIoPending it later reports through OnInitCompleted or OnReadCompleted, exactly
// once. A chunked stream has no size; it says it has reached its end by SetIsFinalChunk, which
// makes IsEOF true once the read that carried the last bytes has returned. Reset forgets a
// waiting init or read: its callback never runs. A stream belongs to the thread that reads it.

#ifndef RUNTIME_BASE_LOADER_UPLOAD_BODY_STREAM_H_
#define RUNTIME_BASE_LOADER_UPLOAD_BODY_STREAM_H_

#include <stdint.h>

#include <memory>

#include "base/callback/callback.h"
#include "runtime_base/loader/upload_data.h"

namespace runtime_base {

class UploadBodyStream {
 public:
  using CompletionCallback = base::Callback<void(int)>;

  UploadBodyStream(bool is_chunked, int64_t identifier);
  UploadBodyStream(const UploadBodyStream&) = delete;
  UploadBodyStream& operator=(const UploadBodyStream&) = delete;
  virtual ~UploadBodyStream();

  // Prepares the first read. 0, a negative error, or kNetIoPending (then `callback` runs).
  [[nodiscard]] int Init(CompletionCallback callback);
  // Up to `length` (positive) bytes into `buffer`, which must stay valid until the answer:
  // a count, 0 at the end, a negative error, or kNetIoPending (then `callback` runs with one of
  // the others). Requires a finished Init and no read waiting.
  [[nodiscard]] int Read(char* buffer, int length, CompletionCallback callback);
  // Back to the first byte; a waiting init or read is forgotten.
  void Reset();

  bool is_chunked() const { return is_chunked_; }
  int64_t identifier() const { return identifier_; }
  // The body's size (0 for a chunked body); valid after Init.
  uint64_t size() const { return size_; }
  uint64_t position() const { return position_; }
  bool initialized() const { return initialized_; }
  // Every byte was read.
  bool IsEOF() const;
  bool final_chunk_marked() const { return final_chunk_; }

 protected:
  virtual int InitInternal() = 0;
  virtual int ReadInternal(char* buffer, int length) = 0;
  virtual void ResetInternal() = 0;

  void SetSize(uint64_t size) { size_ = size; }
  // A chunked stream: the bytes read so far (and those of the read under way) are all there are.
  void SetIsFinalChunk() { final_chunk_ = true; }
  // The late answers of InitInternal and ReadInternal.
  void OnInitCompleted(int result);
  void OnReadCompleted(int result);

 private:
  void NoteRead(int result);

  const bool is_chunked_;
  const int64_t identifier_;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
  bool initialized_ = false;
  bool final_chunk_ = false;
  bool ended_ = false;
  CompletionCallback init_callback_;
  CompletionCallback read_callback_;
};

// The elements of an UploadData, read in order; every answer is at once.
class ElementsUploadStream final : public UploadBodyStream {
 public:
  explicit ElementsUploadStream(std::shared_ptr<const UploadData> data, int64_t identifier = 0);
  ~ElementsUploadStream() override;

 private:
  int InitInternal() override;
  int ReadInternal(char* buffer, int length) override;
  void ResetInternal() override;

  std::shared_ptr<const UploadData> data_;
  UploadReader reader_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_UPLOAD_BODY_STREAM_H_
