// IsGraphemeBreak: the boundary test between two neighbouring code points that the deletion
// commands use when they step over user-perceived characters. It follows the grapheme cluster
// rules for line ends, controls, Hangul syllables, extending and spacing marks, prepended marks
// and joiners, and adds three of the engine's own: an Other_Letter after a virama continues the
// cluster (conjuncts), a skin-tone modifier continues the emoji before it, and an emoji after a
// zero width joiner continues the sequence. Pairs of regional indicators get no rule here (the
// caller counts runs of them).
//
//   if (!engine::IsGraphemeBreak(U'e', U'\u0301')) ...   // e + combining acute: one cluster
//
// Pure; any thread.

#ifndef ENGINE_EDITING_ITERATORS_GRAPHEME_BREAK_H_
#define ENGINE_EDITING_ITERATORS_GRAPHEME_BREAK_H_

namespace engine {

// True when a cluster boundary lies between `previous` and `next`.
bool IsGraphemeBreak(char32_t previous, char32_t next);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_GRAPHEME_BREAK_H_
