/*
 * Captures tokens as self-contained records, writes them back, and passes batches of them between
 * threads. A token is copied in by the second constructor, travels in a chunk through Put and
 * TakeAll, and is restored by CopyTo. The chunk list and its counters are touched only under the
 * queue's mutex.
 */
#include "runtime_base/markup/tokenized_chunk.h"

#include <algorithm>
#include <utility>

namespace runtime_base {

CompactMarkupToken::CompactMarkupToken(MarkupTokenType type, std::u16string characters,
                                       uint32_t line, uint32_t column)
    : type_(type), characters_(std::move(characters)), line_(line), column_(column) {}

CompactMarkupToken::CompactMarkupToken(const MarkupToken& token, uint32_t line, uint32_t column)
    : type_(token.type()),
      characters_(token.characters()),
      self_closing_(token.self_closing()),
      line_(line),
      column_(column) {
  for (uint32_t i = 0; i < token.attribute_count(); ++i) attributes_.push_back(token.attribute(i));
  // The doctype data is cloned, so it outlives a Clear of the source token; for other tokens the
  // pointer stays null, which CopyTo tests.
  if (token.doctype_data() != nullptr) {
    doctype_ = std::make_unique<DoctypeData>(*token.doctype_data());
  }
}

void CompactMarkupToken::AddAttribute(std::u16string name, std::u16string value) {
  MarkupTokenAttribute attribute;
  attribute.name.append(name.data(), name.size());
  attribute.value = MarkupUnits(value);
  attributes_.push_back(std::move(attribute));
}

// Line and column are not passed on; a caller that needs them reads them from this object.
void CompactMarkupToken::CopyTo(MarkupToken* token) const {
  token->Clear();
  token->set_type(type_);
  token->AppendCharacters(characters_.data(), characters_.size());
  if (self_closing_) token->set_self_closing();
  for (const MarkupTokenAttribute& attribute : attributes_) *token->AddAttribute() = attribute;
  if (doctype_) *token->EnsureDoctypeData() = *doctype_;
}

void TokenizedChunkQueue::Put(std::unique_ptr<TokenizedChunk> chunk) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Counted before the move below empties `chunk`, which must not be null.
  pending_token_count_ += static_cast<uint32_t>(chunk->tokens.size());
  pending_.push_back(std::move(chunk));
  peak_pending_chunk_count_ =
      std::max(peak_pending_chunk_count_, static_cast<uint32_t>(pending_.size()));
  // Peaks never fall: chunks of 100 and 50 tokens waiting together give 2 and 150, and TakeAll
  // resets only the running count.
  peak_pending_token_count_ = std::max(peak_pending_token_count_, pending_token_count_);
}

std::vector<std::unique_ptr<TokenizedChunk>> TokenizedChunkQueue::TakeAll() {
  std::vector<std::unique_ptr<TokenizedChunk>> taken;
  std::lock_guard<std::mutex> lock(mutex_);
  taken.swap(pending_);
  pending_token_count_ = 0;
  return taken;
}

uint32_t TokenizedChunkQueue::peak_pending_chunk_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return peak_pending_chunk_count_;
}

uint32_t TokenizedChunkQueue::peak_pending_token_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return peak_pending_token_count_;
}

}  // namespace runtime_base
