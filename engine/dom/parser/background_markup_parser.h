// BackgroundMarkupParser: the look-ahead tokenizer of a document parser, on a thread of its own.
// It decodes the document's bytes, tokenizes them ahead of the tree builder (following the
// tokenizer states that raw-text, script and foreign elements call for), notes the resources worth
// fetching early, and hands batches of tokens (TokenizedChunks) to the parser through the shared
// TokenizedChunkQueue, telling it on the parser's task runner.
//
//   BackgroundParserConfig config;
//   config.parser = weak_links_.GetWeakLink();  config.queue = chunk_queue_;
//   config.parser_runner = runner;              config.decoder = std::move(decoder_);
//   auto background = BackgroundMarkupParser::Create(std::move(config));
//   background->AppendRawBytes(std::vector<uint8_t>(bytes, bytes + length));
//   background->Finish();                       // the last chunk ends with the end-of-file token
//
// Threads: every public operation belongs to the parser's thread and only queues a message under
// the object's lock; the look-ahead thread runs the messages in order and owns everything they
// carry (bytes, decoder, checkpoint). Strings made there stay there: chunks carry owned UTF-16
// copies. The only objects both sides touch are the message queue (under the lock), the chunk
// queue (under its own) and the weak link's atomic count; the link is tested on the parser's
// thread, when the notification task runs. Stop (or destruction) drops what is still queued and
// joins the thread.

#ifndef ENGINE_DOM_PARSER_BACKGROUND_MARKUP_PARSER_H_
#define ENGINE_DOM_PARSER_BACKGROUND_MARKUP_PARSER_H_

#include <stdint.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "base/tasks/task_runner.h"
#include "engine/dom/parser/byte_stream_text_decoder.h"
#include "runtime_base/markup/markup_input_string.h"
#include "runtime_base/markup/markup_parse_errors.h"
#include "runtime_base/markup/markup_token.h"
#include "runtime_base/markup/markup_tokenizer.h"
#include "runtime_base/markup/tokenized_chunk.h"

namespace engine {

class MarkupDocumentParser;
struct BackgroundParserCheckpoint;

struct BackgroundParserConfig {
  base::WeakLink<MarkupDocumentParser> parser;
  // Where the chunk notifications go: the parser's thread. Posted to from the look-ahead thread.
  base::RefPtr<base::TaskRunner> parser_runner;
  std::shared_ptr<runtime_base::TokenizedChunkQueue> queue;
  std::unique_ptr<ByteStreamTextDecoder> decoder;
  runtime_base::MarkupParserOptions options;
  // Tokens after which a chunk is handed over even without a script end.
  uint64_t pending_token_limit = 1000;
  // The document's URL, against which preload URLs are resolved.
  std::string document_url;
};

// The resource a start tag outside foreign content asks for (script and image sources, style
// sheet and preload links), resolved against `base_url`; false when it asks for none.
bool FindPreloadOfTag(const runtime_base::MarkupToken& token, const std::string& base_url,
                      runtime_base::PreloadRequest* request);

class BackgroundMarkupParser {
 public:
  // Starts the look-ahead thread.
  static std::unique_ptr<BackgroundMarkupParser> Create(BackgroundParserConfig config);
  ~BackgroundMarkupParser();
  BackgroundMarkupParser(const BackgroundMarkupParser&) = delete;
  BackgroundMarkupParser& operator=(const BackgroundMarkupParser&) = delete;

  // Messages; each runs on the look-ahead thread after those sent before it.
  void AppendRawBytes(std::vector<uint8_t> bytes);
  void SetDecoder(std::unique_ptr<ByteStreamTextDecoder> decoder);
  void Flush();
  // The end of the bytes: what the decoder holds is read and the last chunk carries the
  // end-of-file token.
  void Finish();
  // Starts again from what the parser's own tokenizer left after a script wrote: the
  // speculations made since the checkpoint's chunk are gone.
  void ResumeFrom(std::unique_ptr<BackgroundParserCheckpoint> checkpoint);
  // The parser began to build from the chunk whose input ended at `input_checkpoint`.
  void StartedChunk(uint64_t input_checkpoint);

  // Drops the messages not run yet and joins the thread; later messages are dropped.
  void Stop();
  // Blocks until every message sent so far has run (chunks they made are in the queue and their
  // notifications posted). For callers that must see the look-ahead caught up.
  void WaitUntilIdle();

  // Facts for tests, read after WaitUntilIdle.
  uint64_t chunks_sent() const;
  uint64_t last_started_chunk() const;

 private:
  explicit BackgroundMarkupParser(BackgroundParserConfig config);
  void Post(std::function<void()> message);
  void Run();

  // Look-ahead thread only.
  // Decoded document text (kept for restarts) and text that only joins the input.
  void AppendText(const RefString& text);
  void AppendTextOnly(const RefString& text);
  // Where in the decoded text the tokenizer is.
  uint64_t InputOffset() const;
  void Tokenize();
  void FollowToken(const runtime_base::MarkupToken& token);
  void NotePreloads(const runtime_base::MarkupToken& token);
  void SendChunk();
  // Frees what the thread made, on the thread.
  void ReleaseLookAheadState();

  BackgroundParserConfig config_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> messages_;
  bool running_message_ = false;
  bool stopping_ = false;
  uint64_t chunks_sent_ = 0;
  uint64_t last_started_chunk_ = 0;

  // Look-ahead state, touched only on its thread (before the thread starts, in the constructor).
  runtime_base::MarkupParseErrors errors_;
  std::unique_ptr<runtime_base::MarkupTokenizer> tokenizer_;
  std::unique_ptr<runtime_base::MarkupToken> token_;
  runtime_base::MarkupInputString input_;
  // Every decoded character so far, so that a restart can read again from a checkpoint.
  std::u16string decoded_;
  // The offset of the decoded text the input went on from at the last restart.
  uint64_t resume_base_ = 0;
  std::unique_ptr<runtime_base::TokenizedChunk> chunk_;
  // Open svg and math elements: their content is tokenized as foreign content.
  uint32_t foreign_depth_ = 0;
  bool in_script_ = false;
  bool script_has_source_ = false;
  bool finished_ = false;

  std::thread thread_;  // last: started when everything else exists
};

}  // namespace engine

#endif  // ENGINE_DOM_PARSER_BACKGROUND_MARKUP_PARSER_H_
