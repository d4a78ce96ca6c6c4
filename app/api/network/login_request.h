// LoginRequest: the login handler the application host gives the network stack when a page's
// request meets an authentication challenge. It carries the question from the network thread
// (6) to the application's thread (0) as ApplicationObject::NotifyLogin with the request's
// details, and the answer back: Login restarts the request with the credentials, Cancel fails it.
//
//   runtime_base::SetLoginHandlerFactory(&app::LoginRequestFactory::Get());   // at start-up
//   // thread 0, from an ApplicationObserver::OnLogin:
//   request->Login(u"user", u"password");      // or request->Cancel();
//
// Exactly one answer counts: the first of Login, Cancel and OnRequestGone (the request ended
// first) marks the object handled under its lock, and later calls do nothing and post nothing.
// A posted answer that finds the request gone does nothing. The password is kept only until the
// answer task has handed it to the request; it is then overwritten with zeros. It is never logged.
//
// The object is counted atomically: the posted notification and answer tasks hold references,
// the last release destroys it and releases the challenge. It is made on the network thread; the
// answers may come from any thread (the script's, thread 0, in practice); the request pointer is
// used on the network thread only.

#ifndef APP_API_NETWORK_LOGIN_REQUEST_H_
#define APP_API_NETWORK_LOGIN_REQUEST_H_

#include <stdint.h>

#include <string>

#include "base/sync/lock_word.h"
#include "runtime_base/loader/login_handler.h"
#include "runtime_base/loader/url_request.h"

namespace app {

class LoginRequest final : public runtime_base::LoginHandler {
 public:
  // Makes the handler for `request` and posts the login notification to thread 0, or a cancel
  // when no application object exists there (network thread).
  static base::RefPtr<LoginRequest> Create(
      base::RefPtr<runtime_base::AuthChallengeRecord> challenge, runtime_base::UrlRequest* request);

  void Login(const std::u16string& username, const std::u16string& password);
  void Cancel();
  // runtime_base::LoginHandler:
  void OnRequestGone() override;

  // The handled flag before this call; it is set afterwards.
  bool TestAndSetHandled();

  const runtime_base::AuthChallengeRecord& challenge() const { return *challenge_; }
  int32_t process_id() const { return process_id_; }
  int32_t frame_id() const { return frame_id_; }

  // The password's storage, for tests that check it is wiped.
  const std::u16string& password_for_testing() const { return password_; }

 private:
  LoginRequest(base::RefPtr<runtime_base::AuthChallengeRecord> challenge,
               runtime_base::UrlRequest* request);
  ~LoginRequest() override;
  void SendCredentials();
  void SendCancel();

  bool handled_ = false;
  base::LockWord lock_;
  base::RefPtr<runtime_base::AuthChallengeRecord> challenge_;
  runtime_base::UrlRequest* request_;
  int32_t process_id_;
  int32_t frame_id_;
  // Written once by Login before the answer task is posted; read and wiped by that task.
  std::u16string username_;
  std::u16string password_;
};

// The factory of LoginRequests for the network stack. Only requests made for a page (those with
// a resource record) are asked about; the others get their 401 response as it is.
class LoginRequestFactory final : public runtime_base::LoginHandlerFactory {
 public:
  static LoginRequestFactory& Get();
  base::RefPtr<runtime_base::LoginHandler> CreateLoginHandler(
      base::RefPtr<runtime_base::AuthChallengeRecord> challenge,
      runtime_base::UrlRequest* request) override;
};

}  // namespace app

#endif  // APP_API_NETWORK_LOGIN_REQUEST_H_
