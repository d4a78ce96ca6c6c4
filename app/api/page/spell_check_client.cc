#include "app/api/page/spell_check_client.h"

#include <unicode/uscript.h>

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-primitive.h>

#include <string>
#include <utility>

#include "base/process/logging.h"
#include "base/text/code_point_reader.h"
#include "base/text/utf_conversion.h"

namespace app {

namespace {

std::string Narrow(const std::u16string& text) {
  std::string out;
  base::AppendUtf16AsUtf8(text.data(), static_cast<int32_t>(text.size()), &out);
  return out;
}

// True when some code point of `text` belongs to a script other than the common one.
bool HasScriptCharacter(const std::u16string& text) {
  const int32_t size = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < size; ++i) {
    uint32_t c = 0;
    if (!base::ReadUtf16CodePoint(text.data(), size, &i, &c)) continue;
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
    if (U_SUCCESS(status) && script != USCRIPT_COMMON) return true;
  }
  return false;
}

}  // namespace

SpellCheckClient::SpellCheckClient(const std::u16string& language, v8::Isolate* isolate,
                                   v8::Local<v8::Object> provider)
    : isolate_(isolate), provider_(isolate, provider) {
  rules_.SetLanguage(Narrow(language));
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> function;
  if (provider->Get(context, v8::String::NewFromUtf8Literal(isolate, kCheckWordsName))
          .ToLocal(&function) &&
      function->IsFunction()) {
    check_function_.Reset(isolate, function.As<v8::Function>());
  }
}

SpellCheckClient::~SpellCheckClient() {
  check_function_.Reset();
  provider_.Reset();
}

namespace {

std::u16string ToUtf16(const engine::RefString& text) {
  std::u16string out(text.Length(), u'\0');
  for (uint32_t i = 0; i < text.Length(); ++i) out[i] = text[i];
  return out;
}

}  // namespace

void SpellCheckClient::CheckSpelling(const engine::RefString& word, int32_t* location,
                                     int32_t* length) {
  *location = 0;
  *length = 0;
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Context> context;
  if (!provider_.Get(isolate_)->GetCreationContext().ToLocal(&context)) return;
  v8::Context::Scope in_context(context);
  std::vector<engine::CheckingFinding> results;
  CollectMisspellings(ToUtf16(word), true, &results);
  if (results.size() != 1) return;
  *location = results[0].location;
  *length = results[0].length;
}

void SpellCheckClient::RequestCheckingOfString(
    const engine::RefString& text, std::unique_ptr<engine::TextCheckingCompletion> completion) {
  const std::u16string units = ToUtf16(text);
  if (!HasScriptCharacter(units)) {
    completion->DidCancel();
    return;
  }
  std::vector<engine::CheckingFinding> results;
  {
    v8::HandleScope scope(isolate_);
    v8::Local<v8::Context> context;
    if (!provider_.Get(isolate_)->GetCreationContext().ToLocal(&context)) {
      completion->DidCancel();
      return;
    }
    v8::Context::Scope in_context(context);
    CollectMisspellings(units, false, &results);
  }
  completion->DidSucceed(results);
}

void SpellCheckClient::CollectMisspellings(const std::u16string& text, bool stop_after_first,
                                           std::vector<engine::CheckingFinding>* results) {
  if (text.empty() || check_function_.IsEmpty()) return;
  if (text_words_ == nullptr) {
    auto words = std::make_unique<DictionaryWordIterator>();
    if (!words->Initialize(&rules_, true)) {
      KILN_VLOG(1) << "no word iterator for the spell checker's language";
      return;
    }
    text_words_ = std::move(words);
  }
  if (!text_words_->SetText(text.data(), text.size())) return;
  std::u16string word;
  int32_t start = 0;
  int32_t length = 0;
  while (text_words_->NextWord(&word, &start, &length)) {
    if (IsWordAccepted(word) || ArePartsAccepted(word)) continue;
    engine::CheckingFinding finding;
    finding.kind = engine::kCheckingFindingSpelling;
    finding.location = start;
    finding.length = length;
    results->push_back(std::move(finding));
    if (stop_after_first) return;
  }
}

bool SpellCheckClient::IsWordAccepted(const std::u16string& word) {
  if (check_function_.IsEmpty()) return true;
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Context> context = isolate_->GetCurrentContext();
  v8::Local<v8::String> argument;
  if (!v8::String::NewFromTwoByte(isolate_, reinterpret_cast<const uint16_t*>(word.data()),
                                  v8::NewStringType::kNormal, static_cast<int>(word.size()))
           .ToLocal(&argument)) {
    return true;
  }
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> argv[] = {argument};
  v8::Local<v8::Value> answer;
  if (!check_function_.Get(isolate_)
           ->Call(context, provider_.Get(isolate_), 1, argv)
           .ToLocal(&answer)) {
    return true;
  }
  return !answer->IsBoolean() || answer->IsTrue();
}

bool SpellCheckClient::ArePartsAccepted(const std::u16string& word) {
  if (contraction_parts_ == nullptr) {
    auto parts = std::make_unique<DictionaryWordIterator>();
    if (!parts->Initialize(&rules_, false)) {
      KILN_VLOG(1) << "no contraction iterator for the spell checker's language";
      return true;
    }
    contraction_parts_ = std::move(parts);
  }
  // The word's own copy: the iterator keeps pointing into it while the parts are walked.
  const std::u16string text = word;
  if (!contraction_parts_->SetText(text.data(), text.size())) return true;
  std::u16string part;
  int32_t start = 0;
  int32_t length = 0;
  while (contraction_parts_->NextWord(&part, &start, &length)) {
    if (!IsWordAccepted(part)) return false;
  }
  return true;
}

}  // namespace app
