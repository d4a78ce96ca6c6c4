// The records that carry tokens from a look-ahead tokenizer to the document parser:
// CompactMarkupToken (a token that owns all its texts, with where it began), TokenizedChunk (a
// batch of them with what the look-ahead found on the way) and TokenizedChunkQueue, the shared
// mailbox between the two sides.
//
//   auto queue = std::make_shared<runtime_base::TokenizedChunkQueue>();
//   queue->Put(std::move(chunk));                        // the tokenizing side
//   std::vector<std::unique_ptr<TokenizedChunk>> all = queue->TakeAll();   // the parser
//
// The queue is the only object both sides touch; its vector and counts are guarded by its
// mutex, and everything else moves from one side to the other.

#ifndef RUNTIME_BASE_MARKUP_TOKENIZED_CHUNK_H_
#define RUNTIME_BASE_MARKUP_TOKENIZED_CHUNK_H_

#include <stdint.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime_base/markup/markup_token.h"
#include "runtime_base/markup/markup_tokenizer.h"
#include "runtime_base/markup/preload_scanner.h"

namespace runtime_base {

// Preload kinds the look-ahead reports.
inline constexpr int32_t kPreloadScript = 0;
inline constexpr int32_t kPreloadStyleSheet = 1;
inline constexpr int32_t kPreloadLink = 2;
inline constexpr int32_t kPreloadImage = 3;

class CompactMarkupToken {
 public:
  CompactMarkupToken(MarkupTokenType type, std::u16string characters, uint32_t line = 0,
                     uint32_t column = 0);
  // A copy of what `token` holds now.
  CompactMarkupToken(const MarkupToken& token, uint32_t line, uint32_t column);

  MarkupTokenType type() const { return type_; }
  const std::u16string& data() const { return characters_; }
  bool IsTag() const { return type_ == kStartTagToken || type_ == kEndTagToken; }
  uint32_t line() const { return line_; }
  uint32_t column() const { return column_; }
  void AddAttribute(std::u16string name, std::u16string value);
  void set_self_closing(bool self_closing) { self_closing_ = self_closing; }

  // Fills `token` (cleared first) with this token's contents, for TreeBuilderToken(token).
  void CopyTo(MarkupToken* token) const;

 private:
  MarkupTokenType type_;
  std::u16string characters_;
  bool self_closing_ = false;
  std::vector<MarkupTokenAttribute> attributes_;
  std::unique_ptr<DoctypeData> doctype_;
  uint32_t line_;
  uint32_t column_;
};

struct TokenizedChunk {
  std::vector<CompactMarkupToken> tokens;
  std::vector<PreloadRequest> preloads;
  MarkupTokenizerState tokenizer_state = MarkupTokenizerState::kData;
  // The look-ahead's simulation of the tree builder's state at the end of the chunk.
  std::vector<uint32_t> tree_builder_state;
  uint64_t input_checkpoint = 0;
  uint64_t preload_scanner_checkpoint = 0;
  // The chunk leads into a script.
  bool starts_script = false;
  // Character tokens holding inline script texts worth evaluating for what they would write.
  std::vector<uint32_t> document_write_script_indices;
  // The token of a content-security-policy meta element, or -1.
  int32_t pending_meta_policy_token_index = -1;
};

class TokenizedChunkQueue {
 public:
  void Put(std::unique_ptr<TokenizedChunk> chunk);
  // Every chunk queued so far, in order; the queue is left empty.
  std::vector<std::unique_ptr<TokenizedChunk>> TakeAll();
  uint32_t peak_pending_chunk_count() const;
  uint32_t peak_pending_token_count() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<TokenizedChunk>> pending_;
  uint32_t peak_pending_chunk_count_ = 0;
  uint32_t pending_token_count_ = 0;
  uint32_t peak_pending_token_count_ = 0;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_MARKUP_TOKENIZED_CHUNK_H_
