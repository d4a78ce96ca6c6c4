// Sandboxed frames in a running page: an iframe's sandbox attribute holds the documents its frame
// is given (by srcdoc and by src alike) to the flags it names: no scripts without allow-scripts,
// an opaque origin without allow-same-origin (so no parent document and no cookies), no new
// windows unless popups may escape the sandbox, no top navigation without allow-top-navigation,
// and a sandbox that the frame's own children inherit.

#include <gtest/gtest.h>

#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/user_activation_scope.h"
#include "engine/frame/page/inline_frame_element.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"

namespace engine {
namespace {

// What the framed document's script tries, each result kept on its window.
constexpr char kProbe[] =
    "<script>window.ran = 'ran';"
    "try { window.seen = parent.document.title; } catch (e) { window.seen = e.name; }"
    "try { window.reached = String(parent.secret); } catch (e) { window.reached = e.name; }"
    "try { document.cookie = 'framed=1'; window.cookie = 'set'; }"
    " catch (e) { window.cookie = e.name; }"
    "</script>";

class EnginePageSandboxTest : public EnginePageTest {
 protected:
  // The frame last made under `parent` (the clients of earlier ones stay, their frames gone).
  static InProcessFrame* LastChild(RecordingFrameClient& parent) {
    if (parent.children.empty()) return nullptr;
    return static_cast<EnginePageFrame*>(parent.children.back()->frame)->in_process_frame();
  }
  // What the child's probe left, then its document's origin and sandbox flags: "ran seen
  // reached cookie origin flags".
  std::string Outcome(InProcessFrame* child) {
    if (child == nullptr) return "no frame";
    return RunInFrame(child,
                      "[String(window.ran), String(window.seen), String(window.reached),"
                      " String(window.cookie)].join(' ')") +
           " " + child->document()->origin().ToString() + " " +
           std::to_string(child->document()->sandbox_flags());
  }
  bool Logged(const std::string& part) const {
    return std::any_of(log_.begin(), log_.end(), [&](const std::string& line) {
      return line.find(part) != std::string::npos;
    });
  }
};

TEST_F(EnginePageSandboxTest, TheSandboxHoldsSrcAndSrcdocDocumentsAlike) {
  resources_["https://a.example/framed.html"] = kProbe;
  const std::string srcdoc = std::string("srcdoc=\"") + kProbe + "\"";
  const std::string src = "src=\"https://a.example/framed.html\"";
  struct Case {
    std::string attributes;
    const char* outcome;
  };
  const Case cases[] = {
      // No scripts at all: the probe never ran, and the documents are opaque.
      {"sandbox " + srcdoc, "undefined undefined undefined undefined null 32767"},
      {"sandbox " + src, "undefined undefined undefined undefined null 32767"},
      {"sandbox='allow-same-origin' " + src,
       "undefined undefined undefined undefined https://a.example 32763"},
      // Scripts with an opaque origin: the parent's document and globals are out of reach (the
      // cross-origin access check refuses them), and so are the cookies.
      {"sandbox='allow-scripts' " + srcdoc, "ran TypeError TypeError SecurityError null 32623"},
      {"sandbox=' ALLOW-SCRIPTS\tallow-forms' " + src,
       "ran TypeError TypeError SecurityError null 32615"},
      // Both: the frame is its owner's origin again, but still sandboxed.
      {"sandbox='allow-scripts allow-same-origin' " + src,
       "ran top secret set https://a.example 32619"},
      {"sandbox='allow-scripts allow-same-origin' " + srcdoc,
       "ran top secret set https://a.example 32619"},
      // Without the attribute nothing is held back.
      {src, "ran top secret set https://a.example 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    Commit("<title>top</title><script>window.secret = 'secret';</script><iframe " + c.attributes +
           "></iframe>");
    EXPECT_EQ(Outcome(LastChild(main_)), c.outcome);
  }
}

TEST_F(EnginePageSandboxTest, AFrameOfAnOpaqueDocumentIsOpaqueToItToo) {
  // The page's own origin is opaque (a file's): a srcdoc frame shares it, unless sandboxed, when
  // it gets an opaque origin of its own, out of the page's reach.
  main_.frame->CommitDocument({"file:///page.html",
                               "text/html",
                               "",
                               "<iframe srcdoc='shared'></iframe>"
                               "<iframe sandbox='allow-scripts' srcdoc='boxed'></iframe>",
                               {},
                               {}});
  runner_->RunUntilIdle();
  ASSERT_EQ(main_.children.size(), 2u);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "[0, 1].map((i) => { try { return frames[i].document.body.textContent; }"
                       " catch (e) { return e.name; } }).join(' ')"),
            "shared TypeError");
}

TEST_F(EnginePageSandboxTest, AFramesChildrenInheritItsSandbox) {
  // The inner frame has no sandbox attribute of its own, yet its document is the outer one's
  // sandbox: opaque, and cut off from the outer document as from the top.
  resources_["https://a.example/outer.html"] =
      "<title>outer</title><iframe src='https://a.example/framed.html'></iframe>";
  resources_["https://a.example/framed.html"] = kProbe;
  Commit(
      "<title>top</title><iframe sandbox='allow-scripts' "
      "src='https://a.example/outer.html'></iframe>");
  ASSERT_EQ(main_.children.size(), 1u);
  EXPECT_EQ(Outcome(LastChild(*main_.children[0])),
            "ran TypeError TypeError SecurityError null 32623");
}

TEST_F(EnginePageSandboxTest, ASandboxedFrameLeavesItselfOnlyAsItsSandboxAllows) {
  // The framed document clicks its own link: a new window, or the top frame, is its target.
  for (const char* target : {"_blank", "_top"}) {
    resources_[std::string("https://a.example/") + target] =
        std::string("<a id=l target=") + target +
        " href='https://b.example/away'>x</a><script>document.getElementById('l').click();"
        "</script>";
  }
  struct Case {
    const char* sandbox;
    const char* target;
    const char* heard;  // the log line the link's navigation leaves, or null for none
  };
  const Case cases[] = {
      {"allow-scripts", "_blank", nullptr},
      // Popups that would leave the sandbox behind are refused as well.
      {"allow-scripts allow-popups", "_blank", nullptr},
      {"allow-scripts allow-popups allow-popups-to-escape-sandbox", "_blank",
       "main: new window https://b.example/away"},
      {"allow-scripts allow-popups allow-popups-to-escape-sandbox", "_top", nullptr},
      {"allow-scripts allow-top-navigation", "_top", "main: fetch https://b.example/away"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sandbox) + " " + c.target);
    log_.clear();
    Commit(std::string("<iframe sandbox='") + c.sandbox + "' src='https://a.example/" + c.target +
           "'></iframe>");
    EXPECT_EQ(Logged("https://b.example/away"), c.heard != nullptr);
    if (c.heard != nullptr) {
      EXPECT_TRUE(Logged(c.heard));
    }
    // window.open in answer to the user's click, to a new window or the top frame, is held to
    // the same sandbox.
    log_.clear();
    {
      UserActivationScope gesture(LastChild(main_));
      (void)RunInFrame(LastChild(main_),
                       std::string("window.open('https://b.example/opened', '") + c.target + "')");
    }
    runner_->RunUntilIdle();
    // The top frame loads the URL through its client, as a followed link does.
    const bool opened = std::string(c.target) == "_top"
                            ? Logged("main: fetch https://b.example/opened")
                            : Logged("main: new window https://b.example/opened");
    EXPECT_EQ(opened, c.heard != nullptr);
  }
}

TEST(FrameElementBaseTest, SandboxAttributeParses) {
  struct Case {
    const char* text;  // null: no attribute
    uint32_t flags;
    const char* unrecognised;
  };
  const Case cases[] = {
      {nullptr, 0, ""},
      {"", 0x7FFF, ""},
      {" \t\n", 0x7FFF, ""},
      // allow-scripts lifts scripts and automatic features; allow-same-origin the opaque origin.
      {"allow-scripts", 0x7FFF & ~(0x10u | 0x80u), ""},
      {"Allow-Same-Origin\fallow-scripts", 0x7FFF & ~(0x4u | 0x10u | 0x80u), ""},
      {"allow-top-navigation", 0x7FFF & ~(0x20u | 0x4000u), ""},
      {"allow-top-navigation-by-user-activation", 0x7FFF & ~0x4000u, ""},
      {"allow-popups allow-forms allow-modals", 0x7FFF & ~(0x800u | 0x8u | 0x1000u), ""},
      // Unknown tokens lift nothing and are named; a keyword inside a token is no keyword.
      {"allow-script frob allow-scripts", 0x7FFF & ~(0x10u | 0x80u), "'allow-script', 'frob'"},
      {"allow-scripts,allow-same-origin", 0x7FFF, "'allow-scripts,allow-same-origin'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text != nullptr ? c.text : "(none)");
    RefString text;
    if (c.text != nullptr) MakeRefString(&text, c.text);
    std::string unrecognised = "stale";
    EXPECT_EQ(FrameElementBase::ParseSandboxFlags(text, &unrecognised), c.flags);
    EXPECT_EQ(unrecognised, c.unrecognised);
  }
}

}  // namespace
}  // namespace engine
