#include "app/api/printing/page_converter.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/process/logging.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/ipc/message_codecs.h"
#include "runtime_base/process/child_process_host.h"
#include "runtime_base/process/process_types.h"

namespace app {

namespace {

// An anonymous memory file: temporary, and gone with its last descriptor.
int MakeMemoryFile(const char* name) { return memfd_create(name, MFD_CLOEXEC); }

bool WriteAll(int descriptor, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(descriptor, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return lseek(descriptor, 0, SEEK_SET) == 0;
}

// A child process of the auxiliary type, over its host.
class ChildConverterConnection final : public ConverterConnection,
                                       private runtime_base::ChildProcessHost::Observer {
 public:
  ChildConverterConnection() : host_(runtime_base::kAuxiliaryProcessType, this) {}
  bool Launch() { return host_.Launch(); }

  void SetClient(Client* client) override { client_ = client; }
  bool Send(std::unique_ptr<runtime_base::HostMessage> message) override {
    if (gone_) return false;
    return host_.Send(std::move(message));
  }

 private:
  void OnChildMessage(runtime_base::ChildProcessHost* host,
                      const runtime_base::HostMessage& message) override {
    if (client_ != nullptr) client_->OnConverterMessage(message);
  }
  void OnChildExited(runtime_base::ChildProcessHost* host, int exit_code) override {
    gone_ = true;
    if (client_ != nullptr) client_->OnConverterGone();
  }

  runtime_base::ChildProcessHost host_;
  Client* client_ = nullptr;
  bool gone_ = false;
};

}  // namespace

std::unique_ptr<ConverterConnection> LaunchConverterProcess() {
  auto connection = std::make_unique<ChildConverterConnection>();
  if (!connection->Launch()) {
    KILN_LOG(base::kLogError) << "the page converter process cannot be started";
    return nullptr;
  }
  return connection;
}

ConvertedPage::ConvertedPage(int descriptor) : descriptor_(descriptor) {
  KILN_CHECK(descriptor_ >= 0, "a converted page needs its file");
}

ConvertedPage::~ConvertedPage() {
  if (descriptor_ >= 0) close(descriptor_);
}

bool ConvertedPage::Load(win::EnhancedMetafile* out, std::string* error) const {
  struct stat info;
  if (descriptor_ < 0 || fstat(descriptor_, &info) != 0 || info.st_size < 1) {
    *error = "the page file is empty";
    return false;
  }
  if (info.st_size > (int64_t{1} << 31)) {
    *error = "the page file is too large";
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        pread(descriptor_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done != bytes.size()) {
    *error = "the page file is cut short";
    return false;
  }
  return out->Parse(bytes, error);
}

bool ConvertedPage::Play(win::HDC dc, const win::RECT& target) {
  win::EnhancedMetafile metafile;
  std::string error;
  if (!Load(&metafile, &error)) {
    KILN_LOG(base::kLogError) << "a converted page cannot be played: " << error;
    return false;
  }
  return metafile.Play(dc, target);
}

bool ConvertedPage::PlayOnce(win::HDC dc, const win::RECT& target) {
  const bool played = Play(dc, target);
  close(descriptor_);
  descriptor_ = -1;
  return played;
}

std::unique_ptr<PageConverter> StartPageConverter(std::string document,
                                                  const PageRenderSettings& settings,
                                                  std::unique_ptr<ConverterConnection> connection,
                                                  base::Callback<void(int32_t)> start_completion) {
  std::unique_ptr<PageConverter> converter(new PageConverter);
  converter->client_ = base::MakeRefCounted<PageConversionClient>(
      converter->weak_links_.GetWeakLink(), settings, std::move(connection));
  converter->client_->Start(std::move(document), std::move(start_completion));
  return converter;
}

PageConverter::~PageConverter() {
  client_->Stop();
  weak_links_.Invalidate();
  client_ = nullptr;
}

void PageConverter::GetPage(int32_t page_number, PageCallback completion) {
  client_->RequestPage(page_number, std::move(completion));
}

PageConversionClient::PageConversionClient(base::WeakLink<PageConverter> converter,
                                           const PageRenderSettings& settings,
                                           std::unique_ptr<ConverterConnection> connection)
    : converter_(std::move(converter)), settings_(settings), connection_(std::move(connection)) {
  if (connection_ != nullptr) connection_->SetClient(this);
}

PageConversionClient::~PageConversionClient() {
  if (connection_ != nullptr) connection_->SetClient(nullptr);
  for (PendingPageRequest& request : pending_) {
    if (request.descriptor >= 0) close(request.descriptor);
  }
}

void PageConversionClient::PostToConverterOwner(base::Callback<void()> task) {
  // Completions run later, on this thread, and only while the converter exists.
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE, base::BindOnce(
                          [](base::WeakLink<PageConverter> converter, base::Callback<void()> task) {
                            if (converter) task.RunOnce();
                          },
                          converter_, std::move(task)));
}

bool PageConversionClient::SendToConverter(std::unique_ptr<runtime_base::HostMessage> message) {
  return connection_ != nullptr && connection_->Send(std::move(message));
}

void PageConversionClient::Start(std::string document, base::Callback<void(int32_t)> completion) {
  start_completion_ = std::move(completion);
  const int descriptor = MakeMemoryFile("print-document");
  if (descriptor < 0 || !WriteAll(descriptor, document)) {
    KILN_LOG(base::kLogError) << "the document to print cannot be written for conversion";
    if (descriptor >= 0) close(descriptor);
    return Fail();
  }
  runtime_base::TransferredFile file(descriptor);
  if (!SendToConverter(std::make_unique<StartConversionMessage>(runtime_base::kControlRoutingId,
                                                                file, settings_))) {
    Fail();
  }
}

void PageConversionClient::RequestPage(int32_t page_number,
                                       PageConverter::PageCallback completion) {
  pending_.push_back({std::move(completion), page_number, -1});
  if (connection_ == nullptr) return Fail();
  PendingPageRequest& request = pending_.back();
  request.descriptor = MakeMemoryFile("print-page");
  if (request.descriptor < 0) return Fail();
  runtime_base::TransferredFile file(dup(request.descriptor));
  if (!SendToConverter(std::make_unique<ConvertPageMessage>(runtime_base::kControlRoutingId,
                                                            page_number, file))) {
    Fail();
  }
}

void PageConversionClient::Stop() {
  SendToConverter(std::make_unique<StopConversionMessage>(runtime_base::kControlRoutingId));
}

void PageConversionClient::OnConverterMessage(const runtime_base::HostMessage& message) {
  base::RefPtr<PageConversionClient> hold(this);
  switch (message.type()) {
    case ConversionPageCountMessage::kType: {
      ConversionPageCountMessage::Params fields;
      if (!ConversionPageCountMessage::Read(message, &fields)) {
        KILN_LOG(base::kLogError) << "the converter's page count does not read; dropped";
        return;
      }
      return OnPageCount(std::get<0>(fields));
    }
    case PageConvertedMessage::kType: {
      PageConvertedMessage::Params fields;
      if (!PageConvertedMessage::Read(message, &fields)) {
        KILN_LOG(base::kLogError) << "the converter's page answer does not read; dropped";
        return;
      }
      return OnPageDone(std::get<0>(fields), std::get<1>(fields));
    }
    case FontPreloadMessage::kType: {
      FontPreloadMessage::Params fields;
      // The fonts of this desktop are read by the converter itself: a readable request is
      // answered at once, an unreadable one with the error reply.
      const bool read = FontPreloadMessage::Read(message, &fields);
      if (connection_ != nullptr) {
        connection_->Send(read ? runtime_base::MakeReply(message)
                               : runtime_base::MakeErrorReply(message));
      }
      return;
    }
  }
  KILN_LOG(base::kLogWarning) << "the converter sent message " << message.type()
                              << ", which it may not; dropped";
}

void PageConversionClient::OnConverterGone() {
  base::RefPtr<PageConversionClient> hold(this);
  Fail();
}

void PageConversionClient::OnPageCount(int32_t count) {
  if (!start_completion_) return Fail();
  if (count < 0) count = 0;
  PostToConverterOwner(base::BindOnce(
      [](base::Callback<void(int32_t)> completion, int32_t count) { completion.RunOnce(count); },
      std::move(start_completion_), count));
  start_completion_ = nullptr;
}

void PageConversionClient::OnPageDone(bool success, float scale) {
  if (pending_.empty()) return Fail();
  PendingPageRequest request = std::move(pending_.front());
  pending_.pop_front();
  std::unique_ptr<ConvertedPage> page;
  if (success) {
    if (request.descriptor < 0) {
      pending_.push_front(std::move(request));
      return Fail();
    }
    page = std::make_unique<ConvertedPage>(request.descriptor);
  } else if (request.descriptor >= 0) {
    close(request.descriptor);
  }
  PostToConverterOwner(base::BindOnce(
      [](PageConverter::PageCallback completion, int32_t number, float scale,
         std::unique_ptr<ConvertedPage> page) {
        completion.RunOnce(number, scale, std::move(page));
      },
      std::move(request.completion), request.page_number, scale, std::move(page)));
}

void PageConversionClient::Fail() {
  if (failing_) return;
  failing_ = true;
  if (start_completion_) OnPageCount(0);
  while (!pending_.empty()) {
    pending_.front().descriptor =
        pending_.front().descriptor >= 0 ? (close(pending_.front().descriptor), -1) : -1;
    OnPageDone(false, 0);
  }
  if (connection_ != nullptr) {
    // The connection may be telling us of its end right now: it goes once that call is over.
    connection_->SetClient(nullptr);
    base::GetCurrentTaskRunner()->PostTask(
        KILN_FROM_HERE,
        base::BindOnce([](std::unique_ptr<ConverterConnection>) {}, std::move(connection_)));
  }
  failing_ = false;
}

}  // namespace app
