/*
 * Answers two kinds of host message: converting a document page by page, and looking up a name in
 * a registry shared by the process. A conversion starts with one message that loads the document
 * and stores the settings, goes on with one message for each page, and ends with a stop message
 * that frees the document. The settings and the renderer carry over between these messages, so the
 * start must come first. Lookups share only the registry, which has its own lock.
 */
#include "app/api/process/utility_message_handlers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <utility>
#include <vector>

#include "base/process/logging.h"
#include "runtime_base/ipc/message_dispatch.h"
#include "runtime_base/ipc/page_process_thread.h"
#include "runtime_base/threads/host_threads.h"
#include "runtime_base/ui/page_conversion.h"

namespace app {

namespace {

struct NameRegistry {
  std::mutex mutex;
  std::vector<NameRegistryEntry> entries;
};

// Allocated once and not deleted, so a thread that still uses the registry while the process exits
// does not meet a destroyed mutex.
NameRegistry& Registry() {
  static NameRegistry* registry = new NameRegistry;
  return *registry;
}

}  // namespace

// True tells that the type was known, not that the method behind it ran: a payload that cannot be
// read also ends in true.
bool DocumentConversionHandler::OnMessageReceived(const runtime_base::HostMessage& message) {
  switch (message.type()) {
    case StartConversionMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(StartConversionMessage, message, this,
                                 &DocumentConversionHandler::OnStartConversion);
      return true;
    case ConvertPageMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(ConvertPageMessage, message, this,
                                 &DocumentConversionHandler::OnConvertPage);
      return true;
    case StopConversionMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(StopConversionMessage, message, this,
                                 &DocumentConversionHandler::OnStopConversion);
      return true;
  }
  return false;
}

// A sender given at construction wins over the process's channel; with neither, the reply is
// dropped and the caller is not told.
void DocumentConversionHandler::Reply(std::unique_ptr<runtime_base::HostMessage> message) {
  runtime_base::HostMessageSender* sender =
      sender_ != nullptr ? sender_ : runtime_base::PageProcessThread::Get();
  if (sender != nullptr) sender->Send(std::move(message));
}

int32_t DocumentConversionHandler::LoadDocument(int descriptor) {
  struct stat info;
  if (descriptor < 0 || fstat(descriptor, &info) != 0 || info.st_size < 1 ||
      info.st_size > kMaxDocumentSize) {
    document_.clear();
    return 0;
  }
  document_.resize(static_cast<size_t>(info.st_size));
  // pread may give fewer bytes than asked, so the loop goes on from done. The explicit offset
  // reads from the start of the file wherever the descriptor's own position stands.
  size_t done = 0;
  while (done < document_.size()) {
    const ssize_t n = pread(descriptor, document_.data() + done, document_.size() - done,
                            static_cast<off_t>(done));
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done != document_.size()) return 0;
  std::string error;
  if (!renderer_.Load(document_, &error)) {
    KILN_LOG(base::kLogError) << "the document to convert cannot be used: " << error;
    document_.clear();
    return 0;
  }
  return renderer_.page_count();
}

void DocumentConversionHandler::OnStartConversion(TransferredFile& file,
                                                  const ConversionSettings& settings) {
  settings_ = settings;
  const int32_t pages = LoadDocument(file.descriptor());
  file = TransferredFile();  // closes the input
  Reply(std::make_unique<ConversionPageCountMessage>(runtime_base::kControlRoutingId, pages));
}

static bool WriteAllTo(int descriptor, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(descriptor, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void DocumentConversionHandler::OnConvertPage(int32_t page, TransferredFile& file) {
  const int32_t resolution = settings_.resolution > 0 ? settings_.resolution : 72;
  std::vector<uint8_t> metafile;
  float scale = 1.0f;
  std::string error;
  // The order matters: the page is drawn first, then the descriptor is checked, then the bytes are
  // written, so a page that fails to draw writes nothing.
  bool written = renderer_.RenderPage(page, settings_.area.width, settings_.area.height, resolution,
                                      &metafile, &scale, &error) &&
                 file.descriptor() >= 0 && WriteAllTo(file.descriptor(), metafile);
  if (!written) {
    if (!error.empty()) KILN_LOG(base::kLogWarning) << "page " << page << ": " << error;
    // The renderer may have set the fit's scale before the write failed, so it goes back to 1.
    scale = 1.0f;
  }
  // Let go before the reply is sent, so whoever gets the reply finds this side done with the
  // output.
  file = TransferredFile();
  Reply(std::make_unique<PageConvertedMessage>(runtime_base::kControlRoutingId, written, scale));
}

void DocumentConversionHandler::OnStopConversion() {
  renderer_.Close();
  document_.clear();
  // clear alone may keep the buffer; this asks the string to give back memory that can come to
  // almost 2 GiB.
  document_.shrink_to_fit();
}

void AddNameRegistryEntry(NameRegistryEntry entry) {
  NameRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.entries.push_back(std::move(entry));
}

void ClearNameRegistryForTesting() {
  NameRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.entries.clear();
}

bool LookUpRegisteredName(const std::string& name, std::vector<std::u16string>* first,
                          std::vector<std::u16string>* second) {
  std::vector<NameRegistryEntry> entries;
  {
    NameRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // The entries are copied under the lock and searched after it is released, so a long search
    // does not hold up a thread that adds entries.
    entries = registry.entries;
  }
  for (const NameRegistryEntry& entry : entries) {
    for (const RegisteredNameItem& item : entry.items) {
      if (item.name == name) {
        *first = item.first;
        *second = item.second;
        return true;
      }
    }
  }
  first->clear();
  second->clear();
  return false;
}

bool NameLookupHandler::OnMessageReceived(const runtime_base::HostMessage& message,
                                          runtime_base::HostMessageSender* replier) {
  if (message.type() != NameLookupMessage::kType) return false;
  NameLookupMessage::Params fields;
  if (!message.is_sync() || !NameLookupMessage::Read(message, &fields)) {
    message.set_dispatch_error();
    // Only a sync message has a sender waiting for an answer, so only that one gets the error
    // reply; any other is just marked.
    if (message.is_sync()) replier->Send(runtime_base::MakeErrorReply(message));
    return true;
  }
  std::vector<std::u16string> first, second;
  const bool found = LookUpRegisteredName(std::get<0>(fields), &first, &second);
  auto reply = runtime_base::MakeReply(message);
  NameLookupMessage::WriteReply(reply.get(), found, first, second);
  replier->Send(std::move(reply));
  return true;
}

int32_t NameLookupFilter::ChooseThread(const runtime_base::HostMessage&) const {
  return runtime_base::kHostThreadMain;
}

int32_t NameLookupFilter::OnMessageReceived(const runtime_base::HostMessage& message,
                                            runtime_base::HostMessageSender* reply_channel) {
  return handler_.OnMessageReceived(message, reply_channel) ? 0 : 1;
}

}  // namespace app
