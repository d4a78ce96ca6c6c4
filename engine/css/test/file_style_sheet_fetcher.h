// FileStyleSheetFetcher: a style-sheet fetcher for tests that reads file: URLs from disk. Each
// fetch makes a pending resource; FinishPending() ends them all with the file's text (status 2),
// or status 3 when the file cannot be read. A test may give a URL another status (an error
// response whose body is the file's text), and may have fetches finish at once.
//
//   FileStyleSheetFetcher fetcher;          // installed while it lives
//   fetcher.FinishPending();
//   fetcher.FetchCount(url);

#ifndef ENGINE_CSS_TEST_FILE_STYLE_SHEET_FETCHER_H_
#define ENGINE_CSS_TEST_FILE_STYLE_SHEET_FETCHER_H_

#include <map>
#include <string>
#include <vector>

#include "engine/css/rules/style_sheet_resource.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

class FileStyleSheetFetcher final : public StyleSheetFetcher {
 public:
  FileStyleSheetFetcher();
  ~FileStyleSheetFetcher() override;

  StyleSheetResource* FetchStyleSheetResource(Document& document,
                                              const StyleSheetRequest& request) override;
  bool HasLoader(Document& document) override { return has_loader_; }

  // Ends every pending fetch (including those the finished ones start) and returns how many.
  int FinishPending();
  void set_finish_at_once(bool on) { finish_at_once_ = on; }
  void set_has_loader(bool on) { has_loader_ = on; }
  // URLs of other schemes read the file of their path under `root`.
  void set_root(std::string root) { root_ = std::move(root); }
  // Fetches of `url` finish with `status` (the file's text still their body).
  void SetStatus(const std::string& url, int32_t status) { statuses_[url] = status; }
  int FetchCount(const std::string& url) const;
  const std::vector<std::string>& fetched() const { return fetched_; }
  const std::string& last_initiator() const { return last_initiator_; }
  StyleSheetResource* last_resource() const { return last_resource_.Get(); }

 private:
  void Finish(StyleSheetResource* resource);

  StyleSheetFetcher* previous_;

  bool finish_at_once_ = false;
  bool has_loader_ = true;
  std::string root_;
  GcRootHandle<StyleSheetResource> last_resource_;
  std::map<std::string, int32_t> statuses_;
  std::vector<std::string> fetched_;
  std::string last_initiator_;
  std::vector<GcRootHandle<StyleSheetResource>> pending_;
  std::vector<GcRootHandle<StyleSheetResource>> finished_;
};

}  // namespace engine

#endif  // ENGINE_CSS_TEST_FILE_STYLE_SHEET_FETCHER_H_
