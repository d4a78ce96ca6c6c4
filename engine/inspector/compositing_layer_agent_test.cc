/*
 * Drives the agent as a tool would: JSON commands go through a router, and the replies and
 * notifications kept by a recording channel are compared. The fixture commits and paints a page,
 * opens the probes on its frame, and attaches one agent or two, each with its own router, channel
 * and state but sharing the hooks and frames. Show must run before Reply or a second Attach,
 * because it creates the frames object and the first router. Expected layer ids are read from the
 * live compositor, so no test relies on fixed id numbers.
 */
#include "engine/inspector/compositing_layer_agent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/text/base64.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/layout_compositor.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/inspection_probes.h"
#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/test/recording_channel.h"
#include "gfx2d/paint.h"
#include "gfx2d/picture.h"
#include "gfx2d/picture_format.h"

namespace engine {
namespace {

// A transformed box holding a scaled one, then a box fixed to the viewport: with the view's root,
// four layers.
constexpr char kLayeredPage[] =
    "<!doctype html><body style='margin:0'>"
    "<div id=a style='transform:translateX(10px);width:50px;height:20px'>"
    "<div id=b style='transform:scale(2);width:5px;height:5px'></div></div>"
    "<div id=c style='position:fixed;left:0;top:30px;width:10px;height:10px'></div></body>";

// Every value of `key` (a string member) in `json`, in order.
std::vector<std::string> Members(const std::string& json, const std::string& key) {
  // A plain text search, enough for ids: each value runs from the marker to the next quote, so
  // escaped quotes are not understood. For key layerId, a member parentLayerId does not match, as
  // the marker begins with the opening quote.
  std::vector<std::string> values;
  const std::string marker = "\"" + key + "\":\"";
  for (size_t at = json.find(marker); at != std::string::npos; at = json.find(marker, at + 1)) {
    const size_t start = at + marker.size();
    values.push_back(json.substr(start, json.find('"', start) - start));
  }
  return values;
}

// Holds two slots for channels, states, routers and agents, so that a test can act as two tools on
// one page. The arrays share one index.
class CompositingLayerAgentTest : public EnginePageTest {
 protected:
  // Order matters: the agents go while the hooks, routers and frames they were attached to still
  // exist, then the probes, and the page last.
  void TearDown() override {
    for (auto& agent : agents_) agent.reset();
    instrumentation_.reset();
    EnginePageTest::TearDown();
  }

  // Shows `markup` painted, with an agent attached over its page.
  void Show(const char* markup) {
    // The page is laid out and painted before the agent is attached, so enabling finds a
    // composited document.
    Commit(markup);
    Paint();
    frames_ = std::make_unique<InspectedFrames>(MainInProcessFrame());
    instrumentation_ = std::make_unique<ScopedPageInstrumentation>(MainInProcessFrame(), &hooks_);
    agents_[0] = Attach(0);
  }
  std::unique_ptr<CompositingLayerAgent> Attach(int index) {
    // The router is stored in the fixture because the agent is attached to it by plain pointer; it
    // has to outlive the agent returned here.
    routers_[index] = std::make_unique<ProtocolRouter>(&channels_[index], false);
    auto agent = std::make_unique<CompositingLayerAgent>(frames_.get());
    agent->Attach(&hooks_, routers_[index].get(), &states_[index]);
    return agent;
  }
  void Paint() { MainInProcessFrame()->view()->RunFullLifecycle(); }
  // Changes what the page shows, then paints it.
  void Repaint() {
    // The color alternates, red on odd calls and blue on even ones, so that each call really
    // changes the style. Setting the same color again could leave nothing to repaint.
    RunInFrame(MainInProcessFrame(), ++repaints_ % 2 == 1 ? "document.body.style.color = 'red'"
                                                           : "document.body.style.color = 'blue'");
    Paint();
  }
  std::string Reply(const std::string& method, const std::string& params = "{}", int index = 0) {
    // Old replies are cleared first, so the text returned can only belong to this command; it is
    // empty when nothing was answered. Each command uses id 1, which is why the expected replies
    // all carry it.
    channels_[index].replies.clear();
    routers_[index]->Dispatch(ParseJsonValueFromText(R"({"id":1,"method":"CompositingLayer.)" +
                                                     method + R"(","params":)" + params + "}"));
    return channels_[index].replies.empty() ? std::string() : channels_[index].replies.back();
  }
  // The layer ids of the last tree the agent sent.
  std::vector<std::string> TreeIds() {
    // Enabling again makes the agent send a new tree, so this works repeatedly within a test.
    // Notifications gathered before the call are lost.
    channels_[0].notifications.clear();
    Reply("enable");
    for (const std::string& note : channels_[0].notifications) {
      if (Contains(note, "treeChanged")) return Members(note, "layerId");
    }
    return {};
  }
  LayoutCompositor* Compositor() { return LayoutCompositor::Of(MainInProcessFrame()->view()); }
  // The element must exist in the page, but a null result is possible and means that no layer is
  // owned by its box. Layers are brought up to date first so that owners match the current layout.
  CompositedLayer* LayerOf(const char* id) {
    Compositor()->UpdateLayers();
    const LayoutNode* box =
        MainInProcessFrame()->document()->GetElementById(InternedString(id))->GetLayoutNode();
    // The list is used as a stack, so later children are looked at first; the order does not
    // matter because the search is for one owner.
    std::vector<CompositedLayer*> pending{Compositor()->RootCompositedLayer()};
    while (!pending.empty()) {
      CompositedLayer* layer = pending.back();
      pending.pop_back();
      if (layer->owner() == box) return layer;
      pending.insert(pending.end(), layer->children().begin(), layer->children().end());
    }
    return nullptr;
  }
  static std::string IdOf(const CompositedLayer* layer) {
    return std::to_string(layer->compositor_layer().id());
  }

  int repaints_ = 0;
  std::unique_ptr<InspectedFrames> frames_;
  InstrumentingAgents hooks_;
  std::unique_ptr<ScopedPageInstrumentation> instrumentation_;
  RecordingChannel channels_[2];
  ProtocolObject states_[2];
  std::unique_ptr<ProtocolRouter> routers_[2];
  std::unique_ptr<CompositingLayerAgent> agents_[2];
};

TEST_F(CompositingLayerAgentTest, TheTreeIsInPreOrderAndIgnoredLayersHideTheirSubtrees) {
  Show(kLayeredPage);
  ASSERT_NE(Compositor(), nullptr);
  const std::string root = IdOf(Compositor()->RootCompositedLayer());
  CompositedLayer* a = LayerOf("a");
  CompositedLayer* b = LayerOf("b");
  CompositedLayer* c = LayerOf("c");
  ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
  EXPECT_EQ(b->parent(), a);
  // Box b lies inside a, so it comes right after a and before a's sibling c.
  EXPECT_EQ(TreeIds(), (std::vector<std::string>{root, IdOf(a), IdOf(b), IdOf(c)}));

  // Ignored twice and unignored once, the layer and what it holds stay hidden; the second
  // unignore shows them again. Unignoring a layer not ignored changes nothing.
  agents_[0]->IgnoreLayer(*a);
  // The ignores of a stand at two here. The unignore of c finds nothing to undo, and the first
  // unignore of a brings it down to one, which still hides a and, with it, b.
  agents_[0]->IgnoreLayer(*a);
  agents_[0]->UnignoreLayer(*c);
  agents_[0]->UnignoreLayer(*a);
  EXPECT_EQ(TreeIds(), (std::vector<std::string>{root, IdOf(c)}));
  agents_[0]->UnignoreLayer(*a);
  EXPECT_EQ(TreeIds(), (std::vector<std::string>{root, IdOf(a), IdOf(b), IdOf(c)}));
  // The same boxes keep their layers across updates.
  Paint();
  // Pointers are compared, not ids: a further lifecycle must reuse the layer object and not build
  // a new one for the same box.
  EXPECT_EQ(LayerOf("a"), a);
}

TEST_F(CompositingLayerAgentTest, RecordsCarryTransformsOnlyWhenNotTheIdentity) {
  Show(kLayeredPage);
  channels_[0].notifications.clear();
  Reply("enable");
  // Exactly one notification is expected because the ones from before were cleared and enabling
  // sends the whole tree at once.
  ASSERT_EQ(channels_[0].notifications.size(), 1u);
  std::unique_ptr<ProtocolValue> note = ParseJsonValueFromText(channels_[0].notifications[0]);
  const ProtocolArray* layers =
      note->AsObject()->Get("params")->AsObject()->Get("layers")->AsArray();
  ASSERT_EQ(layers->size(), 4u);
  struct Case {
    uint32_t index;
    bool transformed;
    const char* parent;  // "" for none
  };
  const std::string root = IdOf(Compositor()->RootCompositedLayer());
  // The indexes follow the pre-order of the tree: view root, a, b, c. The parent texts only tell a
  // reader whose child it is; the loop checks no more than whether a parent id is present.
  const Case cases[] = {{0, false, ""}, {1, true, "root"}, {2, true, "a"}, {3, false, "root"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const ProtocolObject* layer = layers->at(c.index)->AsObject();
    // The four members stand or fall together: a record with a transform has an origin too, and
    // one with the identity has none of them.
    for (const char* key : {"transform", "originX", "originY", "originZ"}) {
      EXPECT_EQ(layer->Get(key) != nullptr, c.transformed) << key;
    }
    EXPECT_EQ(layer->Get("parentLayerId") != nullptr, *c.parent != '\0');
  }
  // The transformed box moves 10 pixels along x; its record is where it lies untransformed.
  const std::string a = RefStringToUtf8(layers->at(1)->ToJsonText());
  // The matrix is listed column by column, so the shift along x is the thirteenth number. offsetX
  // stays 0 because the shift is told by the matrix alone and must not be counted twice.
  EXPECT_TRUE(Contains(a, R"("transform":[1,0,0,0,0,1,0,0,0,0,1,0,10,0,0,1])")) << a;
  EXPECT_TRUE(Contains(a, R"("offsetX":0,"offsetY":0,"width":50,"height":20)")) << a;
  // Only the view's root draws content, and it was painted.
  EXPECT_TRUE(Contains(RefStringToUtf8(layers->at(0)->ToJsonText()), R"("hasContent":true)"));
  EXPECT_TRUE(Contains(a, R"("hasContent":false)")) << a;
}

TEST_F(CompositingLayerAgentTest, ReasonsAndLayerLookupErrors) {
  Show(kLayeredPage);
  struct Case {
    std::string layer_id;
    std::string reply;
  };
  // 99999999999 is all digits but exceeds the largest 32-bit value, 2147483647, so it gets the
  // same answer as "seven". 2147483647 itself does fit, and fails only because no layer has it.
  const Case cases[] = {
      {IdOf(Compositor()->RootCompositedLayer()), R"({"id":1,"result":{"reasons":["root"]}})"},
      {IdOf(LayerOf("a")), R"({"id":1,"result":{"reasons":["transform"]}})"},
      {IdOf(LayerOf("c")), R"({"id":1,"result":{"reasons":["fixedPosition"]}})"},
      {"seven", std::string(R"({"error":{"code":-32000,"message":")") +
                    kLayerIdNotANumberMessage + R"("},"id":1})"},
      {"99999999999", std::string(R"({"error":{"code":-32000,"message":")") +
                          kLayerIdNotANumberMessage + R"("},"id":1})"},
      {"2147483647", std::string(R"({"error":{"code":-32000,"message":")") +
                         kNoLayerWithIdMessage + R"("},"id":1})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer_id);
    EXPECT_EQ(Reply("explainCompositing", R"({"layerId":")" + c.layer_id + R"("})"), c.reply);
  }
}

// Runs without a page, on a made-up table whose masks overlap, since the rule concerns only the
// order of the entries.
TEST(CompositingReasonNamesTest, ABitTwoEntriesHoldIsNamedByTheFirst) {
  const CompositingReasonEntry table[] = {
      {0b0011, "first"}, {0b0010, "second"}, {0b0100, "third"}, {0b0110, "fourth"}};
  struct Case {
    uint64_t bits;
    std::vector<std::string> names;
  };
  // For 0b0110 the first entry accounts for bit 0b0010 and the third for 0b0100. The second and
  // fourth then have no bit left that is not already named, so they stay out. 0b1000 is in no mask
  // and gives an empty list.
  const Case cases[] = {
      {0b0010, {"first"}},
      {0b0110, {"first", "third"}},
      {0b0100, {"third"}},
      {0b1000, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    EXPECT_EQ(CompositingReasonNames(c.bits, table), c.names);
  }
}

TEST_F(CompositingLayerAgentTest, SnapshotIdsRiseAcrossAgentsAndDisableDropsThem) {
  Show(kLayeredPage);
  agents_[1] = Attach(1);
  const std::string root = R"({"layerId":")" + IdOf(Compositor()->RootCompositedLayer()) + R"("})";
  std::vector<uint32_t> ids;
  // Agent 0 captures, then agent 1, then agent 0 again, so rising ids can only come from a counter
  // they share. This also leaves two snapshots with agent 0 and one with agent 1.
  for (int index : {0, 1, 0}) {
    const std::vector<std::string> picture = Members(Reply("capturePicture", root, index), "pictureId");
    ASSERT_EQ(picture.size(), 1u);
    ids.push_back(static_cast<uint32_t>(std::stoul(picture[0])));
  }
  // Only the order is checked, not the numbers, because earlier tests in the same process may have
  // used ids already.
  EXPECT_LT(ids[0], ids[1]);
  EXPECT_LT(ids[1], ids[2]);
  const std::string first = R"({"pictureId":")" + std::to_string(ids[0]) + R"("})";
  // Another connection's agent does not know this one's snapshots.
  EXPECT_TRUE(Contains(Reply("renderPicture", first, 1), kNoSnapshotWithIdMessage));
  EXPECT_TRUE(Contains(Reply("renderPicture", first), kSnapshotImagePrefix));
  // A layer that draws nothing of its own has no snapshot.
  EXPECT_TRUE(Contains(Reply("capturePicture", R"({"layerId":")" + IdOf(LayerOf("a")) + R"("})"),
                       kLayerDrawsNothingMessage));

  EXPECT_EQ(agents_[0]->snapshot_count(), 2u);
  // Disabling drops this agent's two snapshots, and enabling again does not bring them back. The
  // other agent's snapshot is untouched, as each agent has its own table.
  Reply("disable");
  EXPECT_EQ(agents_[0]->snapshot_count(), 0u);
  Reply("enable");
  EXPECT_TRUE(Contains(Reply("renderPicture", first), kNoSnapshotWithIdMessage));
  EXPECT_EQ(agents_[1]->snapshot_count(), 1u);
}

TEST_F(CompositingLayerAgentTest, PaintsAreReportedWhileEnabledButNotDuringCapture) {
  Show(kLayeredPage);
  const std::string root = IdOf(Compositor()->RootCompositedLayer());
  // Counts the paint reports since the last call and empties the channel, so each check covers
  // just the step before it.
  auto painted = [this] {
    size_t count = 0;
    for (const std::string& note : channels_[0].notifications) {
      count += Contains(note, "layerPainted");
    }
    channels_[0].notifications.clear();
    return count;
  };
  Repaint();
  EXPECT_EQ(painted(), 0u);  // not enabled
  Reply("enable");
  // The count is thrown away: this call only clears what enabling sent.
  painted();
  Repaint();
  // One report per repaint, because the view's root is the only layer of this page that draws
  // content.
  EXPECT_EQ(painted(), 1u);
  // Taken before the capture to prove that the layer really was painted and the report held back,
  // not that the paint was skipped.
  const int32_t paints = Compositor()->RootCompositedLayer()->paint_count();
  EXPECT_TRUE(Contains(Reply("capturePicture", R"({"layerId":")" + root + R"("})"), "pictureId"));
  EXPECT_EQ(painted(), 0u);
  // The capture painted the layer once more; later paints are reported again.
  EXPECT_EQ(Compositor()->RootCompositedLayer()->paint_count(), paints + 1);
  Repaint();
  EXPECT_EQ(painted(), 1u);
}

TEST_F(CompositingLayerAgentTest, PicturesFromTheToolAreCheckedThenReplayed) {
  Show(kLayeredPage);
  gfx2d::PictureRecorder recorder;
  recorder.BeginRecording(gfx2d::Rect::MakeWH(20, 10))
      ->DrawRect(gfx2d::Rect::MakeWH(5, 5), gfx2d::Paint());
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(gfx2d::SerializePicture(*recorder.FinishRecordingAsPicture(), {}, &bytes));
  const std::string picture = base::EncodeBase64(bytes.data(), bytes.size());
  gfx2d::PictureRecorder empty_recorder;
  // A recording of zero size with no steps still serializes, which gives a well-formed picture
  // that must be refused for being empty.
  empty_recorder.BeginRecording(gfx2d::Rect::MakeWH(0, 0));
  std::vector<uint8_t> empty_bytes;
  ASSERT_TRUE(gfx2d::SerializePicture(*empty_recorder.FinishRecordingAsPicture(), {}, &empty_bytes));
  const std::string empty = base::EncodeBase64(empty_bytes.data(), empty_bytes.size());
  struct Case {
    std::string tiles;
    std::string answer;  // part of the reply
  };
  // Each bad case stops at a later check: no tiles, text that is not base64, base64 whose bytes
  // make no picture, a finite position beyond the extent, and a good picture with nothing in it.
  // The tile lacking y and picture is answered with the invalid params code of JSON-RPC. The last
  // case is the only one accepted.
  const Case cases[] = {
      {"[]", kNoTilesMessage},
      {R"([{"x":0,"y":0,"picture":"not base64!"}])", kTileNotBase64Message},
      {R"([{"x":0,"y":0,"picture":"AAAA"}])", kTilesMakeNoPictureMessage},
      {R"([{"x":1e300,"y":0,"picture":")" + picture + R"("}])", kTilesMakeNoPictureMessage},
      {R"([{"x":0,"y":0,"picture":")" + empty + R"("}])", kEmptySnapshotMessage},
      {R"([{"x":0}])", "-32602"},
      {R"([{"x":0,"y":0,"picture":")" + picture + R"("}])", R"("pictureId")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tiles.substr(0, 40));
    EXPECT_TRUE(Contains(Reply("loadPicture", R"({"tiles":)" + c.tiles + "}"), c.answer));
  }
  // Seven loads were tried and one succeeded, so one entry shows that the failed ones stored
  // nothing.
  EXPECT_EQ(agents_[0]->snapshot_count(), 1u);
  const std::string id =
      Members(Reply("loadPicture", R"({"tiles":[{"x":3,"y":4,"picture":")" + picture + R"("}]})"),
              "pictureId")[0];
  const std::string which = R"({"pictureId":")" + id + R"(")";
  // The tile's steps, moved to its place.
  const std::string commands = Reply("listPictureCommands", which + "}");
  // This matrix is listed row by row, so the tile's position 3,4 stands at the third and sixth
  // places. The rectangle below keeps its own coordinates, as the matrix does the moving.
  EXPECT_TRUE(Contains(commands, R"("matrix":[1,0,3,0,1,4,0,0,1]})"))
      << commands;
  EXPECT_TRUE(Contains(commands, R"({"command":"drawRect","rect":[0,0,5,5]})")) << commands;
  const std::string timings = Reply("profilePicture", which + "}");
  EXPECT_TRUE(Contains(timings, R"("timings":[[)")) << timings;
  // The timings are a list of lists, one for each run. A "],[" would mean a second run, and the
  // default is a single one.
  EXPECT_EQ(timings.find("],["), std::string::npos) << "one run by default: " << timings;
  // Even an absurd scale has to be answered with an image, not with an error.
  EXPECT_TRUE(Contains(Reply("renderPicture", which + R"(,"scale":1e300})"), kSnapshotImagePrefix));
  EXPECT_TRUE(Contains(Reply("releasePicture", which + "}"), R"({"id":1,"result":{}})"));
  EXPECT_TRUE(Contains(Reply("releasePicture", which + "}"), kNoSnapshotWithIdMessage));
}

}  // namespace
}  // namespace engine
