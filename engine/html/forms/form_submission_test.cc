#include "engine/html/forms/form_submission.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/html/forms/button_element.h"
#include "engine/html/forms/test/form_test_support.h"
#include "engine/html/forms/text_area_element.h"

namespace engine {
namespace {

class FormSubmissionTest : public FormTest {
 protected:
  // A form with a named text field, a text area, a disabled field, an unnamed field and two
  // submit buttons, appended to the fixture's root.
  FormElement* FilledForm(FormAttributes attributes) {
    FormElement* form = Append(Root(), NewForm(attributes));
    Append(form, NewInput({{"name", "q"}, {"value", "a b&c=d"}}));
    TextAreaElement* area = Append(form, TextAreaElement::Create(*document()));
    SetAttr(area, "name", "note");
    area->SetValue(Str("one\ntwo"), ValueChangeEventBehavior::kNone,
                   TextFieldSelectionBehavior::kSetSelectionToEnd);
    Append(form, NewInput({{"name", "off"}, {"value", "x"}, {"disabled", ""}}));
    Append(form, NewInput({{"value", "unnamed"}}));
    first_ = Append(form, ButtonElement::Create(*document()));
    SetAttr(first_, "name", "via");
    SetAttr(first_, "value", "first");
    second_ = Append(form, ButtonElement::Create(*document()));
    SetAttr(second_, "name", "via");
    SetAttr(second_, "value", "second");
    return form;
  }
  FormSubmission* Submit(FormElement* form, FormControlElement* submitter) {
    form->attributes().UpdateFrom(*form);
    return FormSubmission::Create(*form, form->attributes(), nullptr, submitter);
  }
  ButtonElement* first_ = nullptr;
  ButtonElement* second_ = nullptr;
};

// GET puts the entries in the query (replacing the action's own, keeping its fragment); only the
// submitter among the buttons adds its entry; disabled and unnamed controls add none.
TEST_F(FormSubmissionTest, GetEncodesTheEntriesIntoTheQuery) {
  FormElement* form = FilledForm({{"action", "https://a.example/s?old=1#top"}});
  FormSubmission* submission = Submit(form, second_);
  EXPECT_EQ(submission->method(), kFormMethodGet);
  EXPECT_EQ(submission->action().text(),
            "https://a.example/s?q=a+b%26c%3Dd&note=one%0D%0Atwo&via=second#top");
  EXPECT_TRUE(submission->body().empty());
  EXPECT_EQ(Utf8Of(submission->result()), "second");
}

// The submitter's formmethod, formenctype and formaction win over the form's; the body takes the
// encoding asked for.
TEST_F(FormSubmissionTest, PostBodiesByEncoding) {
  struct Case {
    const char* enctype;
    const char* content_type_prefix;
    const char* body_part;
  } cases[] = {
      {nullptr, "application/x-www-form-urlencoded", "q=a+b%26c%3Dd&note=one%0D%0Atwo&via=first"},
      {"TEXT/plain", "text/plain", "q=a b&c=d\r\nnote=one\r\ntwo\r\nvia=first\r\n"},
      {"multipart/form-data", "multipart/form-data; boundary=",
       "Content-Disposition: form-data; name=\"note\"\r\n\r\none\r\ntwo\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enctype ? c.enctype : "(none)");
    FormElement* form = FilledForm({{"action", "/ignored"}, {"method", "get"}});
    SetAttr(first_, "formmethod", "POST");
    SetAttr(first_, "formaction", "/posted");
    if (c.enctype) SetAttr(first_, "formenctype", c.enctype);
    FormSubmission* submission = Submit(form, first_);
    EXPECT_EQ(submission->method(), kFormMethodPost);
    EXPECT_NE(submission->action().text().find("/posted"), std::string::npos);
    EXPECT_EQ(submission->content_type().rfind(c.content_type_prefix, 0), 0u);
    EXPECT_NE(submission->body().find(c.body_part), std::string::npos) << submission->body();
    Root()->RemoveChildren();
  }
}

// A multipart body closes with its boundary, which the content type names.
TEST_F(FormSubmissionTest, MultipartBodiesCloseWithTheirBoundary) {
  FormElement* form = FilledForm({{"method", "post"}, {"enctype", "multipart/form-data"}});
  FormSubmission* submission = Submit(form, nullptr);
  const std::string boundary =
      submission->content_type().substr(std::string("multipart/form-data; boundary=").size());
  ASSERT_FALSE(boundary.empty());
  const std::string& body = submission->body();
  EXPECT_EQ(body.rfind("--" + boundary + "\r\n", 0), 0u) << body;
  EXPECT_EQ(body.substr(body.size() - boundary.size() - 6), "--" + boundary + "--\r\n");
}

// The entries take the first encoding of accept-charset that the engine knows; without one, or
// with one that does not keep ASCII as it is, the document's (here UTF-8).
TEST_F(FormSubmissionTest, AcceptCharsetChoosesTheEncoding) {
  struct Case {
    const char* accept;
    const char* query;
  } cases[] = {
      {"no-such-thing latin1 utf-8", "q=%E9"},
      {"UTF-8", "q=%C3%A9"},
      {"utf-16le", "q=%C3%A9"},
      {"", "q=%C3%A9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accept);
    FormElement* form = Append(Root(), NewForm({{"action", "https://a.example/s"},
                                                {"accept-charset", c.accept}}));
    Append(form, NewInput({{"name", "q"}, {"value", "\xE9"}}));  // one Latin-1 character
    FormSubmission* submission = Submit(form, nullptr);
    EXPECT_EQ(submission->action().text(), std::string("https://a.example/s?") + c.query);
    Root()->RemoveChildren();
  }
}

TEST_F(FormSubmissionTest, MethodAndEncodingKeywords) {
  EXPECT_EQ(ParseFormMethod(Str("DiaLog")), kFormMethodDialog);
  EXPECT_EQ(ParseFormMethod(Str("put")), kFormMethodGet);
  EXPECT_EQ(ParseFormMethod(RefString()), kFormMethodGet);
  EXPECT_EQ(ParseFormEncoding(Str("Multipart/Form-Data")), kFormEncodingMultipart);
  EXPECT_EQ(ParseFormEncoding(Str("text/html")), kFormEncodingUrlEncoded);
}

}  // namespace
}  // namespace engine
