// Loading the registry file: the time to read a file whose one key holds 10,000, 40,000 or
// 160,000 values, and to read it and then write one value back, through the registry calls of our
// Windows layer.
//
//   build/bench/registry_benchmark --benchmark_counters_tabular=true
//
// Loading must grow linearly with the number of values: each benchmark reports values per second
// (which should stay about the same for every size) and the fitted complexity over the sizes.
// The files are made once per size in a temporary directory, written the way the registry writes
// them (indented JSON, one entry per value with its name, type and data in hexadecimal).

#include <stdio.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include <benchmark/benchmark.h>

#include "win/registry/registry.h"

namespace {

constexpr char kKeyName[] = "Software\\Many";
constexpr char16_t kWideKeyName[] = u"Software\\Many";

// The text of a registry file with `count` values of type 4 (four bytes each) in one key.
std::string RegistryText(int64_t count) {
  std::string text =
      "{\n   \"format\": \"kiln-registry\",\n   \"roots\": {\n      \"HKEY_CURRENT_USER\": {\n"
      "         \"keys\": {\n            \"Software\": {\n               \"keys\": {\n"
      "                  \"Many\": {\n                     \"keys\": {},\n"
      "                     \"values\": [ ";
  char entry[160];
  for (int64_t i = 0; i < count; ++i) {
    // The data is the value's number as a little-endian 32-bit integer.
    const auto n = static_cast<unsigned>(i);
    snprintf(entry, sizeof(entry),
             "%s{\n\"data\": \"%02x%02x%02x%02x\",\n\"name\": \"value %07u\",\n\"type\": 4\n}",
             i == 0 ? "" : ", ", n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF, n >> 24, n);
    text += entry;
  }
  text +=
      " ]\n                  }\n               },\n               \"values\": [  ]\n"
      "            }\n         },\n         \"values\": [  ]\n      }\n   },\n"
      "   \"version\": 1\n}\n";
  return text;
}

// The directory the files live in, made on first use and removed at exit.
const std::string& Directory() {
  static const std::string* directory = [] {
    char pattern[] = "/tmp/kiln-registry-benchmark-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      perror("mkdtemp");
      exit(1);
    }
    auto* path = new std::string(pattern);
    atexit([] {
      const std::string command = "rm -rf '" + Directory() + "'";
      if (system(command.c_str()) != 0)
        fprintf(stderr, "could not remove %s\n", Directory().c_str());
    });
    return path;
  }();
  return *directory;
}

// A file with `count` values, made once per purpose: the write benchmark changes its own copy.
std::string FileWithValues(int64_t count, const char* purpose) {
  static std::set<std::string>* made = new std::set<std::string>;
  const std::string path = Directory() + "/" + purpose + "-" + std::to_string(count) + ".json";
  if (made->insert(path).second) std::ofstream(path, std::ios::binary) << RegistryText(count);
  return path;
}

// Opens the key of the values and reads the last one: this makes the registry read the file.
bool ReadLastValue(int64_t count) {
  win::HKEY key = nullptr;
  if (win::RegOpenKeyExW(win::kHkeyCurrentUser, kWideKeyName, 0, win::kKeyAllAccess, &key) !=
      win::kErrorSuccess) {
    return false;
  }
  char name[32];
  snprintf(name, sizeof(name), "value %07lld", static_cast<long long>(count - 1));
  std::u16string wide(name, name + strlen(name));
  win::DWORD data = 0;
  win::DWORD size = sizeof(data);
  const bool found =
      win::RegQueryValueExW(key, wide.c_str(), nullptr, nullptr,
                            reinterpret_cast<win::BYTE*>(&data), &size) == win::kErrorSuccess;
  win::RegCloseKey(key);
  return found && data == static_cast<win::DWORD>(count - 1);
}

void Finish(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  state.SetComplexityN(state.range(0));
  state.SetLabel(kKeyName);
}

// One load of the file: every iteration forgets what was read, so the first call reads anew.
void BM_LoadRegistryFile(benchmark::State& state) {
  const std::string file = FileWithValues(state.range(0), "load");
  for (auto _ : state) {
    win::SetRegistryFileForTesting(file);
    if (!ReadLastValue(state.range(0))) state.SkipWithError("the last value was not read");
  }
  win::SetRegistryFileForTesting("");
  Finish(state);
}
BENCHMARK(BM_LoadRegistryFile)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(160000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// One load and one write of a value: the file is serialised and replaced once, and the write
// does not read the file again.
void BM_LoadAndWriteRegistryFile(benchmark::State& state) {
  const std::string file = FileWithValues(state.range(0), "write");
  const win::DWORD value = 1;
  for (auto _ : state) {
    win::SetRegistryFileForTesting(file);
    win::HKEY key = nullptr;
    if (win::RegOpenKeyExW(win::kHkeyCurrentUser, kWideKeyName, 0, win::kKeyAllAccess, &key) !=
            win::kErrorSuccess ||
        win::RegSetValueExW(key, u"value 0000000", 0, win::kRegDword,
                            reinterpret_cast<const win::BYTE*>(&value),
                            sizeof(value)) != win::kErrorSuccess ||
        !ReadLastValue(state.range(0))) {
      state.SkipWithError("the write failed");
    }
    win::RegCloseKey(key);
  }
  win::SetRegistryFileForTesting("");
  Finish(state);
}
BENCHMARK(BM_LoadAndWriteRegistryFile)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(160000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
