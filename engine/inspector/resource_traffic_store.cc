/*
 * Keeps request entries under the UTF-8 form of their ids and accounts for the body bytes they
 * hold. A body comes in through AddData or SetContent, which find the entry, make room with
 * EnsureRoom, queue the id and then add the size to the total. Eviction empties an entry but
 * leaves it in the map, so its response facts outlast its bytes. The queued flag ties entry, queue
 * and total together: purging reads it to decide whether to subtract. SetLimits has to come first,
 * since both limits start at zero and no non-empty body gets in until then.
 */
#include "engine/inspector/resource_traffic_store.h"

#include <algorithm>
#include <utility>

#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/frame_tree_agent.h"

namespace engine {
namespace {

// The response header whose value, reduced to a MIME type, types a downloaded body.
constexpr char kContentTypeHeader[] = "content-type";
// The type of a downloaded body whose response names none.
constexpr char kUnknownBodyType[] = "text/plain";

// Changes the letters A to Z alone, so the result does not depend on the locale and the bytes of
// multi-byte characters pass through as they are.
std::string ToLowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// "text/html; charset=utf-8" -> "text/html".
std::string MimeTypeOf(const std::string& value) {
  // Without a ';' find gives npos, and substr then takes the whole value.
  std::string type = value.substr(0, value.find(';'));
  size_t begin = type.find_first_not_of(" \t");
  // A blank type, as in "; charset=utf-8", comes back empty, which ApplyResponse takes as a cue to
  // try its next source.
  if (begin == std::string::npos) return std::string();
  size_t end = type.find_last_not_of(" \t");
  return ToLowerAscii(type.substr(begin, end - begin + 1));
}

}  // namespace

uint64_t StoredTextSize(const RefString& text) {
  // The factor is 64 bits wide, so doubling a very long text cannot wrap in 32 bits.
  return text.Is8Bit() ? text.Length() : uint64_t{2} * text.Length();
}

std::shared_ptr<RecordedRequest> RecordedRequest::Allocate() {
  return std::make_shared<RecordedRequest>();
}

// ResourceTrafficStoreEntry ----------------------------------------------------------------

std::shared_ptr<ResourceTrafficStoreEntry> ResourceTrafficStoreEntry::Allocate() {
  return std::make_shared<ResourceTrafficStoreEntry>();
}

ResourceTrafficStoreEntry::~ResourceTrafficStoreEntry() = default;

uint64_t ResourceTrafficStoreEntry::StoredSize() const {
  uint64_t size = content.IsNull() ? 0 : StoredTextSize(content);
  if (data != nullptr) size += data->size();
  return size;
}

uint64_t ResourceTrafficStoreEntry::Purge() {
  // Both bodies count: an entry may hold its received bytes and a content text at once.
  uint64_t freed = StoredSize();
  // The size must be read before this step, as nothing is left to measure afterwards. The purged
  // flag is not touched here: callers that close the entry to further bodies set it themselves.
  data.reset();
  content = RefString();
  return freed;
}

void ResourceTrafficStoreEntry::AppendData(const uint8_t* bytes, size_t length) {
  if (data == nullptr) data = std::make_unique<std::vector<uint8_t>>();
  // A zero length still leaves an empty buffer behind, so `data` is non-null after the call; the
  // test also keeps a null `bytes` out of the pointer arithmetic.
  if (length != 0) data->insert(data->end(), bytes, bytes + length);
}

// The answer may be negative or positive. Two bytes "ab" that become the Base64 text "YWI=" in
// 8-bit form give 4 - 2 = 2. This method does not touch the store's total.
int64_t ResourceTrafficStoreEntry::DecodeDataToContent() {
  if (data == nullptr) return 0;
  int64_t buffer_size = static_cast<int64_t>(data->size());
  // Stored bodies are decoded as the frame tree decodes a resource's bytes, so both domains give
  // one text for one body.
  const std::string bytes(data->begin(), data->end());
  if (!DecodeResourceBytes(&bytes, mime_type, text_encoding_name, &content, &base64)) {
    // A failed decode may have written part of its output, so both results are set back before the
    // buffer goes.
    content = RefString();
    base64 = false;
  }
  data.reset();
  return static_cast<int64_t>(StoredTextSize(content)) - buffer_size;
}

void ResourceTrafficStoreEntry::SetDownloadHandle(std::shared_ptr<ResourceTrafficDownload> handle) {
  download_handle = std::move(handle);
}

void ResourceTrafficStoreEntry::SaveDyingResource() {
  const ResourceTrafficCachedResource* resource = cached_resource;
  // Leaving here keeps the pointer, so an entry whose resource is still in use can be asked again
  // later.
  if (resource == nullptr || store == nullptr || resource->IsReachable()) return;
  const std::vector<uint8_t>* bytes = resource->Bytes();
  // Bytes of a load still under way go in raw, to be decoded later. A resource without bytes, even
  // one still loading, falls through to the status check and is asked for its text. Either save
  // can be refused by the store's limits.
  if (resource->LoadStatus() <= 1 && bytes != nullptr) {
    store->AddData(request_id, bytes->data(), bytes->size());
  } else if (resource->ResponseHttpStatus() < 400) {
    RefString text;
    bool text_base64 = false;
    if (resource->Content(&text, &text_base64)) store->SetContent(request_id, text, text_base64);
  }
  // Dropped even when nothing was saved, because the pointer does not own the resource and must
  // not be read once that is gone.
  cached_resource = nullptr;
}

// EvictionQueue ------------------------------------------------------------------------------

bool EvictionQueue::IsFull() const {
  // A queue without slots counts as full, which makes the first Push allocate. It is also empty at
  // that moment, since head and tail are both 0.
  if (capacity_ == 0) return true;
  // Full means that one more step of the tail would meet the head; filling that last slot would
  // make a full ring look empty.
  uint32_t next = tail_ + 1 == capacity_ ? 0 : tail_ + 1;
  return next == head_;
}

uint32_t EvictionQueue::size() const {
  // Once the tail has wrapped, the two ends are added: capacity 16, head 14 and tail 2 give 16 -
  // 14 + 2 = 4.
  return tail_ >= head_ ? tail_ - head_ : capacity_ - head_ + tail_;
}

void EvictionQueue::Grow() {
  // Grows by about a quarter, from 0 to 16, then 16 + 4 + 1 = 21, then 21 + 5 + 1 = 27. The sum is
  // done in 64 bits so that the check below sees the true value.
  uint64_t wanted = std::max<uint64_t>(16, uint64_t{capacity_} + capacity_ / 4 + 1);
  KILN_CHECK(wanted <= UINT32_MAX, "eviction queue too long");
  auto slots = std::make_unique<RefString[]>(wanted);
  // Popping into the new array unrolls the ring, so the oldest id lands in slot 0. This must
  // happen before slots_ and capacity_ change, as Pop still relies on the old ones.
  uint32_t count = 0;
  while (!IsEmpty()) slots[count++] = Pop();
  slots_ = std::move(slots);
  capacity_ = static_cast<uint32_t>(wanted);
  head_ = 0;
  tail_ = count;
}

void EvictionQueue::Push(const RefString& id) {
  if (IsFull()) Grow();
  slots_[tail_] = id;
  tail_ = tail_ + 1 == capacity_ ? 0 : tail_ + 1;
}

RefString EvictionQueue::Pop() {
  if (IsEmpty()) return RefString();
  RefString id = std::move(slots_[head_]);
  head_ = head_ + 1 == capacity_ ? 0 : head_ + 1;
  return id;
}

void EvictionQueue::Release() {
  slots_.reset();
  capacity_ = head_ = tail_ = 0;
}

// ResourceTrafficStore -----------------------------------------------------------------------

void ResourceTrafficStore::SetLimits(uint64_t maximum_total, uint64_t maximum_per_resource) {
  // Old entries go before the limits change, so bodies admitted under the former limits are not
  // measured against the new ones.
  Clear(RefString());
  maximum_total_ = maximum_total;
  maximum_per_resource_ = maximum_per_resource;
}

void ResourceTrafficStore::AddEntry(std::shared_ptr<ResourceTrafficStoreEntry> entry) {
  if (entry == nullptr || entry->request_id.IsNull()) return;
  std::string key = RefStringToUtf8(entry->request_id);
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    ResourceTrafficStoreEntry* old = it->second.get();
    // Someone else may share ownership of the replaced entry, so it is marked and emptied before
    // the map lets go of it. Its id stays in the queue and will then lead to the new entry.
    old->purged = true;
    PurgeCounted(old);
    entries_.erase(it);
  }
  entry->store = this;
  entries_[key] = std::move(entry);
}

// The pointer is borrowed from the map: it may dangle once the entry is replaced, removed or
// cleared. Eviction does not invalidate it.
ResourceTrafficStoreEntry* ResourceTrafficStore::Find(const RefString& request_id) const {
  if (request_id.IsNull()) return nullptr;
  auto it = entries_.find(RefStringToUtf8(request_id));
  return it == entries_.end() ? nullptr : it->second.get();
}

void ResourceTrafficStore::Remove(const RefString& request_id) {
  ResourceTrafficStoreEntry* entry = Find(request_id);
  if (entry == nullptr) return;
  entry->purged = true;
  // Must come before the erase, which may destroy the entry. The id left in the queue is skipped
  // by EnsureRoom when no entry answers to it.
  PurgeCounted(entry);
  entries_.erase(RefStringToUtf8(request_id));
}

void ResourceTrafficStore::AdjustTotal(int64_t change) {
  // The total stops at zero instead of wrapping: a total of 5 with a change of -7 becomes 0.
  if (change < 0 && static_cast<uint64_t>(-change) > current_total_) {
    current_total_ = 0;
  } else {
    current_total_ = static_cast<uint64_t>(static_cast<int64_t>(current_total_) + change);
  }
}

void ResourceTrafficStore::PurgeCounted(ResourceTrafficStoreEntry* entry) {
  uint64_t freed = entry->Purge();
  // Only a queued entry's bytes are in the total (entries kept through Clear are not).
  if (entry->queued) current_total_ -= std::min(freed, current_total_);
}

void ResourceTrafficStore::Enqueue(ResourceTrafficStoreEntry* entry) {
  // One place in the queue per entry: later chunks and content join the bodies already queued.
  if (entry->queued) return;
  entry->queued = true;
  queue_.Push(entry->request_id);
}

bool ResourceTrafficStore::EnsureRoom(uint64_t size) {
  if (size > maximum_total_) return false;
  // AdjustTotal can lift the total above the maximum; the min makes the free room 0 then, where a
  // plain unsigned subtraction would wrap to a huge number.
  while (maximum_total_ - std::min(current_total_, maximum_total_) < size) {
    if (queue_.IsEmpty()) return false;
    RefString oldest = queue_.Pop();
    ResourceTrafficStoreEntry* entry = Find(oldest);
    if (entry == nullptr) continue;
    entry->purged = true;
    PurgeCounted(entry);
    // Cleared after the purge, because PurgeCounted subtracts nothing from the total for an entry
    // that is not queued.
    entry->queued = false;
  }
  return true;
}

void ResourceTrafficStore::SetContent(const RefString& request_id, const RefString& content,
                                      bool base64) {
  ResourceTrafficStoreEntry* entry = Find(request_id);
  if (entry == nullptr) return;
  uint64_t size = StoredTextSize(content);
  if (size > maximum_per_resource_ || entry->purged) return;
  // Making room may evict this very entry, so purged is read again. The pointer itself stays
  // valid, since eviction erases nothing from the map.
  if (!EnsureRoom(size) || entry->purged) return;
  // Replacing a text also drops any data buffer beside it; a first text leaves the buffer in
  // place, and both then count.
  if (!entry->content.IsNull()) PurgeCounted(entry);
  Enqueue(entry);
  entry->content = content;
  entry->base64 = base64;
  current_total_ += size;
}

void ResourceTrafficStore::AddData(const RefString& request_id, const uint8_t* bytes,
                                   size_t length) {
  ResourceTrafficStoreEntry* entry = Find(request_id);
  if (entry == nullptr) return;
  uint64_t buffered = entry->data == nullptr ? 0 : entry->data->size();
  // The limit applies to the whole buffer, not the chunk: with a limit of 50, 30 buffered bytes
  // and 21 new ones close the entry, and later chunks are ignored.
  if (buffered + length > maximum_per_resource_) {
    entry->purged = true;
    PurgeCounted(entry);
  }
  if (entry->purged || !EnsureRoom(length) || entry->purged) return;
  Enqueue(entry);
  entry->AppendData(bytes, length);
  current_total_ += length;
}

void ResourceTrafficStore::ApplyResponse(const RefString& request_id, const RefString& frame_id,
                                         const ResourceTrafficResponseFacts& response) {
  ResourceTrafficStoreEntry* entry = Find(request_id);
  if (entry == nullptr) return;
  entry->frame_id = frame_id;
  entry->mime_type = response.mime_type;
  entry->text_encoding_name = response.text_encoding_name;
  entry->http_status = response.http_status;
  entry->response_attribute = response.attribute;
  // Without a file the facts above are still updated, and a handle from an earlier response stays.
  if (response.downloaded_file_path.empty()) return;
  auto download = std::make_shared<ResourceTrafficDownload>();
  auto header = response.headers.find(kContentTypeHeader);
  // The header wins over the response's MIME type, which wins over the fixed fallback. The lookup
  // is case-sensitive, hence the lower-case names in the facts.
  if (header != response.headers.end()) download->content_type = MimeTypeOf(header->second);
  if (download->content_type.empty()) download->content_type = RefStringToUtf8(response.mime_type);
  if (download->content_type.empty()) download->content_type = kUnknownBodyType;
  auto data = std::make_shared<runtime_base::BlobData>();
  data->items.push_back(runtime_base::BlobItem::File(response.downloaded_file_path, 0, -1));
  download->blob = std::make_unique<runtime_base::BlobHandle>(std::move(data));
  download->length = -1;
  entry->SetDownloadHandle(std::move(download));
}

std::shared_ptr<RecordedRequest> ResourceTrafficStore::RecordedRequestFor(
    const RefString& request_id) const {
  if (request_id.IsNull()) return nullptr;
  // Aliases chain; each id is followed once, so a cycle ends without an answer.
  std::vector<std::string> visited;
  std::string id = RefStringToUtf8(request_id);
  for (;;) {
    auto alias = aliases_.find(id);
    // An alias is followed even when the id has an entry of its own; the entry is looked up at the
    // end of the chain.
    if (alias == aliases_.end()) break;
    if (std::find(visited.begin(), visited.end(), id) != visited.end()) return nullptr;
    visited.push_back(id);
    id = RefStringToUtf8(alias->second);
  }
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : it->second->recorded_request;
}

void ResourceTrafficStore::SetRecordedRequest(const RefString& request_id,
                                              std::shared_ptr<RecordedRequest> request) {
  if (request_id.IsNull()) return;
  std::vector<std::string> visited;
  SetRecordedRequestVisiting(RefStringToUtf8(request_id), request, &visited);
}

// Walks the aliases backwards, from a target to the sources naming it, and stops on a branch at
// the first id that has an entry. The shared `visited` list ends cycles and keeps an id from being
// handled twice.
void ResourceTrafficStore::SetRecordedRequestVisiting(const std::string& id,
                                                      const std::shared_ptr<RecordedRequest>& r,
                                                      std::vector<std::string>* visited) {
  if (std::find(visited->begin(), visited->end(), id) != visited->end()) return;
  visited->push_back(id);
  auto it = entries_.find(id);
  if (it != entries_.end()) {
    it->second->recorded_request = r;
    return;
  }
  std::vector<std::string> sources;
  for (const auto& [source, target] : aliases_) {
    if (RefStringToUtf8(target) == id) sources.push_back(source);
  }
  for (const std::string& source : sources) SetRecordedRequestVisiting(source, r, visited);
}

void ResourceTrafficStore::AddAlias(const RefString& source, const RefString& target) {
  if (source.IsNull() || target.IsNull()) return;
  // A later alias for the same source replaces the earlier one.
  aliases_[RefStringToUtf8(source)] = target;
}

std::vector<ResourceTrafficStoreEntry*> ResourceTrafficStore::AllEntries() const {
  std::vector<ResourceTrafficStoreEntry*> all;
  all.reserve(entries_.size());
  for (const auto& [id, entry] : entries_) all.push_back(entry.get());
  return all;
}

void ResourceTrafficStore::Clear(const RefString& keep) {
  if (entries_.empty()) return;
  queue_.Release();
  current_total_ = 0;
  for (auto it = entries_.begin(); it != entries_.end();) {
    ResourceTrafficStoreEntry* entry = it->second.get();
    // Reset for dropped entries too, as another owner may keep one alive after its queue place is
    // gone.
    entry->queued = false;
    if (!keep.IsNull() && entry->loader_id == keep) {
      ++it;
    } else {
      it = entries_.erase(it);
    }
  }
  aliases_.clear();
}

}  // namespace engine
