// The authentication path of the network stack: a server's challenge (AuthChallengeRecord), the
// answer a user gives (AuthCredentials), the LoginHandler that carries the question to whoever
// answers it, the process-wide LoginHandlerFactory that makes handlers, and the
// LoginHandlerRegistry that pairs every waiting request with its handler.
//
//   class Factory : public runtime_base::LoginHandlerFactory {
//     base::RefPtr<LoginHandler> CreateLoginHandler(base::RefPtr<AuthChallengeRecord> challenge,
//                                                   UrlRequest* request) override {
//       return base::MakeRefCounted<MyLogin>(std::move(challenge), request);
//     }
//   };
//   runtime_base::SetLoginHandlerFactory(&factory);          // once, by the application host
//   // later, on the network thread, with the user's answer:
//   request->SetAuth(credentials);    // or request->CancelAuth();
//   runtime_base::LoginHandlerRegistry::Get()->RequestDone(request);
//
// When a response is 401 with a Basic challenge that the context's stored credentials do not
// answer (request_thread_services.h), or a 407 with one from the HTTP proxy the request went
// through (the challenge is_proxy, its stored credentials those of the proxy's origin and
// realm), and a factory is installed, the request drops
// the response, asks the factory for a handler and waits: SetAuth restarts the transfer with the
// credentials, CancelAuth fails the request with kNetAborted. A request that ends while it waits
// (cancelled or destroyed) tells the registry, which calls the handler's OnRequestGone. Without a
// factory, or for a scheme other than Basic, the 401 response is delivered as it is.
//
// Challenges are immutable and counted (any thread). Credentials wipe their texts when destroyed
// and are never logged. The factory slot may be set from any thread before requests run; the
// registry is locked, though
// every request call and its users belong to the network thread.

#ifndef RUNTIME_BASE_LOADER_LOGIN_HANDLER_H_
#define RUNTIME_BASE_LOADER_LOGIN_HANDLER_H_

#include <stdint.h>

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "base/memory/ref_counted_object.h"
#include "runtime_base/loader/http_exchange.h"

namespace runtime_base {

class ResponseHeaders;
class UrlRequest;

class AuthChallengeRecord final : public base::RefCountedObject {
 public:
  AuthChallengeRecord() = default;

  // The challenge comes from a proxy.
  bool is_proxy = false;
  std::string challenger_host;
  uint16_t challenger_port = 0;
  // As the server wrote it, e.g. "Basic".
  std::string scheme;
  std::string realm;

 private:
  ~AuthChallengeRecord() override = default;
};

// The realm of the first Basic challenge among the response's WWW-Authenticate headers (or the
// headers named `header`, such as a proxy's Proxy-Authenticate); false when there is none.
bool FindBasicChallenge(const ResponseHeaders& headers, std::string* scheme, std::string* realm,
                        std::string_view header = "WWW-Authenticate");

// A Digest challenge (MD5, the one algorithm answered): its realm, nonce, opaque text and whether
// it offers the "auth" quality of protection.
struct DigestChallenge {
  std::string scheme;
  std::string realm;
  std::string nonce;
  std::string opaque;
  bool qop_auth = false;
};
// The first Digest challenge with MD5 (or no algorithm) and a nonce among the headers named
// `header`; false when there is none.
bool FindDigestChallenge(const ResponseHeaders& headers, DigestChallenge* out,
                         std::string_view header = "WWW-Authenticate");

// Whether one of the response's challenges names the connection-based scheme ("NTLM",
// "Negotiate", any case).
bool OffersConnectionScheme(const ResponseHeaders& headers, ConnectionAuthScheme scheme);
// Whether a challenge of the scheme carries a token ("NTLM <token>"): the handshake goes on.
bool HasConnectionSchemeToken(const ResponseHeaders& headers, ConnectionAuthScheme scheme);
// Whether `host` is in a comma-separated host list: "*" (every host), "*.a.test", "*a.test" and
// ".a.test" (hosts ending so), or a host itself; case is ignored, blanks around entries too.
bool HostMatchesAllowList(std::string_view list, std::string_view host);

// Overwrites the characters of `text` with zeros, then empties it (its buffer stays allocated).
void WipeText(std::u16string* text);
void WipeText(std::string* text);

class AuthCredentials {
 public:
  AuthCredentials() = default;
  AuthCredentials(std::u16string username, std::u16string password)
      : username_(std::move(username)), password_(std::move(password)) {}
  AuthCredentials(const AuthCredentials&) = delete;
  AuthCredentials& operator=(const AuthCredentials&) = delete;
  ~AuthCredentials() { Wipe(); }

  const std::u16string& username() const { return username_; }
  const std::u16string& password() const { return password_; }
  // Zeros both texts.
  void Wipe();

 private:
  std::u16string username_;
  std::u16string password_;
};

class LoginHandler : public base::RefCountedObject {
 public:
  // The request ended before an answer was given; the handler must not touch it again.
  virtual void OnRequestGone() = 0;

 protected:
  ~LoginHandler() override = default;
};

class LoginHandlerFactory {
 public:
  virtual ~LoginHandlerFactory() = default;
  // A handler that will answer `request` later (never from inside this call), or null to deliver
  // the 401 response as it is.
  virtual base::RefPtr<LoginHandler> CreateLoginHandler(base::RefPtr<AuthChallengeRecord> challenge,
                                                        UrlRequest* request) = 0;
};

// The installed factory (not owned; null removes it) and the current one.
void SetLoginHandlerFactory(LoginHandlerFactory* factory);
LoginHandlerFactory* GetLoginHandlerFactory();

class LoginHandlerRegistry {
 public:
  // The network thread's registry (made on first use, kept for the process).
  static LoginHandlerRegistry* Get();

  // `request` waits for `handler`'s answer.
  void Add(UrlRequest* request, base::RefPtr<LoginHandler> handler);
  // The answer for `request` was given: the pairing is dropped.
  void RequestDone(UrlRequest* request);
  // `request` ended while it waited: its handler hears OnRequestGone, the pairing is dropped.
  void RequestGone(UrlRequest* request);
  // The handler waiting for `request`, or null.
  LoginHandler* HandlerFor(UrlRequest* request) const;
  size_t waiting_count() const;

 private:
  mutable std::mutex mutex_;
  std::map<UrlRequest*, base::RefPtr<LoginHandler>> waiting_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_LOGIN_HANDLER_H_
