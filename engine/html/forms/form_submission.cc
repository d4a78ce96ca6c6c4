/*
 * Turns a form and its optional submitter into a FormSubmission: method, target, action URL,
 * entries and, for a POST, an encoded body. The form's attributes are read by UpdateFrom, and
 * Create lays the submitter's own attributes over a copy of them. ConstructEntryList then walks
 * the listed controls into a FormData, which ends up in the URL's query for a GET or in the body
 * for a POST. A dialog submission stops before any entries are gathered.
 */
#include "engine/html/forms/form_submission.h"

#include <string_view>

#include "engine/dom/events/event.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/ascii_case.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/fileapi/blob_file.h"
#include "engine/html/forms/button_element.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/image_input_behavior.h"
#include "engine/html/forms/input_behavior.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/select_element.h"
#include "engine/html/forms/text_area_element.h"

namespace engine {
namespace {

// Holds the attribute names that GetFormNames lacks; method, action and formaction are taken from
// there instead.
struct SubmissionNames {
  QualifiedName* enctype_attr;
  QualifiedName* target_attr;
  QualifiedName* accept_charset_attr;
  QualifiedName* formmethod_attr;
  QualifiedName* formenctype_attr;
  QualifiedName* formtarget_attr;
};

const SubmissionNames& Names() {
  static const SubmissionNames* const kNames = [] {
    auto* names = new SubmissionNames();
    names->enctype_attr = AttributeName("enctype");
    names->target_attr = AttributeName("target");
    names->accept_charset_attr = AttributeName("accept-charset");
    names->formmethod_attr = AttributeName("formmethod");
    names->formenctype_attr = AttributeName("formenctype");
    names->formtarget_attr = AttributeName("formtarget");
    return names;
  }();
  return *kNames;
}

std::string Utf8(const RefString& text) { return RefStringToUtf8(text); }

// Whether `control` is a submit button: a button of type submit, or an input of type submit or
// image.
bool IsSubmitButton(const FormControlElement& control) {
  // An input that answers false here is still judged by its type keyword below.
  if (control.CanBeSuccessfulSubmitButton()) return true;
  if (auto* input = dynamic_cast<const InputElement*>(&control)) {
    const RefString& type = input->type_keyword().string();
    return type.EqualsCString("submit") || type.EqualsCString("image");
  }
  return false;
}

// The entries `control` adds: none while disabled; a submit button only as the submitter.
void AppendControlEntries(FormControlElement& control, FormControlElement* submitter,
                          FormData* data) {
  // This comes before the submitter tests, so even a submitter adds nothing while it is disabled.
  if (control.IsDisabledFormControl()) return;
  if (auto* button = dynamic_cast<ButtonElement*>(&control)) {
    if (button != submitter) return;
    // The activated flag is on just for the append and then returns to its earlier value, so
    // building an entry list leaves the button's state as it was.
    const bool was_activated = button->IsActivatedSubmit();
    button->SetActivatedSubmit(true);
    button->AppendToFormData(data);
    button->SetActivatedSubmit(was_activated);
    return;
  }
  if (auto* area = dynamic_cast<TextAreaElement*>(&control)) {
    area->AppendToFormData(data);
    return;
  }
  if (auto* select = dynamic_cast<SelectElement*>(&control)) {
    select->AppendToFormData(data);
    return;
  }
  if (auto* input = dynamic_cast<InputElement*>(&control)) {
    // Submit and image inputs are settled inside this branch and never reach the
    // ContributesToFormData test below.
    if (IsSubmitButton(*input)) {
      if (input != submitter) return;
      // An image button gives the point its activation chose, never its value.
      if (auto* image = dynamic_cast<ImageInputBehavior*>(input->behavior())) {
        image->AppendSubmitterEntries(*data);
        return;
      }
      // The image case has already returned, so the empty-name rule here covers submit inputs: one
      // without a name adds no entry even as the submitter.
      RefString name = FormControlName(*input);
      if (!name.IsEmpty()) data->AppendString(name, input->ValueAttribute());
      return;
    }
    if (input->behavior()->ContributesToFormData()) input->behavior()->AddToFormData(*data);
  }
}

// `url` with `query` as its query (its fragment kept).
runtime_base::ParsedUrl WithQuery(const runtime_base::ParsedUrl& url, const std::string& query) {
  // The fragment is cut off first because a question mark after the hash belongs to the fragment,
  // not the query. With query "q=2", "/p?x=1#s?t" is split into "/p?x=1" and "#s?t", loses "?x=1",
  // and becomes "/p?q=2#s?t". An empty query still leaves a bare question mark.
  std::string text = url.text();
  std::string fragment;
  if (size_t hash = text.find('#'); hash != std::string::npos) {
    fragment = text.substr(hash);
    text.resize(hash);
  }
  if (size_t question = text.find('?'); question != std::string::npos) text.resize(question);
  return runtime_base::ParsedUrl(text + "?" + query + fragment);
}


}  // namespace

// A missing or unknown value means GET. The whole text must match apart from ASCII case: "POST"
// gives POST, while " post" with its leading space gives GET.
int32_t ParseFormMethod(const RefString& text) {
  if (text.IsNull()) return kFormMethodGet;
  if (EqualsIgnoringAsciiCase(text, "post")) return kFormMethodPost;
  if (EqualsIgnoringAsciiCase(text, "dialog")) return kFormMethodDialog;
  return kFormMethodGet;
}

// A missing or unknown value falls back to URL encoding, so the result is one of the three cases
// Create switches on.
int32_t ParseFormEncoding(const RefString& text) {
  if (text.IsNull()) return kFormEncodingUrlEncoded;
  if (EqualsIgnoringAsciiCase(text, "multipart/form-data")) return kFormEncodingMultipart;
  if (EqualsIgnoringAsciiCase(text, "text/plain")) return kFormEncodingPlainText;
  return kFormEncodingUrlEncoded;
}

// Overwrites all five values, so nothing from an earlier read survives. An absent method or
// enctype becomes its default.
void FormSubmissionAttributes::UpdateFrom(const FormElement& form) {
  method_ = ParseFormMethod(form.GetStoredAttribute(GetFormNames().method_attr));
  encoding_ = ParseFormEncoding(form.GetStoredAttribute(Names().enctype_attr));
  action_ = form.GetStoredAttribute(GetFormNames().action_attr);
  target_ = form.GetStoredAttribute(Names().target_attr);
  accept_charset_ = form.GetStoredAttribute(Names().accept_charset_attr);
}

// Each value is replaced only when the submitter has the attribute; the null test tells absent
// from present. A present but unknown value still overrides: formmethod="bogus" on a button turns
// a POST form into a GET. The accept-charset value always remains the form's.
void FormSubmissionAttributes::OverrideFrom(const FormControlElement& submitter) {
  RefString method = submitter.GetStoredAttribute(Names().formmethod_attr);
  if (!method.IsNull()) method_ = ParseFormMethod(method);
  RefString encoding = submitter.GetStoredAttribute(Names().formenctype_attr);
  if (!encoding.IsNull()) encoding_ = ParseFormEncoding(encoding);
  RefString action = submitter.GetStoredAttribute(GetFormNames().formaction_attr);
  if (!action.IsNull()) action_ = action;
  RefString target = submitter.GetStoredAttribute(Names().formtarget_attr);
  if (!target.IsNull()) target_ = target;
}

FormSubmission* FormSubmission::Create(FormElement& form,
                                       const FormSubmissionAttributes& attributes, Event* event,
                                       FormControlElement* submitter) {
  // The override goes into a copy, so the caller's attributes can serve a later submission with
  // another submitter.
  FormSubmissionAttributes copy = attributes;
  if (submitter != nullptr) copy.OverrideFrom(*submitter);

  auto* submission = MakeGarbageCollected<FormSubmission>();
  submission->form_ = &form;
  submission->event_ = event;
  submission->method_ = copy.method();
  submission->target_ = copy.target();
  if (submitter != nullptr) submission->result_ = submitter->ValueAttribute();
  // The result is never left null, whether there is no submitter or its value attribute is
  // missing.
  if (submission->result_.IsNull()) MakeRefString(&submission->result_, "");

  // The action: resolved against the document; an empty one is the document's own URL.
  Document* document = form.document();
  std::string action = Utf8(copy.action());
  if (document != nullptr) {
    submission->action_ = action.empty() ? runtime_base::ParsedUrl(document->url())
                                         : document->ResolveUrl(copy.action());
  }
  // Returning here leaves form_data_, the body and the content type unset, so code handling a
  // dialog submission must not expect entries.
  if (submission->method_ == kFormMethodDialog) return submission;

  // The entries, in the order of the listed controls, encoded in the first encoding the form
  // accepts that the engine knows (its labels as written), else its document's; an encoding
  // that cannot round-trip ASCII gives UTF-8.
  runtime_base::TextEncoding encoding =
      document != nullptr ? document->encoding_data().encoding : runtime_base::Utf8Encoding();
  const std::string accepted = Utf8(copy.accept_charset());
  // Labels are separated by ASCII whitespace only. For "x-none utf-8", the first pass looks up
  // positions 0 to 6; if that label is unknown, the scan resumes at 6, skips the space and looks
  // up 7 to 12.
  for (size_t at = 0; at < accepted.size();) {
    const size_t start = accepted.find_first_not_of(" \t\n\f\r", at);
    if (start == std::string::npos) break;
    size_t end = accepted.find_first_of(" \t\n\f\r", start);
    if (end == std::string::npos) end = accepted.size();
    runtime_base::TextEncoding named =
        runtime_base::FindTextEncoding(std::string_view(accepted).substr(start, end - start));
    if (named.IsValid()) {
      encoding = named;
      break;
    }
    at = end;
  }
  if (!encoding.IsValid() || !encoding.IsAsciiCompatible()) encoding = runtime_base::Utf8Encoding();
  // The encoding has to be settled by now, since FormData receives it at construction, before any
  // entry is added.
  submission->form_data_ = MakeGarbageCollected<FormData>(encoding);
  ConstructEntryList(form, submitter, submission->form_data_);

  // A GET ignores the form's enctype: its entries are URL-encoded into the query, and the body and
  // content type stay empty.
  if (submission->method_ == kFormMethodGet) {
    // A GET of a non-HTTP URL (mailto:, data:, javascript:) keeps its URL as it is.
    if (submission->action_.SchemeIs("http") || submission->action_.SchemeIs("https") ||
        submission->action_.SchemeIs("file")) {
      submission->action_ = WithQuery(
          submission->action_,
          submission->form_data_->EncodeFormData(runtime_base::FormEncodingType::kUrlEncoded)
              .FlattenBytes());
    }
    return submission;
  }
  // Only a POST gets this far, as the dialog and GET cases have returned. Each branch sets the
  // body together with its matching content type.
  switch (copy.encoding()) {
    case kFormEncodingUrlEncoded:
      submission->body_ =
          submission->form_data_->EncodeFormData(runtime_base::FormEncodingType::kUrlEncoded)
              .FlattenBytes();
      submission->content_type_ = "application/x-www-form-urlencoded";
      break;
    case kFormEncodingPlainText:
      submission->body_ =
          submission->form_data_->EncodeFormData(runtime_base::FormEncodingType::kPlainText)
              .FlattenBytes();
      submission->content_type_ = "text/plain";
      break;
    case kFormEncodingMultipart: {
      // The file entries' contents stay out: a submission carries its body as bytes.
      EncodedFormBody body = submission->form_data_->EncodeMultiPartFormData();
      submission->body_ = body.FlattenBytes();
      // The boundary is read from the same encoded body that was flattened, so the header names
      // the separator actually used in the bytes.
      submission->content_type_ = "multipart/form-data; boundary=" + body.boundary();
      break;
    }
  }
  return submission;
}

// Entries follow the order of AssociatedElements, which can include controls outside the form's
// subtree. Listed elements that are not form controls are skipped. A null submitter means no
// submit button contributes.
void ConstructEntryList(FormElement& form, FormControlElement* submitter, FormData* data) {
  for (Element* element : form.AssociatedElements()) {
    if (auto* control = dynamic_cast<FormControlElement*>(element))
      AppendControlEntries(*control, submitter, data);
  }
}

// Reports the garbage-collected objects the submission points to. A new member of that kind must
// be added here, or the collector could free it while the submission still refers to it.
void FormSubmission::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(form_data_);
  tracer->TraceMember(event_);
  tracer->TraceMember(form_);
}

}  // namespace engine
