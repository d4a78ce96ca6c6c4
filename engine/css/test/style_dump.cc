/*
 * Prints what the tokenizer and the style sheet parser produce as plain text that tests can
 * compare. DumpTokens, DumpDeclarations and DumpRules take source text, run the tokenizer or
 * parser over it and hand the result to DumpTokenLines, DumpPropertySet and DumpStyleSheet. Rules
 * are printed recursively through DumpRule and DumpChildren, each level two spaces deeper, and
 * property sets inside a rule are shifted by Indent. A short prefix on the source text can pick
 * the parser mode.
 */
#include "engine/css/properties/test/style_dump.h"

#include <stdio.h>

#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/properties/test/style_golden.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/rules/style_sheet_parser.h"
#include "engine/css/values/property_set.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

// DumpToken indexes this table with token.type(), so the order has to follow the token type
// enumeration. A type added in the middle there needs its name at the same place here, or the
// later tokens print under a neighbour's name.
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

// Ten significant digits without trailing zeros: 2.50 prints as 2.5 and 1/3 as 0.3333333333.
std::string Number(double value) {
  char buffer[40];
  snprintf(buffer, sizeof(buffer), "%.10g", value);
  return buffer;
}

}  // namespace

// Builds one line without its line break: the type name, then the payload for types that have one,
// then whether the token opens or closes a block. Types that reach the default case print no
// payload.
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
      // Printable ASCII shows as itself and the rest as a code, so a plus gives '+' and 0xE9 gives
      // U+00E9. A control character therefore cannot break up the line-by-line output.
      if (c >= 0x20 && c < 0x7F) {
        snprintf(buffer, sizeof(buffer), " '%c'", static_cast<char>(c));
      } else {
        snprintf(buffer, sizeof(buffer), " U+%04X", c);
      }
      out += buffer;
      break;
    }
    // A dimension writes its text first and then falls through to the numeric part it shares with
    // numbers and percentages, so these cases must stay next to each other.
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

// The range is taken by value, so consuming it to the end leaves the caller's own range where it
// was. An empty range gives an empty string.
std::string DumpTokenLines(StyleTokenRange range) {
  std::string out;
  while (!range.AtEnd()) out += DumpToken(range.Consume()) + "\n";
  return out;
}

// Writes the tokens back as style text instead of naming them. Escaping runs once, over the joined
// text.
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

// Gives one line per entry, in the set's order: the name, the implicit and !important marks if
// they apply, an equals sign and the value text, as in "margin-top !important = 4px".
std::string DumpPropertySet(const PropertySet& set) {
  std::string out;
  for (uint32_t i = 0; i < set.size(); ++i) {
    PropertySetEntry entry = set.EntryAt(i);
    // Custom properties share the id kPropertyVariable, so the name has to come from the value;
    // "--?" marks a value that yields no name.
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
  // A 'q' in front and a colon as the seventh unit select quirks mode, and those seven units are
  // cut off before parsing: "quirks:width: 5" parses "width: 5".
  if (text.Length() >= 7 && text[0] == 'q' && text[6] == ':') {
    mode = kQuirksParserMode;
    StringAccumulator rest;
    for (uint32_t i = 7; i < text.Length(); ++i) rest.AppendUnit16(text[i]);
    rest.ToString(&body);
  }
  const StyleParserContext* context = StyleParserContext::Create(mode, 0, nullptr);
  StyleTokenizer tokenizer(body);
  StyleSheetParser parser(*context, nullptr);
  // The parser gathers the declarations first and BuildPropertySet then makes the set from them,
  // under the same mode as the context.
  parser.ConsumeDeclarationList(tokenizer.Range(), kRuleTypeStyle);
  return DumpPropertySet(*parser.BuildPropertySet(mode));
}

namespace {

// Puts the prefix before each line and ends each with a line break, even if the last one had none.
// An empty text stays empty, so a rule without declarations adds no blank line.
std::string Indent(const std::string& text, const std::string& prefix) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out += prefix + text.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return out;
}

// A null list prints as "(none)" and a list with empty text as "[]", so the dump keeps the two
// apart.
std::string MediaText(const ParsedMediaQueryList* media) {
  return media == nullptr ? std::string("(none)") : "[" + EscapeForDump(media->ToText()) + "]";
}

// Declared ahead because DumpChildren and DumpRule call each other.
std::string DumpRule(const StyleRule* rule, const std::string& prefix);

std::string DumpChildren(const StyleRuleVector& children, const std::string& prefix) {
  std::string out;
  for (const StyleRule* child : children) out += DumpRule(child, prefix);
  return out;
}

// The type is settled by the switch before each cast. A rule type without a case of its own prints
// its type name alone, so its contents would go unnoticed in a comparison. Nested rules and
// declarations get the prefix plus two spaces.
std::string DumpRule(const StyleRule* rule, const std::string& prefix) {
  if (rule == nullptr) return prefix + "null\n";
  std::string head = prefix + RuleTypeName(rule->type());
  switch (rule->type()) {
    case kRuleTypeStyle: {
      const auto* style = static_cast<const StyleRuleStyle*>(rule);
      return head + " " + EscapeForDump(style->selectors().ToText()) + "\n" +
             Indent(DumpPropertySet(*style->properties()), prefix + "  ");
    }
    case kRuleTypeImport: {
      const auto* import = static_cast<const StyleRuleImport*>(rule);
      return head + " \"" + EscapeForDump(import->href()) + "\" " + MediaText(import->media()) +
             "\n";
    }
    case kRuleTypeMedia: {
      const auto* media = static_cast<const StyleRuleMedia*>(rule);
      return head + " " + MediaText(media->media()) + "\n" +
             DumpChildren(media->children(), prefix + "  ");
    }
    case kRuleTypeSupports: {
      const auto* supports = static_cast<const StyleRuleSupports*>(rule);
      return head + " " + EscapeForDump(supports->condition_text()) +
             (supports->supported() ? " (supported)" : " (unsupported)") + "\n" +
             DumpChildren(supports->children(), prefix + "  ");
    }
    case kRuleTypeFontFace:
    case kRuleTypeViewport:
      return head + "\n" +
             Indent(DumpPropertySet(*static_cast<const StyleRuleDeclarations*>(rule)->properties()),
                    prefix + "  ");
    case kRuleTypePage: {
      const auto* page = static_cast<const StyleRulePage*>(rule);
      return head + " " + EscapeForDump(page->selector().ToText()) + "\n" +
             Indent(DumpPropertySet(*page->properties()), prefix + "  ");
    }
    case kRuleTypeKeyframes: {
      const auto* keyframes = static_cast<const StyleRuleKeyframes*>(rule);
      return head + " " + EscapeForDump(keyframes->name().string()) +
             (keyframes->prefixed() ? " prefixed" : "") + "\n" +
             DumpChildren(keyframes->keyframes(), prefix + "  ");
    }
    case kRuleTypeKeyframe: {
      const auto* keyframe = static_cast<const StyleRuleKeyframe*>(rule);
      std::string keys;
      // Joins the keys with commas and no spaces, so keys 0 and 0.5 give "0,0.5".
      for (uint32_t i = 0; i < keyframe->keys().size(); ++i) {
        char number[32];
        snprintf(number, sizeof(number), "%s%g", i == 0 ? "" : ",", keyframe->keys()[i]);
        keys += number;
      }
      return head + " " + keys + "\n" +
             Indent(DumpPropertySet(*keyframe->properties()), prefix + "  ");
    }
    case kRuleTypeNamespace: {
      const auto* ns = static_cast<const StyleRuleNamespace*>(rule);
      return head + " " +
             (ns->prefix().IsNull() ? "(default)" : EscapeForDump(ns->prefix().string())) + " " +
             EscapeForDump(ns->uri().string()) + "\n";
    }
    default:
      return head + "\n";
  }
}

}  // namespace

std::string DumpStyleSheet(const ParsedStyleSheet& sheet) {
  std::string out = (sheet.flags() & ParsedStyleSheet::kFirstRuleValid) != 0
                        ? "first rule valid\n"
                        : "first rule invalid\n";
  for (uint32_t i = 0; i < sheet.RuleCount(); ++i) out += DumpRule(sheet.RuleAt(i), "");
  return out;
}

std::string DumpRules(const RefString& text) {
  int32_t mode = kStandardParserMode;
  RefString body = text;
  // The three units "ua:" select the user agent sheet mode and are removed, so "ua:p{}" parses
  // "p{}" in that mode.
  if (text.Length() >= 3 && text[0] == 'u' && text[1] == 'a' && text[2] == ':') {
    mode = kUserAgentSheetParserMode;
    StringAccumulator rest;
    for (uint32_t i = 3; i < text.Length(); ++i) rest.AppendUnit16(text[i]);
    rest.ToString(&body);
    // With "ua:" alone no unit is accumulated; should that leave the string null, an empty one
    // takes its place before ParseText sees it.
    if (body.IsNull()) MakeRefString(&body, "");
  }
  const StyleParserContext* context = StyleParserContext::Create(mode, 0, nullptr);
  ParsedStyleSheet* sheet = ParsedStyleSheet::Create(nullptr, RefString(), context);
  sheet->ParseText(body);
  return DumpStyleSheet(*sheet);
}

RefString StyleText(const std::string& utf8) {
  RefString out;
  MakeRefStringFromUtf8(&out, utf8.data(), utf8.size());
  return out;
}

}  // namespace engine
