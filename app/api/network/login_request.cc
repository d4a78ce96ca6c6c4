/*
 * Carries a login question from the network thread to thread 0 and one answer back. Create gathers
 * the request's details and posts them to DeliverLogin; Login or Cancel then posts SendCredentials
 * or SendCancel to the network thread, where request_ may be used. TestAndSetHandled lets a single
 * answer through, and a null request_ tells a queued answer that the request is gone or already
 * served. The posted tasks hold references, so the object is still there when they run.
 */
#include "app/api/network/login_request.h"

#include <memory>

#include "app/api/network/request_records.h"
#include "app/host/application_object.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/sync/held_lock.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

// On thread 0: tells the application, or cancels when there is none to tell.
void DeliverLogin(base::RefPtr<LoginRequest> request,
                  std::shared_ptr<std::unique_ptr<base::ValueDictionary>> details) {
  ApplicationObject* application = ApplicationObject::Current();
  if (application == nullptr) return request->Cancel();
  application->NotifyLogin(request.get(), std::move(*details));
}

}  // namespace

// The ids are copied now because the request may be gone when thread 0 asks for them; -1 stands
// for a request without a resource record.
LoginRequest::LoginRequest(base::RefPtr<runtime_base::AuthChallengeRecord> challenge,
                           runtime_base::UrlRequest* request)
    : challenge_(std::move(challenge)),
      request_(request),
      process_id_(request->resource_record() ? request->resource_record()->child_process_id : -1),
      frame_id_(request->resource_record() ? request->resource_record()->frame_id : -1) {}

base::RefPtr<LoginRequest> LoginRequest::Create(
    base::RefPtr<runtime_base::AuthChallengeRecord> challenge, runtime_base::UrlRequest* request) {
  base::RefPtr<LoginRequest> login(new LoginRequest(std::move(challenge), request));
  auto details = std::make_shared<std::unique_ptr<base::ValueDictionary>>(
      std::make_unique<base::ValueDictionary>());
  // Read here, on the network thread, because thread 0 must not touch the request.
  FillRequestBasics(details->get(), *request);
  if (!runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                      base::BindOnce(&DeliverLogin, login, std::move(details)))) {
    login->Cancel();  // No application thread to ask.
  }
  return login;
}

LoginRequest::~LoginRequest() {
  // Covers credentials whose answer task never ran.
  runtime_base::WipeText(&username_);
  runtime_base::WipeText(&password_);
}

bool LoginRequest::TestAndSetHandled() {
  // Test and set are one step under the lock, so of two threads answering at once just one gets
  // false and goes on.
  base::HeldLock held(&lock_);
  bool was_handled = handled_;
  handled_ = true;
  return was_handled;
}

void LoginRequest::Login(const std::u16string& username, const std::u16string& password) {
  if (TestAndSetHandled()) return;
  // Written before the post, so the task sees them; a later caller has already returned above and
  // cannot overwrite them.
  username_ = username;
  password_ = password;
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadIo, KILN_FROM_HERE,
      base::BindOnce(&LoginRequest::SendCredentials, base::RefPtr<LoginRequest>(this)));
}

void LoginRequest::Cancel() {
  if (TestAndSetHandled()) return;
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadIo, KILN_FROM_HERE,
      base::BindOnce(&LoginRequest::SendCancel, base::RefPtr<LoginRequest>(this)));
}

void LoginRequest::OnRequestGone() {
  TestAndSetHandled();
  // An answer posted before this still runs; the null pointer makes it skip the request.
  request_ = nullptr;
}

void LoginRequest::SendCredentials() {
  if (request_ != nullptr) {
    runtime_base::AuthCredentials credentials(username_, password_);
    runtime_base::UrlRequest* request = request_;
    // Cleared before the calls below, so nothing they lead to can reach the request through this
    // object again.
    request_ = nullptr;
    request->SetAuth(credentials);
    runtime_base::LoginHandlerRegistry::Get()->RequestDone(request);
  }
  // Handed over (or no longer wanted): the texts go now, not with the last reference.
  runtime_base::WipeText(&username_);
  runtime_base::WipeText(&password_);
}

void LoginRequest::SendCancel() {
  if (request_ == nullptr) return;
  runtime_base::UrlRequest* request = request_;
  request_ = nullptr;
  request->CancelAuth();
  runtime_base::LoginHandlerRegistry::Get()->RequestDone(request);
}

LoginRequestFactory& LoginRequestFactory::Get() {
  // Made on first use and never deleted, so the pointer given to the network stack stays valid
  // until the process ends.
  static LoginRequestFactory* factory = new LoginRequestFactory();
  return *factory;
}

base::RefPtr<runtime_base::LoginHandler> LoginRequestFactory::CreateLoginHandler(
    base::RefPtr<runtime_base::AuthChallengeRecord> challenge, runtime_base::UrlRequest* request) {
  // Only a page's requests are asked about: anything else gets the 401 response as it is.
  if (!request->resource_record()) return nullptr;
  return LoginRequest::Create(std::move(challenge), request);
}

}  // namespace app
