// JSON reading into a tree and writing the tree back, for the three standard documents, with our
// reader and writer and three well-known libraries side by side on the same in-memory text.
//
//   build/json_benchmark --benchmark_counters_tabular=true
//
// Every benchmark reports the document's bytes per second (read: bytes of the input text parsed;
// write: bytes of the input text whose tree was written).

#include <stdio.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>
#include <nlohmann/json.hpp>

#include "base/values/json_reader.h"
#include "base/values/json_writer.h"
#include "bench/bench_data.h"

namespace {

const char* const kDocuments[] = {"canada", "citm_catalog", "twitter"};

const std::string& Document(int index) {
  static std::string* texts = [] {
    auto* loaded = new std::string[3];
    for (int i = 0; i < 3; ++i) {
      loaded[i] = ReadBenchData(std::string("json/") + kDocuments[i] + ".json");
    }
    return loaded;
  }();
  return texts[index];
}

// The document for the benchmark's argument, or null after marking the benchmark skipped when its
// file is missing or empty (the other libraries would throw or fail on empty text).
const std::string* DocumentOrSkip(benchmark::State& state) {
  const std::string& text = Document(static_cast<int>(state.range(0)));
  if (!text.empty()) return &text;
  state.SkipWithError("the document's file is not installed");
  return nullptr;
}

void Finish(benchmark::State& state, const std::string& text) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.SetLabel(kDocuments[state.range(0)]);
}

// Ours.
void BM_ReadKiln(benchmark::State& state) {
  const std::string* document_text = DocumentOrSkip(state);
  if (document_text == nullptr) return;
  const std::string& text = *document_text;
  for (auto _ : state) {
    std::unique_ptr<base::Value> value = base::ReadJson(text);
    if (!value) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(value);
  }
  Finish(state, text);
}

void BM_WriteKiln(benchmark::State& state) {
  const std::string* document_text = DocumentOrSkip(state);
  if (document_text == nullptr) return;
  const std::string& text = *document_text;
  std::unique_ptr<base::Value> value = base::ReadJson(text);
  std::string out;
  for (auto _ : state) {
    base::JsonWriter::WriteDefault(*value, &out);
    benchmark::DoNotOptimize(out.data());
  }
  Finish(state, text);
}

// RapidJSON.
void BM_ReadRapidJson(benchmark::State& state) {
  const std::string* document_text = DocumentOrSkip(state);
  if (document_text == nullptr) return;
  const std::string& text = *document_text;
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    if (document.HasParseError()) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(document);
  }
  Finish(state, text);
}

void BM_WriteRapidJson(benchmark::State& state) {
  const std::string* document_text = DocumentOrSkip(state);
  if (document_text == nullptr) return;
  const std::string& text = *document_text;
  rapidjson::Document document;
  document.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetString());
  }
  Finish(state, text);
}

// simdjson (its DOM: the tree lives in the parser's tape).
void BM_ReadSimdjson(benchmark::State& state) {
  const std::string* document_text = DocumentOrSkip(state);
  if (document_text == nullptr) return;
  const std::string& text = *document_text;
  simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element root;
    if (parser.parse(padded).get(root) != simdjson::SUCCESS) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(root);
  }
  Finish(state, text);
}

void BM_WriteSimdjson(benchmark::State& state) {
  const std::string* document_text = DocumentOrSkip(state);
  if (document_text == nullptr) return;
  const std::string& text = *document_text;
  simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  simdjson::dom::element root = parser.parse(padded);
  for (auto _ : state) {
    std::string out = simdjson::minify(root);
    benchmark::DoNotOptimize(out.data());
  }
  Finish(state, text);
}

// nlohmann-json.
void BM_ReadNlohmann(benchmark::State& state) {
  const std::string* document_text = DocumentOrSkip(state);
  if (document_text == nullptr) return;
  const std::string& text = *document_text;
  for (auto _ : state) {
    nlohmann::json document = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(document);
  }
  Finish(state, text);
}

void BM_WriteNlohmann(benchmark::State& state) {
  const std::string* document_text = DocumentOrSkip(state);
  if (document_text == nullptr) return;
  const std::string& text = *document_text;
  nlohmann::json document = nlohmann::json::parse(text);
  for (auto _ : state) {
    std::string out = document.dump();
    benchmark::DoNotOptimize(out.data());
  }
  Finish(state, text);
}

BENCHMARK(BM_ReadKiln)->DenseRange(0, 2);
BENCHMARK(BM_ReadRapidJson)->DenseRange(0, 2);
BENCHMARK(BM_ReadSimdjson)->DenseRange(0, 2);
BENCHMARK(BM_ReadNlohmann)->DenseRange(0, 2);
BENCHMARK(BM_WriteKiln)->DenseRange(0, 2);
BENCHMARK(BM_WriteRapidJson)->DenseRange(0, 2);
BENCHMARK(BM_WriteSimdjson)->DenseRange(0, 2);
BENCHMARK(BM_WriteNlohmann)->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
