// How finding form owners grows with the depth of the tree, each page at two sizes (N and 4N:
// linear work takes a little over four times as long at 4N) and beside the same depth without a
// form:
//
// - nested under a form: the parser reads `<form>` and N nested divs (the form element pointer
//   stays set for every one of them), beside N nested divs alone;
// - misnested tables and forms: markup that opens forms inside table cells and captions and
//   leaves most of it open, repeated R times so that the tree grows deeper with every round,
//   beside the same markup with its form tags left out;
// - a chain built through the DOM: N fieldsets, each appended to the one before under a form
//   (each looks for its form owner as it is inserted), beside the same chain under the body
//   alone and N divs built the same way.
//
// Each iteration parses into (or builds in) a fresh document; the collection after it is outside
// the timing. The parsed pages report the depth of their deepest node.
//
//   build/bench/form_association_benchmark --benchmark_repetitions=3

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench/page_resource_packs.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/dom/custom/custom_element_dom_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/observers/mutation_observer_dom_hooks.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/forms/form_element_classes.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace {

constexpr const char* kMisnestedRound =
    "<table><form><tr><td><form><table><td></form></table></td><caption><form><select><table>"
    "<tr><form></select></caption></td></tr>";

void SetUpEngine() {
  static bool done = false;
  if (done) return;
  done = true;
  // The parsed documents read the default style sheets, which come from the page resources.
  LoadPageResourcePacks();
  runtime_base::SetUpEngineHeap();
  engine::InstallMutationObserverDomHooks();
  engine::InstallCustomElementDomHooks();
  engine::InstallHtmlElementClasses();
  engine::InstallFormElementClasses();
  engine::InstallStyleDomHooks();
}

engine::Document* NewDocument() {
  return engine::HtmlDocument::Create(engine::DocumentInit::Create("https://bench.test/", nullptr));
}

void Parse(engine::Document* document, const std::string& markup) {
  engine::MarkupDocumentParser* parser = document->ImplicitOpen();
  parser->AppendBytes(reinterpret_cast<const uint8_t*>(markup.data()), markup.size());
  parser->Finish();
  document->DetachParser();
}

std::string Repeat(const std::string& text, int64_t count) {
  std::string out;
  out.reserve(text.size() * static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) out += text;
  return out;
}

std::string WithoutFormTags(std::string markup) {
  for (const char* tag : {"<form>", "</form>"}) {
    std::string needle = tag;
    for (size_t at = markup.find(needle); at != std::string::npos; at = markup.find(needle, at)) {
      markup.erase(at, needle.size());
    }
  }
  return markup;
}

// The depth of the deepest node below `root`.
int64_t DepthBelow(engine::Node* root) {
  int64_t depth = 0;
  int64_t deepest = 0;
  engine::Node* node = root;
  while (true) {
    if (engine::Node* child = node->firstChild()) {
      node = child;
      deepest = std::max(deepest, ++depth);
      continue;
    }
    while (node != root && node->nextSibling() == nullptr) {
      node = node->parentNode();
      --depth;
    }
    if (node == root) return deepest;
    node = node->nextSibling();
  }
}

void RunParse(benchmark::State& state, const std::string& markup) {
  SetUpEngine();
  for (auto _ : state) {
    {
      engine::GcRootHandle<engine::Document> document(NewDocument());
      Parse(document.Get(), markup);
      benchmark::DoNotOptimize(document->documentElement());
      state.PauseTiming();
      state.counters["depth"] = static_cast<double>(DepthBelow(document.Get()));
      state.ResumeTiming();
    }
    state.PauseTiming();
    engine::CollectGarbageNow();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_NestedUnderForm(benchmark::State& state) {
  RunParse(state, "<!DOCTYPE html><body><form>" + Repeat("<div>", state.range(0)));
}

void BM_NestedWithoutForm(benchmark::State& state) {
  RunParse(state, "<!DOCTYPE html><body>" + Repeat("<div>", state.range(0)));
}

void BM_MisnestedTablesAndForms(benchmark::State& state) {
  RunParse(state, "<!DOCTYPE html><body>" + Repeat(kMisnestedRound, state.range(0)));
}

void BM_MisnestedTablesWithoutForms(benchmark::State& state) {
  RunParse(state,
           "<!DOCTYPE html><body>" + Repeat(WithoutFormTags(kMisnestedRound), state.range(0)));
}

void RunChain(benchmark::State& state, const char* tag, bool under_form) {
  SetUpEngine();
  engine::RefString name;
  engine::MakeRefString(&name, tag);
  for (auto _ : state) {
    state.PauseTiming();
    {
      engine::GcRootHandle<engine::Document> document(NewDocument());
      Parse(document.Get(), under_form ? "<!DOCTYPE html><body><form>" : "<!DOCTYPE html><body>");
      engine::Node* parent = document->documentElement()->lastChild();
      if (under_form) parent = parent->lastChild();
      engine::BindingErrorState errors;
      state.ResumeTiming();
      for (int64_t i = 0; i < state.range(0); ++i) {
        engine::Element* element = document->CreateElement(name, &errors);
        parent->AppendChild(element, &errors);
        parent = element;
      }
      state.PauseTiming();
      benchmark::DoNotOptimize(parent);
      state.counters["depth"] = static_cast<double>(DepthBelow(document.Get()));
    }
    engine::CollectGarbageNow();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FieldsetChainUnderForm(benchmark::State& state) { RunChain(state, "fieldset", true); }
void BM_FieldsetChain(benchmark::State& state) { RunChain(state, "fieldset", false); }
void BM_DivChain(benchmark::State& state) { RunChain(state, "div", false); }

}  // namespace

BENCHMARK(BM_NestedUnderForm)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedWithoutForm)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MisnestedTablesAndForms)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MisnestedTablesWithoutForms)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldsetChainUnderForm)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldsetChain)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DivChain)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
