/*
 * Runs page navigations in two steps, a start and a later report from the contents. LoadUrl,
 * GoToOffset and Reload all go through Begin, which stores a copy of the entry with its target
 * index and then calls the loader. The history keeps its shape until DidCommit reads that index to
 * choose between moving within the list and appending to it. DidCommitInPage changes the list
 * directly, so it may have to revise the pending index as well.
 */
#include "runtime_base/page/page_navigator.h"

#include <utility>

namespace runtime_base {

bool PageNavigator::LoadUrl(const ParsedUrl& url, const LoadOptions& options) {
  if (!url.is_valid()) return false;
  Begin(NavigationEntry{url, u"", options}, -1);
  return true;
}

bool PageNavigator::CanGoToOffset(int offset) const {
  if (offset == 0 || current_index_ < 0) return false;
  // Summed in 64 bits because the offset can be any int: from index 2, an offset of 2147483647
  // gives 2147483649, which is rejected here instead of overflowing.
  const int64_t target = int64_t{current_index_} + offset;
  return target >= 0 && target < entry_count();
}

bool PageNavigator::GoToOffset(int offset) {
  if (!CanGoToOffset(offset)) return false;
  const int target = current_index_ + offset;
  Begin(entries_[static_cast<size_t>(target)], target);
  return true;
}

bool PageNavigator::Reload() {
  if (current_index_ < 0) return false;
  Begin(entries_[static_cast<size_t>(current_index_)], current_index_);
  return true;
}

void PageNavigator::Stop() {
  if (!pending_) return;
  pending_.reset();
  pending_index_ = -1;
  loader_->StopLoad();
}

void PageNavigator::Begin(NavigationEntry entry, int index) {
  if (pending_) loader_->StopLoad();
  pending_ = std::move(entry);
  pending_index_ = index;
  // The pending state is complete before the loader hears of it. The reference points into
  // pending_, so it ends when the navigation commits, fails or is stopped.
  loader_->StartLoad(*pending_);
}

void PageNavigator::DidCommit(const ParsedUrl& final_url) {
  if (!pending_) return;
  NavigationEntry entry = std::move(*pending_);
  pending_.reset();
  entry.url = final_url;
  if (pending_index_ >= 0) {
    current_index_ = pending_index_;
    // Only the URL is replaced, so the stored title and load options survive a reload or a history
    // move.
    entries_[static_cast<size_t>(current_index_)].url = final_url;
  } else {
    // With three entries and index 0 this keeps one entry; before the first commit the index is -1
    // and the size becomes 0.
    entries_.resize(static_cast<size_t>(current_index_ + 1));
    entry.title.clear();
    entries_.push_back(std::move(entry));
    current_index_ = entry_count() - 1;
  }
  pending_index_ = -1;
}

void PageNavigator::DidCommitInPage(const ParsedUrl& url) {
  // A pending move to an entry that goes now commits as a new entry.
  if (pending_index_ > current_index_) pending_index_ = -1;
  entries_.resize(static_cast<size_t>(current_index_ + 1));
  entries_.push_back(NavigationEntry{url, u"", LoadOptions()});
  current_index_ = entry_count() - 1;
}

void PageNavigator::DidFail() {
  pending_.reset();
  pending_index_ = -1;
}

void PageNavigator::SetTitle(std::u16string title) {
  if (current_index_ < 0) return;
  entries_[static_cast<size_t>(current_index_)].title = std::move(title);
}

const NavigationEntry* PageNavigator::GetEntryAtIndex(int index) const {
  if (index < 0 || index >= entry_count()) return nullptr;
  return &entries_[static_cast<size_t>(index)];
}

}  // namespace runtime_base
