// The frame spell checker and its checking paragraph on laid-out pages, with a checker of text
// that knows a few misspellings and a request target that records what would be sent: paragraph
// offsets, answers turned into markers (and answers that do not fit the text dropped), the word
// being typed before an apostrophe, long paragraphs in chunks, the typing and focus triggers and
// the spelling commands.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/markers/document_markers.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/spellcheck/checking_paragraph.h"
#include "engine/editing/spellcheck/spell_checker.h"
#include "engine/editing/spellcheck/spelling_clients.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/events/input_event.h"
#include "engine/html/forms/text_control_element.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

// The tests drive one frame's spell checker and watch it from two sides: the requests it sends,
// kept as strings by a recording target, and the markers its document ends up with. The recording
// target never answers a request, so a test that needs an answer hands findings to MarkResults
// itself through the fixture's Answer. The fakes are members of the fixture and are installed
// before each test by pointer, then uninstalled while they still exist. Offsets in the tests count
// characters of a single text node, and a marker or finding ends just past its last character.
std::string Utf8(const RefString& text) { return RefStringToUtf8(text); }

// Knows the misspelled words it was given; everything else is spelled right.
class FakeTextChecker final : public TextChecker {
 public:
  // Words are matched whole and with exact case, so "Wrng" would count as spelled right if only
  // "wrng" was given.
  explicit FakeTextChecker(std::set<std::string> wrong) : wrong_(std::move(wrong)) {}
  // A length of 0 means the word is right; a wrong word is reported from 0 over its full length.
  // So "wrng" gives location 0, length 4, and "word" gives location 0, length 0.
  void CheckSpelling(const RefString& word, int32_t* location, int32_t* length) override {
    *location = 0;
    *length = wrong_.count(Utf8(word)) != 0 ? static_cast<int32_t>(word.Length()) : 0;
  }
  // Takes ownership of the completion and cancels it before returning, so no caller is left
  // waiting for an answer.
  void RequestCheckingOfString(const RefString&,
                               std::unique_ptr<TextCheckingCompletion> completion) override {
    completion->DidCancel();
  }

 private:
  std::set<std::string> wrong_;
};

class FakeSpellCheckClient final : public SpellCheckClient {
 public:
  bool IsEnabled() override { return enabled; }
  void ToggleEnabled() override { enabled = !enabled; }
  void UpdateSpellingPanel(const RefString& word) override { panel_word = Utf8(word); }
  void ShowSpellingPanel(bool show) override { showing = show; }
  bool SpellingPanelIsShowing() override { return showing; }

  bool enabled = true;
  bool showing = false;
  std::string panel_word;
};

// Records each request as "sequence:text".
class RecordingTarget final : public SpellCheckRequestTarget {
 public:
  // The text is read out of the range during the call, so the record keeps what the page held at
  // that moment even if a test edits it later. No answer is sent back, so a recorded request never
  // leads to markers.
  void RequestChecking(const PositionRange& range, int32_t sequence) override {
    requests.push_back(std::to_string(sequence) + ":" +
                       Utf8(PlainTextOfRange(range, RangeTextWalkerFlags(kSpellCheckTextFlags))));
    ranges.push_back(range);
  }
  void CancelInFlight() override { ++cancels; }

  std::vector<std::string> requests;
  std::vector<PositionRange> ranges;
  int cancels = 0;
};

class SpellCheckerTest : public LaidOutPageTest {
 protected:
  // The editing layer goes in before the base fixture sets up, and the frame must exist before the
  // client, the checker and the request target can be attached to it. TearDown undoes this in the
  // opposite order.
  void SetUp() override {
    InstallEditingLayer();
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    InstallSpellCheckClient(frame_->page(), &client_);
    InstallTextChecker(frame_, &checker_);
    Checker().set_request_target(&target_);
  }
  void TearDown() override {
    // The client and the checker are fixture members known to the page and frame by address, so
    // both are taken out here, before the fixture is destroyed.
    InstallSpellCheckClient(frame_->page(), nullptr);
    InstallTextChecker(frame_, nullptr);
    // The flag is set through a static call and is not tied to one frame. Without this reset, a
    // test that turns it on would switch off the typing trigger for the tests that run after it.
    IdleTimeSpellCheckingFlag::SetEnabled(false);
    LaidOutPageTest::TearDown();
    UninstallEditingLayer();
  }
  SpellChecker& Checker() {
    SpellChecker* checker = SpellChecker::Of(*frame_);
    EXPECT_NE(checker, nullptr);
    return *checker;
  }
  DocumentMarkers& Markers() { return *DocumentMarkers::Of(*frame_->document()); }
  // The element must exist, and its first child must be the text the test means: for an element
  // that starts with a nested element this returns that element, not a text node.
  Node* TextOf(const char* id) { return ById(id)->firstChild(); }
  void Select(Node* base, int32_t base_offset, Node* extent, int32_t extent_offset) {
    SelectionEndpoints endpoints;
    endpoints.base = Position::Make(base, base_offset);
    endpoints.extent = Position::Make(extent, extent_offset);
    SelectionOwner::Of(*frame_)->SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  }
  void CaretAt(Node* node, int32_t offset) { Select(node, offset, node, offset); }
  // The markers of `node` of `types` as "(start,end)" in order.
  std::string MarkersOf(Node* node, uint32_t types = MarkerTypes::kSpelling) {
    std::string out;
    for (TextMarker* marker : Markers().MarkersFor(node, types)) {
      out += "(" + std::to_string(marker->start()) + "," + std::to_string(marker->end()) + ")";
    }
    return out;
  }
  // Answers `findings` for the whole content of the text node `text`.
  void Answer(Node* text, const std::vector<CheckingFinding>& findings) {
    PositionRange range{Position::Make(text, 0), Position::LastInNode(text)};
    Checker().MarkResults(range, ById("e"), PlainTextOfRange(range, RangeTextWalkerFlags(0x20)),
                          findings);
  }
  static CheckingFinding Spelling(int32_t location, int32_t length) {
    CheckingFinding finding;
    finding.kind = kCheckingFindingSpelling;
    finding.location = location;
    finding.length = length;
    return finding;
  }

  FakeSpellCheckClient client_;
  FakeTextChecker checker_{{"wrng", "speling", "mispeled"}};
  RecordingTarget target_;
};

// The paragraph is the whole block around the range, while the checking offsets mark the range
// inside it. In the first case 4 to 7 picks "two" out of "one two. three".
TEST_F(SpellCheckerTest, CheckingParagraphOffsetsIndexTheCheckedText) {
  struct Case {
    const char* markup;
    int32_t from;  // offsets in the text of #e's first child
    int32_t to;
    const char* paragraph;
    const char* checked;
  };
  const Case cases[] = {
      {"<div id=e contenteditable>one two. three</div><p>next</p>", 4, 7, "one two. three", "two"},
      {"<div contenteditable><p>before</p><p id=e>alpha beta</p></div>", 0, 5, "alpha beta",
       "alpha"},
      {"<div contenteditable><p id=e>last word</p></div>", 5, 9, "last word", "word"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    ShowTextPage(c.markup);
    Node* text = TextOf("e");
    CheckingParagraph paragraph({Position::Make(text, c.from), Position::Make(text, c.to)});
    const std::string whole = Utf8(paragraph.ParagraphText());
    EXPECT_EQ(whole, c.paragraph);
    // Byte size and character count agree here because the markup is plain ASCII; a case with
    // other characters would need a different comparison.
    EXPECT_EQ(paragraph.ParagraphLength(), static_cast<int32_t>(whole.size()));
    // The expected offsets can be compared with the text node's own offsets because that node
    // starts its paragraph. In the second case the "before" paragraph ahead of it must not be
    // counted.
    EXPECT_EQ(paragraph.CheckingStart(), c.from);
    EXPECT_EQ(paragraph.CheckingEnd(), c.to);
    EXPECT_EQ(whole.substr(c.from, c.to - c.from), c.checked);
    EXPECT_EQ(paragraph.OffsetTo(Position::Make(text, c.to)), static_cast<uint32_t>(c.to));
  }
}

TEST_F(SpellCheckerTest, ExpandingKeepsARangeEndOutsideItsParagraph) {
  ShowTextPage("<div id=e contenteditable><p id=a>first</p><p id=b>second</p></div>");
  // A range from inside the first paragraph to inside the second covers both paragraphs whole.
  PositionRange expanded =
      ExpandRangeToParagraphs({Position::Make(TextOf("a"), 2), Position::Make(TextOf("b"), 3)});
  EXPECT_EQ(Utf8(PlainTextOfRange(expanded, RangeTextWalkerFlags(0x20))), "first\n\nsecond");
  // A range that starts before its paragraph's start (at the root) keeps its own start.
  Position root_start = Position::Make(ById("e"), 0);
  PositionRange kept = ExpandRangeToParagraphs({root_start, Position::Make(TextOf("a"), 3)});
  EXPECT_EQ(ComparePositions(kept.start, root_start), 0);
}

// The same CheckingParagraph object is asked twice, with the page changed in between. An empty
// result must not be kept as the final answer, or the second call would still return nothing.
TEST_F(SpellCheckerTest, AnEmptyParagraphTextIsComputedAgain) {
  ShowTextPage("<div id=e contenteditable><span id=s></span></div>");
  Element* span = ById("s");
  CheckingParagraph paragraph({Position::Make(ById("e"), 0), Position::LastInNode(ById("e"))});
  EXPECT_TRUE(paragraph.ParagraphText().IsEmpty());
  Run("document.getElementById('s').textContent = 'late'");
  Relayout();
  (void)span;
  EXPECT_EQ(Utf8(paragraph.ParagraphText()), "late");
}

TEST_F(SpellCheckerTest, AnswersBecomeSpellingMarkers) {
  ShowTextPage("<div id=e contenteditable>a wrng and speling</div>");
  Node* text = TextOf("e");
  // A finding's location and length become a start and an end: 2 + 4 gives (2,6) for "wrng", and
  // 11 + 7 gives (11,18) for "speling".
  Answer(text, {Spelling(2, 4), Spelling(11, 7)});
  EXPECT_EQ(MarkersOf(text), "(2,6)(11,18)");
}

// The stale text has the same length as the current one and the same "wrng" at 2; just the last
// letter differs. Comparing lengths or the flagged word alone would therefore not be enough to
// pass.
TEST_F(SpellCheckerTest, AnswersForChangedTextAreDropped) {
  ShowTextPage("<div id=e contenteditable>a wrng word</div>");
  Node* text = TextOf("e");
  PositionRange range{Position::Make(text, 0), Position::LastInNode(text)};
  // The text the request carried is not the text the range holds now.
  Checker().MarkResults(range, ById("e"), Str("a wrng wort"), {Spelling(2, 4)});
  EXPECT_EQ(MarkersOf(text), "");
}

// In "a wrng' b" the word covers 2 to 6 and the apostrophe sits at 6, so a caret at 7 is right
// behind it and the marker is held back. With the caret at 9, the end of the text, the same
// finding is marked. The typographic apostrophe takes three bytes in the source string but one
// character in the text, so its caret offset is also 7.
TEST_F(SpellCheckerTest, AWordBeforeAnApostropheAtTheCaretIsNotMarked) {
  struct Case {
    const char* text;
    int32_t caret;  // -1: no caret in the text
    const char* markers;
  };
  const Case cases[] = {
      {"a wrng' b", 7, ""},             // still typing the contraction
      {"a wrng\xE2\x80\x99 b", 7, ""},  // the typographic apostrophe
      {"a wrng' b", 9, "(2,6)"},        // the caret moved on
      {"a wrng b", 7, "(2,6)"},         // no apostrophe
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ShowTextPage(std::string("<div id=e contenteditable>") + c.text + "</div>");
    Node* text = TextOf("e");
    CaretAt(text, c.caret);
    Answer(text, {Spelling(2, 4)});
    EXPECT_EQ(MarkersOf(text), c.markers);
  }
}

// The text has 10 characters, so a finding at 8 of length 10 would end at 18. For the three cases
// with the largest int32_t, location plus length does not fit the type, so a bounds check that
// simply adds them could not be relied on.
TEST_F(SpellCheckerTest, AnswersOutsideTheCheckedTextAreDropped) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* name;
    int32_t location;
    int32_t length;
  };
  // Each bad finding goes with a good one (the second word), which must still be marked.
  const Case cases[] = {
      {"negative location", -2, 4},    {"negative length", 2, -1},    {"past the end", 8, 10},
      {"overflowing sum", kMax, kMax}, {"largest location", kMax, 1}, {"largest length", 1, kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTextPage("<div id=e contenteditable>ab wrng cd</div>");
    Node* text = TextOf("e");
    // The bad finding comes first on purpose: the loop over findings has to skip it and go on,
    // since stopping there would lose the good one and its (3,7) marker.
    Answer(text, {Spelling(c.location, c.length), Spelling(3, 4)});
    EXPECT_EQ(MarkersOf(text), "(3,7)");
  }
}

// The finding spans "they was", 0 to 8, but the marker goes on the detail, "was", from 5 to 5 + 3
// = 8. Of the bad details, one starts before the text, one would end at 50 in a text of 13
// characters, and one has a sum too large for int32_t.
TEST_F(SpellCheckerTest, GrammarDetailsAreCheckedAgainstTheText) {
  ShowTextPage("<div id=e contenteditable>they was here</div>");
  Node* text = TextOf("e");
  CheckingFinding grammar;
  grammar.kind = kCheckingFindingGrammar;
  grammar.location = 0;
  grammar.length = 8;
  GrammarDetail good{5, 3, {}, RefString()};
  GrammarDetail negative{-5, 3, {}, RefString()};
  GrammarDetail past{10, 40, {}, RefString()};
  GrammarDetail overflow{std::numeric_limits<int32_t>::max(), 10, {}, RefString()};
  // The good detail is last, so it is marked only if each bad one before it is skipped without
  // giving up on the rest.
  grammar.details = {negative, past, overflow, good};
  Answer(text, {grammar});
  EXPECT_EQ(MarkersOf(text, MarkerTypes::kGrammar), "(5,8)");
  EXPECT_EQ(MarkersOf(text, MarkerTypes::kSpelling), "");
}

TEST_F(SpellCheckerTest, LongParagraphsGoInChunks) {
  struct Case {
    int32_t length;
    const char* tail;  // after 16380 characters of sentences
    size_t requests;
  };
  // A chunk's end goes on to the end of the sentence after it: one more character than a chunk
  // holds is sent with the first chunk when its sentence ends the paragraph, and in a second
  // chunk when sentences follow.
  const Case cases[] = {
      {16384, "Xyz.", 1}, {16385, "Xy. Y", 1}, {16403, "Xy. Abcd efg. Abcd efg.", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // Each sentence with its space is 10 characters, so the loop stops at 1638 copies, exactly
    // 16380. The tails add 4, 5 and 23 characters, which gives the lengths named in the cases; a
    // changed sentence or tail needs new lengths.
    std::string body;
    while (body.size() + 10 <= 16380) body += "Abcd efg. ";
    body += c.tail;
    ShowTextPage("<div id=e contenteditable>" + body + "</div>");
    target_.requests.clear();
    Node* text = TextOf("e");
    CheckingParagraph paragraph({Position::Make(text, 0), Position::LastInNode(text)});
    ASSERT_EQ(paragraph.ParagraphText().Length(), static_cast<uint32_t>(c.length));
    Checker().RequestCheckingOfParagraph(paragraph);
    ASSERT_EQ(target_.requests.size(), c.requests);
    size_t total = 0;
    for (size_t i = 0; i < target_.requests.size(); ++i) {
      const std::string& request = target_.requests[i];
      // Chunks are expected in order, numbered from 0 in each case. The first colon is the
      // separator, as only digits stand before it.
      EXPECT_EQ(request.substr(0, request.find(':')), std::to_string(i));
      total += request.size() - request.find(':') - 1;
    }
    // The chunk sizes must add up to the paragraph's length: a gap between chunks would make the
    // sum too small and an overlap too large.
    EXPECT_EQ(total, static_cast<size_t>(c.length));
  }
}

TEST_F(SpellCheckerTest, TypingChecksAWordOnceTheCaretLeftIt) {
  struct Case {
    const char* typed;
    bool checked;
  };
  // A space or punctuation ends the word; a letter continues the word still being typed.
  const Case cases[] = {{" ", true}, {",", true}, {"x", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ShowTextPage("<div id=e contenteditable>a wrng</div>");
    // Focusing an editing host can itself send a request, so the focus comes first and the record
    // is cleared after it; what remains was caused by the typing.
    ById("e")->Focus();
    CaretAt(TextOf("e"), 6);
    target_.requests.clear();
    FrameEditor* editor = FrameEditor::Of(*frame_);
    ASSERT_TRUE(editor->InsertTextSilently(Str(c.typed), false, nullptr, kInputTypeInsertText));
    if (c.checked) {
      ASSERT_FALSE(target_.requests.empty());
      EXPECT_NE(target_.requests.back().find("wrng"), std::string::npos);
    } else {
      EXPECT_TRUE(target_.requests.empty());
    }
  }
  // The cancel count is not reset between the cases, so this is a total over all three insertions,
  // including the letter that sends no request. More cancels than that are allowed.
  EXPECT_GE(target_.cancels, 3);
}

// The same space after "wrng" does send a request in the typing test above; here the flag alone
// makes the difference. The flag stays on when the test ends and is turned off in TearDown.
TEST_F(SpellCheckerTest, IdleTimeCheckingStopsTheTypingTrigger) {
  ShowTextPage("<div id=e contenteditable>a wrng</div>");
  IdleTimeSpellCheckingFlag::SetEnabled(true);
  CaretAt(TextOf("e"), 6);
  ASSERT_TRUE(
      FrameEditor::Of(*frame_)->InsertTextSilently(Str(" "), false, nullptr, kInputTypeInsertText));
  EXPECT_TRUE(target_.requests.empty());
}

// DidBeginEditing is called directly, without moving focus, so the counts show its own
// bookkeeping: the first call sends, the second does not, and the call after switching off and on
// sends again, for a total of 2.
TEST_F(SpellCheckerTest, FocusChecksOnceUntilCheckingIsToggled) {
  ShowTextPage("<div id=e contenteditable>some wrng text</div>");
  Element* editable = ById("e");
  Checker().DidBeginEditing(editable);
  EXPECT_EQ(target_.requests.size(), 1u);
  Checker().DidBeginEditing(editable);
  EXPECT_EQ(target_.requests.size(), 1u);
  // Toggling goes through to the client, whose enabled state flips with each call, so two calls
  // bring it back to where it started.
  Checker().ToggleSpellChecking();  // off: the flags go
  EXPECT_FALSE(client_.enabled);
  Checker().ToggleSpellChecking();  // on again
  Checker().DidBeginEditing(editable);
  EXPECT_EQ(target_.requests.size(), 2u);
}

// Focusing an editing host tells the spell checker that editing began there: its text is sent
// for checking, once; focusing an element that is no editing host sends nothing.
TEST_F(SpellCheckerTest, FocusingAnEditingHostChecksItsText) {
  struct Case {
    const char* markup;
    size_t requests;
  };
  const Case cases[] = {
      {"<div id=e contenteditable>some wrng text</div>", 1},
      {"<div id=e contenteditable=plaintext-only>some wrng text</div>", 1},
      {"<div id=e tabindex=0>some wrng text</div>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    ShowTextPage(c.markup);
    target_.requests.clear();
    // The element is focused, left and focused again, so a checker that sent the text on each
    // focus would record 2 requests for the editing hosts instead of 1.
    RunInFrame(frame_,
               "document.getElementById('e').focus(); document.getElementById('e').blur();"
               "document.getElementById('e').focus();");
    EXPECT_EQ(target_.requests.size(), c.requests);
  }
}

TEST_F(SpellCheckerTest, SynchronousChecksDropAnswersOutsideTheWord) {
  // For a word of three characters the answer starts at 2 with length 5, so it would end at 7, far
  // past the word. Any other word is reported wrong over its full length.
  class Wild final : public TextChecker {
   public:
    void CheckSpelling(const RefString& word, int32_t* location, int32_t* length) override {
      *location = word.Length() == 3 ? 2 : 0;
      *length = word.Length() == 3 ? 5 : static_cast<int32_t>(word.Length());
    }
    void RequestCheckingOfString(const RefString&,
                                 std::unique_ptr<TextCheckingCompletion>) override {}
  } wild;
  ShowTextPage("<div id=e contenteditable>x</div>");
  InstallTextChecker(frame_, &wild);
  // The comma must not be part of the first word: "ab," would have three characters and be
  // dropped, whereas "ab" has two and gives the one valid finding, at 0 with length 2.
  std::vector<CheckingFinding> findings = Checker().CheckWordsSynchronously(Str("ab, cde fgh"));
  // "cde" and "fgh" answer past their end; only "ab" stays.
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].location, 0);
  EXPECT_EQ(findings[0].length, 2);
  // The local checker is destroyed when the test returns, so the frame is given the fixture's
  // checker again first.
  InstallTextChecker(frame_, &checker_);
}

TEST_F(SpellCheckerTest, AdvanceSelectsTheNextMisspellingAndWraps) {
  ShowTextPage("<div id=e contenteditable>one mispeled two speling three</div>");
  Node* text = TextOf("e");
  // Offset 5 is inside "mispeled", which covers 4 to 12. The search does not take the word the
  // caret is in but goes on to "speling" at 17 to 24.
  CaretAt(text, 5);
  Checker().AdvanceToNextMisspelling(false);
  // One call has three visible effects, checked in turn: the word is selected, the client's panel
  // gets it, and a spelling marker is set on it. The panel word is updated although the panel is
  // not showing.
  EXPECT_EQ(Run("getSelection().toString()"), "speling");
  EXPECT_EQ(client_.panel_word, "speling");
  EXPECT_EQ(MarkersOf(text), "(17,24)");
  // Nothing after the selection: the search goes round to the root's start.
  Checker().AdvanceToNextMisspelling(false);
  EXPECT_EQ(Run("getSelection().toString()"), "mispeled");
}

// The selection from 2 to 8 covers "wrng" at 3 to 7, which carries both a spelling and a grammar
// marker. Only the spelling one may go; the grammar marker on the same characters and the spelling
// marker outside the selection stay.
TEST_F(SpellCheckerTest, IgnoreRemovesSpellingMarkersOfTheSelection) {
  ShowTextPage("<div id=e contenteditable>ab wrng cd speling</div>");
  Node* text = TextOf("e");
  Markers().AddMarkerWithDescription(Position::Make(text, 3), Position::Make(text, 7),
                                     MarkerType::Spelling, RefString());
  Markers().AddMarkerWithDescription(Position::Make(text, 3), Position::Make(text, 7),
                                     MarkerType::Grammar, RefString());
  Markers().AddMarkerWithDescription(Position::Make(text, 11), Position::Make(text, 18),
                                     MarkerType::Spelling, RefString());
  Select(text, 2, text, 8);
  Checker().IgnoreSpelling();
  EXPECT_EQ(MarkersOf(text), "(11,18)");
  EXPECT_EQ(MarkersOf(text, MarkerTypes::kGrammar), "(3,7)");
}

TEST_F(SpellCheckerTest, MarkersAroundAnEditGo) {
  ShowTextPage("<div id=e contenteditable>ab wrng cd speling</div>");
  Node* text = TextOf("e");
  Markers().AddMarkerWithDescription(Position::Make(text, 3), Position::Make(text, 7),
                                     MarkerType::Spelling, RefString());
  Markers().AddMarkerWithDescription(Position::Make(text, 11), Position::Make(text, 18),
                                     MarkerType::Spelling, RefString());
  // The caret is inside the first marked word, 3 to 7, and well away from the second at 11 to 18,
  // so only the first marker counts as around the edit.
  CaretAt(text, 5);
  Checker().UpdateMarkersAroundEdit(false);
  EXPECT_EQ(MarkersOf(text), "(11,18)");
}

TEST_F(SpellCheckerTest, ReplacingSelectsInTheMarkersNode) {
  ShowTextPage(
      "<div id=e contenteditable><span id=a>xy</span> <b id=b>wrng</b> <i id=c>z</i></div>");
  Node* word = TextOf("b");
  // These offsets belong to the text inside the b element. Applied to the node where the selection
  // starts, "xy", an end of 4 would lie past its text.
  Markers().AddMarkerWithDescription(Position::Make(word, 0), Position::Make(word, 4),
                                     MarkerType::Spelling, RefString());
  // The selection's containers are the texts around the marked word, not the word's own.
  Select(TextOf("a"), 1, TextOf("c"), 0);
  Checker().ReplaceMisspelledRange(Str("wrong"));
  // The selection also takes in the "y" and the spaces around the marked word, so their survival
  // shows that the marker's range was replaced and not the whole selection.
  EXPECT_EQ(Run("document.getElementById('e').textContent"), "xy wrong z");
}

TEST_F(SpellCheckerTest, LeavingATextFieldClearsItsMarkers) {
  ShowTextPage("<input id=i value='ab wrng'><input id=j>");
  auto* field = static_cast<TextControlElement*>(ById("i"));
  ASSERT_NE(field->InnerEditorElement(), nullptr);
  // A text field's value lives in a text node under its inner editor element, so the markers are
  // set and looked up there and not on the input element.
  Node* text = field->InnerEditorElement()->firstChild();
  ASSERT_NE(text, nullptr);
  // The field has to hold focus before the marker is added, since it is the move away from it that
  // ends editing and clears the marker.
  field->Focus();
  Markers().AddMarkerWithDescription(Position::Make(text, 3), Position::Make(text, 7),
                                     MarkerType::Spelling, RefString());
  EXPECT_EQ(MarkersOf(text), "(3,7)");
  // Earlier steps, such as focusing the field, may have cancelled requests too; starting from 0
  // ties the single expected cancel to leaving the field.
  target_.cancels = 0;
  ById("j")->Focus();  // the field's editing ends
  EXPECT_EQ(MarkersOf(text), "");
  EXPECT_EQ(target_.cancels, 1);
}

}  // namespace
}  // namespace engine
