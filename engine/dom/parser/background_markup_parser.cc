/*
 * Turns a document's bytes into batches of tokens while the tree builder is still busy with
 * earlier ones. Calls such as AppendRawBytes and Finish become closures in messages_, which Run
 * executes one at a time on thread_. Decoded text goes both to decoded_, the lasting copy, and to
 * input_, which Tokenize drains; FollowToken steers the tokenizer after each token, and SendChunk
 * queues a batch and posts the notification. ResumeFrom rewinds to an offset in decoded_ when
 * speculation has to be abandoned. mutex_ guards only the message queue, its flags and the two
 * counters; the look-ahead state has no lock because one thread uses it.
 */
#include "engine/dom/parser/background_markup_parser.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/text/utf_conversion.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "runtime_base/markup/markup_text.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

using runtime_base::MarkupToken;
using runtime_base::MarkupTokenizerState;

// Case-sensitive match of the whole text. The final length test rejects longer text: "scripts"
// against "script" stops with i = 6 while the size is 7.
bool Is(std::u16string_view text, const char* ascii) {
  size_t i = 0;
  for (; ascii[i] != '\0'; ++i) {
    if (i >= text.size() || text[i] != static_cast<char16_t>(ascii[i])) return false;
  }
  return i == text.size();
}

// Only `text` is folded, so `ascii` must be given in lower case or it can never match.
bool EqualsIgnoringAsciiCase(const std::u16string& text, const char* ascii) {
  size_t i = 0;
  for (; ascii[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    char16_t c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c + ('a' - 'A'));
    if (c != static_cast<char16_t>(ascii[i])) return false;
  }
  return i == text.size();
}

// The first attribute of that name wins. An absent attribute gives nullopt, while one present with
// no value gives an empty string; callers rely on the difference.
std::optional<std::u16string> AttributeValue(const MarkupToken& token, const char* name) {
  for (uint32_t i = 0; i < token.attribute_count(); ++i) {
    if (Is(token.attribute(i).name.view(), name)) return token.attribute(i).value.ToUtf16();
  }
  return std::nullopt;
}

// Whether a whitespace-separated list holds `word` (ASCII case-insensitive).
bool ListHas(const std::u16string& list, const char* word) {
  size_t at = 0;
  while (at < list.size()) {
    while (at < list.size() && (list[at] == ' ' || (list[at] >= 0x09 && list[at] <= 0x0D))) ++at;
    size_t end = at;
    while (end < list.size() && list[end] != ' ' && !(list[end] >= 0x09 && list[end] <= 0x0D)) {
      ++end;
    }
    // Whole words are compared, so "alternate stylesheet" holds "stylesheet" but "stylesheets"
    // does not. Trailing whitespace leaves end equal to at, and no empty word is tested.
    if (end > at && EqualsIgnoringAsciiCase(list.substr(at, end - at), word)) return true;
    at = end;
  }
  return false;
}

std::string Utf8Of(const std::u16string& text) { return base::ConvertWideToUtf8(text); }

RefString RefStringOf(const std::u16string& text) {
  // One character of 0x100 or above makes the whole string wide: U+00E9 still fits, U+20AC does
  // not.
  bool fits_8bit = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
  return RefString::Adopt(
      runtime_base::MakeMarkupRecord(text.data(), static_cast<uint32_t>(text.size()), fits_8bit));
}

}  // namespace

std::unique_ptr<BackgroundMarkupParser> BackgroundMarkupParser::Create(
    BackgroundParserConfig config) {
  // The constructor is private, which std::make_unique could not reach.
  return std::unique_ptr<BackgroundMarkupParser>(new BackgroundMarkupParser(std::move(config)));
}

// Members are initialized in the order the class declares them, so config_ and errors_ exist
// before the tokenizer is made from them, and Run cannot start before the state it uses. Keep that
// order when adding members.
BackgroundMarkupParser::BackgroundMarkupParser(BackgroundParserConfig config)
    : config_(std::move(config)),
      tokenizer_(runtime_base::MarkupTokenizer::Create(config_.options, &errors_)),
      token_(std::make_unique<MarkupToken>()),
      chunk_(std::make_unique<runtime_base::TokenizedChunk>()),
      thread_([this] { Run(); }) {}

BackgroundMarkupParser::~BackgroundMarkupParser() { Stop(); }

void BackgroundMarkupParser::Post(std::function<void()> message) {
  std::lock_guard<std::mutex> lock(mutex_);
  // After a stop the message and what it carries are dropped.
  if (stopping_) return;
  messages_.push_back(std::move(message));
  wake_.notify_one();
}

void BackgroundMarkupParser::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !messages_.empty(); });
    if (stopping_) break;
    std::function<void()> message = std::move(messages_.front());
    messages_.pop_front();
    // The message has already left the queue, so an empty queue alone does not mean idle; this
    // flag keeps WaitUntilIdle blocked until the message is done.
    running_message_ = true;
    // Messages run unlocked: SendChunk takes the same non-recursive mutex, and the parser's thread
    // can go on posting meanwhile.
    lock.unlock();
    message();
    // Destroys the closure and what it carries here, outside the lock and before idleness is
    // announced.
    message = nullptr;
    lock.lock();
    running_message_ = false;
    if (messages_.empty()) idle_.notify_all();
  }
  // Messages that never ran are destroyed on this thread too, with their payloads.
  messages_.clear();
  lock.unlock();
  ReleaseLookAheadState();
  lock.lock();
  idle_.notify_all();
}

// Called by Run once its loop has ended. It leaves the tokenizer, token and chunk null, so no
// message may run afterwards.
void BackgroundMarkupParser::ReleaseLookAheadState() {
  input_ = runtime_base::MarkupInputString();
  token_.reset();
  tokenizer_.reset();
  chunk_.reset();
  config_.decoder.reset();
}

// A message already running is finished first; only waiting ones are dropped. May be called again,
// as the destructor does after an explicit Stop, because joinable() is false by then. It must not
// be called from the look-ahead thread, which cannot join itself.
void BackgroundMarkupParser::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    wake_.notify_one();
  }
  if (thread_.joinable()) thread_.join();
  // What the thread made stays with it until here; the strings it owns go now, on a thread that
  // no longer races it.
  messages_.clear();
}

void BackgroundMarkupParser::WaitUntilIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Stopping also ends the wait, so a return does not prove that every message ran.
  idle_.wait(lock, [this] { return stopping_ || (messages_.empty() && !running_message_); });
}

uint64_t BackgroundMarkupParser::chunks_sent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return chunks_sent_;
}

uint64_t BackgroundMarkupParser::last_started_chunk() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_started_chunk_;
}

// Messages. ---------------------------------------------------------------------------------------

void BackgroundMarkupParser::AppendRawBytes(std::vector<uint8_t> bytes) {
  // std::function needs a copyable closure; the shared pointer lets copies of it share one buffer
  // instead of duplicating the bytes.
  auto shared = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
  Post([this, shared] {
    if (!config_.decoder || finished_) return;
    AppendText(config_.decoder->Decode(shared->data(), shared->size()));
    Tokenize();
  });
}

void BackgroundMarkupParser::SetDecoder(std::unique_ptr<ByteStreamTextDecoder> decoder) {
  // A unique_ptr cannot be captured in a copyable closure, hence the shared holder from which the
  // message moves the decoder out.
  auto shared = std::make_shared<std::unique_ptr<ByteStreamTextDecoder>>(std::move(decoder));
  Post([this, shared] { config_.decoder = std::move(*shared); });
}

void BackgroundMarkupParser::Flush() {
  Post([this] {
    if (!config_.decoder || finished_) return;
    AppendText(config_.decoder->Flush());
    Tokenize();
  });
}

void BackgroundMarkupParser::Finish() {
  Post([this] {
    if (finished_) return;
    if (config_.decoder) AppendText(config_.decoder->Flush());
    // Closing comes after the decoder's last characters are appended and before Tokenize, which
    // can then reach the end-of-file token.
    input_.Close();
    Tokenize();
  });
}

// Being a message, this runs after the appends posted before it, so their text is already in
// decoded_ and their chunks are in the queue to be discarded.
void BackgroundMarkupParser::ResumeFrom(std::unique_ptr<BackgroundParserCheckpoint> checkpoint) {
  auto shared =
      std::make_shared<std::unique_ptr<BackgroundParserCheckpoint>>(std::move(checkpoint));
  Post([this, shared] {
    BackgroundParserCheckpoint& from = **shared;
    // Chunks of the abandoned run still waiting are dropped, and notifications go through the
    // checkpoint's new link from now on.
    config_.queue->TakeAll();
    config_.parser = std::move(from.parser);
    // The parser's tokenizer, mid-token perhaps, goes on over what it had not read and then over
    // the document's text from where the discarded chunk ended.
    if (from.tokenizer) {
      tokenizer_ = std::move(from.tokenizer);
      // The tokenizer was made elsewhere; from here on it must report to this object's errors_.
      tokenizer_->set_errors(&errors_);
    }
    token_ = from.token ? std::move(from.token) : std::make_unique<MarkupToken>();
    // Clamped so that substr below cannot be given a position past the end, which would throw.
    uint64_t offset = std::min<uint64_t>(from.input_checkpoint, decoded_.size());
    // Read before input_ is replaced. If the document's end was already seen, the new input must
    // be closed again, or no end-of-file token would follow.
    bool closed = input_.IsClosed();
    input_ = runtime_base::MarkupInputString();
    resume_base_ = offset;
    // The leftover input comes first and bypasses decoded_, whose offsets must count the
    // document's own text only. With 100 decoded characters, a checkpoint of 40 and 10 left over,
    // the new input holds 10 + 60.
    if (!from.unparsed_input.empty()) AppendTextOnly(RefStringOf(from.unparsed_input));
    if (offset < decoded_.size()) AppendTextOnly(RefStringOf(decoded_.substr(offset)));
    if (closed) input_.Close();
    chunk_ = std::make_unique<runtime_base::TokenizedChunk>();
    in_script_ = false;
    // A run that had reached the end of file is live again; otherwise Tokenize would return at
    // once.
    finished_ = false;
    Tokenize();
  });
}

// Takes effect immediately under the lock instead of being queued, so it is not ordered with the
// messages.
void BackgroundMarkupParser::StartedChunk(uint64_t input_checkpoint) {
  std::lock_guard<std::mutex> lock(mutex_);
  last_started_chunk_ = input_checkpoint;
}

// The look-ahead. ---------------------------------------------------------------------------------

void BackgroundMarkupParser::AppendText(const RefString& text) {
  if (text.IsEmpty()) return;
  // Recorded before the text joins the input, because InputOffset and restarts count in decoded_.
  for (uint32_t i = 0; i < text.Length(); ++i) decoded_.push_back(text[i]);
  AppendTextOnly(text);
}

void BackgroundMarkupParser::AppendTextOnly(const RefString& text) {
  if (text.IsEmpty()) return;
  runtime_base::MarkupInputString more;
  more.Init(text.record());
  input_.Append(more);
}

uint64_t BackgroundMarkupParser::InputOffset() const {
  // Text written by a script sits in front of the document's own; what is left of the latter
  // is the tail of the input.
  uint64_t decoded_left = std::min<uint64_t>(
      input_.Length(), decoded_.size() - std::min<uint64_t>(resume_base_, decoded_.size()));
  // With 100 decoded characters and a restart at 40, 70 characters of input are capped at 60 left,
  // giving offset 40 while the leftover text is being read. Once 40 remain, the offset is 60.
  return decoded_.size() - decoded_left;
}

void BackgroundMarkupParser::Tokenize() {
  while (!finished_ && tokenizer_->NextToken(&input_, token_.get())) {
    const MarkupToken& token = *token_;
    // Worked out before FollowToken and Clear change the depth and the token they depend on.
    bool script_end = token.type() == runtime_base::kEndTagToken && foreign_depth_ == 0 &&
                      Is(token.characters(), "script");
    bool script_start = token.type() == runtime_base::kStartTagToken && foreign_depth_ == 0 &&
                        Is(token.characters(), "script");
    if (script_start) chunk_->starts_script = true;
    NotePreloads(token);
    if (in_script_ && token.type() == runtime_base::kCharacterToken && !script_has_source_) {
      static const char16_t kWrite[] = u"document.write";
      // The index is the current token count because this token is appended just below. Scripts
      // with a src attribute are passed over.
      if (token.characters().find(kWrite) != std::u16string::npos) {
        chunk_->document_write_script_indices.push_back(
            static_cast<uint32_t>(chunk_->tokens.size()));
      }
    }
    chunk_->tokens.emplace_back(token, input_.CurrentLine(), input_.CurrentColumn());
    bool end_of_file = token.type() == runtime_base::kEndOfFileToken;
    // Must come before the next NextToken call: after a title start tag, for instance, the
    // following text has to be read as RCDATA. Clear waits until after it because `token` refers
    // to *token_.
    FollowToken(token);
    token_->Clear();
    if (end_of_file) {
      finished_ = true;
      // The early return skips the send after the loop, which would find only a fresh chunk.
      SendChunk();
      return;
    }
    // A chunk ends after a script, where the parser may pause and check the speculations, and
    // when it grew long enough.
    if (script_end || chunk_->tokens.size() >= config_.pending_token_limit) SendChunk();
  }
  // Input ran out before the limit was reached; what has been gathered is handed over instead of
  // waiting for more bytes.
  if (!chunk_->tokens.empty()) SendChunk();
}

void BackgroundMarkupParser::FollowToken(const MarkupToken& token) {
  // The tokenizer states the tree builder would set for what follows.
  std::u16string_view name = token.characters();
  if (token.type() == runtime_base::kStartTagToken) {
    if (Is(name, "svg") || Is(name, "math")) {
      // A self-closing element has no content and no end tag, so counting it would leave the depth
      // raised.
      if (!token.self_closing()) ++foreign_depth_;
    } else if (foreign_depth_ == 0) {
      if (Is(name, "script")) {
        tokenizer_->set_state(MarkupTokenizerState::kScriptData);
        in_script_ = true;
        // An empty src still counts as a source here, although FindPreloadOfTag asks for nothing
        // in that case.
        script_has_source_ = AttributeValue(token, "src").has_value();
      } else if (Is(name, "style") || Is(name, "xmp") || Is(name, "iframe") ||
                 Is(name, "noframes") || (Is(name, "noembed") && config_.options.plugins_enabled) ||
                 (Is(name, "noscript") && config_.options.scripting_enabled)) {
        tokenizer_->set_state(MarkupTokenizerState::kRawtext);
      } else if (Is(name, "title") || Is(name, "textarea")) {
        tokenizer_->set_state(MarkupTokenizerState::kRcdata);
      } else if (Is(name, "plaintext")) {
        tokenizer_->set_state(MarkupTokenizerState::kPlaintext);
      }
    }
  } else if (token.type() == runtime_base::kEndTagToken) {
    // The depth is unsigned; the test keeps a stray end tag from wrapping it below zero.
    if ((Is(name, "svg") || Is(name, "math")) && foreign_depth_ > 0) --foreign_depth_;
    if (Is(name, "script")) in_script_ = false;
  }
  tokenizer_->set_allow_cdata(foreign_depth_ > 0);
}

// Does not know the nesting depth, so the caller must rule out foreign content first. `*request`
// is written only when the result is true.
bool FindPreloadOfTag(const MarkupToken& token, const std::string& base_url,
                      runtime_base::PreloadRequest* request) {
  if (token.type() != runtime_base::kStartTagToken) return false;
  std::u16string_view name = token.characters();
  std::optional<std::u16string> url;
  int32_t kind = -1;
  if (Is(name, "script")) {
    url = AttributeValue(token, "src");
    kind = runtime_base::kPreloadScript;
  } else if (Is(name, "img")) {
    url = AttributeValue(token, "src");
    kind = runtime_base::kPreloadImage;
  } else if (Is(name, "link")) {
    std::optional<std::u16string> rel = AttributeValue(token, "rel");
    url = AttributeValue(token, "href");
    // A rel naming both words counts as a style sheet. With neither, kind stays -1 and the link is
    // ignored even though it has an href.
    if (rel.has_value() && ListHas(*rel, "stylesheet")) {
      kind = runtime_base::kPreloadStyleSheet;
    } else if (rel.has_value() && ListHas(*rel, "preload")) {
      kind = runtime_base::kPreloadLink;
    }
  }
  if (!url.has_value() || kind < 0 || url->empty()) return false;
  runtime_base::ParsedUrl resolved = runtime_base::ParsedUrl(base_url).Resolve(Utf8Of(*url));
  if (!resolved.is_valid()) return false;
  *request = runtime_base::PreloadRequest{resolved.text(), kind};
  return true;
}

void BackgroundMarkupParser::NotePreloads(const MarkupToken& token) {
  if (token.type() != runtime_base::kStartTagToken || foreign_depth_ != 0) return;
  if (Is(token.characters(), "meta")) {
    std::optional<std::u16string> equiv = AttributeValue(token, "http-equiv");
    if (equiv.has_value() && EqualsIgnoringAsciiCase(*equiv, "content-security-policy")) {
      // NotePreloads runs before the token is appended, so the current count is the index this
      // meta tag will get.
      chunk_->pending_meta_policy_token_index = static_cast<int32_t>(chunk_->tokens.size());
    }
    return;
  }
  runtime_base::PreloadRequest request;
  if (FindPreloadOfTag(token, config_.document_url, &request)) {
    chunk_->preloads.push_back(std::move(request));
  }
}

// The fields are filled in first, since Put gives the chunk away. FollowToken has already run for
// the last token, so the recorded state is the one the next token starts in.
void BackgroundMarkupParser::SendChunk() {
  chunk_->tokenizer_state = tokenizer_->state();
  chunk_->input_checkpoint = InputOffset();
  chunk_->preload_scanner_checkpoint = chunk_->input_checkpoint;
  // Queued before the notification is posted, so the task cannot run ahead of its chunk. A new
  // chunk must follow at once because Tokenize and NotePreloads write through chunk_ without a
  // null test.
  config_.queue->Put(std::move(chunk_));
  chunk_ = std::make_unique<runtime_base::TokenizedChunk>();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++chunks_sent_;
  }
  // Tested on the parser's thread: a parser that went away, or threw these speculations away,
  // reads as a dead link and the task does nothing.
  config_.parser_runner->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(&MarkupDocumentParser::NotifyPendingTokenizedChunks, config_.parser));
}

}  // namespace engine
