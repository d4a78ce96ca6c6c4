// How path expressions grow with the document, each at two sizes (N and 4N: linear or n log n
// work takes a little over four times as long at 4N). The page is N blocks of
// `<div><p><span>n</span></p></div>`:
//
// - `//div//span`: a step from N context nodes whose results are gathered, made distinct and put
//   in document order once;
// - `//span | //div | //p`: a union of three large sets, sorted once;
// - `//span/ancestor::div`: a reverse axis from N context nodes;
// - `count(//span[. > 10])`: a predicate with a comparison on every node;
// - `//span = //p` and `//span < //p`: two large node-sets compared (no pair by pair).
//
// Each iteration compiles and evaluates the expression with the document as context node.
//
//   build/bench/path_query_benchmark --benchmark_repetitions=3

#include <benchmark/benchmark.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/custom/custom_element_dom_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/observers/mutation_observer_dom_hooks.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/dom/path_query/xpath_expression.h"
#include "engine/dom/path_query/xpath_result.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string.h"
#include "engine/html/elements/html_element_classes.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace {

void SetUpEngine() {
  static bool done = false;
  if (done) return;
  done = true;
  runtime_base::SetUpEngineHeap();
  engine::InstallMutationObserverDomHooks();
  engine::InstallCustomElementDomHooks();
  engine::InstallHtmlElementClasses();
}

engine::Document* NewPage(int64_t blocks) {
  engine::Document* document =
      engine::HtmlDocument::Create(engine::DocumentInit::Create("https://bench.test/", nullptr));
  std::string markup = "<!doctype html><body>";
  for (int64_t i = 0; i < blocks; ++i) {
    markup += "<div><p><span>" + std::to_string(i) + "</span></p></div>";
  }
  engine::MarkupDocumentParser* parser = document->ImplicitOpen();
  parser->AppendBytes(reinterpret_cast<const uint8_t*>(markup.data()), markup.size());
  parser->Finish();
  document->DetachParser();
  return document;
}

void Evaluate(benchmark::State& state, const char* text) {
  SetUpEngine();
  engine::GcRootHandle<engine::Document> document(NewPage(state.range(0)));
  engine::RefString expression;
  engine::MakeRefString(&expression, text);
  size_t found = 0;
  for (auto _ : state) {
    engine::BindingErrorState errors;
    engine::XPathExpression* compiled =
        engine::XPathExpression::Create(expression, nullptr, &errors);
    engine::XPathResult* result = compiled->Evaluate(
        document.Get(), engine::XPathResult::kOrderedNodeSnapshot, &errors);
    if (result == nullptr) {
      result = compiled->Evaluate(document.Get(), engine::XPathResult::kNumber, &errors);
      found = static_cast<size_t>(result->NumberValue(&errors));
    } else {
      found = result->nodes().size();
    }
    benchmark::DoNotOptimize(result);
  }
  state.counters["found"] = static_cast<double>(found);
  document = engine::GcRootHandle<engine::Document>();
  engine::CollectGarbageNow();
}

void BM_DescendantsOfManyContexts(benchmark::State& state) { Evaluate(state, "//div//span"); }
void BM_UnionOfLargeSets(benchmark::State& state) { Evaluate(state, "//span | //div | //p"); }
void BM_AncestorsOfManyContexts(benchmark::State& state) {
  Evaluate(state, "//span/ancestor::div");
}
void BM_PredicateComparisons(benchmark::State& state) {
  Evaluate(state, "count(//span[. > 10])");
}

void BM_NodeSetEquality(benchmark::State& state) { Evaluate(state, "number(//span = //div)"); }
void BM_NodeSetOrder(benchmark::State& state) { Evaluate(state, "number(//span < //p)"); }

}  // namespace

BENCHMARK(BM_DescendantsOfManyContexts)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionOfLargeSets)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AncestorsOfManyContexts)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PredicateComparisons)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeSetEquality)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeSetOrder)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
