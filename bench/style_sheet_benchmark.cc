// Tokenising and parsing style sheets: our tokenizer and sheet parser beside mycss (libmodest),
// on the same in-memory texts: three real sheets, one large generated sheet, and the sheets of
// documentation that Debian packages the bootstrap installs carry (read from their installed
// paths; a sheet that is not there is skipped with a message).
//
//   build/style_sheet_benchmark --benchmark_counters_tabular=true
//
// Every benchmark reports the sheet's bytes per second. Parsing builds every rule with its
// selectors and declarations; the collector runs between iterations, outside the timing.

#include <stdio.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>
#include <mycss/entry.h>
#include <mycss/mycss.h>

#include "bench/bench_data.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace {

struct SheetSource {
  const char* name;
  // An absolute path, or a file under the benchmark data folder's css/; null for the generated
  // sheet.
  const char* path;
};

const SheetSource kSheets[] = {
    {"bootstrap-4.6.2", "bootstrap-4.6.2.css"},
    {"animate-4.1.1", "animate-4.1.1.css"},
    {"tailwind-2.2.19", "tailwind-2.2.19.css"},
    {"generated", nullptr},
    // The script runtime's API reference pages (package nodejs).
    {"nodejs-api-style", "/usr/share/doc/nodejs/api/assets/style.css"},
    {"nodejs-api-hljs", "/usr/share/doc/nodejs/api/assets/hljs.css"},
    // The allocator documentation of libgoogle-perftools-dev.
    {"gperftools-design", "/usr/share/doc/gperftools/designstyle.css"},
};
constexpr int kSheetCount = sizeof(kSheets) / sizeof(kSheets[0]);

// About 2 MB of rules with the usual mix of selectors, at-rules and declarations.
std::string GeneratedSheet() {
  std::string out;
  for (int i = 0; i < 12000; ++i) {
    std::string n = std::to_string(i);
    out += ".block-" + n + " > .item:hover, #main .c" + n + "[data-x=\"" + n +
           "\"]::before {\n  margin: 0 " + n + "px;\n  color: #" + std::to_string(100 + i % 900) +
           ";\n  font-weight: bold;\n  line-height: 1.5 !important;\n}\n";
    if (i % 50 == 0) {
      out += "@media screen and (min-width: " + n + "px) { .m" + n + " { padding: 1em 2em } }\n";
    }
    if (i % 500 == 0) {
      out +=
          "@keyframes k" + n + " { from { opacity: 0 } 50% { opacity: .5 } to { opacity: 1 } }\n";
    }
  }
  return out;
}

// The sheet's text, empty when its file cannot be read.
const std::string& Sheet(int index) {
  static std::string* texts = [] {
    auto* loaded = new std::string[kSheetCount];
    for (int i = 0; i < kSheetCount; ++i) {
      if (kSheets[i].path == nullptr) {
        loaded[i] = GeneratedSheet();
        continue;
      }
      if (kSheets[i].path[0] == '/') {
        std::ifstream in(kSheets[i].path, std::ios::binary);
        std::stringstream contents;
        contents << in.rdbuf();
        loaded[i] = contents.str();
        if (loaded[i].empty()) fprintf(stderr, "cannot read %s\n", kSheets[i].path);
      } else {
        loaded[i] = ReadBenchData(std::string("css/") + kSheets[i].path);
      }
    }
    return loaded;
  }();
  return texts[index];
}

// The sheet for the benchmark's argument, or null after marking the benchmark skipped when the
// sheet's file is missing or empty.
const std::string* SheetOrSkip(benchmark::State& state) {
  const std::string& text = Sheet(static_cast<int>(state.range(0)));
  if (!text.empty()) return &text;
  state.SkipWithError("the sheet's file is not installed");
  return nullptr;
}

void Finish(benchmark::State& state, const std::string& text) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.SetLabel(kSheets[state.range(0)].name);
}

void SetUpHeap() {
  static bool set_up = [] {
    runtime_base::SetUpEngineHeap();
    return true;
  }();
  (void)set_up;
}

engine::RefString SheetText(const std::string& text) {
  engine::RefString out;
  engine::MakeRefStringFromUtf8(&out, text.data(), text.size());
  return out;
}

// Ours.
void BM_TokenizeKiln(benchmark::State& state) {
  SetUpHeap();
  const std::string* source = SheetOrSkip(state);
  if (source == nullptr) return;
  const std::string& text = *source;
  engine::RefString sheet_text = SheetText(text);
  uint32_t tokens = 0;
  for (auto _ : state) {
    {
      engine::StyleTokenizer tokenizer(sheet_text);
      tokens = tokenizer.token_count();
      benchmark::DoNotOptimize(tokens);
    }
    // The texts the tokenizer built for escapes are collected, as a page's tasks would let them
    // be; without this the heap only grows over the repetitions.
    state.PauseTiming();
    (void)engine::CollectGarbageNow();
    state.ResumeTiming();
  }
  state.counters["tokens"] = tokens;
  Finish(state, text);
}

void BM_ParseKiln(benchmark::State& state) {
  SetUpHeap();
  const std::string* source = SheetOrSkip(state);
  if (source == nullptr) return;
  const std::string& text = *source;
  engine::RefString sheet_text = SheetText(text);
  for (auto _ : state) {
    {
      const engine::StyleParserContext* context =
          engine::StyleParserContext::Create(engine::kStandardParserMode, 0, nullptr);
      engine::ParsedStyleSheet* sheet =
          engine::ParsedStyleSheet::Create(nullptr, engine::RefString(), context);
      sheet->ParseText(sheet_text);
      benchmark::DoNotOptimize(sheet->RuleCount());
    }
    state.PauseTiming();
    (void)engine::CollectGarbageNow();
    state.ResumeTiming();
  }
  Finish(state, text);
}

// mycss.
mycss_token_t* DropToken(mycss_entry_t*, mycss_token_t* token) { return token; }

// One mycss parse of the sheet per iteration; `tokens_only` hands every token to a callback
// that drops it, so that no rule is built.
void RunMycss(benchmark::State& state, bool tokens_only) {
  const std::string* source = SheetOrSkip(state);
  if (source == nullptr) return;
  const std::string& text = *source;
  mycss_t* mycss = mycss_create();
  mycss_init(mycss);
  for (auto _ : state) {
    mycss_entry_t* entry = mycss_entry_create();
    mycss_entry_init(mycss, entry);
    if (tokens_only) mycss_entry_token_ready_callback(entry, DropToken);
    mycss_parse(entry, MyENCODING_UTF_8, text.data(), text.size());
    benchmark::DoNotOptimize(mycss_entry_token_count(entry));
    benchmark::DoNotOptimize(mycss_entry_stylesheet(entry));
    mycss_entry_destroy(entry, true);
  }
  mycss_destroy(mycss, true);
  Finish(state, text);
}

void BM_TokenizeMycss(benchmark::State& state) { RunMycss(state, true); }
void BM_ParseMycss(benchmark::State& state) { RunMycss(state, false); }

BENCHMARK(BM_TokenizeKiln)->DenseRange(0, kSheetCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseKiln)->DenseRange(0, kSheetCount - 1)->Unit(benchmark::kMillisecond);

// The peer keeps some tens of kilobytes of every parse until the process ends, whatever is let go
// after it, so that runs as long as the usual minimum time, repeated, took gigabytes (a small
// sheet parses tens of thousands of times a run). Its runs have a fixed number of parses in their
// place: as many as about 16 MB of sheet text, at least 10 and at most 500.
int RegisterMycssBenchmarks() {
  for (int i = 0; i < kSheetCount; ++i) {
    const int64_t size = std::max<int64_t>(static_cast<int64_t>(Sheet(i).size()), 1);
    const int64_t parses = std::clamp<int64_t>((int64_t{16} << 20) / size, 10, 500);
    benchmark::RegisterBenchmark("BM_TokenizeMycss", BM_TokenizeMycss)
        ->Arg(i)
        ->Iterations(parses)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ParseMycss", BM_ParseMycss)
        ->Arg(i)
        ->Iterations(parses)
        ->Unit(benchmark::kMillisecond);
  }
  return 0;
}
const int mycss_benchmarks = RegisterMycssBenchmarks();

}  // namespace

BENCHMARK_MAIN();
