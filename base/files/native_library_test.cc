/*
 * Loads real system libraries and checks the handle, the error record, the outcome histogram and
 * the current directory afterwards. Between them the tests reach each of the five load outcomes,
 * choosing the way by the path given (absolute, missing or a bare name) and by the global flag for
 * the restricted search. The histogram belongs to the whole process and its counts carry over from
 * test to test, so a test reads a count before loading and expects it to be one higher afterwards.
 */
#include "base/files/native_library.h"

#include <dlfcn.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <link.h>
#include <unistd.h>

#include <string>

#include "base/files/file_operations.h"
#include "base/files/file_system_queries.h"
#include "base/files/internal/native_library_internal.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "base/metrics/sample_store.h"
#include "base/text/utf_conversion.h"

namespace {

using base::NativeLibrary;
using base::NativeLibraryLoadError;

// The full path of a library that every system has, as the loader found it.
std::string FullPathOf(const char* soname) {
  // A bare name makes the loader use its default search, so the result is the path this system
  // really has, wherever its libraries lie.
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return std::string();
  link_map* map = nullptr;
  std::string path;
  // The link map belongs to the loader and may go with the handle, so the name is copied before
  // dlclose.
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr) path = map->l_name;
  dlclose(handle);
  return path;
}

// How often each load outcome has been counted so far.
int32_t OutcomeCount(base::NativeLibraryLoadOutcome outcome) {
  // The name, range, bucket count and flags repeat those of RecordNativeLibraryLoadOutcome, so
  // that both reach the same histogram.
  base::LinearBucketHistogram* histogram = base::LinearBucketHistogram::GetOrCreate(
      base::internal::kLoadOutcomeHistogramName, 1, 5, 6, 1);
  return histogram->CopySamples()->GetCount(static_cast<int32_t>(outcome));
}

class NativeLibraryTest : public testing::Test {
 protected:
  // The outcome histogram is registered (and found again) only once a registry exists.
  void SetUp() override { base::HistogramRegistry::Instance(); }
};

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof(buffer)) != nullptr ? buffer : "";
}

TEST_F(NativeLibraryTest, LoadsByFullPathAndFindsFunctions) {
  std::string path = FullPathOf("libm.so.6");
  // Searching backwards from position 0 can match only at the start, so this demands an absolute
  // path; the restricted search refuses any other with EINVAL.
  ASSERT_EQ(path.rfind('/', 0), 0u) << path;
  NativeLibraryLoadError error;
  // An arbitrary marker: it survives only if the load does not write to the error.
  error.code = 12345;
  const int32_t before = OutcomeCount(base::NativeLibraryLoadOutcome::kRestrictedSearch);
  NativeLibrary library = base::LoadNativeLibrary(base::ConvertUtf8ToWide(path), &error);
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(OutcomeCount(base::NativeLibraryLoadOutcome::kRestrictedSearch), before + 1);
  EXPECT_EQ(error.code, 12345u);  // untouched by a first load that succeeded
  EXPECT_NE(base::GetNativeLibraryFunction(library, "cos"), nullptr);
  EXPECT_EQ(base::GetNativeLibraryFunction(library, "no_such_function_here"), nullptr);
  base::UnloadNativeLibrary(library);
}

TEST_F(NativeLibraryTest, MissingLibraryReportsTheSystemError) {
  std::string directory_before = CurrentDirectory();
  NativeLibraryLoadError error;
  const int32_t before =
      OutcomeCount(base::NativeLibraryLoadOutcome::kRestrictedFailedFallbackFailed);
  EXPECT_EQ(base::LoadNativeLibrary(u"/nonexistent-dir/libnothing.so", &error), nullptr);
  EXPECT_EQ(OutcomeCount(base::NativeLibraryLoadOutcome::kRestrictedFailedFallbackFailed),
            before + 1);
  // The path has a slash, so the code comes from a stat of the file after dlopen failed, not from
  // the loader, which gives only text.
  EXPECT_EQ(error.code, static_cast<uint32_t>(ENOENT));
  EXPECT_FALSE(error.message.empty());
  EXPECT_EQ(error.ToString(), "system error " + std::to_string(ENOENT));
  // The fallback cannot enter a directory that does not exist, so it has nothing to undo.
  EXPECT_EQ(CurrentDirectory(), directory_before);
  // Without an error record the failure is only the null result.
  EXPECT_EQ(base::LoadNativeLibrary(u"/nonexistent-dir/libnothing.so", nullptr), nullptr);
}

TEST_F(NativeLibraryTest, BareNameFallsBackToTheOldWayWithoutChangingDirectory) {
  std::string directory_before = CurrentDirectory();
  NativeLibraryLoadError error;
  const int32_t before =
      OutcomeCount(base::NativeLibraryLoadOutcome::kRestrictedFailedFallbackLoaded);
  NativeLibrary library = base::LoadNativeLibrary(u"libm.so.6", &error);
  ASSERT_NE(library, nullptr);
  // The fallback's outcome is 0 for loaded plus 1 for a restricted search tried before it, which
  // gives 1.
  EXPECT_EQ(OutcomeCount(base::NativeLibraryLoadOutcome::kRestrictedFailedFallbackLoaded),
            before + 1);
  // A fallback that succeeds does not clear the error, so a code other than 0 can come with a
  // valid library; callers must test the handle.
  EXPECT_EQ(error.code, static_cast<uint32_t>(EINVAL));  // the restricted search refused it
  // Without a slash in the path there is no directory to change to.
  EXPECT_EQ(CurrentDirectory(), directory_before);
  base::UnloadNativeLibrary(library);
}

TEST_F(NativeLibraryTest, WithoutTheRestrictedSearchOnlyTheOldWayRuns) {
  // The flag is global to the process and is set back on the last line; the other tests count on
  // the restricted search being tried.
  base::internal::g_restricted_search_available = false;
  std::string path = FullPathOf("libm.so.6");
  NativeLibraryLoadError error;
  const int32_t loaded = OutcomeCount(base::NativeLibraryLoadOutcome::kNoRestrictedFallbackLoaded);
  const int32_t failed = OutcomeCount(base::NativeLibraryLoadOutcome::kNoRestrictedFallbackFailed);
  NativeLibrary library = base::LoadNativeLibrary(base::ConvertUtf8ToWide(path), &error);
  EXPECT_NE(library, nullptr);
  // The only attempt succeeded, so the error keeps its initial 0.
  EXPECT_EQ(error.code, 0u);
  base::UnloadNativeLibrary(library);
  EXPECT_EQ(base::LoadNativeLibrary(u"/nonexistent-dir/libnothing.so", &error), nullptr);
  EXPECT_EQ(error.code, static_cast<uint32_t>(ENOENT));
  // Without the restricted search the base is 3: the load that worked counts as 0 + 3 = 3, the
  // missing library as 1 + 3 = 4.
  EXPECT_EQ(OutcomeCount(base::NativeLibraryLoadOutcome::kNoRestrictedFallbackLoaded), loaded + 1);
  EXPECT_EQ(OutcomeCount(base::NativeLibraryLoadOutcome::kNoRestrictedFallbackFailed), failed + 1);
  base::internal::g_restricted_search_available = true;
}

TEST_F(NativeLibraryTest, NeededLibrariesBesideTheLibraryAreLoadedFromThere) {
  // A pair from the system that this process has not loaded: a library and the one it needs.
  // Which libraries the test program maps depends on what its link happened to pull in, so the
  // first pair whose needed library is not mapped yet is taken.
  const base::FilePath system_directory = base::FilePath::FromUtf8Text("/usr/lib/x86_64-linux-gnu");
  struct Pair {
    const char* library;
    const char* needed;
  };
  const Pair kPairs[] = {{"libwebpdemux.so.2", "libwebp.so.7"},
                         {"libharfbuzz-subset.so.0", "libharfbuzz.so.0"}};
  std::string mapped;
  ASSERT_TRUE(base::ReadWholeFile(base::FilePath::FromUtf8Text("/proc/self/maps"), &mapped));
  const Pair* pair = nullptr;
  for (const Pair& candidate : kPairs) {
    // Both files must be installed and the needed one not mapped: the loader would share a copy
    // already loaded under that name, and the one beside the library would never be opened. The
    // search text starts with a slash to match the beginning of a file name, and a longer name
    // such as libwebp.so.7.1 matches as well.
    if (base::IsExistingPath(system_directory.AddAsciiComponent(candidate.library)) &&
        base::IsExistingPath(system_directory.AddAsciiComponent(candidate.needed)) &&
        mapped.find(std::string("/") + candidate.needed) == std::string::npos) {
      pair = &candidate;
      break;
    }
  }
  if (pair == nullptr) GTEST_SKIP() << "no library pair is installed and not yet loaded";
  const char* library_name = pair->library;
  const char* needed_name = pair->needed;
  base::TemporaryDirectory beside;
  ASSERT_TRUE(beside.CreateUnique());
  for (const char* name : {library_name, needed_name}) {
    // The copies keep their names, because the preload looks in the library's directory for
    // exactly the names in its list of needed libraries.
    ASSERT_TRUE(base::CopyOneFile(system_directory.AddAsciiComponent(name),
                                  beside.path().AddAsciiComponent(name)));
  }
  NativeLibrary library =
      base::LoadNativeLibrary(beside.path().AddAsciiComponent(library_name).Text(), nullptr);
  ASSERT_NE(library, nullptr);
  // The needed library was taken from beside it, not from the system's directories.
  std::string maps;
  // The map is read again while the library is still loaded; after the unload the needed library
  // could be gone from it.
  ASSERT_TRUE(base::ReadWholeFile(base::FilePath::FromUtf8Text("/proc/self/maps"), &maps));
  EXPECT_NE(maps.find(beside.path().AddAsciiComponent(needed_name).ToUtf8Text()),
            std::string::npos);
  base::UnloadNativeLibrary(library);
}

TEST_F(NativeLibraryTest, LibraryNameGetsTheSuffix) {
  EXPECT_EQ(base::GetNativeLibraryName("codec"), "codec.so");
}

}  // namespace
