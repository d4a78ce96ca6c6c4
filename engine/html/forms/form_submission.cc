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
#include "engine/html/forms/input_behavior.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/select_element.h"
#include "engine/html/forms/text_area_element.h"

namespace engine {
namespace {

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

// Line breaks of an entry become CR LF (a lone CR or LF, and a CR LF pair, alike).
std::string NormalizeNewlines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

void AppendUrlEncoded(std::string* out, const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : NormalizeNewlines(text)) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
        c == '-' || c == '.' || c == '_') {
      out->push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out->push_back('+');
    } else {
      out->push_back('%');
      out->push_back(kHex[c >> 4]);
      out->push_back(kHex[c & 0xF]);
    }
  }
}

std::string EntryValue(const FormData::Entry& entry) {
  if (entry.file == nullptr) return Utf8(entry.value);
  const std::u16string& name = entry.file->name();
  RefString text = MakeRefString16(name.data(), static_cast<uint32_t>(name.size()));
  return Utf8(text);
}

// Whether `control` is a submit button: a button of type submit, or an input of type submit or
// image.
bool IsSubmitButton(const FormControlElement& control) {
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
  if (control.IsDisabledFormControl()) return;
  if (auto* button = dynamic_cast<ButtonElement*>(&control)) {
    if (button != submitter) return;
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
    if (IsSubmitButton(*input)) {
      if (input != submitter) return;
      RefString name = FormControlName(*input);
      if (!name.IsEmpty()) data->AppendString(name, input->ValueAttribute());
      return;
    }
    if (input->behavior()->ContributesToFormData()) input->behavior()->AddToFormData(*data);
  }
}

// `url` with `query` as its query (its fragment kept).
runtime_base::ParsedUrl WithQuery(const runtime_base::ParsedUrl& url, const std::string& query) {
  std::string text = url.text();
  std::string fragment;
  if (size_t hash = text.find('#'); hash != std::string::npos) {
    fragment = text.substr(hash);
    text.resize(hash);
  }
  if (size_t question = text.find('?'); question != std::string::npos) text.resize(question);
  return runtime_base::ParsedUrl(text + "?" + query + fragment);
}

// A multipart body with a boundary made from the entries' count and length, checked not to
// occur in any entry.
std::string EncodeMultipart(const FormData& data, std::string* boundary) {
  std::string mark = "----KilnFormBoundary";
  for (uint32_t attempt = 0;; ++attempt) {
    *boundary = mark + std::to_string(data.entries().size()) + "x" + std::to_string(attempt);
    bool clashes = false;
    for (const FormData::Entry& entry : data.entries()) {
      if (Utf8(entry.name).find(*boundary) != std::string::npos ||
          EntryValue(entry).find(*boundary) != std::string::npos) {
        clashes = true;
      }
    }
    if (!clashes) break;
  }
  std::string body;
  for (const FormData::Entry& entry : data.entries()) {
    body += "--" + *boundary + "\r\nContent-Disposition: form-data; name=\"";
    for (char c : NormalizeNewlines(Utf8(entry.name))) {
      body += c == '"'    ? std::string("%22")
              : c == '\r' ? "%0D"
              : c == '\n' ? "%0A"
                          : std::string(1, c);
    }
    body += "\"";
    if (entry.file != nullptr) {
      body += "; filename=\"" + EntryValue(entry) + "\"\r\nContent-Type: application/octet-stream";
    }
    body += "\r\n\r\n";
    if (entry.file == nullptr) body += NormalizeNewlines(Utf8(entry.value));
    body += "\r\n";
  }
  body += "--" + *boundary + "--\r\n";
  return body;
}

}  // namespace

int32_t ParseFormMethod(const RefString& text) {
  if (text.IsNull()) return kFormMethodGet;
  if (EqualsIgnoringAsciiCase(text, "post")) return kFormMethodPost;
  if (EqualsIgnoringAsciiCase(text, "dialog")) return kFormMethodDialog;
  return kFormMethodGet;
}

int32_t ParseFormEncoding(const RefString& text) {
  if (text.IsNull()) return kFormEncodingUrlEncoded;
  if (EqualsIgnoringAsciiCase(text, "multipart/form-data")) return kFormEncodingMultipart;
  if (EqualsIgnoringAsciiCase(text, "text/plain")) return kFormEncodingPlainText;
  return kFormEncodingUrlEncoded;
}

void FormSubmissionAttributes::UpdateFrom(const FormElement& form) {
  method_ = ParseFormMethod(form.GetStoredAttribute(GetFormNames().method_attr));
  encoding_ = ParseFormEncoding(form.GetStoredAttribute(Names().enctype_attr));
  action_ = form.GetStoredAttribute(GetFormNames().action_attr);
  target_ = form.GetStoredAttribute(Names().target_attr);
  accept_charset_ = form.GetStoredAttribute(Names().accept_charset_attr);
}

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
  FormSubmissionAttributes copy = attributes;
  if (submitter != nullptr) copy.OverrideFrom(*submitter);

  auto* submission = MakeGarbageCollected<FormSubmission>();
  submission->form_ = &form;
  submission->event_ = event;
  submission->method_ = copy.method();
  submission->target_ = copy.target();
  if (submitter != nullptr) submission->result_ = submitter->ValueAttribute();
  if (submission->result_.IsNull()) MakeRefString(&submission->result_, "");

  // The action: resolved against the document; an empty one is the document's own URL.
  Document* document = form.document();
  std::string action = Utf8(copy.action());
  if (document != nullptr) {
    submission->action_ = action.empty() ? runtime_base::ParsedUrl(document->url())
                                         : document->ResolveUrl(copy.action());
  }
  if (submission->method_ == kFormMethodDialog) return submission;

  // The entries, in the order of the listed controls.
  std::vector<Element*> controls = form.AssociatedElements();
  for (Element* element : controls) {
    if (auto* control = dynamic_cast<FormControlElement*>(element))
      AppendControlEntries(*control, submitter, &submission->form_data_);
  }

  if (submission->method_ == kFormMethodGet) {
    // A GET of a non-HTTP URL (mailto:, data:, javascript:) keeps its URL as it is.
    if (submission->action_.SchemeIs("http") || submission->action_.SchemeIs("https") ||
        submission->action_.SchemeIs("file")) {
      submission->action_ =
          WithQuery(submission->action_, EncodeFormDataAsUrlEncoded(submission->form_data_));
    }
    return submission;
  }
  switch (copy.encoding()) {
    case kFormEncodingUrlEncoded:
      submission->body_ = EncodeFormDataAsUrlEncoded(submission->form_data_);
      submission->content_type_ = "application/x-www-form-urlencoded";
      break;
    case kFormEncodingPlainText:
      submission->body_ = EncodeFormDataAsPlainText(submission->form_data_);
      submission->content_type_ = "text/plain";
      break;
    case kFormEncodingMultipart: {
      std::string boundary;
      submission->body_ = EncodeMultipart(submission->form_data_, &boundary);
      submission->content_type_ = "multipart/form-data; boundary=" + boundary;
      break;
    }
  }
  return submission;
}

void FormSubmission::Trace(runtime_base::GcTracer* tracer) const {
  form_data_.Trace(tracer);
  tracer->TraceMember(event_);
  tracer->TraceMember(form_);
}

std::string EncodeFormDataAsUrlEncoded(const FormData& data) {
  std::string out;
  for (const FormData::Entry& entry : data.entries()) {
    if (!out.empty()) out += '&';
    AppendUrlEncoded(&out, Utf8(entry.name));
    out += '=';
    AppendUrlEncoded(&out, EntryValue(entry));
  }
  return out;
}

std::string EncodeFormDataAsPlainText(const FormData& data) {
  std::string out;
  for (const FormData::Entry& entry : data.entries()) {
    out +=
        NormalizeNewlines(Utf8(entry.name)) + "=" + NormalizeNewlines(EntryValue(entry)) + "\r\n";
  }
  return out;
}

}  // namespace engine
