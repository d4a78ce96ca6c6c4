// FormSubmissionAttributes and FormSubmission: what a form submission asks for, and the record
// one submission makes of it. The attributes are the form's own (method, action, target,
// enctype, accept-charset), overridden for one submission by the submitter's formmethod,
// formaction, formtarget and formenctype. The record holds the method, the action URL (for GET
// with the entries as its query), the target, the request body with its content type, the value a
// dialog gets, and the entry list the controls filled.
//
//   engine::FormSubmission* submission =
//       engine::FormSubmission::Create(*form, form->attributes(), event, submitter);
//   if (submission->method() == engine::kFormMethodDialog) ... submission->result();
//
// The record is collected (the form keeps a planned one until its submit event ends). Main
// thread only.

#ifndef ENGINE_HTML_FORMS_FORM_SUBMISSION_H_
#define ENGINE_HTML_FORMS_FORM_SUBMISSION_H_

#include <stdint.h>

#include <string>

#include "engine/heap/ref_string.h"
#include "engine/html/forms/form_data.h"
#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

class Event;
class FormControlElement;
class FormData;
class FormElement;

// Methods of a submission.
inline constexpr int32_t kFormMethodGet = 0;
inline constexpr int32_t kFormMethodPost = 1;
inline constexpr int32_t kFormMethodDialog = 2;

// Encodings of a POST body.
inline constexpr int32_t kFormEncodingUrlEncoded = 0;
inline constexpr int32_t kFormEncodingMultipart = 1;
inline constexpr int32_t kFormEncodingPlainText = 2;

// "get", "post" or "dialog" (any case) as a method; anything else (and null) is GET.
int32_t ParseFormMethod(const RefString& text);
// The two body types besides URL encoding (any case); anything else is URL encoding.
int32_t ParseFormEncoding(const RefString& text);

// The form's entries as a submission collects them, appended to `data`: the listed controls' in
// tree order, disabled ones left out, and among the buttons only `submitter`'s (null: none).
void ConstructEntryList(FormElement& form, FormControlElement* submitter, FormData* data);

class FormSubmissionAttributes {
 public:
  // Reads the form's method, enctype, action, target and accept-charset attributes.
  void UpdateFrom(const FormElement& form);
  // The same attributes of `submitter` (formmethod, formenctype, formaction, formtarget) where
  // the submitter has them.
  void OverrideFrom(const FormControlElement& submitter);

  int32_t method() const { return method_; }
  int32_t encoding() const { return encoding_; }
  const RefString& action() const { return action_; }
  const RefString& target() const { return target_; }
  const RefString& accept_charset() const { return accept_charset_; }

 private:
  int32_t method_ = kFormMethodGet;
  int32_t encoding_ = kFormEncodingUrlEncoded;
  RefString action_;
  RefString target_;
  RefString accept_charset_;
};

class FormSubmission {
 public:
  // The record of one submission of `form`: its controls' entries (disabled controls and those
  // without a name add none; a submit button only when it is the submitter), the method, action
  // and target of `attributes` with the submitter's overrides, and the body.
  static FormSubmission* Create(FormElement& form, const FormSubmissionAttributes& attributes,
                                Event* event, FormControlElement* submitter);

  void Trace(runtime_base::GcTracer* tracer) const;

  int32_t method() const { return method_; }
  // The resolved action; for GET its query is the entries.
  const runtime_base::ParsedUrl& action() const { return action_; }
  const RefString& target() const { return target_; }
  void ClearTarget() { target_ = RefString(); }
  // POST only: the body and its content type.
  const std::string& body() const { return body_; }
  const std::string& content_type() const { return content_type_; }
  // What a dialog method hands its dialog: the submitter's value (empty without submitter).
  const RefString& result() const { return result_; }
  // Null for a dialog submission, which collects no entries.
  const FormData* form_data() const { return form_data_; }
  Event* event() const { return event_; }
  FormElement* form() const { return form_; }

 private:
  int32_t method_ = kFormMethodGet;
  runtime_base::ParsedUrl action_;
  RefString target_;
  std::string body_;
  std::string content_type_;
  RefString result_;
  FormData* form_data_ = nullptr;
  Event* event_ = nullptr;
  FormElement* form_ = nullptr;
};


}  // namespace engine

#endif  // ENGINE_HTML_FORMS_FORM_SUBMISSION_H_
