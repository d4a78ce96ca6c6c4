// HtmlTag and MarkupNamespace: the tag names and namespaces the tree builder's rules name, as
// small numbers, and the lookup from an interned name to its number.
//
//   runtime_base::HtmlTag tag = runtime_base::LookUpHtmlTag(name);   // kUnknownTag if none
//   runtime_base::MarkupName div = runtime_base::HtmlTagName(runtime_base::HtmlTag::kDiv);
//
// The numbers are the same in every namespace (an SVG "title" and an HTML "title" are both
// kTitle); the tree builder keeps the namespace beside them. The table of names is made per
// thread on first use, since names are the thread's interned records.

#ifndef RUNTIME_BASE_MARKUP_HTML_NAMES_H_
#define RUNTIME_BASE_MARKUP_HTML_NAMES_H_

#include <stdint.h>

#include "runtime_base/markup/markup_text.h"

namespace runtime_base {

// The values run from 0 for kNone to 6 for kXmlns and fit one byte, so a zero-initialized field
// means no namespace. In HTML parsing the first three after kNone are namespaces of elements,
// while kXLink, kXml and kXmlns are those of attributes such as xlink:href, xml:lang and xmlns.
// MarkupNamespaceUri has a case for each value and no default, so a value added here needs a case
// there too; without one it falls through to the empty URI, the same answer as kNone.
enum class MarkupNamespace : uint8_t { kNone, kHtml, kSvg, kMathMl, kXLink, kXml, kXmlns };

// The namespace's URI ("" for kNone).
const char* MarkupNamespaceUri(MarkupNamespace ns);

// The one list of known tags, as X(name, text) entries for a macro the user supplies. Order gives
// the numbers: A is 1, Address 2, Div 27. An entry put in the middle shifts all that follow, so
// numbers must not be stored across builds. Names must be unique or the enum does not compile; a
// repeated text does compile, but the lookup then finds just the first of its tags. Adjacent
// literals join into one argument, so "o" "l" is "ol". Line ends need their backslash, and a
// double-slash comment inside would swallow the remaining entries.
#define KILN_HTML_TAGS(X)                                                                                                     \
  X(A, "a")                                                                                                                   \
  X(Address, "address")                                                                                                       \
  X(AnnotationXml, "annotation-xml") X(Applet, "applet") X(Area, "area") X(Article, "article") X(                             \
      Aside, "aside") X(B, "b") X(Base, "base") X(Basefont, "basefont") X(Bgsound, "bgsound")                                 \
      X(Big, "big") X(Blockquote, "blockquote") X(Body, "body") X(Br, "br") X(Button, "button") X(                            \
          Caption, "caption") X(Center, "center") X(Code, "code") X(Col, "col")                                               \
          X(Colgroup, "colgroup") X(Dd, "dd") X(Desc, "desc") X(Details, "details") X(                                        \
              Dialog, "dialog") X(Dir, "dir") X(Div, "div") X(Dl, "dl") X(Dt, "dt") X(Em, "em")                               \
              X(Embed,                                                                                                        \
                "embed") X(Fieldset,                                                                                          \
                           "fieldset") X(Figcaption,                                                                          \
                                         "figcaption") X(Figure, "figure") X(Font,                                            \
                                                                             "font") X(Footer,                                \
                                                                                       "footer")                              \
                  X(ForeignObject, "foreignObject") X(Form, "form") X(                                                        \
                      Frame,                                                                                                  \
                      "frame") X(Frameset,                                                                                    \
                                 "frameset") X(H1,                                                                            \
                                               "h1") X(H2,                                                                    \
                                                       "h2") X(H3,                                                            \
                                                               "h3") X(H4,                                                    \
                                                                       "h4") X(H5,                                            \
                                                                               "h5") X(H6, "h6")                              \
                      X(Head,                                                                                                 \
                        "h"                                                                                                   \
                        "e"                                                                                                   \
                        "a"                                                                                                   \
                        "d") X(Header,                                                                                        \
                               "header") X(Hgroup,                                                                            \
                                           "hgroup") X(Hr,                                                                    \
                                                       "hr") X(Html, "html")                                                  \
                          X(I, "i") X(Iframe, "iframe") X(Image, "image") X(Img, "img") X(                                    \
                              Input,                                                                                          \
                              "input") X(Keygen,                                                                              \
                                         "keygen") X(Li,                                                                      \
                                                     "li") X(Link, "link")                                                    \
                              X(Listing, "listing") X(Main, "main") X(Malignmark, "malignmark") X(                            \
                                  Marquee,                                                                                    \
                                  "marquee") X(Math,                                                                          \
                                               "math") X(Menu,                                                                \
                                                         "menu") X(Meta,                                                      \
                                                                   "meta") X(Mglyph,                                          \
                                                                             "mglyph") X(Mi,                                  \
                                                                                         "mi") X(Mn,                          \
                                                                                                 "mn") X(Mo,                  \
                                                                                                         "mo")                \
                                  X(Ms,                                                                                       \
                                    "ms") X(Mtext, "mtext")                                                                   \
                                      X(Nav, "nav") X(Nobr, "nobr") X(                                                        \
                                          Noembed,                                                                            \
                                          "noembed") X(Noframes,                                                              \
                                                       "noframes") X(Noscript,                                                \
                                                                     "noscript") X(Object,                                    \
                                                                                   "object") X(Ol,                            \
                                                                                               "o"                            \
                                                                                               "l") X(Optgroup,               \
                                                                                                      "optgroup") X(Option,   \
                                                                                                                    "option") \
                                          X(P, "p") X(                                                                        \
                                              Param, "param") X(Plaintext, "plaintext")                                       \
                                              X(Pre, "pre") X(Rb, "rb") X(Rp, "rp") X(Rt, "rt") X(                            \
                                                  Rtc, "rtc") X(Ruby, "ruby")                                                 \
                                                  X(S, "s") X(Script, "script") X(Search, "searc"                             \
                                                                                          "h") X(                             \
                                                      Section,                                                                \
                                                      "section") X(Select,                                                    \
                                                                   "selec"                                                    \
                                                                   "t")                                                       \
                                                      X(Small, "small") X(Source, "source") X(                                \
                                                          Span,                                                               \
                                                          "span") X(Strike, "strike")                                         \
                                                          X(Strong,                                                           \
                                                            "strong") X(Style, "style") X(Sub, "s"                            \
                                                                                               "u"                            \
                                                                                               "b")                           \
                                                              X(Summary, "summary") X(                                        \
                                                                  Sup, "sup") X(Svg, "svg")                                   \
                                                                  X(Table, "table") X(Tbody, "tbo"                            \
                                                                                             "dy") X(                         \
                                                                      Td,                                                     \
                                                                      "td") X(Template, "templat"                             \
                                                                                        "e")                                  \
                                                                      X(Textarea, "textarea")                                 \
                                                                          X(Tfoot,                                            \
                                                                            "tfoot") X(Th,                                    \
                                                                                       "th") X(Thead,                         \
                                                                                               "t"                            \
                                                                                               "h"                            \
                                                                                               "e"                            \
                                                                                               "a"                            \
                                                                                               "d")                           \
                                                                              X(Title,                                        \
                                                                                "title") X(Tr,                                \
                                                                                           "tr")                              \
                                                                                  X(Track, "trac"                             \
                                                                                           "k") X(                            \
                                                                                      Tt,                                     \
                                                                                      "tt") X(U, "u")                         \
                                                                                      X(Ul,                                   \
                                                                                        "u"                                   \
                                                                                        "l") X(Var,                           \
                                                                                               "v"                            \
                                                                                               "a"                            \
                                                                                               "r")                           \
                                                                                          X(Wbr,                              \
                                                                                            "wbr")                            \
                                                                                              X(Xmp,                          \
                                                                                                "xmp")

// Numbers the tags densely, so that arrays of kTagCount elements can be indexed by a tag directly,
// as the tables in html_names.cc are. Being a scoped enum, it does not convert to an integer by
// itself, hence the casts where it is an index. A tag's name is not always its text with a
// capital: AnnotationXml stands for "annotation-xml", whose hyphen cannot be in an identifier, and
// ForeignObject for "foreignObject", the one text with an upper-case letter, as SVG spells it.
// Going from a number to its text therefore needs HtmlTagName, not the enumerator's spelling.
enum class HtmlTag : uint16_t {
  // Zero is kept for names outside the list, so a value-initialized HtmlTag is unknown rather than
  // the first tag. LookUpHtmlTag returns it for a name it does not find, and several different
  // names can thus share this value: it cannot be turned back into a name, and HtmlTagName checks
  // against it. Two tags that both compare equal to kUnknownTag are not shown to be the same
  // element name, so code that must tell them apart has to compare the interned names.
  kUnknownTag = 0,
// Keeps the name and drops the text: X(Br, "br") becomes "kBr,". The prefix makes an identifier
// that cannot clash with a keyword or a plain word such as Base or Select. The comma is part of
// the expansion, which is why the list itself has none between its entries. The macro is undefined
// right after use, so that the header leaves just the list behind for other expansions;
// html_names.cc supplies its own macro, which keeps the text instead.
#define KILN_HTML_TAG_ENUM(name, text) k##name,
  // The list has to expand between the two fixed enumerators. Following kUnknownTag, which is 0,
  // its first entry becomes 1, and the closing kTagCount gets the number after the last tag. That
  // makes kTagCount the number of listed tags plus one for the unknown value: a list of just A and
  // Address would give 1, 2 and a count of 3. An enumerator added by hand between them would have
  // no text, and the static_assert in html_names.cc would stop the build because the array of
  // texts would be one short.
  KILN_HTML_TAGS(KILN_HTML_TAG_ENUM)
#undef KILN_HTML_TAG_ENUM
      kTagCount,
};

// The tag of an interned name (compared exactly: names arrive lower-cased), or kUnknownTag.
HtmlTag LookUpHtmlTag(MarkupName name);
// The interned name of a known tag.
MarkupName HtmlTagName(HtmlTag tag);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_MARKUP_HTML_NAMES_H_
