// How the work a page can make of forms, selection and search grows with the page, each case at
// a size and at four times that size (times that grow about four times show a linear path):
// - SelectAppend: a script appends N options to a select of a laid-out page.
// - SelectClear: a script sets the length of a select of N options to 0 (they go one by one from
//   the front, each taking the choice before it goes).
// - RadioCheck: a script checks each of N radio buttons of one group, in order.
// - CopyAll: the markup a copy takes after select all of N paragraphs.
// - FindInPage: the page view's search for a text found N times (the answer counts at most 1,000
//   of them; below that bound every match is counted, above it the time stays flat).
// Each runs in a laid-out frame of the engine's frame tests (the rendered frame fixture, set up
// once per case outside the timing). Items are options, buttons, paragraphs or matches.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "base/path/file_path.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/page_commands.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/testing/laid_out_page_fixture.h"
#include "runtime_base/resources/resource_pack.h"
#include "runtime_base/resources/resource_store.h"

namespace {

// The default style sheets come from the resource pack beside the executable, as the engine's
// tests find theirs (the benchmarks live one folder below it).
void LoadDefaultStyleSheets() {
  static const bool loaded = [] {
    runtime_base::ResourceStore* store = runtime_base::GetSharedResourceStore();
    if (store == nullptr) {
      store = runtime_base::InitializeSharedResourceStore("en-US", nullptr,
                                                          runtime_base::kLoadNoLocaleResources);
    }
    const std::string executable = KILN_EXECUTABLE;
    const std::string pack =
        executable.substr(0, executable.rfind('/') + 1) + "kiln_page_default_style_sheets_ui.pak";
    return store->AddResourcePack(base::FilePath::FromUtf8Text(pack),
                                  runtime_base::kResourceScaleIndependent);
  }();
  (void)loaded;
}

// The frame test fixture driven by hand: set up on construction, torn down on destruction.
class PageHarness : public engine::LaidOutPageTest {
 public:
  PageHarness() {
    LoadDefaultStyleSheets();
    engine::InstallEditingLayer();
    SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  ~PageHarness() override {
    TearDown();
    engine::UninstallEditingLayer();
  }
  void TestBody() override {}

  void Show(const std::string& markup) { ShowTextPage(markup); }
  std::string Script(const std::string& source) { return Run(source); }
  engine::InProcessFrame* frame() { return frame_; }
};

std::string Repeated(const std::string& piece, int64_t count) {
  std::string out;
  out.reserve(piece.size() * static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) out += piece;
  return out;
}

void BM_SelectAppend(benchmark::State& state) {
  const std::string count = std::to_string(state.range(0));
  PageHarness page;
  for (auto _ : state) {
    state.PauseTiming();
    page.Show("<select id=s></select>");
    state.ResumeTiming();
    const std::string index = page.Script(
        "var s = document.getElementById('s');"
        "for (var i = 0; i < " + count + "; ++i) s.appendChild(new Option('o' + i));"
        "s.selectedIndex + ':' + s.length");
    if (index != "0:" + count) state.SkipWithError(("unexpected answer " + index).c_str());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SelectAppend)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_SelectClear(benchmark::State& state) {
  const std::string count = std::to_string(state.range(0));
  PageHarness page;
  for (auto _ : state) {
    state.PauseTiming();
    page.Show("<select id=s></select>");
    page.Script("var s = document.getElementById('s');"
                "for (var i = 0; i < " + count + "; ++i) s.appendChild(new Option('o' + i));");
    state.ResumeTiming();
    const std::string left = page.Script("s.length = 0; s.selectedIndex + ':' + s.length");
    if (left != "-1:0") state.SkipWithError(("unexpected answer " + left).c_str());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SelectClear)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_RadioCheck(benchmark::State& state) {
  const int64_t count = state.range(0);
  PageHarness page;
  page.Show("<form id=f>" + Repeated("<input type=radio name=r>", count) + "</form>");
  for (auto _ : state) {
    const std::string checked = page.Script(
        "var r = document.getElementById('f').elements;"
        "for (var i = 0; i < r.length; ++i) r[i].checked = true;"
        "document.querySelectorAll('input:checked').length");
    if (checked != "1") state.SkipWithError(("unexpected answer " + checked).c_str());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RadioCheck)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CopyAll(benchmark::State& state) {
  const int64_t count = state.range(0);
  PageHarness page;
  page.Show(Repeated("<p>ab <b>cd</b></p>", count));
  engine::SelectionOwner* owner = engine::SelectionOwner::Of(*page.frame());
  owner->SelectAll();
  for (auto _ : state) {
    const engine::RefString markup = owner->SelectedMarkupForClipboard();
    benchmark::DoNotOptimize(markup.Length());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CopyAll)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_FindInPage(benchmark::State& state) {
  const int64_t count = state.range(0);
  PageHarness page;
  page.Show(Repeated("<p>ab cd</p>", count));
  engine::PageTextFinder finder;
  for (auto _ : state) {
    const engine::PageTextQueryAnswer answer = finder.Find(*page.frame(), {u"cd"});
    const int64_t counted = std::min<int64_t>(count, engine::PageTextFinder::kMaxCountedMatches);
    if (answer.matches != counted || answer.active_ordinal != 1)
      state.SkipWithError("unexpected answer");
  }
  state.SetItemsProcessed(state.iterations() * count);
}
// Below the bound every match is counted; above it the count stops at the bound.
BENCHMARK(BM_FindInPage)->Arg(200)->Arg(800)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
