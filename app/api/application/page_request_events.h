// The application's events about a page's requests that a script answers: a login asked for by
// a server (kLoginEvent). Each event carries the page's view object first and a reply function
// last; a listener that calls preventDefault() answers through the reply (now or later), and an
// event nobody prevented gets the default answer at once.
//
//   app.on('login', (event, view, request, info, reply) => {
//     event.preventDefault();
//     reply('user', 'secret');       // reply() or reply(1) cancels instead
//   });
//
// A login for a request that comes from no live page view is cancelled without an event. The
// reply holds its own reference to the login request, so a listener may answer after the event
// has returned; only the first answer counts (the LoginRequest's own rule). Main thread only.

#ifndef APP_API_APPLICATION_PAGE_REQUEST_EVENTS_H_
#define APP_API_APPLICATION_PAGE_REQUEST_EVENTS_H_

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/script_exposed_object.h"
#include "app/api/network/login_request.h"
#include "base/values/value_dictionary.h"

namespace app {

inline constexpr char kLoginEvent[] = "login";

// The challenge as scripts see it: {isProxy, scheme, host, port, realm}.
base::ValueDictionary AuthChallengeToValue(const runtime_base::AuthChallengeInfo& challenge);

// The login reply: two strings log in with them as user name and password; anything else (a
// missing argument, a number) cancels the request.
void AnswerLogin(LoginRequest* request, ArgumentCursor* cursor);

// Emits kLoginEvent from `application` for `request` (see above); `details` describes the
// request and may be null.
void EmitLoginEvent(ScriptExposedObject* application, LoginRequest* request,
                    const base::ValueDictionary* details);

}  // namespace app

#endif  // APP_API_APPLICATION_PAGE_REQUEST_EVENTS_H_
