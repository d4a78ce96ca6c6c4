/*
 * Builds an HTML tree by feeding tokens through a state machine: ConstructTree takes one token,
 * picks a handler by insertion mode, and the handler issues calls on a sink that creates, inserts
 * and moves nodes. The handlers share the mode, the stack of open elements, the list of active
 * formatting elements and the template mode stack, and they often change the mode and hand the
 * same token back to ProcessToken. SVG and MathML content goes to its own handler, chosen from the
 * adjusted current node. The tokenizer is steered in return: its state is switched for raw text,
 * and its CDATA flag is refreshed after a token. A fragment parse calls InitializeForFragment
 * before its tokens and Finish after them, and a completed script waits until TakePendingScript
 * collects it.
 */
#include "runtime_base/markup/markup_tree_builder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/check/check.h"
#include "runtime_base/text/meta_charset_prescan.h"
#include "runtime_base/text/text_codec.h"

namespace runtime_base {
namespace {

using Tag = HtmlTag;
using Mode = InsertionMode;
using NS = MarkupNamespace;

// HTML's whitespace set. Vertical tab and no-break space are outside it, so a run holding either
// counts as ordinary text, which clears frameset_ok_ in body and is foster-parented inside a
// table.
bool IsSpace(char16_t c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool IsStart(const TreeBuilderToken& token, Tag tag) {
  return token.type == kStartTagToken && token.tag == tag;
}
bool IsEnd(const TreeBuilderToken& token, Tag tag) {
  return token.type == kEndTagToken && token.tag == tag;
}
// Optimization: inlined, so that each list is compared where it is written rather than walked
// through a call.
[[gnu::always_inline]] inline bool TagIn(Tag tag, std::initializer_list<Tag> tags) {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}
bool IsStartOneOf(const TreeBuilderToken& token, std::initializer_list<Tag> tags) {
  return token.type == kStartTagToken && TagIn(token.tag, tags);
}
bool IsEndOneOf(const TreeBuilderToken& token, std::initializer_list<Tag> tags) {
  return token.type == kEndTagToken && TagIn(token.tag, tags);
}
// A character token whose characters are all whitespace (runs are split by kind first).
bool IsSpaceRun(const TreeBuilderToken& token) {
  // Looks at the first character alone, so the answer holds for the whole token just when its
  // characters are of one kind. A mixed token such as " a" would be taken for whitespace. An empty
  // token is neither a space run nor a NUL run.
  return token.type == kCharacterToken && token.length != 0 && IsSpace(token.characters[0]);
}
bool IsNullRun(const TreeBuilderToken& token) {
  return token.type == kCharacterToken && token.length != 0 && token.characters[0] == 0;
}

// Whether a NUL is among the characters.
bool ContainsNull(const char16_t* characters, uint32_t length) {
  uint32_t i = 0;
#if defined(__SSE2__)
  // Optimization: eight units compared at once.
  const __m128i zero = _mm_setzero_si128();
  // The bound keeps the unaligned load inside the buffer. With a length of 19 this loop covers
  // units 0 to 15 and the scalar loop below takes the last three.
  for (; i + 8 <= length; i += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(characters + i));
    // A lane that equals zero becomes all ones and sets two bits of the byte mask, so a nonzero
    // mask means that at least one of the eight units is NUL.
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(units, zero)) != 0) return true;
  }
#endif
  for (; i < length; ++i) {
    if (characters[i] == 0) return true;
  }
  return false;
}

// Folds A to Z on both sides, so the literal may be written in either case, and leaves other
// characters as they are. The final size test rejects a text that merely begins with the literal:
// "HTML" matches "html" but not "html5".
bool EqualsIgnoringCase(const std::u16string& text, const char* ascii) {
  size_t i = 0;
  for (; ascii[i] != 0; ++i) {
    if (i >= text.size()) return false;
    char16_t c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c + 32);
    char16_t d = static_cast<char16_t>(ascii[i]);
    if (d >= 'A' && d <= 'Z') d = static_cast<char16_t>(d + 32);
    if (c != d) return false;
  }
  return i == text.size();
}
// The same folding without the final size test, so what follows the literal does not matter. A
// text shorter than the literal fails: "-//w3c//dtd html 3.2//en" starts with "-//w3c//dtd html
// 3.2//", while "-//w3c//dtd html 3.2" does not.
bool StartsWithIgnoringCase(const std::u16string& text, const char* ascii) {
  for (size_t i = 0; ascii[i] != 0; ++i) {
    if (i >= text.size()) return false;
    char16_t c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c + 32);
    char16_t d = static_cast<char16_t>(ascii[i]);
    if (d >= 'A' && d <= 'Z') d = static_cast<char16_t>(d + 32);
    if (c != d) return false;
  }
  return true;
}

// Gives callers one form to compare, whichever width the record is stored in; an 8-bit unit keeps
// its numeric value when widened. The record is dereferenced at once, so it must not be null.
std::u16string UnitsOf(const RefStringRecord* record) {
  std::u16string text;
  for (uint32_t i = 0; i < record->length; ++i) {
    text.push_back(record->Is8Bit() ? record->Characters8()[i] : record->Characters16()[i]);
  }
  return text;
}

bool RecordEqualsIgnoringCase(const RefStringRecord* record, const char* ascii) {
  return EqualsIgnoringCase(UnitsOf(record), ascii);
}

// The public identifiers whose prefix puts a document in quirks mode.
constexpr const char* kQuirksPublicPrefixes[] = {
    "+//silmaril//dtd html pro v0r11 19970101//",
    "-//as//dtd html 3.0 aswedit + extensions//",
    "-//advasoft ltd//dtd html 3.0 aswedit + extensions//",
    "-//ietf//dtd html 2.0 level 1//",
    "-//ietf//dtd html 2.0 level 2//",
    "-//ietf//dtd html 2.0 strict level 1//",
    "-//ietf//dtd html 2.0 strict level 2//",
    "-//ietf//dtd html 2.0 strict//",
    "-//ietf//dtd html 2.0//",
    "-//ietf//dtd html 2.1e//",
    "-//ietf//dtd html 3.0//",
    "-//ietf//dtd html 3.2 final//",
    "-//ietf//dtd html 3.2//",
    "-//ietf//dtd html 3//",
    "-//ietf//dtd html level 0//",
    "-//ietf//dtd html level 1//",
    "-//ietf//dtd html level 2//",
    "-//ietf//dtd html level 3//",
    "-//ietf//dtd html strict level 0//",
    "-//ietf//dtd html strict level 1//",
    "-//ietf//dtd html strict level 2//",
    "-//ietf//dtd html strict level 3//",
    "-//ietf//dtd html strict//",
    "-//ietf//dtd html//",
    "-//metrius//dtd metrius presentational//",
    "-//microsoft//dtd internet explorer 2.0 html strict//",
    "-//microsoft//dtd internet explorer 2.0 html//",
    "-//microsoft//dtd internet explorer 2.0 tables//",
    "-//microsoft//dtd internet explorer 3.0 html strict//",
    "-//microsoft//dtd internet explorer 3.0 html//",
    "-//microsoft//dtd internet explorer 3.0 tables//",
    "-//netscape comm. corp.//dtd html//",
    "-//netscape comm. corp.//dtd strict html//",
    "-//o'reilly and associates//dtd html 2.0//",
    "-//o'reilly and associates//dtd html extended 1.0//",
    "-//o'reilly and associates//dtd html extended relaxed 1.0//",
    "-//sq//dtd html 2.0 hotmetal + extensions//",
    "-//softquad software//dtd hotmetal pro 6.0::19990601::extensions to html 4.0//",
    "-//softquad//dtd hotmetal pro 4.0::19971010::extensions to html 4.0//",
    "-//spyglass//dtd html 2.0 extended//",
    "-//sun microsystems corp.//dtd hotjava html//",
    "-//sun microsystems corp.//dtd hotjava strict html//",
    "-//w3c//dtd html 3 1995-03-24//",
    "-//w3c//dtd html 3.2 draft//",
    "-//w3c//dtd html 3.2 final//",
    "-//w3c//dtd html 3.2//",
    "-//w3c//dtd html 3.2s draft//",
    "-//w3c//dtd html 4.0 frameset//",
    "-//w3c//dtd html 4.0 transitional//",
    "-//w3c//dtd html experimental 19960712//",
    "-//w3c//dtd html experimental 970421//",
    "-//w3c//dtd w3 html//",
    "-//w3o//dtd w3 html 3.0//",
    "-//webtechs//dtd mozilla html 2.0//",
    "-//webtechs//dtd mozilla html//",
};

// The tests run from the strongest outcome to the weakest and the first match returns, so a
// doctype that satisfies both a quirks and a limited-quirks rule gets full quirks. Moving the
// limited-quirks test up would change the result for such documents.
MarkupQuirksMode QuirksModeOf(MarkupName name, const DoctypeData& doctype) {
  const std::u16string& public_id = doctype.public_identifier;
  const std::u16string& system_id = doctype.system_identifier;
  bool has_public = doctype.has_public_identifier;
  bool has_system = doctype.has_system_identifier;
  // A doctype the tokenizer marked, or one for another root name, is settled here without a look
  // at its identifiers.
  if (doctype.force_quirks || !MarkupNameEquals(name, "html")) return MarkupQuirksMode::kQuirks;
  if (has_public && (EqualsIgnoringCase(public_id, "-//W3O//DTD W3 HTML Strict 3.0//EN//") ||
                     EqualsIgnoringCase(public_id, "-/W3C/DTD HTML 4.0 Transitional/EN") ||
                     EqualsIgnoringCase(public_id, "HTML"))) {
    return MarkupQuirksMode::kQuirks;
  }
  if (has_system &&
      EqualsIgnoringCase(system_id, "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd")) {
    return MarkupQuirksMode::kQuirks;
  }
  if (has_public) {
    for (const char* prefix : kQuirksPublicPrefixes) {
      if (StartsWithIgnoringCase(public_id, prefix)) return MarkupQuirksMode::kQuirks;
    }
    // The HTML 4.01 Frameset and Transitional identifiers depend on the system identifier.
    // "-//W3C//DTD HTML 4.01 Transitional//EN" on its own gives quirks, and the same text followed
    // by a system identifier gives limited quirks.
    bool html401 = StartsWithIgnoringCase(public_id, "-//W3C//DTD HTML 4.01 Frameset//") ||
                   StartsWithIgnoringCase(public_id, "-//W3C//DTD HTML 4.01 Transitional//");
    if (html401 && !has_system) return MarkupQuirksMode::kQuirks;
    if (StartsWithIgnoringCase(public_id, "-//W3C//DTD XHTML 1.0 Frameset//") ||
        StartsWithIgnoringCase(public_id, "-//W3C//DTD XHTML 1.0 Transitional//") ||
        (html401 && has_system)) {
      return MarkupQuirksMode::kLimitedQuirks;
    }
  }
  return MarkupQuirksMode::kNoQuirks;
}

// One spelling correction. The from side has to be spelled exactly as tokens carry the name,
// because the lookup compares interned names and does no case folding.
struct NamePair {
  const char* from;
  const char* to;
};

// Element names whose SVG spelling has capitals. A name missing from this table passes through
// unchanged, so plain lowercase names such as "path" need no entry.
constexpr NamePair kSvgTagNames[] = {
    {"altglyph", "altGlyph"},
    {"altglyphdef", "altGlyphDef"},
    {"altglyphitem", "altGlyphItem"},
    {"animatecolor", "animateColor"},
    {"animatemotion", "animateMotion"},
    {"animatetransform", "animateTransform"},
    {"clippath", "clipPath"},
    {"feblend", "feBlend"},
    {"fecolormatrix", "feColorMatrix"},
    {"fecomponenttransfer", "feComponentTransfer"},
    {"fecomposite", "feComposite"},
    {"feconvolvematrix", "feConvolveMatrix"},
    {"fediffuselighting", "feDiffuseLighting"},
    {"fedisplacementmap", "feDisplacementMap"},
    {"fedistantlight", "feDistantLight"},
    {"fedropshadow", "feDropShadow"},
    {"feflood", "feFlood"},
    {"fefunca", "feFuncA"},
    {"fefuncb", "feFuncB"},
    {"fefuncg", "feFuncG"},
    {"fefuncr", "feFuncR"},
    {"fegaussianblur", "feGaussianBlur"},
    {"feimage", "feImage"},
    {"femerge", "feMerge"},
    {"femergenode", "feMergeNode"},
    {"femorphology", "feMorphology"},
    {"feoffset", "feOffset"},
    {"fepointlight", "fePointLight"},
    {"fespecularlighting", "feSpecularLighting"},
    {"fespotlight", "feSpotLight"},
    {"fetile", "feTile"},
    {"feturbulence", "feTurbulence"},
    {"foreignobject", "foreignObject"},
    {"glyphref", "glyphRef"},
    {"lineargradient", "linearGradient"},
    {"radialgradient", "radialGradient"},
    {"textpath", "textPath"},
};

// The same kind of table for attributes. It is kept apart from the element table because a name
// can need correction in one role and not in the other: "viewbox" is an attribute here and is not
// among the elements.
constexpr NamePair kSvgAttributeNames[] = {
    {"attributename", "attributeName"},
    {"attributetype", "attributeType"},
    {"basefrequency", "baseFrequency"},
    {"baseprofile", "baseProfile"},
    {"calcmode", "calcMode"},
    {"clippathunits", "clipPathUnits"},
    {"diffuseconstant", "diffuseConstant"},
    {"edgemode", "edgeMode"},
    {"filterunits", "filterUnits"},
    {"glyphref", "glyphRef"},
    {"gradienttransform", "gradientTransform"},
    {"gradientunits", "gradientUnits"},
    {"kernelmatrix", "kernelMatrix"},
    {"kernelunitlength", "kernelUnitLength"},
    {"keypoints", "keyPoints"},
    {"keysplines", "keySplines"},
    {"keytimes", "keyTimes"},
    {"lengthadjust", "lengthAdjust"},
    {"limitingconeangle", "limitingConeAngle"},
    {"markerheight", "markerHeight"},
    {"markerunits", "markerUnits"},
    {"markerwidth", "markerWidth"},
    {"maskcontentunits", "maskContentUnits"},
    {"maskunits", "maskUnits"},
    {"numoctaves", "numOctaves"},
    {"pathlength", "pathLength"},
    {"patterncontentunits", "patternContentUnits"},
    {"patterntransform", "patternTransform"},
    {"patternunits", "patternUnits"},
    {"pointsatx", "pointsAtX"},
    {"pointsaty", "pointsAtY"},
    {"pointsatz", "pointsAtZ"},
    {"preservealpha", "preserveAlpha"},
    {"preserveaspectratio", "preserveAspectRatio"},
    {"primitiveunits", "primitiveUnits"},
    {"refx", "refX"},
    {"refy", "refY"},
    {"repeatcount", "repeatCount"},
    {"repeatdur", "repeatDur"},
    {"requiredextensions", "requiredExtensions"},
    {"requiredfeatures", "requiredFeatures"},
    {"specularconstant", "specularConstant"},
    {"specularexponent", "specularExponent"},
    {"spreadmethod", "spreadMethod"},
    {"startoffset", "startOffset"},
    {"stddeviation", "stdDeviation"},
    {"stitchtiles", "stitchTiles"},
    {"surfacescale", "surfaceScale"},
    {"systemlanguage", "systemLanguage"},
    {"tablevalues", "tableValues"},
    {"targetx", "targetX"},
    {"targety", "targetY"},
    {"textlength", "textLength"},
    {"viewbox", "viewBox"},
    {"viewtarget", "viewTarget"},
    {"xchannelselector", "xChannelSelector"},
    {"ychannelselector", "yChannelSelector"},
    {"zoomandpan", "zoomAndPan"},
};

// Interned pairs of a name table, made per thread on first use.
template <size_t N>
struct InternedPairs {
  // The two arrays run in parallel: to[i] is the replacement for from[i].
  MarkupName from[N];
  MarkupName to[N];
  explicit InternedPairs(const NamePair (&pairs)[N]) {
    for (size_t i = 0; i < N; ++i) {
      from[i] = InternMarkupName(pairs[i].from);
      to[i] = InternMarkupName(pairs[i].to);
    }
  }
  // Compares interned names by identity, which works because equal text interned on this thread
  // yields the same name. An unlisted name comes back unchanged, so callers can assign the result
  // without a test.
  MarkupName Map(MarkupName name) const {
    for (size_t i = 0; i < N; ++i) {
      if (from[i] == name) return to[i];
    }
    return name;
  }
};

// One attribute that moves into a namespace when it appears on a foreign element: the qualified
// name to look for, and the prefix, local name and namespace that replace it.
struct ForeignAttribute {
  MarkupName qualified;  // as the token has it ("xlink:href")
  // Null for the plain xmlns attribute, which has a namespace but no prefix.
  MarkupName prefix;
  MarkupName local_name;
  NS ns;
};

struct ForeignNames {
  // Seven xlink names, xml:lang and xml:space, and xmlns and xmlns:xlink fill the eleven slots.
  // The constructor writes through a running index with no bounds test, so another entry needs a
  // larger array.
  ForeignAttribute attributes[11];
  MarkupName definition_url_lower = InternMarkupName("definitionurl");
  MarkupName definition_url = InternMarkupName("definitionURL");
  MarkupName color = InternMarkupName("color");
  MarkupName face = InternMarkupName("face");
  MarkupName size = InternMarkupName("size");
  MarkupName encoding = InternMarkupName("encoding");
  MarkupName type = InternMarkupName("type");
  MarkupName charset = InternMarkupName("charset");
  MarkupName http_equiv = InternMarkupName("http-equiv");
  MarkupName content = InternMarkupName("content");
  MarkupName prompt = InternMarkupName("prompt");
  MarkupName name = InternMarkupName("name");
  MarkupName action = InternMarkupName("action");
  MarkupName isindex = InternMarkupName("isindex");

  ForeignNames() {
    const char* xlink[] = {"actuate", "arcrole", "href", "role", "show", "title", "type"};
    MarkupName xlink_prefix = InternMarkupName("xlink");
    size_t i = 0;
    for (const char* local : xlink) {
      // The loop interns both the joined name and its local part: "href" yields an entry that
      // turns "xlink:href" into prefix "xlink" and local name "href".
      std::string qualified = std::string("xlink:") + local;
      attributes[i++] = {InternMarkupName(qualified.c_str()), xlink_prefix, InternMarkupName(local),
                         NS::kXLink};
    }
    MarkupName xml_prefix = InternMarkupName("xml");
    attributes[i++] = {InternMarkupName("xml:lang"), xml_prefix, InternMarkupName("lang"),
                       NS::kXml};
    attributes[i++] = {InternMarkupName("xml:space"), xml_prefix, InternMarkupName("space"),
                       NS::kXml};
    attributes[i++] = {InternMarkupName("xmlns"), nullptr, InternMarkupName("xmlns"), NS::kXmlns};
    attributes[i++] = {InternMarkupName("xmlns:xlink"), InternMarkupName("xmlns"), xlink_prefix,
                       NS::kXmlns};
  }
};

// One table per thread, built on that thread's first call, so a thread compares tokens against
// names it interned itself.
ForeignNames& Names() {
  thread_local ForeignNames names;
  return names;
}

}  // namespace

void MarkupTreeSink::InsertText8(MarkupNode parent, MarkupNode reference, const uint8_t* characters,
                                 uint32_t length) {
  // The units came from single bytes, so the text is passed on with the flag that it fits in 8
  // bits. The widened copy is a local and is gone when this returns, so InsertText has to copy
  // what it wants to keep.
  std::u16string widened(characters, characters + length);
  InsertText(parent, reference, widened.data(), length, true);
}

MarkupTreeBuilder::MarkupTreeBuilder(MarkupTreeSink* sink, MarkupParserOptions options,
                                     MarkupParseErrors* errors)
    : sink_(sink), options_(options), errors_(errors) {}

MarkupTreeBuilder::~MarkupTreeBuilder() = default;

// Prepares a fragment parse and has to run before the first token. The order of the steps matters:
// the context and the root entry must be in place before ResetInsertionMode reads them, and the
// CDATA flag comes last because it depends on the stack.
void MarkupTreeBuilder::InitializeForFragment(MarkupNamespace context_ns, MarkupName context_name,
                                              MarkupNode context_node, MarkupNode form_ancestor,
                                              bool context_encoding_is_html) {
  fragment_ = true;
  context_.node = context_node;
  context_.name = context_name;
  context_.ns = context_ns;
  context_.tag = LookUpHtmlTag(context_name);
  // An SVG foreignObject, desc or title context, or a MathML annotation-xml one whose encoding
  // is HTML, reads its start tags and text as HTML, as the same element would inside a document.
  context_.html_integration_point =
      (context_ns == NS::kSvg &&
       TagIn(context_.tag, {Tag::kForeignObject, Tag::kDesc, Tag::kTitle})) ||
      (context_ns == NS::kMathMl && context_.tag == Tag::kAnnotationXml &&
       context_encoding_is_html);
  // The root html element, the first entry of the stack.
  TreeBuilderToken html(kStartTagToken, Tag::kHtml);
  OpenElement root = CreateElement(html, NS::kHtml, sink_->Root());
  sink_->AppendChild(sink_->Root(), root.node);
  fragment_html_ = root.node;
  stack_.push_back(root);
  // ResetInsertionMode takes the top of template_modes_ when the context is an HTML template, so
  // the entry has to be pushed before that call. Without it the mode would fall back to kInBody.
  if (context_.ns == NS::kHtml && context_.tag == Tag::kTemplate) {
    template_modes_.push_back(Mode::kInTemplate);
  }
  // The stack holds just the root html element here, so the mode comes from the context element. A
  // tr context gives kInRow; a td context gives kInBody, since a cell that is the last entry does
  // not select kInCell.
  ResetInsertionMode();
  // Set after the root element was created, so that the root itself is not offered this form as
  // its owner.
  form_ = form_ancestor;
  SetTokenizerCdata();
}

// Hands a script out once: the pointer is cleared as it is read, and null means that none is
// waiting. Line and column were recorded when the script's start tag was processed, not at its end
// tag, and they are written even when the result is null.
MarkupNode MarkupTreeBuilder::TakePendingScript(uint32_t* line, uint32_t* column) {
  MarkupNode script = pending_script_;
  pending_script_ = nullptr;
  *line = script_line_;
  *column = script_column_;
  return script;
}

// Reports the nodes the builder refers to from the stack, the formatting list and five single
// members. A node may be reported more than once, for example an open form that is also form_, so
// the visitor has to accept repeats. Another member that holds a node must be added here to be
// seen.
void MarkupTreeBuilder::VisitHeldNodes(void (*visit)(void* context, MarkupNode node),
                                       void* context) const {
  for (const OpenElement& element : stack_) visit(context, element.node);
  for (const FormattingEntry& entry : formatting_) {
    // A marker entry has no element, so there is no node to report.
    if (!entry.marker) visit(context, entry.element.node);
  }
  for (MarkupNode node : {head_, form_, context_.node, fragment_html_, pending_script_}) {
    if (node != nullptr) visit(context, node);
  }
}

// Does nothing for a document parse. Clearing fragment_html_ at the end makes a second call do
// nothing as well.
void MarkupTreeBuilder::Finish() {
  if (!fragment_ || fragment_html_ == nullptr) return;
  // The fragment's children are the root element's.
  MarkupNode root = sink_->Root();
  // The temporary html element leaves the root before its children move there, so the root ends up
  // with the parsed nodes alone.
  sink_->Detach(fragment_html_);
  sink_->MoveChildren(fragment_html_, root);
  fragment_html_ = nullptr;
}

void MarkupTreeBuilder::StopParsing() {
  // The HTML Standard's "stop parsing": everything is popped.
  while (!stack_.empty()) Pop();
  stopped_ = true;
}

// CDATA sections are recognized in foreign content and not in HTML, so the flag follows the
// namespace of the adjusted current node. It goes stale as soon as the stack changes, hence the
// call after each processed token. An empty stack turns it off, and without a tokenizer there is
// nothing to set.
void MarkupTreeBuilder::SetTokenizerCdata() {
  if (tokenizer_ == nullptr) return;
  tokenizer_->set_allow_cdata(!stack_.empty() && AdjustedCurrentNode().ns != NS::kHtml);
}

// ---------------------------------------------------------------------------------------------
// The dispatcher.

void MarkupTreeBuilder::ConstructTree(TreeBuilderToken* token) {
  if (stopped_) return;
  if (token->type == kCharacterToken) {
    ProcessCharacters(*token);
  } else {
    // The newline rule covers just the token directly after a pre, listing or textarea start tag,
    // so a token of another type cancels it. The flag is cleared before processing, since this
    // very token may set it again.
    skip_next_newline_ = false;
    ProcessToken(*token);
  }
  SetTokenizerCdata();
}

void MarkupTreeBuilder::ProcessCharacters(Token& token) {
  // An 8-bit token takes its own path. ProcessCharacters8 may come back here with a widened token,
  // which then carries 16-bit characters and goes on below.
  if (token.characters8 != nullptr) return ProcessCharacters8(token.characters8, token.length);
  const char16_t* characters = token.characters;
  uint32_t length = token.length;
  if (skip_next_newline_) {
    // A newline right after <pre>, <listing> or <textarea> is dropped.
    skip_next_newline_ = false;
    if (length != 0 && characters[0] == '\n') {
      ++characters;
      --length;
    }
  }
  // A token that held nothing but the dropped newline ends here, before ReconstructFormatting
  // could reopen elements for text that does not exist.
  if (length == 0) return;
  // Optimization: in body and text modes every character of a run without NUL is handled alike
  // (whitespace only differs in the frameset-ok flag), so the run is inserted at once.
  if (InsertsRunsWhole()) {
    bool has_non_space = false;
    for (uint32_t i = 0; i < length && !has_non_space; ++i) has_non_space = !IsSpace(characters[i]);
    if (!ContainsNull(characters, length)) {
      // In kText the characters belong to a raw text element such as style or title, so the
      // formatting list and frameset_ok_ are left alone.
      if (mode_ == Mode::kInBody) {
        ReconstructFormatting();
        if (has_non_space) frameset_ok_ = false;
      }
      InsertCharacters(characters, length, token.fits_8bit);
      return;
    }
  }
  // Otherwise the characters go in runs of one kind: whitespace, NUL, or other.
  uint32_t i = 0;
  while (i < length) {
    // Three kinds, told apart because many modes treat them differently. A space, a NUL and "ab"
    // in one token become three runs, handled one after the other.
    auto kind = [](char16_t c) { return c == 0 ? 0 : IsSpace(c) ? 1 : 2; };
    int k = kind(characters[i]);
    uint32_t end = i + 1;
    while (end < length && kind(characters[end]) == k) ++end;
    Token run(characters + i, end - i, token.fits_8bit);
    // A run can change the mode for the one after it. With " x" in kBeforeHead, the space is
    // dropped, and then x opens an implied head and body and lands in the body. The flag for 8-bit
    // text holds for a part whenever it holds for the whole.
    ProcessToken(run);
    if (stopped_) return;
    i = end;
  }
}

// The same steps for characters held in 8 bits: the whole-run case inserts them as they are,
// every other takes them widened.
void MarkupTreeBuilder::ProcessCharacters8(const uint8_t* characters, uint32_t length) {
  // The flag is consumed on this path too, so a text that is widened below does not lose a second
  // newline: of "\n\nx" the first is dropped and "\nx" goes on.
  if (skip_next_newline_) {
    skip_next_newline_ = false;
    if (length != 0 && characters[0] == '\n') {
      ++characters;
      --length;
    }
  }
  if (length == 0) return;
  if (InsertsRunsWhole() && memchr(characters, 0, length) == nullptr) {
    if (mode_ == Mode::kInBody) {
      ReconstructFormatting();
      // The scan stops at the first character that is not whitespace, since one is enough to rule
      // out a later frameset.
      for (uint32_t i = 0; i < length; ++i) {
        if (!IsSpace(characters[i])) {
          frameset_ok_ = false;
          break;
        }
      }
    }
    InsertCharacters8(characters, length);
    return;
  }
  // The widened copy sits in a member, so its storage is reused from one token to the next. It has
  // to stay unchanged until ProcessCharacters returns, because the token made from it points into
  // it.
  widened_characters_.assign(characters, characters + length);
  Token wide(widened_characters_.data(), length, true);
  ProcessCharacters(wide);
}

// Tells whether a run without NUL can skip the split by kind. The namespace test is needed because
// ProcessCharacters would otherwise bypass the foreign content rules, and the stack must not be
// empty when the adjusted current node is read.
bool MarkupTreeBuilder::InsertsRunsWhole() const {
  return (mode_ == Mode::kInBody || mode_ == Mode::kText) && !stack_.empty() &&
         AdjustedCurrentNode().ns == NS::kHtml;
}

// The choice depends on the token as well as on the node. Inside an SVG title, a <b> start tag is
// read as HTML because the title is an integration point, while the </title> end tag still goes by
// the foreign rules.
bool MarkupTreeBuilder::UseForeignContentRules(const Token& token) const {
  if (stack_.empty() || token.type == kEndOfFileToken) return false;
  const OpenElement& node = AdjustedCurrentNode();
  if (node.ns == NS::kHtml) return false;
  bool mathml_text_point = node.ns == NS::kMathMl &&
                           TagIn(node.tag, {Tag::kMi, Tag::kMo, Tag::kMn, Tag::kMs, Tag::kMtext});
  if (mathml_text_point) {
    // In a MathML text element such as mi, start tags are HTML except mglyph and malignmark, which
    // stay MathML.
    if (token.type == kStartTagToken && token.tag != Tag::kMglyph &&
        token.tag != Tag::kMalignmark) {
      return false;
    }
    if (token.type == kCharacterToken) return false;
  }
  // An svg start tag inside annotation-xml is read by the HTML rules whatever the element's
  // encoding, and those rules then open an SVG element.
  if (node.ns == NS::kMathMl && node.tag == Tag::kAnnotationXml && IsStart(token, Tag::kSvg)) {
    return false;
  }
  if (node.html_integration_point &&
      (token.type == kStartTagToken || token.type == kCharacterToken)) {
    return false;
  }
  return true;
}

// The way back in for handlers that changed the stack or the mode and want a token read afresh.
// Calling a mode handler directly skips the foreign content test, which is right when the caller
// has already decided to use that mode's rules.
void MarkupTreeBuilder::ProcessToken(Token& token) {
  if (UseForeignContentRules(token)) {
    ProcessForeignContent(token);
  } else {
    ProcessInMode(mode_, token);
  }
}

// Takes the mode as an argument and does not repeat the foreign content test.
// ProcessForeignContent depends on this when it passes a token on to the HTML rules, since
// ProcessToken could send that token straight back.
void MarkupTreeBuilder::ProcessInMode(InsertionMode mode, Token& token) {
  switch (mode) {
    case Mode::kInitial:
      return Initial(token);
    case Mode::kBeforeHtml:
      return BeforeHtml(token);
    case Mode::kBeforeHead:
      return BeforeHead(token);
    case Mode::kInHead:
      return InHead(token);
    case Mode::kInHeadNoscript:
      return InHeadNoscript(token);
    case Mode::kAfterHead:
      return AfterHead(token);
    case Mode::kInBody:
      return InBody(token);
    case Mode::kText:
      return Text(token);
    case Mode::kInTable:
      return InTable(token);
    case Mode::kInTableText:
      return InTableText(token);
    case Mode::kInCaption:
      return InCaption(token);
    case Mode::kInColumnGroup:
      return InColumnGroup(token);
    case Mode::kInTableBody:
      return InTableBody(token);
    case Mode::kInRow:
      return InRow(token);
    case Mode::kInCell:
      return InCell(token);
    case Mode::kInSelect:
      return InSelect(token);
    case Mode::kInSelectInTable:
      return InSelectInTable(token);
    case Mode::kInTemplate:
      return InTemplate(token);
    case Mode::kAfterBody:
      return AfterBody(token);
    case Mode::kInFrameset:
      return InFrameset(token);
    case Mode::kAfterFrameset:
      return AfterFrameset(token);
    case Mode::kAfterAfterBody:
      return AfterAfterBody(token);
    case Mode::kAfterAfterFrameset:
      return AfterAfterFrameset(token);
  }
}

// ---------------------------------------------------------------------------------------------
// The stack of open elements.

bool MarkupTreeBuilder::CurrentIs(HtmlTag tag) const {
  return !stack_.empty() && IsHtml(stack_.back(), tag);
}

// Needs a stack that is not empty. The entry is removed before the sink is told, so the builder no
// longer lists the node as open during ElementPopped.
void MarkupTreeBuilder::Pop() {
  MarkupNode node = stack_.back().node;
  stack_.pop_back();
  sink_->ElementPopped(node);
}

// Pops up to and including the nearest HTML element with this tag; an SVG or MathML element of the
// same name does not stop it. Without a match the whole stack goes, the html element too, so the
// caller has to know that the tag is open.
void MarkupTreeBuilder::PopUntilTagPopped(HtmlTag tag) {
  while (!stack_.empty()) {
    bool done = IsHtml(stack_.back(), tag);
    Pop();
    if (done) return;
  }
}

void MarkupTreeBuilder::PopUntilOneOfPopped(std::initializer_list<HtmlTag> tags) {
  while (!stack_.empty()) {
    bool done = stack_.back().ns == NS::kHtml && TagIn(stack_.back().tag, tags);
    Pop();
    if (done) return;
  }
}

// Indexes count from the bottom, so 0 is the outermost element. A result of -1 means that the
// element is no longer open.
int32_t MarkupTreeBuilder::StackIndexOf(MarkupNode node) const {
  for (size_t i = stack_.size(); i-- > 0;) {
    if (stack_[i].node == node) return static_cast<int32_t>(i);
  }
  return -1;
}

// Takes an element out of the middle and leaves those above it open. Unlike Pop it does not call
// ElementPopped, so a caller whose element really ends here has to report that itself, as the form
// end tag does.
void MarkupTreeBuilder::RemoveFromStack(MarkupNode node) {
  int32_t index = StackIndexOf(node);
  if (index >= 0) stack_.Erase(static_cast<size_t>(index));
}

// Answers from the per-tag counter without a walk, and ignores scope: a match counts however deep
// it lies.
bool MarkupTreeBuilder::InStack(HtmlTag tag) const { return stack_.HtmlCount(tag) != 0; }

// The MathML text integration points and annotation-xml, and the SVG HTML integration points:
// scope boundaries and special elements alike.
bool MarkupTreeBuilder::IsForeignScopeElement(const OpenElement& element) {
  if (element.ns == NS::kMathMl) {
    return TagIn(element.tag,
                 {Tag::kMi, Tag::kMo, Tag::kMn, Tag::kMs, Tag::kMtext, Tag::kAnnotationXml});
  }
  if (element.ns == NS::kSvg) {
    return TagIn(element.tag, {Tag::kForeignObject, Tag::kDesc, Tag::kTitle});
  }
  return false;
}

bool MarkupTreeBuilder::IsScopeBoundary(const OpenElement& element, Scope scope) {
  // Select scope works the other way round from the others: everything is a boundary except HTML
  // optgroup and option elements.
  if (scope == Scope::kSelect) {
    return !(element.ns == NS::kHtml &&
             (element.tag == Tag::kOptgroup || element.tag == Tag::kOption));
  }
  if (scope == Scope::kTable) {
    return element.ns == NS::kHtml && TagIn(element.tag, {Tag::kHtml, Tag::kTable, Tag::kTemplate});
  }
  switch (element.ns) {
    case NS::kHtml:
      if (TagIn(element.tag, {Tag::kApplet, Tag::kCaption, Tag::kHtml, Tag::kTable, Tag::kTd,
                              Tag::kTh, Tag::kMarquee, Tag::kObject, Tag::kTemplate})) {
        return true;
      }
      // List item and button scope add their own boundaries to the default ones. In <p><button><p>
      // the button hides the outer paragraph, so the second p start tag does not close it.
      if (scope == Scope::kListItem) return element.tag == Tag::kOl || element.tag == Tag::kUl;
      if (scope == Scope::kButton) return element.tag == Tag::kButton;
      return false;
    default:
      return IsForeignScopeElement(element);
  }
}

void MarkupTreeBuilder::OpenElementStack::Insert(size_t index, const OpenElement& element) {
  elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(index), element);
  // The counters have to follow each change of the vector, since HasInScope and InStack trust them
  // without looking at the elements. A change that went around them would make an open tag look
  // closed or the reverse.
  Count(element, 1);
}

void MarkupTreeBuilder::OpenElementStack::Erase(size_t index) {
  // Counted before the erase, because afterwards the index names a different element or none.
  Count(elements_[index], -1);
  elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(index));
}

void MarkupTreeBuilder::OpenElementStack::Replace(size_t index, const OpenElement& element) {
  Count(elements_[index], -1);
  elements_[index] = element;
  Count(element, 1);
}

void MarkupTreeBuilder::OpenElementStack::Count(const OpenElement& element, int32_t delta) {
  if (element.ns != NS::kHtml) return;
  // A delta of -1 becomes the largest 32-bit value, and unsigned addition wraps, so it subtracts
  // one: a count of 3 becomes 2. Foreign elements are left out above, so an SVG title does not
  // count as an HTML title.
  html_counts_[static_cast<size_t>(element.tag)] += static_cast<uint32_t>(delta);
}

// Walks from the innermost element outwards and stops at the first match or boundary, whichever
// comes first.
bool MarkupTreeBuilder::HasInScope(HtmlTag tag, Scope scope) const {
  // Optimization: a tag with no open HTML element is in no scope.
  if (stack_.HtmlCount(tag) == 0) return false;
  for (size_t i = stack_.size(); i-- > 0;) {
    const OpenElement& element = stack_[i];
    // Tested before the boundary, so that a tag which is itself a boundary can be found: a table
    // is in table scope although it also ends that scope.
    if (IsHtml(element, tag)) return true;
    if (IsScopeBoundary(element, scope)) return false;
  }
  return false;
}

// Looks for one particular node rather than a tag, which matters when several elements with the
// same tag are open. The boundary test again comes second.
bool MarkupTreeBuilder::HasNodeInScope(MarkupNode node) const {
  for (size_t i = stack_.size(); i-- > 0;) {
    if (stack_[i].node == node) return true;
    if (IsScopeBoundary(stack_[i], Scope::kDefault)) return false;
  }
  return false;
}

// Succeeds for a heading of any level, because an h2 end tag may close an open h1. The summed
// counters spare the walk when no heading is open.
bool MarkupTreeBuilder::HasHeadingInScope() const {
  uint32_t open = 0;
  for (HtmlTag tag : {Tag::kH1, Tag::kH2, Tag::kH3, Tag::kH4, Tag::kH5, Tag::kH6}) {
    open += stack_.HtmlCount(tag);
  }
  if (open == 0) return false;
  for (size_t i = stack_.size(); i-- > 0;) {
    const OpenElement& element = stack_[i];
    if (element.ns == NS::kHtml &&
        TagIn(element.tag, {Tag::kH1, Tag::kH2, Tag::kH3, Tag::kH4, Tag::kH5, Tag::kH6})) {
      return true;
    }
    if (IsScopeBoundary(element, Scope::kDefault)) return false;
  }
  return false;
}

// Special elements act as barriers: the search for a matching end tag stops at them, the search
// for an earlier li, dd or dt stops at nearly all of them, and the adoption agency picks its
// furthest block among them.
bool MarkupTreeBuilder::IsSpecial(const OpenElement& element) {
  switch (element.ns) {
    case NS::kHtml:
      return TagIn(
          element.tag,
          {Tag::kAddress,   Tag::kApplet,   Tag::kArea,     Tag::kArticle,    Tag::kAside,
           Tag::kBase,      Tag::kBasefont, Tag::kBgsound,  Tag::kBlockquote, Tag::kBody,
           Tag::kBr,        Tag::kButton,   Tag::kCaption,  Tag::kCenter,     Tag::kCol,
           Tag::kColgroup,  Tag::kDd,       Tag::kDetails,  Tag::kDir,        Tag::kDiv,
           Tag::kDl,        Tag::kDt,       Tag::kEmbed,    Tag::kFieldset,   Tag::kFigcaption,
           Tag::kFigure,    Tag::kFooter,   Tag::kForm,     Tag::kFrame,      Tag::kFrameset,
           Tag::kH1,        Tag::kH2,       Tag::kH3,       Tag::kH4,         Tag::kH5,
           Tag::kH6,        Tag::kHead,     Tag::kHeader,   Tag::kHgroup,     Tag::kHr,
           Tag::kHtml,      Tag::kIframe,   Tag::kImg,      Tag::kInput,      Tag::kKeygen,
           Tag::kLi,        Tag::kLink,     Tag::kListing,  Tag::kMain,       Tag::kMarquee,
           Tag::kMenu,      Tag::kMeta,     Tag::kNav,      Tag::kNoembed,    Tag::kNoframes,
           Tag::kNoscript,  Tag::kObject,   Tag::kOl,       Tag::kP,          Tag::kParam,
           Tag::kPlaintext, Tag::kPre,      Tag::kScript,   Tag::kSearch,     Tag::kSection,
           Tag::kSelect,    Tag::kSource,   Tag::kStyle,    Tag::kSummary,    Tag::kTable,
           Tag::kTbody,     Tag::kTd,       Tag::kTemplate, Tag::kTextarea,   Tag::kTfoot,
           Tag::kTh,        Tag::kThead,    Tag::kTitle,    Tag::kTr,         Tag::kTrack,
           Tag::kUl,        Tag::kWbr,      Tag::kXmp});
    default:
      return IsForeignScopeElement(element);
  }
}

// Closes elements whose end tags may be left out, and stops at the first one that is not of that
// kind or has the excepted tag. For </li> with ul, li and p open, the p is popped and the li stays
// for the caller to check and pop.
void MarkupTreeBuilder::GenerateImpliedEndTags(HtmlTag except) {
  while (!stack_.empty()) {
    const OpenElement& node = stack_.back();
    if (node.ns != NS::kHtml || node.tag == except ||
        !TagIn(node.tag, {Tag::kDd, Tag::kDt, Tag::kLi, Tag::kOptgroup, Tag::kOption, Tag::kP,
                          Tag::kRb, Tag::kRp, Tag::kRt, Tag::kRtc})) {
      return;
    }
    Pop();
  }
}

// The wider variant for the end of a template: it also closes table parts, which may lie open
// directly in a template. The template is not in the list, so the loop stops there at the latest
// when one is open.
void MarkupTreeBuilder::GenerateAllImpliedEndTagsThoroughly() {
  while (!stack_.empty()) {
    const OpenElement& node = stack_.back();
    if (node.ns != NS::kHtml ||
        !TagIn(node.tag,
               {Tag::kCaption, Tag::kColgroup, Tag::kDd, Tag::kDt, Tag::kLi, Tag::kOptgroup,
                Tag::kOption, Tag::kP, Tag::kRb, Tag::kRp, Tag::kRt, Tag::kRtc, Tag::kTbody,
                Tag::kTd, Tag::kTfoot, Tag::kTh, Tag::kThead, Tag::kTr})) {
      return;
    }
    Pop();
  }
}

// Leaves the element it stops at on the stack. With html, body, table, tbody, tr and td open,
// clearing back to tbody pops td and tr. An html or template element stops it too, so table rules
// cannot reach outside the template they run in.
void MarkupTreeBuilder::ClearStackBackTo(std::initializer_list<HtmlTag> tags) {
  while (!stack_.empty()) {
    const OpenElement& node = stack_.back();
    if (node.ns == NS::kHtml &&
        (TagIn(node.tag, tags) || node.tag == Tag::kHtml || node.tag == Tag::kTemplate)) {
      return;
    }
    Pop();
  }
}

// Derives the mode from the stack, walking outwards until an element decides it. It is used after
// a select, table or template has closed, when the mode in force before is not recorded anywhere
// else.
void MarkupTreeBuilder::ResetInsertionMode() {
  for (size_t i = stack_.size(); i-- > 0;) {
    bool last = i == 0;
    // In a fragment parse the bottom entry is the made-up html element, so the context element is
    // judged in its place.
    const OpenElement& node = last && fragment_ ? context_ : stack_[i];
    if (node.ns != NS::kHtml) {
      if (last) {
        mode_ = Mode::kInBody;
        return;
      }
      continue;
    }
    switch (node.tag) {
      case Tag::kSelect:
        if (!last) {
          // Looks for a table outside the select. A template met first ends the search, since a
          // table beyond it does not contain the select for this purpose.
          for (size_t j = i; j-- > 0;) {
            if (IsHtml(stack_[j], Tag::kTemplate)) break;
            if (IsHtml(stack_[j], Tag::kTable)) {
              mode_ = Mode::kInSelectInTable;
              return;
            }
          }
        }
        mode_ = Mode::kInSelect;
        return;
      case Tag::kTd:
      case Tag::kTh:
        // A cell selects kInCell when it is really open. As the context of a fragment it falls
        // through to kInBody, because there is no cell on the stack to close.
        if (!last) {
          mode_ = Mode::kInCell;
          return;
        }
        break;
      case Tag::kTr:
        mode_ = Mode::kInRow;
        return;
      case Tag::kTbody:
      case Tag::kThead:
      case Tag::kTfoot:
        mode_ = Mode::kInTableBody;
        return;
      case Tag::kCaption:
        mode_ = Mode::kInCaption;
        return;
      case Tag::kColgroup:
        mode_ = Mode::kInColumnGroup;
        return;
      case Tag::kTable:
        mode_ = Mode::kInTable;
        return;
      case Tag::kTemplate:
        // The top entry is the mode the content of the innermost template was last read in, kept
        // up to date by InTemplate.
        mode_ = template_modes_.empty() ? Mode::kInBody : template_modes_.back();
        return;
      case Tag::kHead:
        if (!last) {
          mode_ = Mode::kInHead;
          return;
        }
        break;
      case Tag::kBody:
        mode_ = Mode::kInBody;
        return;
      case Tag::kFrameset:
        mode_ = Mode::kInFrameset;
        return;
      case Tag::kHtml:
        // Without a head element so far, the head is still to come; otherwise parsing resumes
        // after it.
        mode_ = head_ == nullptr ? Mode::kBeforeHead : Mode::kAfterHead;
        return;
      default:
        break;
    }
    // The bottom entry decided nothing, as with a div, td or head context, so the content is read
    // as body content.
    if (last) {
      mode_ = Mode::kInBody;
      return;
    }
  }
  // Reached with an empty stack, since the bottom entry returns from inside the loop.
  mode_ = Mode::kInBody;
}

// The caller makes sure that a p is in button scope. The p is excepted from the implied end tags
// so that the check below can tell whether something else was still open inside it.
void MarkupTreeBuilder::ClosePElement() {
  GenerateImpliedEndTags(Tag::kP);
  if (!CurrentIs(Tag::kP)) Error("unexpected-open-element-when-closing-p");
  PopUntilTagPopped(Tag::kP);
}

// Closes the open td or th on behalf of a tag that cannot stand in a cell; the caller then
// processes that tag again in kInRow. Clearing to the marker pushed when the cell opened keeps
// formatting begun in this cell from being reopened in the next.
void MarkupTreeBuilder::CloseCell() {
  GenerateImpliedEndTags();
  if (!CurrentIs(Tag::kTd) && !CurrentIs(Tag::kTh)) Error("unexpected-open-element-in-cell");
  PopUntilOneOfPopped({Tag::kTd, Tag::kTh});
  ClearFormattingToLastMarker();
  mode_ = Mode::kInRow;
}

// ---------------------------------------------------------------------------------------------
// Insertion.

MarkupTreeBuilder::InsertionPlace MarkupTreeBuilder::AppropriatePlaceIn(const OpenElement& target) {
  InsertionPlace place{target.node, nullptr};
  // Content that may not stand directly in a table part is moved out of the table. While the flag
  // is set, the text of <table>abc goes in front of the table, into the table's parent.
  if (foster_parenting_ && target.ns == NS::kHtml &&
      TagIn(target.tag, {Tag::kTable, Tag::kTbody, Tag::kTfoot, Tag::kThead, Tag::kTr})) {
    int32_t last_template = -1;
    int32_t last_table = -1;
    for (size_t i = stack_.size(); i-- > 0;) {
      if (last_template < 0 && IsHtml(stack_[i], Tag::kTemplate)) {
        last_template = static_cast<int32_t>(i);
      }
      if (last_table < 0 && IsHtml(stack_[i], Tag::kTable)) last_table = static_cast<int32_t>(i);
    }
    // A template deeper than the innermost table takes the content itself. With html at 0, body at
    // 1, table at 2 and template at 3, 3 is greater than 2, so the place is inside the template's
    // contents.
    if (last_template >= 0 && (last_table < 0 || last_template > last_table)) {
      return InsertionPlace{sink_->TemplateContents(stack_[last_template].node), nullptr};
    }
    // No table is open, which can happen in a fragment whose context is a table part; the bottom
    // element takes the content.
    if (last_table < 0) return InsertionPlace{stack_[0].node, nullptr};
    MarkupNode table = stack_[last_table].node;
    if (MarkupNode parent = sink_->ParentOf(table)) return InsertionPlace{parent, table};
    // Note: the table was moved out of the tree by script; its previous stack entry takes it.
    const OpenElement& previous = stack_[last_table - 1];
    if (IsHtml(previous, Tag::kTemplate)) {
      return InsertionPlace{sink_->TemplateContents(previous.node), nullptr};
    }
    return InsertionPlace{previous.node, nullptr};
  }
  // Children of an HTML template go into its separate contents and not under the element itself.
  if (target.ns == NS::kHtml && target.tag == Tag::kTemplate) {
    place.parent = sink_->TemplateContents(target.node);
  }
  return place;
}

// An override that is still open brings its tag and namespace along, which AppropriatePlaceIn
// needs for foster parenting and templates. One that has left the stack is known by its node
// alone.
MarkupTreeBuilder::InsertionPlace MarkupTreeBuilder::AppropriatePlace(MarkupNode override_target) {
  if (override_target == nullptr) return AppropriatePlaceIn(CurrentNode());
  int32_t index = StackIndexOf(override_target);
  if (index >= 0) return AppropriatePlaceIn(stack_[index]);
  OpenElement target;
  target.node = override_target;
  return AppropriatePlaceIn(target);
}

void MarkupTreeBuilder::InsertAt(const InsertionPlace& place, MarkupNode node) {
  if (place.before != nullptr) {
    sink_->InsertBefore(place.parent, node, place.before);
  } else {
    sink_->AppendChild(place.parent, node);
  }
}

// Creates the element and the stack entry for it, but neither inserts nor pushes it; those steps
// are the caller's, because the adoption agency places its elements differently.
MarkupTreeBuilder::OpenElement MarkupTreeBuilder::CreateElementFrom(
    MarkupName name, HtmlTag tag, MarkupNamespace ns,
    const std::vector<MarkupAttribute>& attributes, MarkupNode intended_parent) {
  OpenElement element;
  element.name = name;
  element.tag = tag;
  element.ns = ns;
  element.node =
      sink_->CreateElement(ns, name, attributes.data(), attributes.size(), intended_parent);
  // A form-associated element made while the form element pointer is set, outside templates,
  // is offered that form as its owner.
  if (ns == NS::kHtml && form_ != nullptr && element.node != nullptr && !InStack(Tag::kTemplate)) {
    sink_->AssociateWithFormWhileParsing(element.node, form_, intended_parent);
  }
  if (ns == NS::kSvg) {
    // Whether HTML rules apply inside the element is settled now and kept in the entry, since the
    // attributes are not stored with it.
    element.html_integration_point = TagIn(tag, {Tag::kForeignObject, Tag::kDesc, Tag::kTitle});
  } else if (ns == NS::kMathMl && tag == Tag::kAnnotationXml) {
    for (const MarkupAttribute& attribute : attributes) {
      if (attribute.local_name == Names().encoding && attribute.ns == NS::kNone &&
          (RecordEqualsIgnoringCase(attribute.value.record(), "text/html") ||
           RecordEqualsIgnoringCase(attribute.value.record(), "application/xhtml+xml"))) {
        element.html_integration_point = true;
      }
    }
  }
  return element;
}

MarkupTreeBuilder::OpenElement MarkupTreeBuilder::CreateElement(const Token& token,
                                                                MarkupNamespace ns,
                                                                MarkupNode intended_parent) {
  // For a foreign element the tag is looked up again from the name, because the SVG spelling
  // correction may have changed the name after the tokenizer set the tag.
  HtmlTag tag = ns == NS::kHtml ? token.tag : LookUpHtmlTag(token.name);
  return CreateElementFrom(token.name, tag, ns, token.attributes, intended_parent);
}

// The returned reference points at the top of the stack and holds until the stack next changes, so
// it has to be used or copied at once.
const MarkupTreeBuilder::OpenElement& MarkupTreeBuilder::InsertHtmlElement(const Token& token) {
  return InsertForeignElement(token, NS::kHtml);
}

const MarkupTreeBuilder::OpenElement& MarkupTreeBuilder::InsertForeignElement(const Token& token,
                                                                              MarkupNamespace ns) {
  // The place is found before the element is pushed; afterwards the new element would be the
  // current node and would be chosen as its own parent. The sink also wants the intended parent at
  // creation.
  InsertionPlace place = AppropriatePlace();
  OpenElement element = CreateElement(token, ns, place.parent);
  InsertAt(place, element.node);
  stack_.push_back(element);
  return stack_.back();
}

// For elements that cannot have content. The element still passes through the stack, so the sink
// gets the same ElementPopped call as for others.
void MarkupTreeBuilder::InsertSelfClosingHtmlElement(Token& token) {
  InsertHtmlElement(token);
  Pop();
  Acknowledge(token);
}

void MarkupTreeBuilder::InsertCharacters(const char16_t* characters, uint32_t length,
                                         bool fits_8bit) {
  InsertionPlace place = AppropriatePlace();
  // Text is never inserted directly into the document.
  if (place.parent == sink_->Root() && !fragment_) return;
  sink_->InsertText(place.parent, place.before, characters, length, fits_8bit);
}

void MarkupTreeBuilder::InsertCharacters8(const uint8_t* characters, uint32_t length) {
  InsertionPlace place = AppropriatePlace();
  if (place.parent == sink_->Root() && !fragment_) return;
  sink_->InsertText8(place.parent, place.before, characters, length);
}

void MarkupTreeBuilder::InsertComment(const Token& token, MarkupNode parent) {
  MarkupNode comment = sink_->CreateComment(token.data);
  // An explicit parent bypasses foster parenting and the current node. It serves comments that
  // stand before the html element or after the body.
  if (parent != nullptr) {
    sink_->AppendChild(parent, comment);
    return;
  }
  InsertAt(AppropriatePlace(), comment);
}

// The tokenizer has to change state before it reads on, or markup inside the element would be
// split into tags. The current mode is saved before it is overwritten, and Text restores it at the
// end tag.
void MarkupTreeBuilder::ParseRawText(Token& token, MarkupTokenizerState state) {
  InsertHtmlElement(token);
  if (tokenizer_ != nullptr) tokenizer_->set_state(state);
  original_mode_ = mode_;
  mode_ = Mode::kText;
}

// ---------------------------------------------------------------------------------------------
// The list of active formatting elements.

void MarkupTreeBuilder::PushFormatting(const OpenElement& element, const Token& token) {
  // Noah's Ark: at most three entries of one name and attribute set after the last marker.
  int32_t matches = 0;
  int32_t earliest = -1;
  // Runs from the newest entry to the oldest and stops at a marker, so entries outside the current
  // cell, caption or template do not count.
  for (size_t i = formatting_.size(); i-- > 0;) {
    const FormattingEntry& entry = formatting_[i];
    if (entry.marker) break;
    if (entry.element.name != element.name || entry.element.ns != element.ns ||
        entry.attributes.size() != token.attributes.size()) {
      continue;
    }
    bool same = true;
    // The attribute counts are already equal, so finding each of the token's attributes in the
    // entry is enough to call the sets equal. The order in which they were written does not
    // matter.
    for (const MarkupAttribute& attribute : token.attributes) {
      bool found = false;
      for (const MarkupAttribute& other : entry.attributes) {
        if (other.local_name == attribute.local_name && other.ns == attribute.ns &&
            StringSpansEqual(
                RefStringSpan{other.value.record(), other.value.record()->Characters(),
                              other.value.length()},
                RefStringSpan{attribute.value.record(), attribute.value.record()->Characters(),
                              attribute.value.length()})) {
          found = true;
          break;
        }
      }
      if (!found) {
        same = false;
        break;
      }
    }
    if (!same) continue;
    ++matches;
    // The last assignment belongs to the oldest match, because the walk goes backwards.
    earliest = static_cast<int32_t>(i);
  }
  // For a fourth identical <b>, three matches are found, the oldest is dropped and the new one is
  // added, so three remain. Just the list entry goes; its element stays open. This bounds how much
  // ReconstructFormatting has to reopen.
  if (matches >= 3) formatting_.erase(formatting_.begin() + earliest);
  FormattingEntry entry;
  entry.element = element;
  // The attributes are kept with the entry because ReconstructFormatting and the adoption agency
  // create fresh elements from them long after the token is gone.
  entry.attributes = token.attributes;
  formatting_.push_back(std::move(entry));
}

// A marker fences off the formatting opened before a cell, caption, template, applet, marquee or
// object, so that it is not reopened inside.
void MarkupTreeBuilder::PushMarker() {
  FormattingEntry marker;
  marker.marker = true;
  formatting_.push_back(std::move(marker));
}

// Removes the marker as well. Without a marker the whole list is emptied.
void MarkupTreeBuilder::ClearFormattingToLastMarker() {
  while (!formatting_.empty()) {
    bool marker = formatting_.back().marker;
    formatting_.pop_back();
    if (marker) return;
  }
}

// Searches by node and looks past markers, because the question is whether this very element is
// still listed anywhere.
int32_t MarkupTreeBuilder::FormattingIndexOf(MarkupNode node) const {
  for (size_t i = formatting_.size(); i-- > 0;) {
    if (!formatting_[i].marker && formatting_[i].element.node == node) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

// Stops at a marker, unlike the search by node: an end tag inside a table cell must not find
// formatting that was opened outside it.
int32_t MarkupTreeBuilder::LastFormattingWithTag(HtmlTag tag) const {
  for (size_t i = formatting_.size(); i-- > 0;) {
    if (formatting_[i].marker) return -1;
    if (IsHtml(formatting_[i].element, tag)) return static_cast<int32_t>(i);
  }
  return -1;
}

// Reopens formatting that was closed along with a block. In <p><b>one</p><p>two the b is popped
// with the first paragraph but stays listed, so "two" causes a second b to be opened in the second
// paragraph.
void MarkupTreeBuilder::ReconstructFormatting() {
  if (formatting_.empty()) return;
  auto open = [this](const FormattingEntry& entry) {
    return entry.marker || StackIndexOf(entry.element.node) >= 0;
  };
  // When the newest entry is open or is a marker there is nothing to reopen. This is the usual
  // case for running text, and it avoids the walk below.
  if (open(formatting_.back())) return;
  // Rewind to the entry after the last one that is open (or a marker), then create forward.
  size_t index = formatting_.size() - 1;
  while (index > 0 && !open(formatting_[index - 1])) --index;
  for (; index < formatting_.size(); ++index) {
    FormattingEntry& entry = formatting_[index];
    // Asked anew for each entry, because the element pushed in the previous round is now the
    // current node and the next one nests in it.
    InsertionPlace place = AppropriatePlace();
    OpenElement element = CreateElementFrom(entry.element.name, entry.element.tag, NS::kHtml,
                                            entry.attributes, place.parent);
    InsertAt(place, element.node);
    stack_.push_back(element);
    // The entry now stands for the new element, so a later end tag finds the one that is open and
    // not the one closed earlier.
    entry.element = element;
  }
}

// Handles the end tag of a formatting element that overlaps a block. For <b>1<p>2</b>3, the b
// keeps "1", the p moves out after it, and a new b inside the p takes "2"; a second round closes
// that b, so "3" lands in the p alone. False tells the caller to treat the token as an ordinary
// end tag.
bool MarkupTreeBuilder::RunAdoptionAgency(Token& token) {
  HtmlTag subject = token.tag;
  // An element with this tag that is current but not listed needs no repair, so it is simply
  // popped.
  if (CurrentIs(subject) && FormattingIndexOf(CurrentNode().node) < 0) {
    Pop();
    return true;
  }
  // Each round lifts one block out of the formatting element. The limit of eight keeps deeply
  // nested blocks from costing unbounded work.
  for (int outer = 0; outer < 8; ++outer) {
    int32_t formatting_index = LastFormattingWithTag(subject);
    if (formatting_index < 0) return false;
    OpenElement formatting_element = formatting_[formatting_index].element;
    int32_t stack_index = StackIndexOf(formatting_element.node);
    // The element was closed earlier and just its entry is left, so dropping the entry completes
    // the work.
    if (stack_index < 0) {
      Error("adoption-agency-formatting-element-not-open");
      formatting_.erase(formatting_.begin() + formatting_index);
      return true;
    }
    // The element lies beyond a scope boundary such as a table cell. The end tag is ignored, and
    // both the element and its entry stay.
    if (!HasNodeInScope(formatting_element.node)) {
      Error("adoption-agency-formatting-element-not-in-scope");
      return true;
    }
    if (formatting_element.node != CurrentNode().node) {
      Error("adoption-agency-formatting-element-not-current");
    }
    // The furthest block: the topmost special element below the formatting element.
    int32_t furthest_index = -1;
    for (size_t i = static_cast<size_t>(stack_index) + 1; i < stack_.size(); ++i) {
      if (IsSpecial(stack_[i])) {
        furthest_index = static_cast<int32_t>(i);
        break;
      }
    }
    // No block inside: this is the ordinary properly nested case, and the formatting element is
    // popped together with what is open above it.
    if (furthest_index < 0) {
      while (stack_.size() > static_cast<size_t>(stack_index)) Pop();
      formatting_.erase(formatting_.begin() + formatting_index);
      return true;
    }
    OpenElement furthest_block = stack_[furthest_index];
    MarkupNode common_ancestor = stack_[stack_index - 1].node;
    // The bookmark is the list position for the replacement of the formatting element. It is an
    // index, so each erase of an earlier entry has to lower it by one.
    int32_t bookmark = formatting_index;
    OpenElement last_node = furthest_block;
    int32_t node_index = furthest_index;
    for (int inner = 1;; ++inner) {
      // Steps from the furthest block outwards to the formatting element, rebuilding the
      // formatting elements on the way as a chain around the block.
      --node_index;
      OpenElement node = stack_[node_index];
      if (node.node == formatting_element.node) break;
      int32_t node_formatting = FormattingIndexOf(node.node);
      // From the fourth step on, a node loses its list entry, and the next test then drops it from
      // the stack too, so at most three elements are cloned per round.
      if (inner > 3 && node_formatting >= 0) {
        formatting_.erase(formatting_.begin() + node_formatting);
        if (node_formatting < bookmark) --bookmark;
        node_formatting = -1;
      }
      if (node_formatting < 0) {
        // Entries above move down by one, and the decrement at the top of the loop still reaches
        // the next one outwards: after erasing index 5 the next look is at 4. The furthest block's
        // own index is stale from here on, which is why it is searched again below.
        stack_.Erase(static_cast<size_t>(node_index));
        continue;
      }
      // A new element in the node's place, in the stack and in the list.
      FormattingEntry& entry = formatting_[node_formatting];
      OpenElement replacement = CreateElementFrom(entry.element.name, entry.element.tag, NS::kHtml,
                                                  entry.attributes, common_ancestor);
      entry.element = replacement;
      stack_.Replace(static_cast<size_t>(node_index), replacement);
      // The first clone is the innermost one. The replacement for the formatting element goes
      // right after it in the list, which matches its deeper place in the tree.
      if (last_node.node == furthest_block.node) bookmark = node_formatting + 1;
      // The chain built so far moves into the new clone, which then becomes the part to be moved
      // next.
      sink_->Detach(last_node.node);
      sink_->AppendChild(replacement.node, last_node.node);
      last_node = replacement;
    }
    sink_->Detach(last_node.node);
    // Goes through AppropriatePlace because the common ancestor can be a table part, in which case
    // the content is foster-parented, or a template, whose contents take it.
    InsertAt(AppropriatePlace(common_ancestor), last_node.node);
    // A new formatting element takes the furthest block's children.
    int32_t current_formatting = FormattingIndexOf(formatting_element.node);
    // Copied before the entry is erased, since both the new element and its new entry need them.
    // The index was looked up again because erasures in the inner loop may have shifted it.
    std::vector<MarkupAttribute> attributes = formatting_[current_formatting].attributes;
    OpenElement new_element = CreateElementFrom(formatting_element.name, formatting_element.tag,
                                                NS::kHtml, attributes, furthest_block.node);
    // The children move before the new element is appended to the block. In the other order the
    // new element would itself be among the children to move.
    sink_->MoveChildren(furthest_block.node, new_element.node);
    sink_->AppendChild(furthest_block.node, new_element.node);
    formatting_.erase(formatting_.begin() + current_formatting);
    if (current_formatting < bookmark) --bookmark;
    FormattingEntry moved;
    moved.element = new_element;
    moved.attributes = std::move(attributes);
    // The entry goes in at the bookmark, held within the list's current size.
    formatting_.insert(formatting_.begin() + std::min<int32_t>(bookmark, formatting_.size()),
                       std::move(moved));
    RemoveFromStack(formatting_element.node);
    int32_t furthest_now = StackIndexOf(furthest_block.node);
    // The new element lies directly inside the furthest block in the tree, so it goes directly
    // above it on the stack. The next round finds it as the newest entry with this tag.
    stack_.Insert(static_cast<size_t>(furthest_now + 1), new_element);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// The insertion modes.

void MarkupTreeBuilder::Initial(Token& token) {
  if (IsSpaceRun(token)) return;
  if (token.type == kCommentToken) return InsertComment(token, sink_->Root());
  if (token.type == kDoctypeToken) {
    const DoctypeData& doctype = *token.doctype;
    // These tests just report an error; the doctype is appended and evaluated either way.
    if (!MarkupNameEquals(token.name, "html") || doctype.has_public_identifier ||
        (doctype.has_system_identifier &&
         !EqualsIgnoringCase(doctype.system_identifier, "about:legacy-compat"))) {
      Error("unexpected-doctype");
    }
    // An absent identifier becomes a default MarkupText and a present but empty one a real empty
    // string, so the sink can tell the two apart.
    auto text = [](bool present, const std::u16string& value) {
      if (!present) return MarkupText();
      return MarkupText::Adopt(MakeStringRecordFromUtf16(value.data(), value.size()));
    };
    sink_->AppendDoctype(token.name, text(doctype.has_public_identifier, doctype.public_identifier),
                         text(doctype.has_system_identifier, doctype.system_identifier));
    if (!fragment_) {
      quirks_mode_ = QuirksModeOf(token.name, doctype);
      sink_->SetQuirksMode(quirks_mode_);
    }
    mode_ = Mode::kBeforeHtml;
    return;
  }
  // A document whose first meaningful token is not a doctype is laid out in quirks mode. The token
  // itself is then read again in kBeforeHtml.
  if (!fragment_) {
    Error("missing-doctype");
    quirks_mode_ = MarkupQuirksMode::kQuirks;
    sink_->SetQuirksMode(quirks_mode_);
  }
  mode_ = Mode::kBeforeHtml;
  ProcessToken(token);
}

void MarkupTreeBuilder::BeforeHtml(Token& token) {
  if (token.type == kDoctypeToken) return Error("unexpected-doctype");
  if (token.type == kCommentToken) return InsertComment(token, sink_->Root());
  if (IsSpaceRun(token)) return;
  if (IsStart(token, Tag::kHtml)) {
    // The element goes to the root by hand. InsertHtmlElement would ask for the current node, and
    // the stack is still empty here.
    OpenElement element = CreateElement(token, NS::kHtml, sink_->Root());
    sink_->AppendChild(sink_->Root(), element.node);
    stack_.push_back(element);
    mode_ = Mode::kBeforeHead;
    return;
  }
  // End tags for head, body, html and br go on to create the implied html element; other end tags
  // are dropped without creating anything.
  if (token.type == kEndTagToken &&
      !TagIn(token.tag, {Tag::kHead, Tag::kBody, Tag::kHtml, Tag::kBr})) {
    return Error("unexpected-end-tag");
  }
  TreeBuilderToken html(kStartTagToken, Tag::kHtml);
  OpenElement element = CreateElement(html, NS::kHtml, sink_->Root());
  sink_->AppendChild(sink_->Root(), element.node);
  stack_.push_back(element);
  mode_ = Mode::kBeforeHead;
  ProcessToken(token);
}

void MarkupTreeBuilder::BeforeHead(Token& token) {
  if (IsSpaceRun(token)) return;
  if (token.type == kCommentToken) return InsertComment(token);
  if (token.type == kDoctypeToken) return Error("unexpected-doctype");
  // The html element exists already, so the body rules merge the token's attributes into it.
  if (IsStart(token, Tag::kHtml)) return InBody(token);
  if (IsStart(token, Tag::kHead)) {
    // Remembered beyond the head's own time on the stack: AfterHead puts it back for late head
    // elements, and ResetInsertionMode uses it to tell whether the head has been seen.
    head_ = InsertHtmlElement(token).node;
    mode_ = Mode::kInHead;
    return;
  }
  if (token.type == kEndTagToken &&
      !TagIn(token.tag, {Tag::kHead, Tag::kBody, Tag::kHtml, Tag::kBr})) {
    return Error("unexpected-end-tag");
  }
  // Missing structure is filled in one step per mode. For a plain "x", this opens the head, InHead
  // closes it, AfterHead opens the body, and the body rules finally insert the text.
  TreeBuilderToken head(kStartTagToken, Tag::kHead);
  head_ = InsertHtmlElement(head).node;
  mode_ = Mode::kInHead;
  ProcessToken(token);
}

// The tokens several modes treat alike: whitespace and comments are inserted, a doctype is
// dropped, an html start tag is read as in body. True when the token was one of them.
bool MarkupTreeBuilder::HandleSpaceCommentDoctypeOrHtml(Token& token) {
  // Whitespace is inserted into the current node without reopening formatting elements, unlike in
  // body.
  if (IsSpaceRun(token)) {
    InsertCharacters(token.characters, token.length, token.fits_8bit);
  } else if (token.type == kCommentToken) {
    InsertComment(token);
  } else if (token.type == kDoctypeToken) {
    Error("unexpected-doctype");
  } else if (IsStart(token, Tag::kHtml)) {
    InBody(token);
  } else {
    return false;
  }
  return true;
}

// Other modes call this directly for head elements they meet, so mode_ need not be kInHead here.
// The raw text branches save the mode in force, and parsing returns to it.
void MarkupTreeBuilder::InHead(Token& token) {
  if (HandleSpaceCommentDoctypeOrHtml(token)) return;
  if (IsStartOneOf(token, {Tag::kBase, Tag::kBasefont, Tag::kBgsound, Tag::kLink})) {
    return InsertSelfClosingHtmlElement(token);
  }
  if (IsStart(token, Tag::kMeta)) {
    InsertSelfClosingHtmlElement(token);
    // A declaration of the encoding that the prescan did not settle.
    const ForeignNames& names = Names();
    // A charset attribute is taken first; http-equiv is looked at when there is none.
    if (const MarkupAttribute* charset = token.FindAttribute(names.charset)) {
      std::u16string value = UnitsOf(charset->value.record());
      std::string label;
      // A unit of 0x80 or above becomes a question mark instead of being cut to one byte. Cutting
      // U+0161 would leave 0x61, the letter a, and could turn a wrong label into a valid one.
      for (char16_t c : value) label.push_back(c < 0x80 ? static_cast<char>(c) : '?');
      TextEncoding encoding = FindTextEncoding(label);
      if (encoding.IsValid()) sink_->ChangeEncoding(encoding);
    } else if (const MarkupAttribute* http_equiv = token.FindAttribute(names.http_equiv)) {
      const MarkupAttribute* content = token.FindAttribute(names.content);
      if (content != nullptr &&
          RecordEqualsIgnoringCase(http_equiv->value.record(), "content-type")) {
        std::u16string value;
        const RefStringRecord* record = content->value.record();
        for (uint32_t i = 0; i < record->length; ++i) {
          value.push_back(record->Is8Bit() ? record->Characters8()[i] : record->Characters16()[i]);
        }
        TextEncoding encoding = ExtractCharsetFromMetaContent(std::u16string_view(value));
        if (encoding.IsValid()) sink_->ChangeEncoding(encoding);
      }
    }
    return;
  }
  if (IsStart(token, Tag::kTitle)) return ParseRawText(token, MarkupTokenizerState::kRcdata);
  // With scripting enabled the content of noscript is kept as raw text. Without it the element is
  // opened as ordinary markup, in a mode that admits a few head elements.
  if ((IsStart(token, Tag::kNoscript) && options_.scripting_enabled) ||
      IsStartOneOf(token, {Tag::kNoframes, Tag::kStyle})) {
    return ParseRawText(token, MarkupTokenizerState::kRawtext);
  }
  if (IsStart(token, Tag::kNoscript)) {
    InsertHtmlElement(token);
    mode_ = Mode::kInHeadNoscript;
    return;
  }
  if (IsStart(token, Tag::kScript)) {
    InsertionPlace place = AppropriatePlace();
    OpenElement element = CreateElement(token, NS::kHtml, place.parent);
    InsertAt(place, element.node);
    stack_.push_back(element);
    if (tokenizer_ != nullptr) tokenizer_->set_state(MarkupTokenizerState::kScriptData);
    original_mode_ = mode_;
    mode_ = Mode::kText;
    // The position after the start tag is kept for TakePendingScript, because by the end tag the
    // tokenizer has moved past the script's text.
    script_line_ = line_;
    script_column_ = column_;
    return;
  }
  if (IsEnd(token, Tag::kHead)) {
    Pop();
    mode_ = Mode::kAfterHead;
    return;
  }
  if (IsStart(token, Tag::kTemplate)) {
    InsertHtmlElement(token);
    // Opening a template sets up three things beyond the element: a marker, its own mode and an
    // entry in template_modes_. The end tag below undoes them together, and so does the end of
    // input in InTemplate.
    PushMarker();
    frameset_ok_ = false;
    mode_ = Mode::kInTemplate;
    template_modes_.push_back(Mode::kInTemplate);
    return;
  }
  if (IsEnd(token, Tag::kTemplate)) {
    if (!InStack(Tag::kTemplate)) return Error("unexpected-end-tag");
    GenerateAllImpliedEndTagsThoroughly();
    if (!CurrentIs(Tag::kTemplate)) Error("unexpected-open-element-at-template-end");
    PopUntilTagPopped(Tag::kTemplate);
    ClearFormattingToLastMarker();
    // The closing template's entry goes first, because ResetInsertionMode may read the top of this
    // stack for an enclosing template.
    if (!template_modes_.empty()) template_modes_.pop_back();
    ResetInsertionMode();
    return;
  }
  if (IsStart(token, Tag::kHead) ||
      (token.type == kEndTagToken && !TagIn(token.tag, {Tag::kBody, Tag::kHtml, Tag::kBr}))) {
    return Error("unexpected-tag-in-head");
  }
  // Anything else ends the head implicitly: for <p>, the head is popped and the tag is read again
  // after it.
  Pop();
  mode_ = Mode::kAfterHead;
  ProcessToken(token);
}

void MarkupTreeBuilder::InHeadNoscript(Token& token) {
  if (token.type == kDoctypeToken) return Error("unexpected-doctype");
  if (IsStart(token, Tag::kHtml)) return InBody(token);
  if (IsEnd(token, Tag::kNoscript)) {
    Pop();
    mode_ = Mode::kInHead;
    return;
  }
  if (IsSpaceRun(token) || token.type == kCommentToken ||
      IsStartOneOf(token, {Tag::kBasefont, Tag::kBgsound, Tag::kLink, Tag::kMeta, Tag::kNoframes,
                           Tag::kStyle})) {
    // Passed on while the mode stays kInHeadNoscript, so after a style element parsing resumes
    // inside the noscript.
    return InHead(token);
  }
  if (IsStartOneOf(token, {Tag::kHead, Tag::kNoscript}) ||
      (token.type == kEndTagToken && token.tag != Tag::kBr)) {
    return Error("unexpected-tag-in-head-noscript");
  }
  // A token that cannot stand here closes the noscript and is read again in the head.
  Error("unexpected-token-in-head-noscript");
  Pop();
  mode_ = Mode::kInHead;
  ProcessToken(token);
}

void MarkupTreeBuilder::AfterHead(Token& token) {
  if (HandleSpaceCommentDoctypeOrHtml(token)) return;
  if (IsStart(token, Tag::kBody)) {
    InsertHtmlElement(token);
    // An explicit body start tag rules out a later frameset. The implied body at the end of this
    // method leaves the flag alone, so a frameset can still replace that one.
    frameset_ok_ = false;
    mode_ = Mode::kInBody;
    return;
  }
  if (IsStart(token, Tag::kFrameset)) {
    InsertHtmlElement(token);
    mode_ = Mode::kInFrameset;
    return;
  }
  if (IsStartOneOf(
          token, {Tag::kBase, Tag::kBasefont, Tag::kBgsound, Tag::kLink, Tag::kMeta, Tag::kNoframes,
                  Tag::kScript, Tag::kStyle, Tag::kTemplate, Tag::kTitle})) {
    Error("unexpected-head-element-after-head");
    // The head is put back on the stack for the length of one call, so that a late element such as
    // link is inserted into it and not beside it.
    OpenElement head;
    head.node = head_;
    head.name = HtmlTagName(Tag::kHead);
    head.tag = Tag::kHead;
    stack_.push_back(head);
    InHead(token);
    // Removed by node and not popped, since InHead may have left a script, style or template open
    // above it.
    RemoveFromStack(head_);
    return;
  }
  if (IsEnd(token, Tag::kTemplate)) return InHead(token);
  if (IsStart(token, Tag::kHead) ||
      (token.type == kEndTagToken && !TagIn(token.tag, {Tag::kBody, Tag::kHtml, Tag::kBr}))) {
    return Error("unexpected-tag-after-head");
  }
  TreeBuilderToken body(kStartTagToken, Tag::kBody);
  InsertHtmlElement(body);
  mode_ = Mode::kInBody;
  ProcessToken(token);
}

void MarkupTreeBuilder::InBody(Token& token) {
  switch (token.type) {
    case kCharacterToken:
      if (IsNullRun(token)) return Error("unexpected-null-character");
      // Whitespace also reopens formatting elements here, but it does not clear frameset_ok_.
      ReconstructFormatting();
      InsertCharacters(token.characters, token.length, token.fits_8bit);
      if (!IsSpaceRun(token)) frameset_ok_ = false;
      return;
    case kCommentToken:
      return InsertComment(token);
    case kDoctypeToken:
      return Error("unexpected-doctype");
    case kStartTagToken:
      return InBodyStartTag(token);
    case kEndTagToken:
      return InBodyEndTag(token);
    case kEndOfFileToken:
      // Inside a template the end of input first has to close the templates, which InTemplate
      // does.
      if (!template_modes_.empty()) return InTemplate(token);
      StopParsing();
      return;
    case kUninitializedToken:
      return;
  }
}

void MarkupTreeBuilder::InBodyStartTag(Token& token) {
  switch (token.tag) {
    case Tag::kHtml:
      Error("unexpected-html-start-tag");
      // A repeated html tag contributes just the attributes the element lacks. Inside a template
      // it is ignored, because the outer html element does not belong to that content.
      if (InStack(Tag::kTemplate) || stack_.empty()) return;
      sink_->AddMissingAttributes(stack_[0].node, token.attributes.data(), token.attributes.size());
      return;
    case Tag::kBase:
    case Tag::kBasefont:
    case Tag::kBgsound:
    case Tag::kLink:
    case Tag::kMeta:
    case Tag::kNoframes:
    case Tag::kScript:
    case Tag::kStyle:
    case Tag::kTemplate:
    case Tag::kTitle:
      return InHead(token);
    case Tag::kBody:
      Error("unexpected-body-start-tag");
      // The second entry is the body when there is one. In some fragments it is missing, and then
      // there is nothing to add attributes to.
      if (stack_.size() < 2 || !IsHtml(stack_[1], Tag::kBody) || InStack(Tag::kTemplate)) return;
      frameset_ok_ = false;
      sink_->AddMissingAttributes(stack_[1].node, token.attributes.data(), token.attributes.size());
      return;
    case Tag::kFrameset:
      Error("unexpected-frameset-start-tag");
      // A frameset may replace the body as long as nothing in it has cleared frameset_ok_. The
      // body is detached from the tree and everything above html is popped.
      if (stack_.size() < 2 || !IsHtml(stack_[1], Tag::kBody) || !frameset_ok_) return;
      sink_->Detach(stack_[1].node);
      while (stack_.size() > 1) Pop();
      InsertHtmlElement(token);
      mode_ = Mode::kInFrameset;
      return;
    case Tag::kAddress:
    case Tag::kArticle:
    case Tag::kAside:
    case Tag::kBlockquote:
    case Tag::kCenter:
    case Tag::kDetails:
    case Tag::kDialog:
    case Tag::kDir:
    case Tag::kDiv:
    case Tag::kDl:
    case Tag::kFieldset:
    case Tag::kFigcaption:
    case Tag::kFigure:
    case Tag::kFooter:
    case Tag::kHeader:
    case Tag::kHgroup:
    case Tag::kMain:
    case Tag::kMenu:
    case Tag::kNav:
    case Tag::kOl:
    case Tag::kP:
    case Tag::kSearch:
    case Tag::kSection:
    case Tag::kSummary:
    case Tag::kUl:
      // These blocks cannot stand inside a paragraph, so an open p is closed first: <p>a<div>
      // gives two siblings. Button scope keeps a p outside a surrounding button open.
      if (HasInScope(Tag::kP, Scope::kButton)) ClosePElement();
      InsertHtmlElement(token);
      return;
    case Tag::kH1:
    case Tag::kH2:
    case Tag::kH3:
    case Tag::kH4:
    case Tag::kH5:
    case Tag::kH6:
      if (HasInScope(Tag::kP, Scope::kButton)) ClosePElement();
      // Applies when the heading is the current node: <h1><h2> yields two siblings, while an h1
      // with a div open inside it stays open.
      if (stack_.back().ns == NS::kHtml &&
          TagIn(stack_.back().tag, {Tag::kH1, Tag::kH2, Tag::kH3, Tag::kH4, Tag::kH5, Tag::kH6})) {
        Error("nested-heading");
        Pop();
      }
      InsertHtmlElement(token);
      return;
    case Tag::kPre:
    case Tag::kListing:
      if (HasInScope(Tag::kP, Scope::kButton)) ClosePElement();
      InsertHtmlElement(token);
      skip_next_newline_ = true;
      frameset_ok_ = false;
      return;
    case Tag::kForm:
      // Forms do not nest: while one is open the second start tag is dropped. Forms in templates
      // are exempt, and for the same reason they are not recorded in form_ below.
      if (form_ != nullptr && !InStack(Tag::kTemplate)) return Error("nested-form");
      if (HasInScope(Tag::kP, Scope::kButton)) ClosePElement();
      {
        MarkupNode form = InsertHtmlElement(token).node;
        if (!InStack(Tag::kTemplate)) form_ = form;
      }
      return;
    case Tag::kLi:
    case Tag::kDd:
    case Tag::kDt: {
      frameset_ok_ = false;
      // Closes the previous item when its end tag was left out. In <ul><li>a<li>b, the second li
      // finds the first one and pops it, so that the two become siblings.
      for (size_t i = stack_.size(); i-- > 0;) {
        const OpenElement& node = stack_[i];
        bool closes = token.tag == Tag::kLi ? IsHtml(node, Tag::kLi)
                                            : (IsHtml(node, Tag::kDd) || IsHtml(node, Tag::kDt));
        if (closes) {
          // The tag is copied because the pops below remove the entry that node refers to.
          HtmlTag closing = node.tag;
          GenerateImpliedEndTags(closing);
          if (!CurrentIs(closing)) Error("unexpected-open-element-in-list-item");
          PopUntilTagPopped(closing);
          break;
        }
        // Special elements stop the search, which keeps an li of an inner list from closing the
        // item around that list. Address, div and p are looked through, so <li><div><li> still
        // closes the first item.
        if (IsSpecial(node) &&
            !(node.ns == NS::kHtml && TagIn(node.tag, {Tag::kAddress, Tag::kDiv, Tag::kP}))) {
          break;
        }
      }
      if (HasInScope(Tag::kP, Scope::kButton)) ClosePElement();
      InsertHtmlElement(token);
      return;
    }
    case Tag::kPlaintext:
      if (HasInScope(Tag::kP, Scope::kButton)) ClosePElement();
      InsertHtmlElement(token);
      // The tokenizer has no way out of this state, so the rest of the input becomes text.
      if (tokenizer_ != nullptr) tokenizer_->set_state(MarkupTokenizerState::kPlaintext);
      return;
    case Tag::kButton:
      if (HasInScope(Tag::kButton, Scope::kDefault)) {
        Error("nested-button");
        GenerateImpliedEndTags();
        PopUntilTagPopped(Tag::kButton);
      }
      ReconstructFormatting();
      InsertHtmlElement(token);
      frameset_ok_ = false;
      return;
    case Tag::kA: {
      int32_t existing = LastFormattingWithTag(Tag::kA);
      if (existing >= 0) {
        Error("nested-anchor");
        // The node is noted before the adoption agency runs, since that changes both the list and
        // the stack. It may leave the old anchor in either of them, so what remains is removed by
        // node afterwards.
        MarkupNode anchor = formatting_[existing].element.node;
        TreeBuilderToken end(kEndTagToken, Tag::kA);
        if (!RunAdoptionAgency(end)) InBodyAnyOtherEndTag(end);
        int32_t still = FormattingIndexOf(anchor);
        if (still >= 0) formatting_.erase(formatting_.begin() + still);
        RemoveFromStack(anchor);
      }
      ReconstructFormatting();
      PushFormatting(InsertHtmlElement(token), token);
      return;
    }
    case Tag::kB:
    case Tag::kBig:
    case Tag::kCode:
    case Tag::kEm:
    case Tag::kFont:
    case Tag::kI:
    case Tag::kS:
    case Tag::kSmall:
    case Tag::kStrike:
    case Tag::kStrong:
    case Tag::kTt:
    case Tag::kU:
      ReconstructFormatting();
      PushFormatting(InsertHtmlElement(token), token);
      return;
    case Tag::kNobr:
      ReconstructFormatting();
      // Checked after reconstruction, which may itself have reopened a nobr. Closing the old one
      // can close other formatting too, hence the second reconstruction.
      if (HasInScope(Tag::kNobr, Scope::kDefault)) {
        Error("nested-nobr");
        TreeBuilderToken end(kEndTagToken, Tag::kNobr);
        if (!RunAdoptionAgency(end)) InBodyAnyOtherEndTag(end);
        ReconstructFormatting();
      }
      PushFormatting(InsertHtmlElement(token), token);
      return;
    case Tag::kApplet:
    case Tag::kMarquee:
    case Tag::kObject:
      ReconstructFormatting();
      InsertHtmlElement(token);
      // Formatting opened before this element is not reopened inside it, and formatting opened
      // inside is dropped at its end tag.
      PushMarker();
      frameset_ok_ = false;
      return;
    case Tag::kTable:
      // In quirks mode a table may stand inside an open paragraph; otherwise it closes the
      // paragraph.
      if (quirks_mode_ != MarkupQuirksMode::kQuirks && HasInScope(Tag::kP, Scope::kButton)) {
        ClosePElement();
      }
      InsertHtmlElement(token);
      frameset_ok_ = false;
      mode_ = Mode::kInTable;
      return;
    case Tag::kArea:
    case Tag::kBr:
    case Tag::kEmbed:
    case Tag::kImg:
    case Tag::kKeygen:
    case Tag::kWbr:
      ReconstructFormatting();
      InsertSelfClosingHtmlElement(token);
      frameset_ok_ = false;
      return;
    case Tag::kInput: {
      ReconstructFormatting();
      InsertSelfClosingHtmlElement(token);
      const MarkupAttribute* type = token.FindAttribute(Names().type);
      // A hidden input shows nothing, so it leaves a later frameset possible. A missing type
      // counts as a visible input.
      if (type == nullptr || !RecordEqualsIgnoringCase(type->value.record(), "hidden")) {
        frameset_ok_ = false;
      }
      return;
    }
    case Tag::kParam:
    case Tag::kSource:
    case Tag::kTrack:
      return InsertSelfClosingHtmlElement(token);
    case Tag::kHr:
      if (HasInScope(Tag::kP, Scope::kButton)) ClosePElement();
      InsertSelfClosingHtmlElement(token);
      frameset_ok_ = false;
      return;
    case Tag::kImage: {
      Error("image-start-tag");
      // Read as an img start tag with the same attributes.
      token.tag = Tag::kImg;
      token.name = HtmlTagName(Tag::kImg);
      return InBodyStartTag(token);
    }
    case Tag::kTextarea:
      InsertHtmlElement(token);
      // Set here, which is why the steps of ParseRawText are spelled out: the next token may begin
      // with a newline to be dropped.
      skip_next_newline_ = true;
      if (tokenizer_ != nullptr) tokenizer_->set_state(MarkupTokenizerState::kRcdata);
      original_mode_ = mode_;
      frameset_ok_ = false;
      mode_ = Mode::kText;
      return;
    case Tag::kXmp:
      if (HasInScope(Tag::kP, Scope::kButton)) ClosePElement();
      ReconstructFormatting();
      frameset_ok_ = false;
      return ParseRawText(token, MarkupTokenizerState::kRawtext);
    case Tag::kIframe:
      frameset_ok_ = false;
      return ParseRawText(token, MarkupTokenizerState::kRawtext);
    case Tag::kNoembed:
      return ParseRawText(token, MarkupTokenizerState::kRawtext);
    case Tag::kNoscript:
      if (options_.scripting_enabled) return ParseRawText(token, MarkupTokenizerState::kRawtext);
      break;
    case Tag::kSelect:
      ReconstructFormatting();
      InsertHtmlElement(token);
      frameset_ok_ = false;
      // The table modes call the body rules directly without changing mode_, so it still tells
      // whether the select stands inside a table.
      mode_ = (mode_ == Mode::kInTable || mode_ == Mode::kInCaption ||
               mode_ == Mode::kInTableBody || mode_ == Mode::kInRow || mode_ == Mode::kInCell)
                  ? Mode::kInSelectInTable
                  : Mode::kInSelect;
      return;
    case Tag::kOptgroup:
    case Tag::kOption:
      if (CurrentIs(Tag::kOption)) Pop();
      ReconstructFormatting();
      InsertHtmlElement(token);
      return;
    case Tag::kRb:
    case Tag::kRtc:
      if (HasInScope(Tag::kRuby, Scope::kDefault)) {
        GenerateImpliedEndTags();
        if (!CurrentIs(Tag::kRuby)) Error("unexpected-ruby-child");
      }
      InsertHtmlElement(token);
      return;
    case Tag::kRp:
    case Tag::kRt:
      if (HasInScope(Tag::kRuby, Scope::kDefault)) {
        // An open rtc is left alone, since rt and rp may stand inside it; the rb and rtc case
        // above closes it.
        GenerateImpliedEndTags(Tag::kRtc);
        if (!CurrentIs(Tag::kRtc) && !CurrentIs(Tag::kRuby)) Error("unexpected-ruby-child");
      }
      InsertHtmlElement(token);
      return;
    case Tag::kMath:
    case Tag::kSvg: {
      ReconstructFormatting();
      // Attribute names are corrected before the element is created, because the sink receives
      // them at that point.
      NS ns = token.tag == Tag::kMath ? NS::kMathMl : NS::kSvg;
      if (ns == NS::kMathMl) {
        AdjustMathMlAttributes(token);
      } else {
        AdjustSvgAttributes(token);
      }
      AdjustForeignAttributes(token);
      InsertForeignElement(token, ns);
      if (token.self_closing) {
        Pop();
        Acknowledge(token);
      }
      return;
    }
    case Tag::kCaption:
    case Tag::kCol:
    case Tag::kColgroup:
    case Tag::kFrame:
    case Tag::kHead:
    case Tag::kTbody:
    case Tag::kTd:
    case Tag::kTfoot:
    case Tag::kTh:
    case Tag::kThead:
    case Tag::kTr:
      // Table parts outside a table are dropped, but their content is not: the text of <td>x in a
      // div stays as x.
      return Error("unexpected-start-tag-in-body");
    default:
      break;
  }
  // Any other start tag: an ordinary element.
  ReconstructFormatting();
  // Unknown elements come here too, so a custom name is treated like a span.
  InsertHtmlElement(token);
}

void MarkupTreeBuilder::InBodyEndTag(Token& token) {
  switch (token.tag) {
    case Tag::kTemplate:
      return InHead(token);
    case Tag::kBody:
    case Tag::kHtml:
      if (!HasInScope(Tag::kBody, Scope::kDefault)) return Error("unexpected-end-tag");
      // The body stays on the stack and just the mode changes, so content that follows the end tag
      // can still be added to it.
      mode_ = Mode::kAfterBody;
      if (token.tag == Tag::kHtml) ProcessToken(token);
      return;
    case Tag::kAddress:
    case Tag::kArticle:
    case Tag::kAside:
    case Tag::kBlockquote:
    case Tag::kButton:
    case Tag::kCenter:
    case Tag::kDetails:
    case Tag::kDialog:
    case Tag::kDir:
    case Tag::kDiv:
    case Tag::kDl:
    case Tag::kFieldset:
    case Tag::kFigcaption:
    case Tag::kFigure:
    case Tag::kFooter:
    case Tag::kHeader:
    case Tag::kHgroup:
    case Tag::kListing:
    case Tag::kMain:
    case Tag::kMenu:
    case Tag::kNav:
    case Tag::kOl:
    case Tag::kPre:
    case Tag::kSearch:
    case Tag::kSection:
    case Tag::kSummary:
    case Tag::kUl:
      if (!HasInScope(token.tag, Scope::kDefault)) return Error("unexpected-end-tag");
      GenerateImpliedEndTags();
      if (!CurrentIs(token.tag)) Error("end-tag-with-open-children");
      PopUntilTagPopped(token.tag);
      return;
    case Tag::kForm:
      if (!InStack(Tag::kTemplate)) {
        MarkupNode form = form_;
        // The pointer is cleared even when the end tag turns out to be unexpected, so a new form
        // can start afterwards.
        form_ = nullptr;
        if (form == nullptr || !HasNodeInScope(form)) return Error("unexpected-end-tag");
        GenerateImpliedEndTags();
        if (CurrentNode().node != form) Error("end-tag-with-open-children");
        // The form alone is taken out, and elements still open inside it stay open. This bypasses
        // Pop, so the sink is told separately on the next line.
        RemoveFromStack(form);
        sink_->ElementPopped(form);
        return;
      }
      if (!HasInScope(Tag::kForm, Scope::kDefault)) return Error("unexpected-end-tag");
      GenerateImpliedEndTags();
      if (!CurrentIs(Tag::kForm)) Error("end-tag-with-open-children");
      PopUntilTagPopped(Tag::kForm);
      return;
    case Tag::kP:
      // An end tag without a paragraph produces an empty one: the p inserted here is closed again
      // right below.
      if (!HasInScope(Tag::kP, Scope::kButton)) {
        Error("unexpected-p-end-tag");
        TreeBuilderToken p(kStartTagToken, Tag::kP);
        InsertHtmlElement(p);
      }
      ClosePElement();
      return;
    case Tag::kLi:
      // In <li><ul></li> the ul bounds list item scope, so the end tag cannot reach past the inner
      // list and is dropped.
      if (!HasInScope(Tag::kLi, Scope::kListItem)) return Error("unexpected-end-tag");
      GenerateImpliedEndTags(Tag::kLi);
      if (!CurrentIs(Tag::kLi)) Error("end-tag-with-open-children");
      PopUntilTagPopped(Tag::kLi);
      return;
    case Tag::kDd:
    case Tag::kDt:
      if (!HasInScope(token.tag, Scope::kDefault)) return Error("unexpected-end-tag");
      GenerateImpliedEndTags(token.tag);
      if (!CurrentIs(token.tag)) Error("end-tag-with-open-children");
      PopUntilTagPopped(token.tag);
      return;
    case Tag::kH1:
    case Tag::kH2:
    case Tag::kH3:
    case Tag::kH4:
    case Tag::kH5:
    case Tag::kH6:
      // The end tag of one heading level closes an open heading of another, with an error when the
      // levels differ.
      if (!HasHeadingInScope()) return Error("unexpected-end-tag");
      GenerateImpliedEndTags();
      if (!CurrentIs(token.tag)) Error("end-tag-with-open-children");
      PopUntilOneOfPopped({Tag::kH1, Tag::kH2, Tag::kH3, Tag::kH4, Tag::kH5, Tag::kH6});
      return;
    case Tag::kA:
    case Tag::kB:
    case Tag::kBig:
    case Tag::kCode:
    case Tag::kEm:
    case Tag::kFont:
    case Tag::kI:
    case Tag::kNobr:
    case Tag::kS:
    case Tag::kSmall:
    case Tag::kStrike:
    case Tag::kStrong:
    case Tag::kTt:
    case Tag::kU:
      // False means that no formatting entry with this tag is in reach, so the tag is matched
      // against the stack like any other.
      if (!RunAdoptionAgency(token)) InBodyAnyOtherEndTag(token);
      return;
    case Tag::kApplet:
    case Tag::kMarquee:
    case Tag::kObject:
      if (!HasInScope(token.tag, Scope::kDefault)) return Error("unexpected-end-tag");
      GenerateImpliedEndTags();
      if (!CurrentIs(token.tag)) Error("end-tag-with-open-children");
      PopUntilTagPopped(token.tag);
      ClearFormattingToLastMarker();
      return;
    case Tag::kBr: {
      Error("unexpected-br-end-tag");
      // Read as a br start tag without attributes.
      TreeBuilderToken br(kStartTagToken, Tag::kBr);
      return InBodyStartTag(br);
    }
    default:
      return InBodyAnyOtherEndTag(token);
  }
}

void MarkupTreeBuilder::InBodyAnyOtherEndTag(Token& token) {
  for (size_t i = stack_.size(); i-- > 0;) {
    const OpenElement& node = stack_[i];
    // Names are compared instead of tags, because elements with unknown names share one tag value
    // and would match each other.
    if (node.ns == NS::kHtml && node.name == token.name) {
      GenerateImpliedEndTags(token.tag == Tag::kUnknownTag ? Tag::kTagCount : token.tag);
      // The matching element is not popped by the implied end tags, so it is still at index i and
      // the reference to it still holds.
      if (CurrentNode().node != node.node) Error("end-tag-with-open-children");
      while (stack_.size() > i) Pop();
      return;
    }
    // A special element shields what is outside it: in <span><div></span> the end tag is dropped
    // and both elements stay open.
    if (IsSpecial(node)) return Error("unexpected-end-tag");
  }
}

void MarkupTreeBuilder::Text(Token& token) {
  if (token.type == kCharacterToken) {
    return InsertCharacters(token.characters, token.length, token.fits_8bit);
  }
  if (token.type == kEndOfFileToken) {
    Error("eof-in-text");
    // The unfinished element is closed and the end of input is read again in the saved mode. An
    // unfinished script is not left pending, so it does not run.
    Pop();
    mode_ = original_mode_;
    return ProcessToken(token);
  }
  if (IsEnd(token, Tag::kScript) && !stack_.empty()) {
    // The parser hands the script to its runner before the next token.
    MarkupNode script = CurrentNode().node;
    // The node was read before this pop, which takes it off the stack. It then waits in
    // pending_script_ until TakePendingScript collects it.
    Pop();
    mode_ = original_mode_;
    pending_script_ = script;
    return;
  }
  // The name is not compared with the open element, since in the raw text states the tokenizer
  // produces an end tag just when it matches that element.
  if (token.type == kEndTagToken) {
    Pop();
    mode_ = original_mode_;
  }
}

void MarkupTreeBuilder::InTable(Token& token) {
  // Text is collected before it is placed, because whitespace stays in the table and other text
  // moves out, and one piece may arrive as several runs. Both the buffer and its flags start
  // afresh here.
  if (token.type == kCharacterToken && !stack_.empty() && CurrentNode().ns == NS::kHtml &&
      TagIn(CurrentNode().tag,
            {Tag::kTable, Tag::kTbody, Tag::kTemplate, Tag::kTfoot, Tag::kThead, Tag::kTr})) {
    pending_table_text_.clear();
    pending_table_text_fits_8bit_ = true;
    pending_table_text_has_non_space_ = false;
    original_mode_ = mode_;
    mode_ = Mode::kInTableText;
    return ProcessToken(token);
  }
  if (token.type == kCommentToken) return InsertComment(token);
  if (token.type == kDoctypeToken) return Error("unexpected-doctype");
  if (IsStart(token, Tag::kCaption)) {
    ClearStackBackTo({Tag::kTable});
    // The marker keeps formatting opened before the caption from being reopened in it; InCaption
    // clears back to it.
    PushMarker();
    InsertHtmlElement(token);
    mode_ = Mode::kInCaption;
    return;
  }
  if (IsStart(token, Tag::kColgroup)) {
    ClearStackBackTo({Tag::kTable});
    InsertHtmlElement(token);
    mode_ = Mode::kInColumnGroup;
    return;
  }
  if (IsStart(token, Tag::kCol)) {
    ClearStackBackTo({Tag::kTable});
    // A missing wrapper is supplied and the token is read again in the new mode, which then
    // accepts it.
    TreeBuilderToken colgroup(kStartTagToken, Tag::kColgroup);
    InsertHtmlElement(colgroup);
    mode_ = Mode::kInColumnGroup;
    return ProcessToken(token);
  }
  if (IsStartOneOf(token, {Tag::kTbody, Tag::kTfoot, Tag::kThead})) {
    ClearStackBackTo({Tag::kTable});
    InsertHtmlElement(token);
    mode_ = Mode::kInTableBody;
    return;
  }
  if (IsStartOneOf(token, {Tag::kTd, Tag::kTh, Tag::kTr})) {
    ClearStackBackTo({Tag::kTable});
    // Works together with InTableBody: for <table><td> this adds a tbody, the next mode adds a tr,
    // and the row mode finally inserts the cell.
    TreeBuilderToken tbody(kStartTagToken, Tag::kTbody);
    InsertHtmlElement(tbody);
    mode_ = Mode::kInTableBody;
    return ProcessToken(token);
  }
  if (IsStart(token, Tag::kTable)) {
    Error("nested-table");
    // A table inside a table closes the open one and then starts as its sibling. When no table is
    // open in scope, as in some fragments, the tag is dropped.
    if (!HasInScope(Tag::kTable, Scope::kTable)) return;
    PopUntilTagPopped(Tag::kTable);
    ResetInsertionMode();
    return ProcessToken(token);
  }
  if (IsEnd(token, Tag::kTable)) {
    if (!HasInScope(Tag::kTable, Scope::kTable)) return Error("unexpected-end-tag");
    PopUntilTagPopped(Tag::kTable);
    ResetInsertionMode();
    return;
  }
  if (IsEndOneOf(token, {Tag::kBody, Tag::kCaption, Tag::kCol, Tag::kColgroup, Tag::kHtml,
                         Tag::kTbody, Tag::kTd, Tag::kTfoot, Tag::kTh, Tag::kThead, Tag::kTr})) {
    return Error("unexpected-end-tag-in-table");
  }
  if (IsStartOneOf(token, {Tag::kStyle, Tag::kScript, Tag::kTemplate}) ||
      IsEnd(token, Tag::kTemplate)) {
    return InHead(token);
  }
  if (IsStart(token, Tag::kInput)) {
    const MarkupAttribute* type = token.FindAttribute(Names().type);
    // Just a hidden input may stay in the table. Others, and those without a type, go on to the
    // foster parenting below.
    if (type != nullptr && RecordEqualsIgnoringCase(type->value.record(), "hidden")) {
      Error("hidden-input-in-table");
      return InsertSelfClosingHtmlElement(token);
    }
  }
  if (IsStart(token, Tag::kForm)) {
    Error("form-in-table");
    if (InStack(Tag::kTemplate) || form_ != nullptr) return;
    form_ = InsertHtmlElement(token).node;
    // The form is empty in the tree, since it leaves the stack at once. form_ stays set, so
    // controls that follow in the table can still be offered it as their owner.
    Pop();
    sink_->FormDemoted(form_);
    return;
  }
  if (token.type == kEndOfFileToken) return InBody(token);
  // Anything else: as in body, with foster parenting.
  Error("foster-parented-token");
  // AppropriatePlaceIn reads this flag, so it is set for this one call and cleared right after it;
  // left on, it would divert regular insertions into table parts.
  foster_parenting_ = true;
  InBody(token);
  foster_parenting_ = false;
}

void MarkupTreeBuilder::FlushPendingTableText() {
  if (pending_table_text_has_non_space_) {
    // Non-space text in a table is foster-parented, as in body.
    Error("foster-parented-text");
    // The steps of InBody for characters are carried out directly on the buffer while the flag is
    // on. Whitespace collected with the text moves along with it, so " a " stays in one piece.
    foster_parenting_ = true;
    TreeBuilderToken text(pending_table_text_.data(),
                          static_cast<uint32_t>(pending_table_text_.size()),
                          pending_table_text_fits_8bit_);
    ReconstructFormatting();
    InsertCharacters(text.characters, text.length, text.fits_8bit);
    frameset_ok_ = false;
    foster_parenting_ = false;
  } else if (!pending_table_text_.empty()) {
    // Whitespace on its own is harmless in a table and goes into the current table element.
    InsertCharacters(pending_table_text_.data(), static_cast<uint32_t>(pending_table_text_.size()),
                     pending_table_text_fits_8bit_);
  }
  pending_table_text_.clear();
}

void MarkupTreeBuilder::InTableText(Token& token) {
  if (token.type == kCharacterToken) {
    // NULs are dropped before they reach the buffer, so they do not count as text that has to
    // move.
    if (IsNullRun(token)) return Error("unexpected-null-character");
    pending_table_text_.append(token.characters, token.length);
    // One run that needs 16 bits clears the flag for the whole buffer.
    pending_table_text_fits_8bit_ &= token.fits_8bit;
    if (!IsSpaceRun(token)) pending_table_text_has_non_space_ = true;
    return;
  }
  // The text is placed before the ending token is read, which keeps document order, and the table
  // mode is restored so that the token is judged by it.
  FlushPendingTableText();
  mode_ = original_mode_;
  ProcessToken(token);
}

void MarkupTreeBuilder::InCaption(Token& token) {
  // These tags close the caption and are then processed again in the table. The caption's own end
  // tag takes the same path but is used up by it.
  bool table_part = IsStartOneOf(token, {Tag::kCaption, Tag::kCol, Tag::kColgroup, Tag::kTbody,
                                         Tag::kTd, Tag::kTfoot, Tag::kTh, Tag::kThead, Tag::kTr}) ||
                    IsEnd(token, Tag::kTable);
  if (IsEnd(token, Tag::kCaption) || table_part) {
    if (!HasInScope(Tag::kCaption, Scope::kTable)) return Error("unexpected-caption-tag");
    GenerateImpliedEndTags();
    if (!CurrentIs(Tag::kCaption)) Error("end-tag-with-open-children");
    PopUntilTagPopped(Tag::kCaption);
    ClearFormattingToLastMarker();
    mode_ = Mode::kInTable;
    if (table_part) ProcessToken(token);
    return;
  }
  if (IsEndOneOf(token, {Tag::kBody, Tag::kCol, Tag::kColgroup, Tag::kHtml, Tag::kTbody, Tag::kTd,
                         Tag::kTfoot, Tag::kTh, Tag::kThead, Tag::kTr})) {
    return Error("unexpected-end-tag-in-caption");
  }
  InBody(token);
}

void MarkupTreeBuilder::InColumnGroup(Token& token) {
  if (HandleSpaceCommentDoctypeOrHtml(token)) return;
  if (IsStart(token, Tag::kCol)) return InsertSelfClosingHtmlElement(token);
  if (IsEnd(token, Tag::kColgroup)) {
    if (!CurrentIs(Tag::kColgroup)) return Error("unexpected-end-tag");
    Pop();
    mode_ = Mode::kInTable;
    return;
  }
  if (IsEnd(token, Tag::kCol)) return Error("unexpected-end-tag");
  if (IsStart(token, Tag::kTemplate) || IsEnd(token, Tag::kTemplate)) return InHead(token);
  if (token.type == kEndOfFileToken) return InBody(token);
  // The current node can be something else, such as a template or the root of a fragment. Then
  // there is no column group to close and the token is dropped.
  if (!CurrentIs(Tag::kColgroup)) return Error("unexpected-token-in-column-group");
  Pop();
  mode_ = Mode::kInTable;
  ProcessToken(token);
}

void MarkupTreeBuilder::InTableBody(Token& token) {
  if (IsStart(token, Tag::kTr)) {
    ClearStackBackTo({Tag::kTbody, Tag::kTfoot, Tag::kThead});
    InsertHtmlElement(token);
    mode_ = Mode::kInRow;
    return;
  }
  if (IsStartOneOf(token, {Tag::kTh, Tag::kTd})) {
    // A cell without a row gets one, and is then read again in kInRow.
    Error("cell-outside-row");
    ClearStackBackTo({Tag::kTbody, Tag::kTfoot, Tag::kThead});
    TreeBuilderToken tr(kStartTagToken, Tag::kTr);
    InsertHtmlElement(tr);
    mode_ = Mode::kInRow;
    return ProcessToken(token);
  }
  if (IsEndOneOf(token, {Tag::kTbody, Tag::kTfoot, Tag::kThead})) {
    if (!HasInScope(token.tag, Scope::kTable)) return Error("unexpected-end-tag");
    ClearStackBackTo({Tag::kTbody, Tag::kTfoot, Tag::kThead});
    Pop();
    mode_ = Mode::kInTable;
    return;
  }
  if (IsStartOneOf(token, {Tag::kCaption, Tag::kCol, Tag::kColgroup, Tag::kTbody, Tag::kTfoot,
                           Tag::kThead}) ||
      IsEnd(token, Tag::kTable)) {
    // One open section is enough, whichever of the three it is. Without one, as in some fragments,
    // there is nothing to close and the tag is dropped.
    if (!HasInScope(Tag::kTbody, Scope::kTable) && !HasInScope(Tag::kThead, Scope::kTable) &&
        !HasInScope(Tag::kTfoot, Scope::kTable)) {
      return Error("unexpected-table-part");
    }
    ClearStackBackTo({Tag::kTbody, Tag::kTfoot, Tag::kThead});
    Pop();
    mode_ = Mode::kInTable;
    return ProcessToken(token);
  }
  if (IsEndOneOf(token, {Tag::kBody, Tag::kCaption, Tag::kCol, Tag::kColgroup, Tag::kHtml, Tag::kTd,
                         Tag::kTh, Tag::kTr})) {
    return Error("unexpected-end-tag-in-table-body");
  }
  InTable(token);
}

void MarkupTreeBuilder::InRow(Token& token) {
  if (IsStartOneOf(token, {Tag::kTh, Tag::kTd})) {
    ClearStackBackTo({Tag::kTr});
    InsertHtmlElement(token);
    mode_ = Mode::kInCell;
    // Pushed as the cell opens and removed when it closes, so formatting stays within one cell.
    PushMarker();
    return;
  }
  bool ends_row = IsStartOneOf(token, {Tag::kCaption, Tag::kCol, Tag::kColgroup, Tag::kTbody,
                                       Tag::kTfoot, Tag::kThead, Tag::kTr}) ||
                  IsEnd(token, Tag::kTable);
  if (IsEnd(token, Tag::kTr) || ends_row) {
    if (!HasInScope(Tag::kTr, Scope::kTable)) return Error("unexpected-row-tag");
    ClearStackBackTo({Tag::kTr});
    Pop();
    mode_ = Mode::kInTableBody;
    // The row's own end tag is used up here. The other tags close the row on the way and still
    // have to act outside it.
    if (ends_row) ProcessToken(token);
    return;
  }
  if (IsEndOneOf(token, {Tag::kTbody, Tag::kTfoot, Tag::kThead})) {
    if (!HasInScope(token.tag, Scope::kTable)) return Error("unexpected-end-tag");
    // The section is open but no row is, so there is nothing to close in this mode.
    if (!HasInScope(Tag::kTr, Scope::kTable)) return;
    ClearStackBackTo({Tag::kTr});
    Pop();
    mode_ = Mode::kInTableBody;
    return ProcessToken(token);
  }
  if (IsEndOneOf(token, {Tag::kBody, Tag::kCaption, Tag::kCol, Tag::kColgroup, Tag::kHtml, Tag::kTd,
                         Tag::kTh})) {
    return Error("unexpected-end-tag-in-row");
  }
  InTable(token);
}

void MarkupTreeBuilder::InCell(Token& token) {
  if (IsEndOneOf(token, {Tag::kTd, Tag::kTh})) {
    if (!HasInScope(token.tag, Scope::kTable)) return Error("unexpected-end-tag");
    // The scope test above uses the token's own tag, so a th end tag does not close a td.
    GenerateImpliedEndTags();
    if (!CurrentIs(token.tag)) Error("end-tag-with-open-children");
    PopUntilTagPopped(token.tag);
    ClearFormattingToLastMarker();
    mode_ = Mode::kInRow;
    return;
  }
  if (IsStartOneOf(token, {Tag::kCaption, Tag::kCol, Tag::kColgroup, Tag::kTbody, Tag::kTd,
                           Tag::kTfoot, Tag::kTh, Tag::kThead, Tag::kTr})) {
    if (!HasInScope(Tag::kTd, Scope::kTable) && !HasInScope(Tag::kTh, Scope::kTable)) {
      return Error("unexpected-table-part-in-cell");
    }
    // For <td>a<td>b the first cell is closed, the mode becomes kInRow, and the token read again
    // there opens the second one.
    CloseCell();
    return ProcessToken(token);
  }
  if (IsEndOneOf(token, {Tag::kBody, Tag::kCaption, Tag::kCol, Tag::kColgroup, Tag::kHtml})) {
    return Error("unexpected-end-tag-in-cell");
  }
  if (IsEndOneOf(token, {Tag::kTable, Tag::kTbody, Tag::kTfoot, Tag::kThead, Tag::kTr})) {
    if (!HasInScope(token.tag, Scope::kTable)) return Error("unexpected-end-tag");
    // An end tag for an outer part unwinds one level per reading: </table> inside a cell closes
    // the cell, then the row, then the section, and at last the table.
    CloseCell();
    return ProcessToken(token);
  }
  InBody(token);
}

void MarkupTreeBuilder::InSelect(Token& token) {
  switch (token.type) {
    case kCharacterToken:
      if (IsNullRun(token)) return Error("unexpected-null-character");
      // Text goes into the select as it is, without reopening formatting. Tags not named below are
      // dropped while their text stays: <select><b>x leaves just "x".
      return InsertCharacters(token.characters, token.length, token.fits_8bit);
    case kCommentToken:
      return InsertComment(token);
    case kDoctypeToken:
      return Error("unexpected-doctype");
    case kEndOfFileToken:
      return InBody(token);
    case kUninitializedToken:
      return;
    case kStartTagToken:
    case kEndTagToken:
      break;
  }
  if (IsStart(token, Tag::kHtml)) return InBody(token);
  if (IsStart(token, Tag::kOption)) {
    if (CurrentIs(Tag::kOption)) Pop();
    InsertHtmlElement(token);
    return;
  }
  if (IsStart(token, Tag::kOptgroup)) {
    // An option lies inside its optgroup, so it has to be popped first; otherwise the group would
    // not be the current node for the next test.
    if (CurrentIs(Tag::kOption)) Pop();
    if (CurrentIs(Tag::kOptgroup)) Pop();
    InsertHtmlElement(token);
    return;
  }
  if (IsStart(token, Tag::kHr)) {
    if (CurrentIs(Tag::kOption)) Pop();
    if (CurrentIs(Tag::kOptgroup)) Pop();
    return InsertSelfClosingHtmlElement(token);
  }
  if (IsEnd(token, Tag::kOptgroup)) {
    // The end tag of a group also closes an option that is still open directly inside it.
    if (CurrentIs(Tag::kOption) && stack_.size() >= 2 &&
        IsHtml(stack_[stack_.size() - 2], Tag::kOptgroup)) {
      Pop();
    }
    if (CurrentIs(Tag::kOptgroup)) {
      Pop();
    } else {
      Error("unexpected-end-tag");
    }
    return;
  }
  if (IsEnd(token, Tag::kOption)) {
    if (CurrentIs(Tag::kOption)) {
      Pop();
    } else {
      Error("unexpected-end-tag");
    }
    return;
  }
  if (IsEnd(token, Tag::kSelect) || IsStart(token, Tag::kSelect)) {
    if (IsStart(token, Tag::kSelect)) Error("nested-select");
    // A second select start tag acts as an end tag: it closes the open select and opens nothing.
    if (!HasInScope(Tag::kSelect, Scope::kSelect)) {
      if (IsEnd(token, Tag::kSelect)) Error("unexpected-end-tag");
      return;
    }
    PopUntilTagPopped(Tag::kSelect);
    ResetInsertionMode();
    return;
  }
  // These controls cannot be in a select, so it is closed and the token is read again outside it.
  if (IsStartOneOf(token, {Tag::kInput, Tag::kKeygen, Tag::kTextarea})) {
    Error("unexpected-input-in-select");
    if (!HasInScope(Tag::kSelect, Scope::kSelect)) return;
    PopUntilTagPopped(Tag::kSelect);
    ResetInsertionMode();
    return ProcessToken(token);
  }
  if (IsStartOneOf(token, {Tag::kScript, Tag::kTemplate}) || IsEnd(token, Tag::kTemplate)) {
    return InHead(token);
  }
  Error("unexpected-tag-in-select");
}

void MarkupTreeBuilder::InSelectInTable(Token& token) {
  std::initializer_list<Tag> table_tags = {Tag::kCaption, Tag::kTable, Tag::kTbody, Tag::kTfoot,
                                           Tag::kThead,   Tag::kTr,    Tag::kTd,    Tag::kTh};
  if (IsStartOneOf(token, table_tags)) {
    Error("table-tag-in-select");
    // A table tag closes the select first and is then handled by the table mode that
    // ResetInsertionMode finds.
    PopUntilTagPopped(Tag::kSelect);
    ResetInsertionMode();
    return ProcessToken(token);
  }
  if (IsEndOneOf(token, table_tags)) {
    Error("table-tag-in-select");
    // An end tag for a table part that is not open leaves the select open, so a stray tag cannot
    // close it.
    if (!HasInScope(token.tag, Scope::kTable)) return;
    PopUntilTagPopped(Tag::kSelect);
    ResetInsertionMode();
    return ProcessToken(token);
  }
  InSelect(token);
}

void MarkupTreeBuilder::InTemplate(Token& token) {
  if (token.type == kCharacterToken || token.type == kCommentToken || token.type == kDoctypeToken) {
    return InBody(token);
  }
  if (IsStartOneOf(
          token, {Tag::kBase, Tag::kBasefont, Tag::kBgsound, Tag::kLink, Tag::kMeta, Tag::kNoframes,
                  Tag::kScript, Tag::kStyle, Tag::kTemplate, Tag::kTitle}) ||
      IsEnd(token, Tag::kTemplate)) {
    return InHead(token);
  }
  // The first telling start tag fixes how the rest of this template is read. The top of
  // template_modes_ is replaced, and not just mode_, because ResetInsertionMode returns to that
  // entry after a nested element closes.
  auto switch_to = [&](Mode mode) {
    if (!template_modes_.empty()) template_modes_.pop_back();
    template_modes_.push_back(mode);
    mode_ = mode;
    ProcessToken(token);
  };
  if (IsStartOneOf(token, {Tag::kCaption, Tag::kColgroup, Tag::kTbody, Tag::kTfoot, Tag::kThead})) {
    return switch_to(Mode::kInTable);
  }
  if (IsStart(token, Tag::kCol)) return switch_to(Mode::kInColumnGroup);
  if (IsStart(token, Tag::kTr)) return switch_to(Mode::kInTableBody);
  // A cell may stand directly in a template: in kInRow the stack is cleared back to the template
  // at most, so no table or row has to be there.
  if (IsStartOneOf(token, {Tag::kTd, Tag::kTh})) return switch_to(Mode::kInRow);
  if (token.type == kStartTagToken) return switch_to(Mode::kInBody);
  if (token.type == kEndTagToken) return Error("unexpected-end-tag-in-template");
  // The end of the file.
  if (!InStack(Tag::kTemplate)) {
    StopParsing();
    return;
  }
  // One template is closed per reading. The end of input is then processed again until none is
  // left, and StopParsing ends the parse.
  Error("eof-in-template");
  PopUntilTagPopped(Tag::kTemplate);
  ClearFormattingToLastMarker();
  if (!template_modes_.empty()) template_modes_.pop_back();
  ResetInsertionMode();
  ProcessToken(token);
}

void MarkupTreeBuilder::AfterBody(Token& token) {
  // Whitespace after the body still goes through the body rules and ends up in the body.
  if (IsSpaceRun(token)) return InBody(token);
  if (token.type == kCommentToken)
    return InsertComment(token, stack_.empty() ? sink_->Root() : stack_[0].node);
  if (token.type == kDoctypeToken) return Error("unexpected-doctype");
  if (IsStart(token, Tag::kHtml)) return InBody(token);
  if (IsEnd(token, Tag::kHtml)) {
    // A fragment has no document end to move on to, so the mode stays as it is.
    if (fragment_) return Error("unexpected-end-tag");
    mode_ = Mode::kAfterAfterBody;
    return;
  }
  if (token.type == kEndOfFileToken) {
    StopParsing();
    return;
  }
  Error("unexpected-token-after-body");
  // Late content counts as body content. The body is still on the stack, so the token read again
  // is added to it.
  mode_ = Mode::kInBody;
  ProcessToken(token);
}

void MarkupTreeBuilder::InFrameset(Token& token) {
  if (HandleSpaceCommentDoctypeOrHtml(token)) return;
  if (IsStart(token, Tag::kFrameset)) {
    InsertHtmlElement(token);
    return;
  }
  if (IsEnd(token, Tag::kFrameset)) {
    // Just the root html element is left, as in a fragment with a frameset context, and it must
    // not be popped.
    if (stack_.size() == 1) return Error("unexpected-end-tag");
    Pop();
    // The mode changes once the outermost frameset is closed. While one encloses it, the next
    // frame belongs to that one.
    if (!fragment_ && !CurrentIs(Tag::kFrameset)) mode_ = Mode::kAfterFrameset;
    return;
  }
  if (IsStart(token, Tag::kFrame)) return InsertSelfClosingHtmlElement(token);
  if (IsStart(token, Tag::kNoframes)) return InHead(token);
  if (token.type == kEndOfFileToken) {
    if (stack_.size() != 1) Error("eof-in-frameset");
    StopParsing();
    return;
  }
  // Text other than whitespace and unlisted tags are dropped, since a frameset has no place for
  // them.
  Error("unexpected-token-in-frameset");
}

void MarkupTreeBuilder::AfterFrameset(Token& token) {
  if (HandleSpaceCommentDoctypeOrHtml(token)) return;
  if (IsEnd(token, Tag::kHtml)) {
    mode_ = Mode::kAfterAfterFrameset;
    return;
  }
  if (IsStart(token, Tag::kNoframes)) return InHead(token);
  if (token.type == kEndOfFileToken) {
    StopParsing();
    return;
  }
  Error("unexpected-token-after-frameset");
}

void MarkupTreeBuilder::AfterAfterBody(Token& token) {
  // The html element is finished, so the comment goes to the document itself.
  if (token.type == kCommentToken) return InsertComment(token, sink_->Root());
  if (token.type == kDoctypeToken || IsSpaceRun(token) || IsStart(token, Tag::kHtml)) {
    return InBody(token);
  }
  if (token.type == kEndOfFileToken) {
    StopParsing();
    return;
  }
  Error("unexpected-token-after-after-body");
  // Even here, stray content returns to the still open body.
  mode_ = Mode::kInBody;
  ProcessToken(token);
}

void MarkupTreeBuilder::AfterAfterFrameset(Token& token) {
  if (token.type == kCommentToken) return InsertComment(token, sink_->Root());
  if (token.type == kDoctypeToken || IsSpaceRun(token) || IsStart(token, Tag::kHtml)) {
    return InBody(token);
  }
  if (token.type == kEndOfFileToken) {
    StopParsing();
    return;
  }
  if (IsStart(token, Tag::kNoframes)) return InHead(token);
  // Unlike after a body, stray content is dropped, because a frameset document has no body to take
  // it.
  Error("unexpected-token-after-after-frameset");
}

// ---------------------------------------------------------------------------------------------
// Foreign content.

void MarkupTreeBuilder::AdjustSvgAttributes(Token& token) {
  thread_local InternedPairs<std::size(kSvgAttributeNames)> pairs(kSvgAttributeNames);
  for (MarkupAttribute& attribute : token.attributes) {
    attribute.local_name = pairs.Map(attribute.local_name);
  }
}

void MarkupTreeBuilder::AdjustMathMlAttributes(Token& token) {
  const ForeignNames& names = Names();
  for (MarkupAttribute& attribute : token.attributes) {
    // MathML has this one attribute whose spelling has a capital, so no table is needed.
    if (attribute.local_name == names.definition_url_lower) {
      attribute.local_name = names.definition_url;
    }
  }
}

void MarkupTreeBuilder::AdjustForeignAttributes(Token& token) {
  const ForeignNames& names = Names();
  for (MarkupAttribute& attribute : token.attributes) {
    for (const ForeignAttribute& foreign : names.attributes) {
      // The namespace test leaves an attribute alone that has been moved already, so a renamed one
      // is not matched a second time.
      if (attribute.local_name == foreign.qualified && attribute.ns == NS::kNone) {
        attribute.prefix = foreign.prefix;
        attribute.local_name = foreign.local_name;
        attribute.ns = foreign.ns;
        break;
      }
    }
  }
}

// Works for start tags alone; end tags are matched without regard to case and need no correction.
MarkupName MarkupTreeBuilder::AdjustSvgTagName(MarkupName name) {
  thread_local InternedPairs<std::size(kSvgTagNames)> pairs(kSvgTagNames);
  return pairs.Map(name);
}

void MarkupTreeBuilder::ProcessForeignContent(Token& token) {
  switch (token.type) {
    case kCharacterToken:
      if (IsNullRun(token)) {
        Error("unexpected-null-character");
        // Each NUL becomes one U+FFFD, so the length stays the same. That character needs 16 bits,
        // hence the false flag. frameset_ok_ is left alone, unlike for other text that is not
        // whitespace.
        std::u16string replacement(token.length, 0xFFFD);
        InsertCharacters(replacement.data(), token.length, false);
        return;
      }
      InsertCharacters(token.characters, token.length, token.fits_8bit);
      if (!IsSpaceRun(token)) frameset_ok_ = false;
      return;
    case kCommentToken:
      return InsertComment(token);
    case kDoctypeToken:
      return Error("unexpected-doctype");
    case kEndOfFileToken:
    case kUninitializedToken:
      return;
    case kStartTagToken:
    case kEndTagToken:
      break;
  }
  const ForeignNames& names = Names();
  // HTML tags that are taken as a sign that the foreign element was left unclosed. A font tag
  // counts just when it has a color, face or size attribute, since SVG has a font element of its
  // own.
  bool breakout =
      token.type == kStartTagToken &&
      (TagIn(token.tag,
             {Tag::kB,       Tag::kBig,  Tag::kBlockquote, Tag::kBody,  Tag::kBr,   Tag::kCenter,
              Tag::kCode,    Tag::kDd,   Tag::kDiv,        Tag::kDl,    Tag::kDt,   Tag::kEm,
              Tag::kEmbed,   Tag::kH1,   Tag::kH2,         Tag::kH3,    Tag::kH4,   Tag::kH5,
              Tag::kH6,      Tag::kHead, Tag::kHr,         Tag::kI,     Tag::kImg,  Tag::kLi,
              Tag::kListing, Tag::kMenu, Tag::kMeta,       Tag::kNobr,  Tag::kOl,   Tag::kP,
              Tag::kPre,     Tag::kRuby, Tag::kS,          Tag::kSmall, Tag::kSpan, Tag::kStrong,
              Tag::kStrike,  Tag::kSub,  Tag::kSup,        Tag::kTable, Tag::kTt,   Tag::kU,
              Tag::kUl,      Tag::kVar}) ||
       (token.tag == Tag::kFont && (token.FindAttribute(names.color) != nullptr ||
                                    token.FindAttribute(names.face) != nullptr ||
                                    token.FindAttribute(names.size) != nullptr)));
  bool end_breakout = IsEndOneOf(token, {Tag::kBr, Tag::kP});
  if (breakout || end_breakout) {
    Error("html-tag-in-foreign-content");
    // Pop until an HTML element or an integration point, then read the token as HTML.
    while (!stack_.empty() && stack_.back().ns != NS::kHtml &&
           !stack_.back().html_integration_point &&
           !(stack_.back().ns == NS::kMathMl &&
             TagIn(stack_.back().tag, {Tag::kMi, Tag::kMo, Tag::kMn, Tag::kMs, Tag::kMtext}))) {
      Pop();
    }
    // The mode's rules are applied directly, because the token must not come back to this method.
    return ProcessInMode(mode_, token);
  }
  if (token.type == kStartTagToken) {
    // A new element takes the namespace of the node it stands in, so content of an svg element
    // stays SVG without a declaration.
    NS ns = AdjustedCurrentNode().ns;
    if (ns == NS::kMathMl) AdjustMathMlAttributes(token);
    if (ns == NS::kSvg) {
      // The name is corrected before the tag is looked up, so the lookup sees the spelling that
      // the stack entry will carry.
      token.name = AdjustSvgTagName(token.name);
      token.tag = LookUpHtmlTag(token.name);
      AdjustSvgAttributes(token);
    }
    AdjustForeignAttributes(token);
    InsertForeignElement(token, ns);
    if (token.self_closing) {
      // A self-closing SVG script would run here; scripts come with their element class.
      Pop();
      Acknowledge(token);
    }
    return;
  }
  // An end tag: close the nearest foreign element of the same name (compared without case).
  if (stack_.empty()) return;
  size_t index = stack_.size() - 1;
  auto same_name = [&](const OpenElement& element) {
    // Interned names settle the common case at once. The folding is needed for names such as
    // foreignObject, which lie on the stack with capitals while the end tag arrives in lowercase.
    if (element.name == token.name) return true;
    const RefStringRecord* a = element.name;
    const RefStringRecord* b = token.name;
    if (a->length != b->length) return false;
    for (uint32_t i = 0; i < a->length; ++i) {
      char16_t x = a->Is8Bit() ? a->Characters8()[i] : a->Characters16()[i];
      char16_t y = b->Is8Bit() ? b->Characters8()[i] : b->Characters16()[i];
      if (x >= 'A' && x <= 'Z') x = static_cast<char16_t>(x + 32);
      if (y >= 'A' && y <= 'Z') y = static_cast<char16_t>(y + 32);
      if (x != y) return false;
    }
    return true;
  };
  if (!same_name(stack_[index])) Error("unexpected-end-tag-in-foreign-content");
  while (true) {
    // The bottom element is not closed from here; reaching it ends the search and drops the tag.
    if (index == 0) return;
    if (same_name(stack_[index])) {
      while (stack_.size() > index) Pop();
      return;
    }
    --index;
    // The search has left the foreign content, so HTML rules decide. For <div><svg></div>, the svg
    // does not match, the div is HTML, and the body rules close the div together with the svg.
    if (stack_[index].ns == NS::kHtml) return ProcessInMode(mode_, token);
  }
}

}  // namespace runtime_base
