// ResourceTrafficStore: what the resource traffic agent has seen of each request (ids, response
// facts, the received bytes or the decoded content text, a recorded script request for replay, a
// downloaded body's handle), with the stored bodies held within a limit for the whole store and a
// limit per resource. The oldest stored bodies are evicted first; a body that cannot get room is
// refused.
//
//   engine::ResourceTrafficStore store;
//   store.SetLimits(10 * 1024 * 1024, 5 * 1024 * 1024);
//   store.AddEntry(entry);                    // the agent made it when the request started
//   store.AddData(id, bytes, size);           // as data arrives
//   store.SetContent(id, text, false);        // or the decoded text at once
//
// Every entry counts its stored bytes once: Purge frees the content and the data buffer together
// and answers both sizes, and a request id stands in the eviction queue once however many chunks
// arrive. Main thread.

#ifndef ENGINE_INSPECTOR_RESOURCE_TRAFFIC_STORE_H_
#define ENGINE_INSPECTOR_RESOURCE_TRAFFIC_STORE_H_

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/heap/ref_string.h"
#include "runtime_base/loader/blob_store.h"

namespace engine {

class ResourceTrafficStore;

// The size a text takes in the store: its length for 8-bit text, twice that for 16-bit text.
uint64_t StoredTextSize(const RefString& text);

// A script-initiated request recorded so that it can be issued again.
class RecordedRequest {
 public:
  static std::shared_ptr<RecordedRequest> Allocate();

  // The script context that made the request; the agent clears it when the context goes.
  const void* owner = nullptr;
  RefString method;
  std::string url;
  int32_t flags = 0;
  std::vector<uint8_t> body;
  bool has_body = false;
  std::map<std::string, std::string> headers;
  bool with_credentials = false;
  bool asynchronous = true;
};

// The engine resource record an entry follows while it lives (the engine's memory cache owns it).
class ResourceTrafficCachedResource {
 public:
  virtual ~ResourceTrafficCachedResource() = default;
  // False once nothing but the store refers to the resource any more.
  virtual bool IsReachable() const = 0;
  // 0 not started, 1 loading, above: finished or failed.
  virtual int LoadStatus() const = 0;
  // The bytes the resource holds (null when none).
  virtual const std::vector<uint8_t>* Bytes() const = 0;
  virtual int32_t ResponseHttpStatus() const = 0;
  // The resource's content as text (Base64 text of binary data, `*base64` set); false when none.
  virtual bool Content(RefString* text, bool* base64) const = 0;
  // The engine's kind of the resource (0 to 12; 12: other).
  virtual int32_t ResourceKind() const { return 12; }
  // The resource's size in bytes.
  virtual int64_t Size() const { return 0; }
  // The MIME type of the resource's own response (null when not known).
  virtual RefString ResponseMimeType() const { return RefString(); }
};

// A downloaded body: the blob of the file the response was saved to, with its content type.
struct ResourceTrafficDownload {
  std::unique_ptr<runtime_base::BlobHandle> blob;
  std::string content_type;
  // -1: unknown.
  int64_t length = -1;
};

// The facts of a response the store keeps.
struct ResourceTrafficResponseFacts {
  RefString mime_type;
  RefString text_encoding_name;
  int32_t http_status = 0;
  int32_t attribute = 0;
  // Non-empty when the body was saved to a file.
  std::string downloaded_file_path;
  // Header names in lower case.
  std::map<std::string, std::string> headers;
};

class ResourceTrafficStoreEntry {
 public:
  static constexpr int32_t kOtherResourceKind = 12;

  // An empty entry (resource kind 12); the caller fills store, ids and URL.
  static std::shared_ptr<ResourceTrafficStoreEntry> Allocate();
  ~ResourceTrafficStoreEntry();

  // Drops the data buffer and the content; answers the bytes they took together.
  uint64_t Purge();
  // The first data makes the buffer, later data is appended.
  void AppendData(const uint8_t* bytes, size_t length);
  // Decodes the data buffer (which must exist) into the content with the entry's MIME type and
  // encoding, drops the buffer and answers the content's size minus the buffer's; the caller adds
  // it to the store's total.
  int64_t DecodeDataToContent();
  // Takes over `handle`, releasing the one held before.
  void SetDownloadHandle(std::shared_ptr<ResourceTrafficDownload> handle);
  // Run when the followed engine resource may be going away: an unreachable resource's bytes (or,
  // when it finished with a status below 400, its content) are saved in the store, and the entry
  // stops following it.
  void SaveDyingResource();

  uint64_t StoredSize() const;

  ResourceTrafficStore* store = nullptr;
  RefString request_id;
  RefString loader_id;
  RefString frame_id;
  std::string url;
  RefString content;
  std::shared_ptr<RecordedRequest> recorded_request;
  bool base64 = false;
  std::unique_ptr<std::vector<uint8_t>> data;
  bool purged = false;
  int32_t resource_kind = kOtherResourceKind;
  int32_t http_status = 0;
  RefString mime_type;
  RefString text_encoding_name;
  int32_t response_attribute = 0;
  std::vector<uint8_t> second_buffer;
  const ResourceTrafficCachedResource* cached_resource = nullptr;
  std::shared_ptr<ResourceTrafficDownload> download_handle;
  std::vector<RefString> string_list;
  // Encoded bytes counted since the last data report.
  int64_t pending_encoded_length = 0;
  // The id stands in the store's eviction queue, and the entry's bytes count in its total.
  bool queued = false;
};

// A ring of request ids, oldest first. One slot always stays free.
class EvictionQueue {
 public:
  bool IsEmpty() const { return head_ == tail_; }
  bool IsFull() const;
  void Push(const RefString& id);
  // The oldest id; null when empty.
  RefString Pop();
  void Release();
  uint32_t size() const;
  uint32_t capacity() const { return capacity_; }

 private:
  void Grow();

  std::unique_ptr<RefString[]> slots_;
  uint32_t capacity_ = 0;
  uint32_t head_ = 0;
  uint32_t tail_ = 0;
};

class ResourceTrafficStore {
 public:
  ResourceTrafficStore() = default;
  ResourceTrafficStore(const ResourceTrafficStore&) = delete;
  ResourceTrafficStore& operator=(const ResourceTrafficStore&) = delete;

  // Sets both limits; what the store held goes (the agent applies new limits this way).
  void SetLimits(uint64_t maximum_total, uint64_t maximum_per_resource);

  // Adds an entry under its request id; an entry held under the same id before is purged,
  // uncounted and dropped first.
  void AddEntry(std::shared_ptr<ResourceTrafficStoreEntry> entry);
  ResourceTrafficStoreEntry* Find(const RefString& request_id) const;
  void Remove(const RefString& request_id);

  void SetContent(const RefString& request_id, const RefString& content, bool base64);
  void AddData(const RefString& request_id, const uint8_t* bytes, size_t length);
  // Evicts the oldest bodies until `size` more bytes fit; false (the body is refused) when it can
  // never fit or the queue runs empty first.
  bool EnsureRoom(uint64_t size);
  void ApplyResponse(const RefString& request_id, const RefString& frame_id,
                     const ResourceTrafficResponseFacts& response);
  // Follows the alias table (each id once) to the entry holding the recorded request.
  std::shared_ptr<RecordedRequest> RecordedRequestFor(const RefString& request_id) const;
  void SetRecordedRequest(const RefString& request_id, std::shared_ptr<RecordedRequest> request);
  // `source` shares the recorded request of `target`.
  void AddAlias(const RefString& source, const RefString& target);
  std::vector<ResourceTrafficStoreEntry*> AllEntries() const;
  // Drops every entry except those of loader `keep` (none when null), the queue, the total and
  // the aliases. Kept entries keep their bodies, no longer queued or counted.
  void Clear(const RefString& keep);

  uint64_t current_total() const { return current_total_; }
  uint64_t maximum_total() const { return maximum_total_; }
  uint64_t maximum_per_resource() const { return maximum_per_resource_; }
  const EvictionQueue& queue() const { return queue_; }
  // Adds a signed change to the total (DecodeDataToContent's answer, for a queued entry).
  void AdjustTotal(int64_t change);

 private:
  void Enqueue(ResourceTrafficStoreEntry* entry);
  // Purges `entry` and takes what it freed off the total when its bytes were counted.
  void PurgeCounted(ResourceTrafficStoreEntry* entry);
  void SetRecordedRequestVisiting(const std::string& id, const std::shared_ptr<RecordedRequest>& r,
                                  std::vector<std::string>* visited);

  EvictionQueue queue_;
  std::unordered_map<std::string, RefString> aliases_;
  std::map<std::string, std::shared_ptr<ResourceTrafficStoreEntry>> entries_;
  uint64_t current_total_ = 0;
  uint64_t maximum_total_ = 0;
  uint64_t maximum_per_resource_ = 0;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_RESOURCE_TRAFFIC_STORE_H_
