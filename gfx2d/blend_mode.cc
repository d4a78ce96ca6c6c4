/*
 * Computes the colour of one covered pixel from premultiplied source and destination colours.
 * BlendPremul settles the coverage modes at once as weighted sums; for the others it divides out
 * alpha, blends the plain colours channel by channel or as a whole, and mixes the result back by
 * coverage. Results other than clear pass through Clamp, which keeps them valid premultiplied
 * colours. Nothing is stored between calls.
 */
#include "gfx2d/blend_mode.h"

#include <algorithm>
#include <cmath>

namespace gfx2d {
namespace {

// Separable blend functions B(cs, cd) on unpremultiplied channels.
float Separable(BlendMode mode, float s, float d) {
  switch (mode) {
    case BlendMode::kMultiply:
      return s * d;
    case BlendMode::kScreen:
      return s + d - s * d;
    case BlendMode::kOverlay:
      return d <= 0.5f ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d);
    case BlendMode::kDarken:
      return std::min(s, d);
    case BlendMode::kLighten:
      return std::max(s, d);
    case BlendMode::kColorDodge:
      // The zero test comes first, so a black destination stays black even under s = 1; the next
      // test keeps 1 - s from being zero in the division. With s = 0.5 and d = 0.25 the result is
      // 0.5.
      if (d == 0) return 0;
      if (s >= 1) return 1;
      return std::min(1.0f, d / (1 - s));
    case BlendMode::kColorBurn:
      // The mirror of the dodge: a white destination stays white even for s = 0, and the next test
      // guards the division by s.
      if (d >= 1) return 1;
      if (s <= 0) return 0;
      return 1 - std::min(1.0f, (1 - d) / s);
    case BlendMode::kHardLight:
      return s <= 0.5f ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d);
    case BlendMode::kSoftLight: {
      if (s <= 0.5f) return d - (1 - 2 * s) * d * (1 - d);
      // The two curves meet at d = 0.25, where both give 0.5, so the result has no jump there.
      float g = d <= 0.25f ? ((16 * d - 12) * d + 4) * d : std::sqrt(d);
      return d + (2 * s - 1) * (g - d);
    }
    case BlendMode::kDifference:
      return std::fabs(s - d);
    case BlendMode::kExclusion:
      return s + d - 2 * s * d;
    // BlendPremul does not come here with these modes: it returns earlier for those up to
    // kModulate and sends the last four to NonSeparable.
    case BlendMode::kClear:
    case BlendMode::kSrc:
    case BlendMode::kDst:
    case BlendMode::kSrcOver:
    case BlendMode::kDstOver:
    case BlendMode::kSrcIn:
    case BlendMode::kDstIn:
    case BlendMode::kSrcOut:
    case BlendMode::kDstOut:
    case BlendMode::kSrcATop:
    case BlendMode::kDstATop:
    case BlendMode::kXor:
    case BlendMode::kPlus:
    case BlendMode::kModulate:
    case BlendMode::kHue:
    case BlendMode::kSaturation:
    case BlendMode::kColor:
    case BlendMode::kLuminosity:
      return s;
  }
  return s;
}

struct Rgb {
  float r, g, b;
};

// The weights add up to 1, so adding the same amount to all three channels moves the luminosity by
// exactly that amount. SetLum relies on this.
float Lum(Rgb c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// Pulls an out-of-range colour towards its own grey l, which keeps the luminosity. {1.2, 0.2, 0.2}
// has l = 0.5 and x = 1.2, and becomes about {1, 0.286, 0.286}, still with luminosity 0.5.
Rgb ClipColor(Rgb c) {
  float l = Lum(c);
  float n = std::min({c.r, c.g, c.b});
  float x = std::max({c.r, c.g, c.b});
  if (n < 0)
    c = {l + (c.r - l) * l / (l - n), l + (c.g - l) * l / (l - n), l + (c.b - l) * l / (l - n)};
  if (x > 1) {
    c = {l + (c.r - l) * (1 - l) / (x - l), l + (c.g - l) * (1 - l) / (x - l),
         l + (c.b - l) * (1 - l) / (x - l)};
  }
  return c;
}

Rgb SetLum(Rgb c, float l) {
  float d = l - Lum(c);
  return ClipColor({c.r + d, c.g + d, c.b + d});
}

float Sat(Rgb c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }

Rgb SetSat(Rgb c, float s) {
  float* ch[3] = {&c.r, &c.g, &c.b};
  std::sort(ch, ch + 3, [](float* a, float* b) { return *a < *b; });
  float& mn = *ch[0];
  float& mid = *ch[1];
  float& mx = *ch[2];
  if (mx > mn) {
    // mid needs the old mx and mn, so it is set before either is overwritten.
    mid = (mid - mn) * s / (mx - mn);
    mx = s;
  } else {
    // A grey has no hue to stretch; it turns black here and SetLum lifts it back to a grey.
    mid = mx = 0;
  }
  mn = 0;
  return c;
}

// The non-separable modes (hue, saturation, colour, luminosity) on unpremultiplied colours.
Rgb NonSeparable(BlendMode mode, Rgb s, Rgb d) {
  if (mode == BlendMode::kHue) return SetLum(SetSat(s, Sat(d)), Lum(d));
  if (mode == BlendMode::kSaturation) return SetLum(SetSat(d, Sat(s)), Lum(d));
  if (mode == BlendMode::kColor) return SetLum(s, Lum(d));
  return SetLum(d, Lum(s));  // luminosity
}

FloatColor Clamp(FloatColor c) {
  // Alpha goes first because it is the upper bound for the colour channels.
  c.a = std::clamp(c.a, 0.0f, 1.0f);
  c.r = std::clamp(c.r, 0.0f, c.a);
  c.g = std::clamp(c.g, 0.0f, c.a);
  c.b = std::clamp(c.b, 0.0f, c.a);
  return c;
}

// Porter-Duff: result = s * fs + d * fd, on all four channels.
FloatColor PorterDuff(const FloatColor& s, const FloatColor& d, float fs, float fd) {
  return {s.r * fs + d.r * fd, s.g * fs + d.g * fd, s.b * fs + d.b * fd, s.a * fs + d.a * fd};
}

}  // namespace

FloatColor BlendPremul(const FloatColor& s, const FloatColor& d, BlendMode mode) {
  switch (mode) {
    case BlendMode::kClear:
      return {};
    case BlendMode::kSrc:
      return Clamp(s);
    case BlendMode::kDst:
      return Clamp(d);
    case BlendMode::kSrcOver:
      return Clamp(PorterDuff(s, d, 1, 1 - s.a));
    case BlendMode::kDstOver:
      return Clamp(PorterDuff(s, d, 1 - d.a, 1));
    case BlendMode::kSrcIn:
      return Clamp(PorterDuff(s, d, d.a, 0));
    case BlendMode::kDstIn:
      return Clamp(PorterDuff(s, d, 0, s.a));
    case BlendMode::kSrcOut:
      return Clamp(PorterDuff(s, d, 1 - d.a, 0));
    case BlendMode::kDstOut:
      return Clamp(PorterDuff(s, d, 0, 1 - s.a));
    case BlendMode::kSrcATop:
      // The alpha works out as sa × da + da × (1 - sa) = da, so the destination's coverage stays
      // as it was.
      return Clamp(PorterDuff(s, d, d.a, 1 - s.a));
    case BlendMode::kDstATop:
      return Clamp(PorterDuff(s, d, 1 - d.a, s.a));
    case BlendMode::kXor:
      return Clamp(PorterDuff(s, d, 1 - d.a, 1 - s.a));
    case BlendMode::kPlus:
      return Clamp({std::min(1.0f, s.r + d.r), std::min(1.0f, s.g + d.g), std::min(1.0f, s.b + d.b),
                    std::min(1.0f, s.a + d.a)});
    case BlendMode::kModulate:
      return Clamp({s.r * d.r, s.g * d.g, s.b * d.b, s.a * d.a});
    case BlendMode::kScreen:
    case BlendMode::kOverlay:
    case BlendMode::kDarken:
    case BlendMode::kLighten:
    case BlendMode::kColorDodge:
    case BlendMode::kColorBurn:
    case BlendMode::kHardLight:
    case BlendMode::kSoftLight:
    case BlendMode::kDifference:
    case BlendMode::kExclusion:
    case BlendMode::kMultiply:
    case BlendMode::kHue:
    case BlendMode::kSaturation:
    case BlendMode::kColor:
    case BlendMode::kLuminosity:
      break;
  }
  // The separable and non-separable modes: co = cs (1 - ad) + cd (1 - as) + as ad B(cs/as, cd/ad).
  float sa = s.a, da = d.a;
  // Alpha 0 has no colour to recover. The black put in its place does not show, since mix
  // multiplies the blended value by sa × da, which is then 0.
  Rgb su = sa > 0 ? Rgb{s.r / sa, s.g / sa, s.b / sa} : Rgb{0, 0, 0};
  Rgb du = da > 0 ? Rgb{d.r / da, d.g / da, d.b / da} : Rgb{0, 0, 0};
  Rgb b;
  // Depends on the numbering: the non-separable modes must stay together at the end of the enum.
  if (mode >= BlendMode::kHue) {
    b = NonSeparable(mode, su, du);
  } else {
    b = {Separable(mode, su.r, du.r), Separable(mode, su.g, du.g), Separable(mode, su.b, du.b)};
  }
  float ra = sa + da - sa * da;
  // sc and dc are premultiplied, bc is not. Each input shows alone where the other does not cover,
  // and the blend where both do.
  auto mix = [&](float sc, float dc, float bc) {
    return sc * (1 - da) + dc * (1 - sa) + sa * da * bc;
  };
  return Clamp({mix(s.r, d.r, b.r), mix(s.g, d.g, b.g), mix(s.b, d.b, b.b), ra});
}

bool BlendModeKeepsDestinationUnderTransparent(BlendMode mode) {
  // The modes whose result under a transparent source is not the destination itself.
  return !(mode == BlendMode::kClear || mode == BlendMode::kSrc || mode == BlendMode::kSrcIn ||
           mode == BlendMode::kDstIn || mode == BlendMode::kSrcOut || mode == BlendMode::kDstATop ||
           mode == BlendMode::kModulate);
}

const char* BlendModeName(BlendMode mode) {
  // Indexed by the enum's number, so the order here must follow BlendMode.
  static constexpr const char* kNames[] = {
      "Clear",      "Src",       "Dst",        "SrcOver",   "DstOver",    "SrcIn",
      "DstIn",      "SrcOut",    "DstOut",     "SrcATop",   "DstATop",    "Xor",
      "Plus",       "Modulate",  "Screen",     "Overlay",   "Darken",     "Lighten",
      "ColorDodge", "ColorBurn", "HardLight",  "SoftLight", "Difference", "Exclusion",
      "Multiply",   "Hue",       "Saturation", "Color",     "Luminosity"};
  int32_t index = static_cast<int32_t>(mode);
  return IsValidBlendMode(index) ? kNames[index] : "Unknown";
}

}  // namespace gfx2d
