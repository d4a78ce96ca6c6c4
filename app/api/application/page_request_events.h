// The application's events about a page's requests that a script answers: a login asked for by
// a server (kLoginEvent) and a certificate its server showed that failed the check
// (kCertificateErrorEvent). Each event carries the page's view object first and a reply function
// last; a listener that calls preventDefault() answers through the reply (now or later), and an
// event nobody prevented gets the default answer at once.
//
//   app.on('login', (event, view, request, info, reply) => {
//     event.preventDefault();
//     reply('user', 'secret');       // reply() or reply(1) cancels instead
//   });
//   app.on('certificate-error', (event, view, url, error, certificate, reply) => {
//     event.preventDefault();
//     reply(certificate.fingerprint === known);   // true loads the page anyway
//   });
//   app.on('select-client-certificate', (event, view, url, certificates, reply) => {
//     event.preventDefault();
//     reply(certificates[0]);         // reply(null) goes on without one
//   });
//
// A login for a request that comes from no live page view is cancelled without an event. The
// reply holds its own reference to the login request, so a listener may answer after the event
// has returned; only the first answer counts (the LoginRequest's own rule; a second call of a
// reply throws). An accepted certificate error stops the checks of that host's certificates in
// the page's partition. A server's request for a client certificate (kClientCertificateEvent)
// offers the certificates of the application's store (ApplicationObject); the chosen one is
// presented with its key, and the choice is kept for that host in the page's partition. A reply
// that is collected, or called with a certificate the store does not hold, fails the load.
// Main thread only.

#ifndef APP_API_APPLICATION_PAGE_REQUEST_EVENTS_H_
#define APP_API_APPLICATION_PAGE_REQUEST_EVENTS_H_

#include <memory>
#include <string>
#include <vector>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/script_exposed_object.h"
#include "app/api/network/login_request.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/loader/client_identity.h"
#include "runtime_base/loader/x509_certificate.h"
#include "runtime_base/page/hosted_page_contents.h"

namespace app {

inline constexpr char kLoginEvent[] = "login";
inline constexpr char kCertificateErrorEvent[] = "certificate-error";
inline constexpr char kClientCertificateEvent[] = "select-client-certificate";
inline constexpr char kClientCertificateReplyMessage[] = "Expected null or certificate object";

// The challenge as scripts see it: {isProxy, scheme, host, port, realm}.
base::ValueDictionary AuthChallengeToValue(const runtime_base::AuthChallengeRecord& challenge);

// The login reply: two strings log in with them as user name and password; anything else (a
// missing argument, a number) cancels the request.
void AnswerLogin(LoginRequest* request, ArgumentCursor* cursor);

// Emits kLoginEvent from `application` for `request` (see above); `details` describes the
// request and may be null.
void EmitLoginEvent(ScriptExposedObject* application, LoginRequest* request,
                    const base::ValueDictionary* details);

// Emits kCertificateErrorEvent from `application` for the load of `url` in `contents`: the view,
// the URL, the error's text, the certificate (null when unknown) and a reply taking a boolean.
// `*decide` is taken; an event nobody prevented refuses.
void EmitCertificateErrorEvent(ScriptExposedObject* application,
                               runtime_base::HostedPageContents* contents, const std::string& url,
                               int net_error,
                               const base::RefPtr<runtime_base::X509Certificate>& certificate,
                               base::Callback<void(bool)>* decide);

// The client-certificate reply: exactly two arguments, or null first, go on without a
// certificate; an object's `data` text (PEM) chooses the first certificate in it, when the
// store's `identities` hold it; any other first argument throws kClientCertificateReplyMessage.
// An answered `choose` ignores the call.
void AnswerClientCertificate(
    const std::vector<base::RefPtr<runtime_base::ClientIdentity>>& identities,
    runtime_base::ClientCertificateReply* choose, ArgumentCursor* cursor);

// Emits kClientCertificateEvent from `application` for `request` in `contents`: the view, the
// URL, the request's certificates and the reply. `reply` is taken; an event nobody prevented goes
// on with the first certificate, and one that cannot be raised (no wrapper, no view, no
// certificates) destroys the reply unanswered.
void EmitClientCertificateEvent(ScriptExposedObject* application,
                                runtime_base::HostedPageContents* contents,
                                const runtime_base::ClientCertificateRequest& request,
                                std::unique_ptr<runtime_base::ClientCertificateReply> reply);

}  // namespace app

#endif  // APP_API_APPLICATION_PAGE_REQUEST_EVENTS_H_
