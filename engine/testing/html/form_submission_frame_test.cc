// Form submission and reset in a shown page: which submissions navigate (validation, novalidate
// and formnovalidate, a submit() inside a cancelled submit event), the unconnected form's
// warning, implicit submission, the dialog method, and resets that are cancelled or nested.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/proxy_frame.h"
#include "engine/heap/gc_collection.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/window_object.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class FormSubmissionFrameTest : public RenderedFrameTest {
 protected:
  void Show(const std::string& html) {
    navigations_.clear();
    ShowPage("<!doctype html>" + html);
    frame_->client().navigate = [this](const HyperlinkLoadRequest& request) {
      navigations_.push_back(request.request.url);
      return true;
    };
  }
  FormElement* Form(const char* id) {
    return dynamic_cast<FormElement*>(frame_->document()->GetElementById(InternedString(id)));
  }
  std::vector<std::string> navigations_;
};

// A required empty field stops a button's submission unless the form or the button skips
// validation.
TEST_F(FormSubmissionFrameTest, ValidationStopsSubmissionUnlessSkipped) {
  struct Case {
    const char* form_attributes;
    const char* button_attributes;
    size_t navigations;
  } cases[] = {
      {"", "", 0},
      {"novalidate", "", 1},
      {"", "formnovalidate", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form_attributes) + "|" + c.button_attributes);
    Show(std::string("<form id=f action=next.html ") + c.form_attributes +
         "><input name=n required><button id=b " + c.button_attributes + ">go</button></form>");
    Run("window.invalids = 0; document.querySelector('input').oninvalid = () => ++invalids;"
        "document.getElementById('b').click()");
    ASSERT_EQ(navigations_.size(), c.navigations);
    EXPECT_EQ(Run("invalids"), c.navigations == 0 ? "1" : "0");
    if (c.navigations == 1) {
      EXPECT_EQ(navigations_[0], "https://a.example/next.html?n=");
    }
    FormElement* form = Form("f");
    EXPECT_FALSE(form->is_in_submission());
    EXPECT_FALSE(form->is_in_submit_event());
  }
}

// Cancelling the submit event stops the submission, but a submit() its listener called is then
// carried out once; the two guard bytes are clear afterwards.
TEST_F(FormSubmissionFrameTest, SubmitInsideCancelledSubmitEventNavigates) {
  Show("<form id=f action=x.html><input name=a value=1><button id=b>go</button></form>");
  Run("const f = document.getElementById('f');"
      "f.onsubmit = (e) => { e.preventDefault(); f.submit(); f.submit(); };"
      "document.getElementById('b').click()");
  ASSERT_EQ(navigations_.size(), 1u);
  EXPECT_EQ(navigations_[0], "https://a.example/x.html?a=1");
  EXPECT_FALSE(Form("f")->is_in_submission());
  EXPECT_FALSE(Form("f")->is_in_submit_event());
  EXPECT_EQ(Form("f")->planned_navigation(), nullptr);

  navigations_.clear();
  Run("f.onsubmit = (e) => e.preventDefault(); document.getElementById('b').click()");
  EXPECT_TRUE(navigations_.empty());
}

TEST_F(FormSubmissionFrameTest, UnconnectedFormWarnsAndDoesNothing) {
  Show("<p>page</p>");
  const auto& console = frame_->window()->console_messages();
  const size_t before = console.size();
  Run("const f = document.createElement('form'); f.action = 'y.html'; f.submit()");
  EXPECT_TRUE(navigations_.empty());
  ASSERT_EQ(console.size(), before + 1);
  EXPECT_EQ(console.back().level, 2);
  EXPECT_NE(console.back().text.find("not in the document"), std::string::npos);
}

// Implicit submission from a field: one text field submits, two do not; a submit button is
// clicked instead, and from a trigger a disabled first submit button blocks it.
TEST_F(FormSubmissionFrameTest, ImplicitSubmission) {
  struct Case {
    const char* controls;
    size_t navigations;
    const char* clicked;
  } cases[] = {
      {"<input name=a value=1>", 1, ""},
      {"<input name=a><input name=b>", 0, ""},
      {"<input name=a><input name=b><button id=s onclick=\"clicked='s'\">s</button>", 1, "s"},
      {"<input name=a><button disabled onclick=\"clicked='d'\">d</button><button id=s "
       "onclick=\"clicked='s'\">s</button>",
       0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.controls);
    Show(std::string("<form id=f action=z.html>") + c.controls + "</form>");
    Run("window.clicked = ''");
    Form("f")->SubmitImplicitly(nullptr, true);
    EXPECT_EQ(navigations_.size(), c.navigations);
    EXPECT_EQ(Run("clicked"), c.clicked);
  }
}

// Input buttons act on their form: submit and image inputs submit it with their entry, a reset
// input resets it, a disabled one does nothing; Enter in the only text field submits implicitly.
TEST_F(FormSubmissionFrameTest, InputButtonsAndEnterActOnTheirForm) {
  Show("<form id=f action=z.html><input id=t name=a value=1>"
       "<input id=s type=submit name=via value=s><input id=r type=reset>"
       "<input id=off type=submit name=via value=off disabled></form>");
  Run("document.getElementById('s').click()");
  ASSERT_EQ(navigations_.size(), 1u);
  EXPECT_EQ(navigations_[0], "https://a.example/z.html?a=1&via=s");
  navigations_.clear();
  Run("const t = document.getElementById('t'); t.value = 'changed';"
      "document.getElementById('r').click(); document.getElementById('off').click()");
  EXPECT_TRUE(navigations_.empty());
  EXPECT_EQ(Run("t.value"), "1");
  Show("<form id=g action=y.html><input id=only name=q value=x></form>");
  Run("const only = document.getElementById('only'); only.focus();"
      "only.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}))");
  ASSERT_EQ(navigations_.size(), 1u);
  EXPECT_EQ(navigations_[0], "https://a.example/y.html?q=x");
}

// A FormData made from a form holds the entries a submission would send, without a submitter.
TEST_F(FormSubmissionFrameTest, FormDataFromAFormTakesItsEntries) {
  Show("<form id=f><input name=a value=1><input name=off value=x disabled>"
       "<textarea name=t>two\nlines</textarea><input type=checkbox name=c checked>"
       "<input type=checkbox name=u><button name=b value=v>b</button></form>");
  EXPECT_EQ(Run("JSON.stringify([...new FormData(document.getElementById('f'))])"),
            R"([["a","1"],["t","two\r\nlines"],["c","on"]])");
  EXPECT_EQ(Run("try { new FormData(document.body); 'made' } catch (e) { e.name }"), "TypeError");
}

// The dialog method closes the nearest dialog with the submitter's value and navigates
// nowhere; without a dialog it does nothing.
TEST_F(FormSubmissionFrameTest, DialogMethodClosesTheDialog) {
  Show(
      "<dialog id=d open><form method=dialog><button id=b value=yes>y</button></form></dialog>"
      "<form method=dialog><button id=c value=no>n</button></form>");
  Run("document.getElementById('b').click()");
  EXPECT_EQ(Run("document.getElementById('d').open"), "false");
  EXPECT_EQ(Run("document.getElementById('d').returnValue"), "yes");
  Run("document.getElementById('c').click()");
  EXPECT_TRUE(navigations_.empty());
}

// A cancelled reset leaves the values; a reset called from a reset listener does nothing more.
TEST_F(FormSubmissionFrameTest, CancelledAndNestedResets) {
  Show("<form id=f><textarea id=t>start</textarea><input id=i value=v></form>");
  Run("window.resets = 0; const f = document.getElementById('f');"
      "const t = document.getElementById('t'); const i = document.getElementById('i');"
      "t.value = 'typed'; i.value = 'changed';"
      "f.onreset = (e) => { ++resets; e.preventDefault(); }; f.reset()");
  EXPECT_EQ(Run("t.value + '|' + i.value + '|' + resets"), "typed|changed|1");
  Run("f.onreset = () => { ++resets; f.reset(); }; f.reset()");
  EXPECT_EQ(Run("t.value + '|' + i.value + '|' + resets"), "start|v|2");
  EXPECT_FALSE(Form("f")->HasStateBit(FormElement::kResetInProgress));
}

// A form whose target names a frame of another process hands it the request (a POST's body too)
// and does not navigate its own frame.
TEST_F(FormSubmissionFrameTest, TargetInAnotherProcessGetsTheRequest) {
  Show(
      "<form id=f action=p.html method=post target=remote><input name=a value=1>"
      "<button id=b>go</button></form>"
      "<form id=g action=q.html target=remote><input name=c value=2><button id=c>go</button>"
      "</form>");
  GcRootHandle<ProxyFrame> remote(
      MakeGarbageCollected<ProxyFrame>(frame_, frame_->page(), nullptr));
  remote->tree().name = InternedString("remote").string();
  remote->ReplicateSecurityContext(runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                                   0);
  Run("document.getElementById('b').click(); document.getElementById('c').click()");
  EXPECT_TRUE(navigations_.empty());
  EXPECT_EQ(remote->requested_navigations(),
            (std::vector<std::string>{"https://a.example/p.html", "https://a.example/q.html?c=2"}));
  remote->Detach(FrameDetachType::kRemoval);
}

}  // namespace
}  // namespace engine
