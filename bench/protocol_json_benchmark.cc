// The inspection protocol's JSON: writing a 10,000-node document tree as a reply and reading
// 10,000 command texts, with the protocol's own writer and reader and RapidJSON side by side.
//
//   build/protocol_json_benchmark --benchmark_counters_tabular=true
//
// The tree is a document node with 99 element children of 100 children each (10,000 nodes), the
// shape a client receives for a whole page. Writing reports the bytes of the written text per
// second; reading the bytes of the command texts parsed.

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/heap/ref_string.h"
#include "engine/inspector/node_tree_bindings.h"
#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_value.h"

namespace {

// One node of the tree in plain form, the input of both writers.
struct PlainNode {
  int32_t id;
  // DOM node type numbers: 9 is a document, 1 an element and 3 a text node.
  int32_t type;
  std::string name;
  std::string value;
  // A flat list of name then value, so {"class", "row r0"} is one attribute; nodes of Tree() hold
  // either none or one.
  std::vector<std::string> attributes;
  std::vector<PlainNode> children;
};

// Builds the tree on the first call and keeps it until the process ends, so the references handed
// out stay valid. Ids run in document order without gaps: the root is 1, element i is 2 + 101 * i
// and its children take the next 100 ids. The last element (i = 98) is therefore 9900 and the last
// node 10000.
const PlainNode& Tree() {
  static const PlainNode* tree = [] {
    auto* root = new PlainNode{1, 9, "#document", "", {}, {}};
    int32_t next = 2;
    for (int i = 0; i < 99; ++i) {
      PlainNode element{next++, 1, "DIV", "", {"class", "row r" + std::to_string(i)}, {}};
      for (int j = 0; j < 100; ++j) {
        if (j % 2 == 0) {
          element.children.push_back(
              {next++, 3, "#text", "cell <" + std::to_string(j) + ">", {}, {}});
        } else {
          // Braced initialisers are evaluated left to right, so the attribute is built after next
          // has moved on: the first SPAN has id 4 and the attribute value "s5".
          element.children.push_back(
              {next++, 1, "SPAN", "", {"id", "s" + std::to_string(next)}, {}});
        }
      }
      // Moved because a copy would duplicate the element's 100 children; element is not used
      // again.
      root->children.push_back(std::move(element));
    }
    return root;
  }();
  return *tree;
}

// Only the pointer is passed, not the length, so the text has to end at its first NUL; none of the
// strings built here contains one.
engine::RefString Text(const std::string& text) { return engine::MakeProtocolText(text.c_str()); }

// Copies a node and, by recursion, its subtree into the record form that the engine's writer
// starts from. A parent of 0 stands for none, which cannot clash with a real node because ids
// start at 1.
std::unique_ptr<engine::NodeTreeNodeRecord> Record(const PlainNode& node, int32_t parent) {
  auto record = std::make_unique<engine::NodeTreeNodeRecord>();
  record->node_id = node.id;
  if (parent != 0) record->parent_id = parent;
  record->backend_node_id = node.id;
  record->node_type = node.type;
  record->node_name = Text(node.name);
  record->local_name = Text("");
  record->node_value = Text(node.value);
  record->child_node_count = static_cast<int32_t>(node.children.size());
  // Attributes and children stay null when there are none, in line with the keys that WriteRapid
  // leaves out.
  if (!node.attributes.empty()) {
    record->attributes = std::make_unique<std::vector<engine::RefString>>();
    for (const std::string& a : node.attributes) record->attributes->push_back(Text(a));
  }
  if (!node.children.empty()) {
    record->children = std::make_unique<std::vector<std::unique_ptr<engine::NodeTreeNodeRecord>>>();
    for (const PlainNode& child : node.children)
      record->children->push_back(Record(child, node.id));
  }
  return record;
}

// Writes the fields that Record fills, straight from the plain nodes. Keep the two in step: a
// field added to only one of them would have the benchmarks write different content, and their
// rates would no longer compare.
template <typename Writer>
void WriteRapid(Writer& writer, const PlainNode& node, int32_t parent) {
  writer.StartObject();
  writer.Key("nodeId");
  writer.Int(node.id);
  if (parent != 0) {
    writer.Key("parentId");
    writer.Int(parent);
  }
  writer.Key("backendNodeId");
  writer.Int(node.id);
  writer.Key("nodeType");
  writer.Int(node.type);
  writer.Key("nodeName");
  writer.String(node.name.c_str(), static_cast<rapidjson::SizeType>(node.name.size()));
  writer.Key("localName");
  writer.String("");
  writer.Key("nodeValue");
  writer.String(node.value.c_str(), static_cast<rapidjson::SizeType>(node.value.size()));
  writer.Key("childNodeCount");
  writer.Int(static_cast<int>(node.children.size()));
  if (!node.children.empty()) {
    writer.Key("children");
    writer.StartArray();
    for (const PlainNode& child : node.children) WriteRapid(writer, child, node.id);
    writer.EndArray();
  }
  if (!node.attributes.empty()) {
    writer.Key("attributes");
    writer.StartArray();
    for (const std::string& a : node.attributes) {
      writer.String(a.c_str(), static_cast<rapidjson::SizeType>(a.size()));
    }
    writer.EndArray();
  }
  writer.EndObject();
}

// Ours: the records a reply is built from, turned into the reply's text (objects, then text).
void BM_WriteTreeRecordsKiln(benchmark::State& state) {
  // The records are made before the loop, so the time covers turning them into text but not
  // copying the plain tree.
  std::unique_ptr<engine::NodeTreeNodeRecord> root = Record(Tree(), 0);
  int64_t bytes = 0;
  for (auto _ : state) {
    engine::RefString text = root->ToJsonText();
    // The tree's strings are all ASCII, so the length in characters equals the UTF-8 size that the
    // RapidJSON benchmark adds up.
    bytes += text.Length();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteTreeRecordsKiln)->Unit(benchmark::kMillisecond);

// Ours: the writer alone, over a value tree already built.
void BM_WriteTreeValuesKiln(benchmark::State& state) {
  // The record is a temporary that is destroyed at the end of this statement, so the loop works on
  // the object tree alone.
  std::unique_ptr<engine::ProtocolObject> tree = Record(Tree(), 0)->ToObject();
  int64_t bytes = 0;
  for (auto _ : state) {
    engine::RefString text = tree->ToJsonText();
    bytes += text.Length();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteTreeValuesKiln)->Unit(benchmark::kMillisecond);

// RapidJSON's writer from the plain tree (no intermediate tree at all).
void BM_WriteTreeRapidJson(benchmark::State& state) {
  // Fetched before the loop so that a first call, which builds the tree, is not timed.
  const PlainNode& tree = Tree();
  int64_t bytes = 0;
  for (auto _ : state) {
    // A new buffer and writer for every iteration: the text starts empty, and growing the buffer
    // is part of the measured time.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    WriteRapid(writer, tree, 0);
    bytes += static_cast<int64_t>(buffer.GetSize());
    benchmark::DoNotOptimize(buffer.GetString());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteTreeRapidJson)->Unit(benchmark::kMillisecond);

// Built once and kept like Tree(). The remainder of i by 3 picks the shape, so 1 is a short
// getRootNode, 2 a highlightQuadrilateral with an array and a nested object, and 3 a setAttribute;
// over 10,000 texts that makes 3334, 3333 and 3333.
const std::vector<std::string>& Commands() {
  static const std::vector<std::string>* commands = [] {
    auto* texts = new std::vector<std::string>();
    for (int i = 1; i <= 10000; ++i) {
      std::string n = std::to_string(i);
      if (i % 3 == 0) {
        texts->push_back(R"({"id":)" + n +
                         R"(,"method":"NodeTree.setAttribute","params":{"nodeId":)" + n +
                         R"(,"name":"class","value":"item \u00e9 )" + n + R"("}})");
      } else if (i % 3 == 1) {
        texts->push_back(
            R"({"id":)" + n +
            R"(,"method":"NodeTree.getRootNode","params":{"depth":-1,"pierce":true}})");
      } else {
        texts->push_back(
            R"({"id":)" + n +
            R"(,"method":"NodeTree.highlightQuadrilateral","params":{"quad":[1.5,2,3.25,4,5,6,7,8],"color":{"r":255,"g":0,"b":0,"a":0.5}}})");
      }
    }
    return texts;
  }();
  return *commands;
}

// Both read benchmarks divide this same sum by their time, which keeps the rates comparable
// whatever form the texts are held in.
int64_t CommandBytes() {
  int64_t bytes = 0;
  for (const std::string& text : Commands()) bytes += static_cast<int64_t>(text.size());
  return bytes;
}

// Ours: each command as the connection reads it, from engine text.
void BM_ReadCommandsKiln(benchmark::State& state) {
  std::vector<engine::RefString> texts;
  // Converted ahead of the loop, so only the parsing of engine text is timed.
  for (const std::string& text : Commands()) texts.push_back(Text(text));
  for (auto _ : state) {
    for (const engine::RefString& text : texts) {
      std::unique_ptr<engine::ProtocolValue> value = engine::ParseJsonValueFromText(text);
      // SkipWithError records the failure without leaving the loops; the remaining texts are still
      // read.
      if (!value) state.SkipWithError("read failed");
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * CommandBytes());
}
BENCHMARK(BM_ReadCommandsKiln)->Unit(benchmark::kMillisecond);

// RapidJSON's document reader, one document per command.
void BM_ReadCommandsRapidJson(benchmark::State& state) {
  const std::vector<std::string>& texts = Commands();
  for (auto _ : state) {
    for (const std::string& text : texts) {
      // Declared inside the loop so that setting up and freeing each document is timed, as the
      // freeing of each value is in the benchmark above.
      rapidjson::Document document;
      // This form of Parse copies strings into the document and leaves its input unchanged, which
      // lets every iteration read the same texts.
      document.Parse(text.c_str(), text.size());
      if (document.HasParseError()) state.SkipWithError("read failed");
      benchmark::DoNotOptimize(document);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * CommandBytes());
}
BENCHMARK(BM_ReadCommandsRapidJson)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
