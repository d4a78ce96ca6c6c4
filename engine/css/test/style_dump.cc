#include "engine/css/test/style_dump.h"

#include <stdio.h>

#include "engine/css/parser/style_sheet_parser.h"
#include "engine/css/parser/style_tokenizer.h"
#include "engine/css/property_set.h"
#include "engine/css/style_parser_context.h"
#include "engine/css/style_tables.h"
#include "engine/css/test/style_golden.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

const char* const kTypeNames[] = {"ident",
                                  "function",
                                  "at-keyword",
                                  "hash",
                                  "url",
                                  "bad-url",
                                  "delim",
                                  "number",
                                  "percentage",
                                  "dimension",
                                  "~=",
                                  "|=",
                                  "^=",
                                  "$=",
                                  "*=",
                                  "||",
                                  "unicode-range",
                                  "whitespace",
                                  "CDO",
                                  "CDC",
                                  "colon",
                                  "semicolon",
                                  "comma",
                                  "(",
                                  ")",
                                  "[",
                                  "]",
                                  "{",
                                  "}",
                                  "string",
                                  "bad-string",
                                  "EOF",
                                  "comment"};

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
      out +=
          " " + TextOf(token) + (token.payload.hash_kind == kHashKindId ? " id" : " unrestricted");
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
      if (token.sign() != kTokenSignNone)
        out += token.sign() == kTokenSignPlus ? " sign=+" : " sign=-";
      out += " unit=" + std::to_string(token.unit());
      break;
    case kUnicodeRangeToken: {
      char buffer[40];
      snprintf(buffer, sizeof(buffer), " %X-%X", token.payload.range.start,
               token.payload.range.end);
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

std::string EscapeForDumpText(const RefString& text) { return EscapeForDump(text); }

std::string DumpTokens(const RefString& text) {
  StyleTokenizer tokenizer(text);
  return DumpTokenLines(tokenizer.Range());
}

std::string DumpPropertySet(const PropertySet& set) {
  std::string out;
  for (uint32_t i = 0; i < set.size(); ++i) {
    PropertySetEntry entry = set.EntryAt(i);
    if (entry.id() == kPropertyVariable) {
      const InternedString* name = CustomPropertyNameOf(entry.value);
      out += name != nullptr ? EscapeForDump(name->string()) : std::string("--?");
    } else {
      StyleNameText name = PropertyNameText(entry.id());
      out += std::string(name.characters, name.length);
    }
    if (entry.implicit()) out += " implicit";
    if (entry.important()) out += " !important";
    out += " = ";
    out += entry.value != nullptr ? EscapeForDump(entry.value->ToText()) : std::string("null");
    out += "\n";
  }
  return out;
}

std::string DumpDeclarations(const RefString& text) {
  int32_t mode = kStandardParserMode;
  RefString body = text;
  if (text.Length() >= 7 && text[0] == 'q' && text[6] == ':') {
    mode = kQuirksParserMode;
    StringAccumulator rest;
    for (uint32_t i = 7; i < text.Length(); ++i) rest.AppendUnit16(text[i]);
    rest.ToString(&body);
  }
  const StyleParserContext* context = StyleParserContext::Create(mode, 0, nullptr);
  StyleTokenizer tokenizer(body);
  StyleSheetParser parser(*context, nullptr);
  parser.ConsumeDeclarationList(tokenizer.Range(), kRuleTypeStyle);
  return DumpPropertySet(*parser.BuildPropertySet(mode));
}

RefString StyleText(const std::string& utf8) {
  RefString out;
  MakeRefStringFromUtf8(&out, utf8.data(), utf8.size());
  return out;
}

}  // namespace engine
