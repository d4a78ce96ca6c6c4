// Track elements in a page: which tracks load their cue files, the load and error events with
// the readiness they leave, the cues a loaded file gives the track, the kind attribute's values,
// a repeated load of the same URL, cleared sources, and the media-source policy and CORS checks.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/media/fake_media_player.h"
#include "engine/media/cues/track_element.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

// Two cues that differ in form. The first has an id line, a timestamp with hours and an align
// setting; the second has no id, no hours and no settings, and carries markup in its text. Cues()
// turns them into "first 1-2.5 end Hello" and " 3-4 center <b>World</b>".
constexpr char kCueFile[] =
    "WEBVTT\n\nfirst\n00:00:01.000 --> 00:00:02.500 align:end\nHello\n\n"
    "00:03.000 --> 00:04.000\n<b>World</b>\n";

// Fixture whose frame fetches from a table in memory. Show() parses a page and listens on its
// track, Fetch() notes each request and answers it by a task or from held_, and Log() lets pending
// tasks finish before it reads the events.
class TrackElementTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    SetMediaPlayerFactory(&players_);
    files_["https://a.example/c.vtt"] = kCueFile;
    files_["https://a.example/plain.txt"] = "00:01.000 --> 00:02.000\nno signature\n";
    files_["https://b.example/c.vtt"] = kCueFile;
    frame_ = NewFrame("https", "a.example");
    frame_->set_script_response_fetcher(
        [this](const std::string& url, runtime_base::FetchCorsMode mode,
               ScriptResponseCallback done) { Fetch(url, mode, std::move(done)); });
  }
  // The factory pointer refers to the member players_, so it is reset here, before the fixture is
  // destroyed. The base class is torn down first, while the factory is still set.
  void TearDown() override {
    RenderedFrameTest::TearDown();
    SetMediaPlayerFactory(nullptr);
  }

  // Fetches answer from files_ on tasks of their own (another host's answer is opaque without
  // CORS).
  void Fetch(const std::string& url, runtime_base::FetchCorsMode mode,
             ScriptResponseCallback done) {
    // A request in any mode other than kNoCors gets the suffix " cors", so comparing requests_
    // checks the fetch mode along with the URL.
    requests_.push_back(url + (mode == runtime_base::FetchCorsMode::kNoCors ? "" : " cors"));
    auto found = files_.find(url);
    const bool ok = found != files_.end();
    const runtime_base::FetchResponseType type =
        url.rfind("https://a.example/", 0) == 0        ? runtime_base::FetchResponseType::kBasic
        : mode == runtime_base::FetchCorsMode::kNoCors ? runtime_base::FetchResponseType::kOpaque
                                                       : runtime_base::FetchResponseType::kCors;
    // An unknown URL still gets an answer, with ok false and no bytes; that is how gone.vtt fails.
    std::string bytes = ok ? found->second : std::string();
    // A held answer posts no task, so RunUntilIdle() cannot deliver it. The closure keeps its own
    // copies of the callback and bytes, and the test can run the closures in an order it chooses.
    if (hold_answers_) {
      held_.push_back([done, ok, bytes, type] { done(ok, bytes, type); });
      return;
    }
    (void)runner_->PostTask(
        KILN_FROM_HERE,
        base::BindOnce([](ScriptResponseCallback done, bool ok, std::string bytes,
                          runtime_base::FetchResponseType type) { done(ok, bytes, type); },
                       std::move(done), ok, std::move(bytes), type));
  }
  // The page of https://a.example/ showing `html`, whose track element `t` logs its load and
  // error events in `log`.
  void Show(const std::string& html) {
    // The script stands after the markup because it looks up t while the page is parsed. An event
    // that does not bubble and is trusted logs its bare type, so expecting just "load" checks
    // those two flags as well.
    ShowPage("<!doctype html>" + html +
             "<script>var log = []; var t = document.getElementById('t');"
             "for (const type of ['load', 'error']) t.addEventListener(type, e => log.push("
             "e.type + (e.bubbles ? ' bubbles' : '') + (e.isTrusted ? '' : ' untrusted')));"
             "</script>");
    runner_->RunUntilIdle();
  }
  // Reading empties the log, so each call reports only the events since the previous one, and an
  // empty string means that nothing fired.
  std::string Log() {
    runner_->RunUntilIdle();
    return Run("var text = log.join(); log = []; text");
  }
  // The cast is unchecked: the element with id t has to be a track. The result is null once a
  // script has changed that id.
  TrackElement* Track() {
    return static_cast<TrackElement*>(frame_->document()->GetElementById(InternedString("t")));
  }
  // "id start-end align text" of each cue of the video's first track.
  std::string Cues() {
    // The video is reached through its id, v, as a global name. When the track has no cue list the
    // loop does not run and the result is empty.
    return Run(
        "var cues = v.textTracks[0].cues; var out = [];"
        "for (let i = 0; cues && i < cues.length; ++i) out.push(cues[i].id + ' ' +"
        " cues[i].startTime + '-' + cues[i].endTime + ' ' + cues[i].align + ' ' +"
        " cues[i].text); out.join('|')");
  }

  FakeMediaPlayerFactory players_{/*automatic=*/false};
  std::map<std::string, std::string> files_;
  std::vector<std::string> requests_;
  // While set, answers wait in held_ until the test runs them.
  bool hold_answers_ = false;
  // Closures stay here after they have run, so tests clear the list when they are done with it.
  std::vector<std::function<void()>> held_;
};

TEST_F(TrackElementTest, AShownTrackLoadsItsCueFile) {
  Show(
      "<video id=v><track id=t src=c.vtt kind=captions default></video>"
      "<script>var settled = false; document.getElementById('t').addEventListener('load',"
      " () => Promise.resolve().then(() => { settled = true; }));</script>");
  runner_->RunUntilIdle();
  // The reactions queued by the load listener ran in the task that delivered the event (the
  // script reading `settled` runs them only after it read it).
  EXPECT_EQ(Run("settled"), "true");
  EXPECT_EQ(Log(), "load");
  EXPECT_EQ(Track()->ReadyState(), TrackElement::kLoaded);
  // One request without the " cors" suffix: the video has no crossorigin attribute, so the file is
  // fetched in mode kNoCors.
  EXPECT_EQ(requests_, std::vector<std::string>{"https://a.example/c.vtt"});
  // The second cue's missing id leaves the space after the bar, its alignment falls back to
  // center, and its markup is kept as plain text.
  EXPECT_EQ(Cues(), "first 1-2.5 end Hello| 3-4 center <b>World</b>");
  EXPECT_EQ(Run("v.textTracks[0].mode"), "showing");
}

TEST_F(TrackElementTest, OutcomesOfTracksThatCannotLoad) {
  // An empty log with kNone means that no load was tried, while an error with no requests means
  // that it failed before fetching, as with a missing source or a refusing policy. The
  // default-source case lists 'unsafe-inline' because Show() adds an inline script, which the
  // policy would otherwise block. CORS is asked for on the video, not on the track.
  struct Case {
    const char* name;
    std::string markup;
    const char* log;
    int32_t ready_state;
    std::vector<std::string> requests;
  } cases[] = {
      {"a missing file",
       "<video id=v><track id=t src=gone.vtt default></video>",
       "error",
       TrackElement::kError,
       {"https://a.example/gone.vtt"}},
      {"a file without the signature",
       "<video id=v><track id=t src=plain.txt default></video>",
       "error",
       TrackElement::kError,
       {"https://a.example/plain.txt"}},
      {"no source", "<video id=v><track id=t default></video>", "error", TrackElement::kError, {}},
      {"a disabled track",
       "<video id=v><track id=t src=c.vtt kind=metadata></video>",
       "",
       TrackElement::kNone,
       {}},
      {"outside a media element",
       "<div><track id=t src=c.vtt default></div>",
       "",
       TrackElement::kNone,
       {}},
      {"refused by the media-source policy",
       "<meta http-equiv=Content-Security-Policy content=\"media-src 'none'\">"
       "<video id=v><track id=t src=c.vtt default></video>",
       "error",
       TrackElement::kError,
       {}},
      {"allowed by the default-source policy",
       "<meta http-equiv=Content-Security-Policy content=\"default-src 'self' 'unsafe-inline'\">"
       "<video id=v><track id=t src=c.vtt default></video>",
       "load",
       TrackElement::kLoaded,
       {"https://a.example/c.vtt"}},
      {"another site without CORS",
       "<video id=v><track id=t src=https://b.example/c.vtt default></video>",
       "error",
       TrackElement::kError,
       {"https://b.example/c.vtt"}},
      {"another site with CORS",
       "<video id=v crossorigin><track id=t src=https://b.example/c.vtt default></video>",
       "load",
       TrackElement::kLoaded,
       {"https://b.example/c.vtt cors"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared before Show(), which already runs the fetches of the new page.
    requests_.clear();
    Show(c.markup);
    EXPECT_EQ(Log(), c.log);
    EXPECT_EQ(Track()->ReadyState(), c.ready_state);
    EXPECT_EQ(requests_, c.requests);
  }
}

// Known kinds match in any letter case and are reported in lower case. A missing attribute gives
// subtitles, but an unknown or empty value gives metadata.
TEST_F(TrackElementTest, TheKindAttributeNamesTheTrackKind) {
  Show("<video id=v><track id=t></video>");
  const struct {
    const char* script;
    const char* kind;
  } cases[] = {
      {"t.setAttribute('kind', 'CAPTIONS')", "captions"},
      {"t.setAttribute('kind', 'bogus')", "metadata"},
      {"t.setAttribute('kind', 'Chapters')", "chapters"},
      {"t.removeAttribute('kind')", "subtitles"},
      {"t.setAttribute('kind', '')", "metadata"},
  };
  for (const auto& c : cases) {
    Run(std::string(c.script) + "; 0");
    EXPECT_EQ(Run("v.textTracks[0].kind"), c.kind) << c.script;
  }
  // Label, language and id follow their attributes.
  Run("t.setAttribute('label', 'L'); t.setAttribute('srclang', 'fr'); t.id = 'u'; 0");
  // The script variable t still holds the element after its id has become u, but Track() would no
  // longer find it.
  EXPECT_EQ(Run("[v.textTracks[0].label, v.textTracks[0].language, v.textTracks[0].id].join()"),
            "L,fr,u");
}

TEST_F(TrackElementTest, TheSameUrlAgainReportsTheOutcomeWithoutFetching) {
  Show("<video id=v><track id=t src=c.vtt default></video>");
  EXPECT_EQ(Log(), "load");
  // Setting src to the value it already has still reports an outcome: a second load event arrives
  // while the request count stays at 1.
  Run("t.setAttribute('src', 'c.vtt'); 0");
  EXPECT_EQ(Log(), "load");
  EXPECT_EQ(requests_.size(), 1u);
  // A failed URL fails again the same way; a new one is fetched.
  Run("t.setAttribute('src', 'gone.vtt'); 0");
  EXPECT_EQ(Log(), "error");
  Run("t.setAttribute('src', 'gone.vtt'); 0");
  EXPECT_EQ(Log(), "error");
  // Four loads were asked for but only two fetched, one for c.vtt and one for gone.vtt.
  EXPECT_EQ(requests_.size(), 2u);
}

TEST_F(TrackElementTest, ClearingTheSourceRemovesTheLoadedCues) {
  Show("<video id=v><track id=t src=c.vtt default></video>");
  EXPECT_EQ(Log(), "load");
  EXPECT_EQ(Run("v.textTracks[0].cues.length"), "2");
  Run("t.removeAttribute('src'); 0");
  // The cue list itself remains and is empty. Removing the source fires no event, unlike a default
  // track shown without a source, which reports an error.
  EXPECT_EQ(Run("v.textTracks[0].cues.length"), "0");
  EXPECT_EQ(Log(), "");
}

TEST_F(TrackElementTest, ALaterLoadReplacesOneStillUnderWay) {
  Show("<video id=v><track id=t default></video>");
  // The track has no source, so it fails at once. Reading the log here keeps that error out of the
  // later checks.
  EXPECT_EQ(Log(), "error");
  // The first fetch is out when the source changes: it is cancelled, and its answer, coming
  // after the second one's, is not heard.
  hold_answers_ = true;
  Run("t.setAttribute('src', 'c.vtt'); 0");
  runner_->RunUntilIdle();
  EXPECT_EQ(Track()->ReadyState(), TrackElement::kLoading);
  Run("t.setAttribute('src', 'gone.vtt'); 0");
  runner_->RunUntilIdle();
  // Both fetches went out. Cancelling the first does not take its closure out of held_, so its
  // late answer can still be played.
  ASSERT_EQ(held_.size(), 2u);
  held_[1]();
  EXPECT_EQ(Log(), "error");
  // This answer is a success with the full cue file. If it were heard, the log would say load, the
  // state would be kLoaded and there would be two cues.
  held_[0]();
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(Track()->ReadyState(), TrackElement::kError);
  EXPECT_EQ(Run("v.textTracks[0].cues.length"), "0");
  held_.clear();
}

TEST_F(TrackElementTest, SettingTheModeOfANeverLoadedTrackLoadsIt) {
  Show("<video id=v><track id=t src=c.vtt kind=metadata></video>");
  EXPECT_EQ(Log(), "");
  // A metadata track without the default attribute starts disabled, so its file is not requested
  // until the mode changes.
  EXPECT_TRUE(requests_.empty());
  Run("v.textTracks[0].mode = 'hidden'; 0");
  EXPECT_EQ(Log(), "load");
  EXPECT_EQ(Run("v.textTracks[0].cues.length"), "2");
}

TEST_F(TrackElementTest, TheScriptInterfaceReflectsAndReportsTheReadyState) {
  // The cue file's answer waits: the track is loading meanwhile.
  hold_answers_ = true;
  Show("<video id=v><track id=t src=c.vtt default></video>");
  // The rows run in order on one page and share its state, so a row that sets an attribute affects
  // those after it. The src, kind and default values are read before they are changed. Setting
  // kind keeps the given spelling in the attribute, while the getter returns the lower-case
  // keyword.
  const struct {
    const char* script;
    const char* result;
  } cases[] = {
      {"[t instanceof HTMLTrackElement, t instanceof HTMLElement, String(t)].join()",
       "true,true,[object HTMLTrackElement]"},
      {"[HTMLTrackElement.NONE, HTMLTrackElement.LOADING, t.LOADED, t.ERROR].join()", "0,1,2,3"},
      {"t.readyState", "1"},
      {"[t.src, t.kind, t.srclang, t.label, t.default].join()",
       "https://a.example/c.vtt,subtitles,,,true"},
      {"t.kind = 'Captions'; [t.kind, t.getAttribute('kind')].join()", "captions,Captions"},
      {"t.kind = 'x'; t.kind", "metadata"},
      {"t.default = false; [t.default, t.hasAttribute('default')].join()", "false,false"},
      {"t.srclang = 'de'; t.label = 'L'; [t.track.language, t.track.label].join()", "de,L"},
      {"t.track === v.textTracks[0]", "true"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.script), c.result) << c.script;
  // Still a single fetch: changing the kind, default, language and label while loading did not
  // start another.
  ASSERT_EQ(held_.size(), 1u);
  // Released before the answer runs, so that the later fetch of gone.vtt is answered by its own
  // task.
  hold_answers_ = false;
  held_[0]();
  held_.clear();
  EXPECT_EQ(Log(), "load");
  EXPECT_EQ(Run("t.readyState"), "2");
  Run("t.src = 'gone.vtt'; 0");
  EXPECT_EQ(Log(), "error");
  EXPECT_EQ(Run("t.readyState"), "3");
}

}  // namespace
}  // namespace engine
