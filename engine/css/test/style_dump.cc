#include "engine/css/test/style_dump.h"

#include <stdio.h>

#include "engine/css/parser/style_tokenizer.h"
#include "engine/css/test/style_golden.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

const char* const kTypeNames[] = {
    "ident",     "function",  "at-keyword", "hash",     "url",        "bad-url",  "delim",
    "number",    "percentage", "dimension", "~=",       "|=",         "^=",       "$=",
    "*=",        "||",        "unicode-range", "whitespace", "CDO",   "CDC",      "colon",
    "semicolon", "comma",     "(",          ")",        "[",          "]",        "{",
    "}",         "string",    "bad-string", "EOF",      "comment"};

std::string TextOf(const StyleToken& token) {
  return "\"" + EscapeForDump(token.TextString()) + "\"";
}

std::string Number(double value) {
  char buffer[40];
  snprintf(buffer, sizeof(buffer), "%.10g", value);
  return buffer;
}

}  // namespace

std::string DumpToken(const StyleToken& token) {
  std::string out = kTypeNames[token.type()];
  switch (token.type()) {
    case kIdentToken:
    case kFunctionToken:
    case kAtKeywordToken:
    case kUrlToken:
    case kStringToken:
      out += " " + TextOf(token);
      break;
    case kHashToken:
      out += " " + TextOf(token) + (token.payload.hash_kind == kHashKindId ? " id" : " unrestricted");
      break;
    case kDelimiterToken: {
      char buffer[16];
      uint16_t c = token.delimiter();
      if (c >= 0x20 && c < 0x7F) {
        snprintf(buffer, sizeof(buffer), " '%c'", static_cast<char>(c));
      } else {
        snprintf(buffer, sizeof(buffer), " U+%04X", c);
      }
      out += buffer;
      break;
    }
    case kDimensionToken:
      out += " " + TextOf(token);
      [[fallthrough]];
    case kNumberToken:
    case kPercentageToken:
      out += " " + Number(token.number());
      out += token.HasFraction() ? " fraction" : " integer";
      if (token.sign() != kTokenSignNone) out += token.sign() == kTokenSignPlus ? " sign=+" : " sign=-";
      out += " unit=" + std::to_string(token.unit());
      break;
    case kUnicodeRangeToken: {
      char buffer[40];
      snprintf(buffer, sizeof(buffer), " %X-%X", token.payload.range.start, token.payload.range.end);
      out += buffer;
      break;
    }
    default:
      break;
  }
  if (token.block_kind() != kTokenBlockNone) {
    out += token.block_kind() == kTokenBlockStart ? " opens" : " closes";
  }
  return out;
}

std::string DumpTokenLines(StyleTokenRange range) {
  std::string out;
  while (!range.AtEnd()) out += DumpToken(range.Consume()) + "\n";
  return out;
}

std::string SerializeTokens(StyleTokenRange range) {
  StringAccumulator text;
  while (!range.AtEnd()) range.Consume().Serialize(&text);
  RefString result;
  text.ToString(&result);
  return EscapeForDump(result);
}

std::string DumpTokens(const RefString& text) {
  StyleTokenizer tokenizer(text);
  return DumpTokenLines(tokenizer.Range());
}

RefString StyleText(const std::string& utf8) {
  RefString out;
  MakeRefStringFromUtf8(&out, utf8.data(), utf8.size());
  return out;
}

}  // namespace engine
