// ValidationMessageClient: what the form controls ask of the page that shows the bubble with a
// control's validation message next to it. The page installs its client for the thread; without
// one (a page that shows no bubbles, a document without a page) no message is shown and
// reportValidity falls back to the console.
//
//   engine::SetValidationMessageClient(&client);   // by the page, at start-up
//   if (auto* client = engine::GetValidationMessageClient()) client->HideValidationMessage(c);
//
// The client outlives every control it is told about; the installer uninstalls it (null) before
// it goes. Main thread only.

#ifndef ENGINE_HTML_FORMS_VALIDATION_MESSAGE_CLIENT_H_
#define ENGINE_HTML_FORMS_VALIDATION_MESSAGE_CLIENT_H_

#include "engine/heap/ref_string.h"

namespace engine {

class Element;

// Text directions of the shown message.
enum class ValidationTextDirection : int { kLeftToRight = 0, kRightToLeft = 1 };

class ValidationMessageClient {
 public:
  virtual ~ValidationMessageClient() = default;
  // Shows `message` (never empty) for `anchor`, replacing any message shown for it.
  virtual void ShowValidationMessage(Element& anchor, const RefString& message,
                                     ValidationTextDirection message_direction,
                                     const RefString& sub_message,
                                     ValidationTextDirection sub_message_direction) = 0;
  virtual void HideValidationMessage(const Element& anchor) = 0;
  virtual bool IsValidationMessageVisible(const Element& anchor) const = 0;
};

// The thread's client (null: none); installing answers the previous one.
ValidationMessageClient* SetValidationMessageClient(ValidationMessageClient* client);
ValidationMessageClient* GetValidationMessageClient();

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_VALIDATION_MESSAGE_CLIENT_H_
