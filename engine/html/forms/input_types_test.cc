#include "engine/html/forms/input_types.h"

#include <gtest/gtest.h>

#include <string.h>
#include <v8.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/script_regexp.h"
#include "engine/bindings/startup/engine_instance_starter.h"
#include "engine/dom/names/dom_names.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/forms/test/form_test_support.h"

namespace engine {
namespace {

class InputTypesTest : public FormTest {
 protected:
  std::string ValueOf(InputElement* input) { return Utf8Of(input->Value()); }
};

TEST(InputTypeGrammarTest, FloatingPointNumbersAsMarkupWritesThem) {
  struct Case {
    const char16_t* text;
    bool valid;
  } cases[] = {
      {u"0", true},        {u"-1.5", true}, {u".5", true},  {u"1e3", true},       {u"1E-3", true},
      {u"-0.25e+2", true}, {u"", false},    {u"+1", false}, {u"1.", false},       {u"-", false},
      {u" 1", false},      {u"1 ", false},  {u"1e", false}, {u"e3", false},       {u"0x10", false},
      {u"1,5", false},     {u"--1", false}, {u".", false},  {u"Infinity", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    EXPECT_EQ(IsValidFloatingPointNumber(c.text), c.valid);
  }
}

TEST(InputTypeGrammarTest, EmailAddresses) {
  struct Case {
    const char16_t* text;
    bool valid;
  } cases[] = {
      {u"ada@example.org", true}, {u"a.b+c@x", true},      {u"o'neil@d-1.example", true},
      {u"@example.org", false},   {u"ada@", false},        {u"ada", false},
      {u"ada@-x.org", false},     {u"ada@x-.org", false},  {u"ada@x..org", false},
      {u"a da@x.org", false},     {u"ada@x_y.org", false}, {u"ada@x.org.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    EXPECT_EQ(IsValidEmailAddress(c.text), c.valid);
  }
  // A label may be 63 characters long, not 64.
  std::u16string label(63, u'a');
  EXPECT_TRUE(IsValidEmailAddress(u"x@" + label + u".org"));
  EXPECT_FALSE(IsValidEmailAddress(u"x@" + label + u"a.org"));
}

TEST(InputTypeGrammarTest, AbsoluteUrls) {
  struct Case {
    const char16_t* text;
    bool valid;
  } cases[] = {
      {u"https://a.test/", true},
      {u"http://a.test:8080/p?q#f", true},
      {u"mailto:ada@a.test", true},
      {u"file:///tmp/x", true},
      {u"kiln-app:settings", true},
      {u"data:text/plain,hi", true},
      {u"a.test", false},
      {u"/relative/path", false},
      {u"//a.test/", false},
      {u"http://", false},
      {u"http://a b/", false},
      {u"https://[::1/", false},
      {u"", false},
      {u"1http://a.test/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    EXPECT_EQ(IsValidAbsoluteUrl(c.text), c.valid);
  }
}

TEST_F(InputTypesTest, EachTypeSanitisesItsValue) {
  struct Case {
    FormAttributes attributes;
    const char* set;
    const char* value;
  } cases[] = {
      {{{"type", "text"}}, "a\r\nb\nc", "abc"},
      {{{"type", "search"}}, " x ", " x "},
      {{{"type", "email"}}, "  ada@example.org\n ", "ada@example.org"},
      {{{"type", "email"}, {"multiple", ""}}, " a@x , b@y ", "a@x,b@y"},
      {{{"type", "url"}}, " https://a.test/\r\n ", "https://a.test/"},
      {{{"type", "url"}}, "https://a.\ntest/ x", "https://a.test/ x"},
      {{{"type", "number"}}, "1e3", "1e3"},
      {{{"type", "number"}}, "abc", ""},
      {{{"type", "number"}}, " 4", ""},
      {{{"type", "number"}}, "+4", ""},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    InputElement* input = NewInput(c.attributes);
    input->SetValueFromScript(Str(c.set), &errors_);
    EXPECT_FALSE(errors_.HadError());
    EXPECT_EQ(ValueOf(input), c.value);
  }
  // The value attribute is sanitised on reading too.
  EXPECT_EQ(ValueOf(NewInput({{"type", "number"}, {"value", "x"}})), "");
}

TEST_F(InputTypesTest, CheckableTypesReadTheirAttributeOrOn) {
  InputElement* box = NewInput({{"type", "checkbox"}});
  EXPECT_EQ(ValueOf(box), "on");
  box->SetValueFromScript(Str("yes"), &errors_);
  EXPECT_EQ(Utf8Of(box->GetStoredAttribute(AttributeName("value"))), "yes");
  EXPECT_EQ(ValueOf(box), "yes");

  // Once script set the state, the attribute no longer does.
  InputElement* radio = NewInput({{"type", "radio"}, {"checked", ""}});
  EXPECT_TRUE(radio->checked());
  radio->SetCheckedFromScript(false);
  SetAttr(radio, "checked", "");
  EXPECT_FALSE(radio->checked());
}

TEST_F(InputTypesTest, ValidityConditionsOfTheTypes) {
  // A required field misses its value until it has one; read-only fields are not validated.
  InputElement* name = NewInput({{"required", ""}});
  EXPECT_TRUE(name->ValueMissing());
  name->SetValueFromScript(Str("Ada"), &errors_);
  EXPECT_FALSE(name->ValueMissing());
  EXPECT_FALSE(NewInput({{"required", ""}, {"readonly", ""}})->ValueMissing());

  InputElement* box = NewInput({{"type", "checkbox"}, {"required", ""}});
  EXPECT_TRUE(box->ValueMissing());
  box->SetCheckedFromScript(true);
  EXPECT_FALSE(box->ValueMissing());

  InputElement* mail = NewInput({{"type", "email"}, {"value", "nope"}});
  EXPECT_TRUE(mail->TypeMismatch());
  EXPECT_FALSE(mail->Valid());
  SetAttr(mail, "value", "");
  EXPECT_FALSE(mail->TypeMismatch());

  // A URL field wants an absolute URL; a relative one is a mismatch, the empty value is not.
  InputElement* address = NewInput({{"type", "url"}, {"value", "a.test/page"}});
  EXPECT_TRUE(address->TypeMismatch());
  EXPECT_FALSE(address->Valid());
  EXPECT_FALSE(address->behavior()->ValidationMessages().first.IsEmpty());
  address->SetValueFromScript(Str(" https://a.test/page "), &errors_);
  EXPECT_FALSE(address->TypeMismatch());
  address->SetValueFromScript(Str(""), &errors_);
  EXPECT_FALSE(address->TypeMismatch());
  // The check follows the type: the same value in a text field is no mismatch.
  address->SetValueFromScript(Str("a.test"), &errors_);
  EXPECT_TRUE(address->TypeMismatch());
  SetAttr(address, "type", "text");
  EXPECT_FALSE(address->TypeMismatch());

  // The number type's range and step come from its attributes.
  InputElement* number = NewInput({{"type", "number"}, {"min", "0"}, {"max", "10"}});
  number->SetValueFromScript(Str("11"), &errors_);
  EXPECT_TRUE(number->RangeOverflow());
  number->SetValueFromScript(Str("2.5"), &errors_);
  EXPECT_TRUE(number->StepMismatch());

  // Hidden, reset and button inputs are barred from validation.
  for (const char* type : {"hidden", "reset", "button"}) {
    SCOPED_TRACE(type);
    EXPECT_FALSE(NewInput({{"type", type}, {"required", ""}})->WillValidate());
  }
  EXPECT_TRUE(NewInput({{"type", "text"}})->WillValidate());
}

// A failed check's message names what the control wants: the kind of value of e-mail, URL and
// number fields, a box to check or a group to choose from; other types keep the shared texts.
TEST_F(InputTypesTest, ValidationMessagesNameTheControlsConstraint) {
  struct Case {
    const char* what;
    FormAttributes attributes;
    const char* message;
  } cases[] = {
      {"one address",
       {{"type", "email"}, {"value", "nope"}},
       "The value must be an e-mail address, such as name@example.com."},
      {"several addresses",
       {{"type", "email"}, {"multiple", ""}, {"value", "a@b.test, nope"}},
       "Each value must be an e-mail address; separate the addresses with commas."},
      {"a relative address",
       {{"type", "url"}, {"value", "a.test/page"}},
       "The value must be a whole web address, with its scheme (such as https:)."},
      {"a box to check", {{"type", "checkbox"}, {"required", ""}}, "This box must be checked."},
      {"a group to choose from",
       {{"type", "radio"}, {"name", "g"}, {"required", ""}},
       "One of these options must be chosen."},
      {"an empty text field", {{"required", ""}}, "This field must be filled in."},
      {"a valid address", {{"type", "email"}, {"value", "a@b.test"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputElement* input = NewInput(c.attributes);
    EXPECT_EQ(RefStringToUtf8(input->behavior()->ValidationMessages().first), c.message);
  }
}

TEST_F(InputTypesTest, NumberStepsByScript) {
  InputElement* input =
      NewInput({{"type", "number"}, {"min", "-100"}, {"step", "3"}, {"value", "3"}});
  input->behavior()->StepUp(1, &errors_);
  EXPECT_EQ(ValueOf(input), "5");
  input->behavior()->StepUp(-1, &errors_);
  EXPECT_EQ(ValueOf(input), "2");
  EXPECT_FALSE(errors_.HadError());
  EXPECT_DOUBLE_EQ(input->behavior()->ValueAsDouble(), 2);

  // Text fields and e-mail fields do not step.
  for (const char* type : {"text", "email", "checkbox"}) {
    SCOPED_TRACE(type);
    NewInput({{"type", type}})->behavior()->StepUp(1, &errors_);
    EXPECT_EQ(errors_.code(), 9);
    errors_.Clear();
  }
}

// The form fixture with a script engine instance of the engine's own, entered on the test's
// thread, so that patterns compile.
class InputPatternTest : public InputTypesTest {
 protected:
  void SetUp() override {
    InputTypesTest::SetUp();
    if (!base::HasCurrentTaskRunner()) loop_.emplace(base::TaskLoop::kTypeDefault);
    starter_ = std::make_unique<EngineInstanceStarter>();
    isolate_scope_.emplace(starter_->isolate());
  }
  void TearDown() override {
    isolate_scope_.reset();
    starter_.reset();
    InputTypesTest::TearDown();
    loop_.reset();
  }

 private:
  std::optional<base::TaskLoop> loop_;
  std::unique_ptr<EngineInstanceStarter> starter_;
  std::optional<v8::Isolate::Scope> isolate_scope_;
};

TEST_F(InputPatternTest, AValueMustMatchThePatternWhole) {
  struct Case {
    FormAttributes attributes;
    const char* value;
    bool mismatch;
  } cases[] = {
      // The whole value, not a part of it.
      {{{"pattern", "[a-z]+"}}, "abc", false},
      {{{"pattern", "[a-z]+"}}, "abc1", true},
      {{{"pattern", "[a-z]+"}}, "1abc", true},
      // Alternatives are anchored together: "ab" is the second one whole, "b" is neither.
      {{{"pattern", "a|ab"}}, "ab", false},
      {{{"pattern", "ab|a"}}, "b", true},
      // The empty value never mismatches; an empty pattern accepts only it.
      {{{"pattern", "[a-z]+"}}, "", false},
      {{{"pattern", ""}}, "x", true},
      {{}, "anything", false},
      // The unicode flag: property escapes work, '.' is one code point.
      {{{"pattern", "\\p{L}+"}}, "\xC3\xA9t\xC3\xA9", false},
      {{{"pattern", "."}}, "\xF0\x9F\x98\x80", false},
      // A pattern that does not compile matches everything, also one that would compile only
      // inside the anchoring group.
      {{{"pattern", "("}}, "x", false},
      {{{"pattern", "[b-a]"}}, "x", false},
      {{{"pattern", "a)|(b"}}, "zzz", false},
      // Every text field type has it; number, checkbox and hidden do not.
      {{{"type", "search"}, {"pattern", "[0-9]*"}}, "a", true},
      {{{"type", "tel"}, {"pattern", "[0-9]*"}}, "a", true},
      {{{"type", "password"}, {"pattern", "[0-9]*"}}, "a", true},
      {{{"type", "url"}, {"pattern", "https:.*"}}, "http://a.test/", true},
      {{{"type", "email"}, {"pattern", ".*@a\\.test"}}, "x@b.test", true},
      {{{"type", "email"}, {"pattern", ".*@a\\.test"}}, "x@a.test", false},
      {{{"type", "number"}, {"pattern", "x"}}, "5", false},
      {{{"type", "checkbox"}, {"pattern", "x"}}, "on", false},
      {{{"type", "hidden"}, {"pattern", "x"}}, "y", false},
      // With `multiple`, every address must match.
      {{{"type", "email"}, {"multiple", ""}, {"pattern", ".*@a\\.test"}},
       "x@a.test, y@b.test",
       true},
      {{{"type", "email"}, {"multiple", ""}, {"pattern", ".*@a\\.test"}},
       "x@a.test,y@a.test",
       false},
      // A match that takes too long to decide counts as a mismatch; the check returns.
      {{{"pattern", "(a+)+"}}, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!", true},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    InputElement* input = NewInput(c.attributes);
    RefString value;
    MakeRefStringFromUtf8(&value, c.value, strlen(c.value));
    input->SetValueFromScript(value, &errors_);
    EXPECT_FALSE(errors_.HadError());
    EXPECT_EQ(input->PatternMismatch(), c.mismatch);
    EXPECT_EQ(input->Valid(), !c.mismatch && !input->TypeMismatch());
  }
}

TEST_F(InputPatternTest, AMismatchGivesItsMessageWithTheTitleAndFollowsThePattern) {
  InputElement* code = NewInput({{"pattern", "[A-Z]{3}"}, {"title", "Three capitals"}});
  code->SetValueFromScript(Str("ab"), &errors_);
  auto [message, sub_message] = code->behavior()->ValidationMessages();
  EXPECT_EQ(Utf8Of(message), "The value does not have the form this field asks for.");
  EXPECT_EQ(Utf8Of(sub_message), "Three capitals");
  // A new pattern or a new value is checked afresh.
  SetAttr(code, "pattern", "[a-z]{2}");
  EXPECT_FALSE(code->PatternMismatch());
  code->SetValueFromScript(Str("abc"), &errors_);
  EXPECT_TRUE(code->PatternMismatch());
  RemoveAttr(code, "pattern");
  EXPECT_FALSE(code->PatternMismatch());
  EXPECT_TRUE(code->behavior()->ValidationMessages().first.IsEmpty());
}

// A pattern is compiled once, however many fields and checks use it; a new pattern compiles anew.
TEST_F(InputPatternTest, ChecksWithOnePatternCompileItOnce) {
  InputElement* first = NewInput({{"pattern", "[a-z]+"}});
  InputElement* second = NewInput({{"pattern", "[a-z]+"}});
  const uint64_t before = ScriptRegExp::CompileCountForTesting();
  for (const char* value : {"abc", "ab1", "x", "", "zz"}) {
    SCOPED_TRACE(value);
    first->SetValueFromScript(Str(value), &errors_);
    second->SetValueFromScript(Str(value), &errors_);
    EXPECT_EQ(first->PatternMismatch(), std::string_view(value) == "ab1");
    EXPECT_EQ(second->PatternMismatch(), first->PatternMismatch());
  }
  // The pattern alone (to see that it compiles by itself) and anchored.
  EXPECT_EQ(ScriptRegExp::CompileCountForTesting() - before, 2u);
  SetAttr(second, "pattern", "[0-9]+");
  EXPECT_TRUE(second->PatternMismatch());
  EXPECT_TRUE(second->PatternMismatch());
  EXPECT_EQ(ScriptRegExp::CompileCountForTesting() - before, 4u);
  // One that does not compile is not tried again either.
  SetAttr(first, "pattern", "(");
  EXPECT_FALSE(first->PatternMismatch());
  EXPECT_FALSE(first->PatternMismatch());
  EXPECT_EQ(ScriptRegExp::CompileCountForTesting() - before, 5u);
}

}  // namespace
}  // namespace engine
