/*
 * Carries one script request between two threads: calls made on the main thread become
 * network-thread tasks, and results travel back as tasks that call the Client. Create posts
 * Initialize, which builds the UrlRequest without starting it; WriteChunk starts it, so even a
 * request with no body needs one Write with is_last set. After that the stack's delegate calls
 * drive the redirect, challenge, response and read steps. Success, failure and cancellation meet
 * in ReleaseNetworkRequest, and the null network_request_ it leaves tells later tasks that nothing
 * is left to do.
 */
#include "app/api/network/native_network_request.h"

#include <cstring>
#include <utility>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "runtime_base/loader/load_timing.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/threads/host_threads.h"
#include "runtime_base/url/parsed_url.h"

namespace app {

// sizeof counts the terminating zero, hence the minus one. Rewording a message to another length
// stops the build until its number here is changed too.
static_assert(sizeof(NativeNetworkRequest::kShutDownMessage) - 1 == 38);
static_assert(sizeof(NativeNetworkRequest::kNoRequestMessage) - 1 == 35);
static_assert(sizeof(NativeNetworkRequest::kDataLostMessage) - 1 == 45);
static_assert(sizeof(NativeNetworkRequest::kRedirectRefusedMessage) - 1 == 61);
// The header spells the flag as a plain number; this ties it to the loader's constant, so the two
// cannot drift apart unnoticed.
static_assert(NativeNetworkRequest::kNoCookiesFlag == runtime_base::kLoadDoNotSendCookies);

namespace {

using runtime_base::kHostThreadIo;
using runtime_base::kHostThreadMain;

// The marker that keeps the application's own scheme handlers from answering a script's request.
const char kNoInterceptionMark = 0;

}  // namespace

// "HTTP/1.1 200 OK" gives 0x00010001, and "HTTP/2 200" has no dot, so its minor part stays 0 and
// the result is 0x00020000.
uint32_t NetworkResponseHead::version_word() const {
  // "HTTP/1.1 200 OK": the digits around the first '.' after the '/'.
  const std::string& line = headers_.status_line();
  size_t slash = line.find('/');
  if (slash == std::string::npos) return 0;
  uint32_t major = 0, minor = 0;
  size_t i = slash + 1;
  // Stopping once the value reaches 0x10000 keeps the sum far from overflow: the largest result is
  // 65535 * 10 + 9. A longer number is cut to its low 16 bits in the return.
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && major < 0x10000; ++i) {
    major = major * 10 + static_cast<uint32_t>(line[i] - '0');
  }
  if (i < line.size() && line[i] == '.') {
    for (++i; i < line.size() && line[i] >= '0' && line[i] <= '9' && minor < 0x10000; ++i) {
      minor = minor * 10 + static_cast<uint32_t>(line[i] - '0');
    }
  }
  return ((major & 0xffff) << 16) | (minor & 0xffff);
}

// The mark is the address, which stays the same for the whole run; the zero stored there carries
// no meaning.
const void* NativeNetworkRequestNoInterceptionMark() { return &kNoInterceptionMark; }

// One buffer serves every read of the request, which is why CopyAndPostBuffer copies the bytes out
// before the next read.
NativeNetworkRequest::NativeNetworkRequest(Client* client)
    : client_(client), read_buffer_(std::make_unique<char[]>(kReadSize)) {}

NativeNetworkRequest::~NativeNetworkRequest() {
  chunk_writer_.reset();
  network_request_.reset();
  if (getter_ != nullptr) getter_->RemoveShutdownObserver(this);
}

// Only missing arguments and a failed post give null. A URL that is present but does not parse
// still yields an object, and its failure arrives later as a request error.
base::RefPtr<NativeNetworkRequest> NativeNetworkRequest::Create(
    base::RefPtr<runtime_base::LazyRequestContextGetter> getter, const std::string& method,
    const std::string& url, const std::string& redirect_policy, Client* client) {
  if (getter == nullptr || url.empty() || client == nullptr) return nullptr;
  base::RefPtr<NativeNetworkRequest> request(new NativeNetworkRequest(client));
  // Initialize has to run before any WriteChunk: a write that found no UrlRequest would return
  // silently and the request would never start. The bound reference keeps the object alive until
  // the task has run.
  if (!runtime_base::PostTaskToThread(
          kHostThreadIo, KILN_FROM_HERE,
          base::BindOnce(&NativeNetworkRequest::Initialize, request, std::move(getter), method, url,
                         redirect_policy))) {
    return nullptr;
  }
  return request;
}

// Clearing the pointer takes effect at once, even for reports already queued, because PostReport's
// task looks at it only when it runs on this same thread.
void NativeNetworkRequest::Terminate() {
  client_ = nullptr;
  runtime_base::PostTaskToThread(kHostThreadIo, KILN_FROM_HERE,
                                 base::BindOnce(&NativeNetworkRequest::ReleaseNetworkRequest,
                                                base::RefPtr<NativeNetworkRequest>(this)));
}

// True means only that the task was queued. WriteChunk still drops the piece if the request has
// ended by then.
bool NativeNetworkRequest::Write(base::RefPtr<runtime_base::ByteBlock> chunk, bool is_last) {
  return runtime_base::PostTaskToThread(
      kHostThreadIo, KILN_FROM_HERE,
      base::BindOnce(&NativeNetworkRequest::WriteChunk, base::RefPtr<NativeNetworkRequest>(this),
                     std::move(chunk), is_last));
}

// Unlike Terminate this leaves the client set, so reports queued earlier are still delivered; the
// cancellation itself posts none.
void NativeNetworkRequest::Cancel() {
  runtime_base::PostTaskToThread(kHostThreadIo, KILN_FROM_HERE,
                                 base::BindOnce(&NativeNetworkRequest::CancelOnNetworkThread,
                                                base::RefPtr<NativeNetworkRequest>(this)));
}

bool NativeNetworkRequest::SetExtraHeader(const std::string& name, const std::string& value) {
  return runtime_base::PostTaskToThread(
      kHostThreadIo, KILN_FROM_HERE,
      base::BindOnce(&NativeNetworkRequest::ApplyExtraHeader,
                     base::RefPtr<NativeNetworkRequest>(this), name, value));
}

// Both texts must be non-empty: user "kiln" with an empty password cancels the authentication just
// as two empty texts do.
void NativeNetworkRequest::AnswerAuthentication(const std::u16string& user,
                                                const std::u16string& password) {
  base::RefPtr<NativeNetworkRequest> self(this);
  if (!user.empty() && !password.empty()) {
    runtime_base::PostTaskToThread(
        kHostThreadIo, KILN_FROM_HERE,
        base::BindOnce(&NativeNetworkRequest::SetCredentials, std::move(self), user, password));
    return;
  }
  runtime_base::PostTaskToThread(
      kHostThreadIo, KILN_FROM_HERE,
      base::BindOnce(&NativeNetworkRequest::CancelAuthentication, std::move(self)));
}

void NativeNetworkRequest::PostFollowRedirect() {
  runtime_base::PostTaskToThread(kHostThreadIo, KILN_FROM_HERE,
                                 base::BindOnce(&NativeNetworkRequest::FollowRedirect,
                                                base::RefPtr<NativeNetworkRequest>(this)));
}

void NativeNetworkRequest::PostRemoveExtraHeader(const std::string& name) {
  runtime_base::PostTaskToThread(kHostThreadIo, KILN_FROM_HERE,
                                 base::BindOnce(&NativeNetworkRequest::RemoveExtraHeader,
                                                base::RefPtr<NativeNetworkRequest>(this), name));
}

void NativeNetworkRequest::PostAddLoadFlags(int32_t flags) {
  runtime_base::PostTaskToThread(kHostThreadIo, KILN_FROM_HERE,
                                 base::BindOnce(&NativeNetworkRequest::AddLoadFlags,
                                                base::RefPtr<NativeNetworkRequest>(this), flags));
}

// The client is passed as the last argument, after whatever the caller bound. The result speaks of
// the posting alone, so it is true even for a report that is later dropped.
bool NativeNetworkRequest::PostReport(base::Callback<void(Client*)> report) {
  return runtime_base::PostTaskToThread(
      kHostThreadMain, KILN_FROM_HERE,
      base::BindOnce(
          [](const base::RefPtr<NativeNetworkRequest>& self, base::Callback<void(Client*)> report) {
            // A terminated request drops the reports still queued.
            if (self->client_ != nullptr) report.RunOnce(self->client_);
          },
          base::RefPtr<NativeNetworkRequest>(this), std::move(report)));
}

void NativeNetworkRequest::Initialize(base::RefPtr<runtime_base::LazyRequestContextGetter> getter,
                                      const std::string& method, const std::string& url,
                                      const std::string& redirect_policy) {
  redirect_policy_ = redirect_policy;
  getter_ = std::move(getter);
  // Registering before the checks below lets every early exit go through CancelWithError, whose
  // release step takes the observer off again.
  getter_->AddShutdownObserver(this);
  // A getter that is shutting down is not asked for a context; the null then ends the request with
  // the shutdown message.
  runtime_base::RequestContext* context =
      getter_->shutting_down() ? nullptr : getter_->GetContext();
  if (context == nullptr) return CancelWithError(kShutDownMessage, true);
  runtime_base::ParsedUrl parsed(url);
  if (!parsed.is_valid()) return CancelWithError(kNoRequestMessage, true);
  network_request_ = std::make_unique<runtime_base::UrlRequest>(context, std::move(parsed), this);
  network_request_->set_priority(2);
  // An empty method means GET. A method the UrlRequest does not accept ends the request here,
  // before anything was started.
  if (!network_request_->set_method(method.empty() ? std::string("GET") : method)) {
    return CancelWithError(kNoRequestMessage, true);
  }
  // The flag and the mark are set while the request is still idle, so they are in place when
  // WriteChunk starts it.
  network_request_->AddLoadFlags(kNoCookiesFlag);
  network_request_->SetMark(NativeNetworkRequestNoInterceptionMark());
  // The request starts with the body's first write (chunked) or its last (whole).
}

void NativeNetworkRequest::WriteChunk(const base::RefPtr<runtime_base::ByteBlock>& chunk,
                                      bool is_last) {
  if (network_request_ == nullptr) return;
  if (chunked_upload_) {
    // A missing writer marks the first write, the one that creates the stream, hands it to the
    // request and starts the transfer.
    bool first = chunk_writer_ == nullptr;
    if (first) {
      auto stream = std::make_unique<runtime_base::ChunkedUploadStream>(0);
      chunk_writer_ = stream->CreateWriter();
      network_request_->set_upload_stream(std::move(stream));
    }
    if (chunk != nullptr) {
      chunk_writer_->AppendData(chunk->data(), chunk->size(), is_last);
    } else if (is_last) {
      // A null last piece still has to close the stream, so an empty final append is made. A null
      // piece that is not the last appends nothing.
      chunk_writer_->AppendData(nullptr, 0, true);
    }
    // Starting after the append means the first piece is already in the stream when the request
    // begins; later writes only append.
    if (first) network_request_->Start();
    return;
  }
  // Whole-body mode gathers the pieces: writes of "ab", "cd" and a null last one send "abcd" as a
  // single upload.
  if (chunk != nullptr) {
    if (pending_upload_ == nullptr) pending_upload_ = std::make_shared<runtime_base::UploadData>();
    pending_upload_->AppendBytes(std::string(chunk->data(), chunk->size()));
  }
  if (!is_last) return;
  // With no piece written there is no upload to set, which is the normal path for a GET.
  if (pending_upload_ != nullptr) network_request_->set_upload(std::move(pending_upload_));
  network_request_->Start();
}

void NativeNetworkRequest::OnRedirectReceived(
    runtime_base::UrlRequest* request, const runtime_base::UrlRequest::RedirectRecord& redirect,
    bool* defer) {
  if (network_request_ == nullptr) return;
  // The request is ended here, so the client hears a request error and no redirect report.
  if (redirect_policy_ == kErrorPolicy) {
    network_request_->Cancel();
    return CancelWithError(kRedirectRefusedMessage, true);
  }
  // Under any other policy `defer` stays untouched and the client is not told of the redirect.
  // Under the manual one the request waits for FollowRedirect.
  if (redirect_policy_ != kManualPolicy) return;
  *defer = true;
  auto head = base::MakeRefCounted<NetworkResponseHead>(request->response_headers());
  PostReport(
      base::BindOnce([](int32_t status, const std::string& method, const std::string& url,
                        const base::RefPtr<NetworkResponseHead>& head,
                        Client* client) { client->OnRedirectReceived(status, method, url, head); },
                     static_cast<int32_t>(redirect.status_code), redirect.new_method,
                     redirect.new_url.text(), std::move(head)));
}

// The call was posted earlier, so the state is checked again: a request that has ended or holds no
// deferred redirect is left alone.
void NativeNetworkRequest::FollowRedirect() {
  if (network_request_ == nullptr || !network_request_->is_redirect_deferred() ||
      redirect_policy_ != kManualPolicy) {
    return;
  }
  network_request_->FollowDeferredRedirect();
}

// The challenge is not settled here. The client's answer comes back later as a task,
// SetCredentials or CancelAuthentication.
bool NativeNetworkRequest::OnAuthRequired(
    runtime_base::UrlRequest* request,
    const base::RefPtr<runtime_base::AuthChallengeRecord>& challenge) {
  PostReport(base::BindOnce([](const base::RefPtr<runtime_base::AuthChallengeRecord>& challenge,
                               Client* client) { client->OnAuthenticationRequired(challenge); },
                            challenge));
  return true;
}

void NativeNetworkRequest::OnResponseStarted(runtime_base::UrlRequest* request, int net_error) {
  if (network_request_ == nullptr) return;
  // A cancelled request reports nothing from here, so an error already posted by CancelWithError
  // is not followed by a second one.
  if (request->status() == runtime_base::UrlRequest::Status::kCanceled) return;
  if (net_error != runtime_base::kNetOk ||
      request->status() == runtime_base::UrlRequest::Status::kFailed) {
    // The code passed in wins; the request's own error is used only when that argument says OK but
    // the status is failed.
    int error = net_error != runtime_base::kNetOk ? net_error : request->net_error();
    return CancelWithError(runtime_base::NetErrorText(error), true);
  }
  auto head = base::MakeRefCounted<NetworkResponseHead>(request->response_headers());
  PostReport(base::BindOnce([](const base::RefPtr<NetworkResponseHead>& head,
                               Client* client) { client->OnResponseStarted(head); },
                            std::move(head)));
  // Reading begins after the head was posted, so the start report is queued ahead of the first
  // data.
  ReadResponse();
}

// A result available at once is handed on as if the stack had called back, so both cases share one
// path.
void NativeNetworkRequest::ReadResponse() {
  int count = network_request_->Read(read_buffer_.get(), kReadSize);
  if (count != runtime_base::kNetIoPending) OnReadCompleted(network_request_.get(), count);
}

void NativeNetworkRequest::OnReadCompleted(runtime_base::UrlRequest* request, int bytes_read) {
  // Reads that finish at once are handled here in a loop; a pending one comes back through the
  // stack's call. Every failure, also one of the first read, is taken from the read's result.
  while (network_request_ != nullptr) {
    if (bytes_read == runtime_base::kNetIoPending) return;
    // This code counts as a failure of the whole request; other negative results are reported as a
    // response that broke off.
    if (bytes_read == runtime_base::kNetInvalidHeader) {
      return CancelWithError(runtime_base::NetErrorText(bytes_read), true);
    }
    if (bytes_read < 0) return CancelWithError(runtime_base::NetErrorText(bytes_read), false);
    // Zero is the end of the body. Releasing the request right after the report keeps any further
    // read or error from following the completion.
    if (bytes_read == 0) {
      PostReport(base::BindOnce([](Client* client) { client->OnResponseCompleted(); }));
      return ReleaseNetworkRequest();
    }
    // Each read is posted separately: a 10000-byte body takes at least three reads, such as 4096,
    // 4096 and 1808 bytes.
    if (!CopyAndPostBuffer(bytes_read)) return CancelWithError(kDataLostMessage, false);
    bytes_read = network_request_->Read(read_buffer_.get(), kReadSize);
  }
}

// The main thread may run the report after read_buffer_ has been filled again, so it gets a block
// of its own with exactly `count` bytes.
bool NativeNetworkRequest::CopyAndPostBuffer(int count) {
  auto buffer = base::MakeRefCounted<runtime_base::ByteBlock>(static_cast<size_t>(count));
  std::memcpy(buffer->data(), read_buffer_.get(), static_cast<size_t>(count));
  return PostReport(base::BindOnce([](const base::RefPtr<runtime_base::ByteBlock>& buffer,
                                      Client* client) { client->OnResponseData(buffer); },
                                   std::move(buffer)));
}

// Once this returns the UrlRequest is gone, so callers must return without touching it. It also
// works before one exists, as Initialize's first checks need.
void NativeNetworkRequest::CancelWithError(const std::string& text, bool is_request_error) {
  if (network_request_ != nullptr) network_request_->Cancel();
  ReleaseNetworkRequest();
  PostReport(base::BindOnce([](const std::string& text, bool is_request_error,
                               Client* client) { client->OnRequestError(text, is_request_error); },
                            text, is_request_error));
}

void NativeNetworkRequest::CancelOnNetworkThread() {
  if (network_request_ != nullptr) network_request_->Cancel();
  ReleaseNetworkRequest();
}

// With getter_ cleared first, the release step inside CancelWithError skips the removal from the
// observer list.
void NativeNetworkRequest::OnContextShuttingDown() {
  // The observer list has dropped this object already. A request that is still under way is
  // told, so its script object is not left waiting for a report that never comes.
  getter_ = nullptr;
  if (network_request_ == nullptr) return;
  CancelWithError(kShutDownMessage, true);
}

// May run repeatedly, for instance on completion and again through Terminate, since the second run
// finds only null members. The writer goes before the request that was given its stream.
void NativeNetworkRequest::ReleaseNetworkRequest() {
  chunk_writer_.reset();
  network_request_.reset();
  if (getter_ != nullptr) {
    getter_->RemoveShutdownObserver(this);
    getter_ = nullptr;
  }
}

// The result is dropped on purpose of the signature: SetExtraHeader's caller learns only whether
// the task was posted.
void NativeNetworkRequest::ApplyExtraHeader(const std::string& name, const std::string& value) {
  if (network_request_ != nullptr) (void)network_request_->SetExtraHeader(name, value);
}

void NativeNetworkRequest::RemoveExtraHeader(const std::string& name) {
  if (network_request_ != nullptr) network_request_->RemoveExtraHeader(name);
}

void NativeNetworkRequest::AddLoadFlags(int32_t flags) {
  if (network_request_ != nullptr) network_request_->AddLoadFlags(flags);
}

void NativeNetworkRequest::SetCredentials(const std::u16string& user,
                                          const std::u16string& password) {
  // The request may have ended while the script was choosing its answer; the credentials are then
  // dropped.
  if (network_request_ == nullptr) return;
  runtime_base::AuthCredentials credentials(user, password);
  network_request_->SetAuth(credentials);
}

void NativeNetworkRequest::CancelAuthentication() {
  if (network_request_ != nullptr) network_request_->CancelAuth();
}

}  // namespace app
