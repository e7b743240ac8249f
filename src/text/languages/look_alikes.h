// Letters of the Greek and Cyrillic scripts that look like Latin ones.
#pragma once

#include <string_view>

namespace velmora {

// The letters of a script, and at the same places the Latin ones that they resemble. The Greek P is the capital rho,
// which is drawn like it; the capital pi is not.
struct LookAlikes {
  std::u16string_view letters;
  std::u16string_view latin;
};
inline constexpr LookAlikes kGreekLookAlikes = {u"ΑΒΕΖΗΙΚΜΝΟΡΤΥΧαινορυω", u"ABEZHIKMNOPTYXaivopyw"};
inline constexpr LookAlikes kCyrillicLookAlikes = {u"АВЕКМНОРСТУХЅЈаеорсухјѕ", u"ABEKMHOPCTYXSJaeopcyxjs"};
static_assert(kGreekLookAlikes.letters.size() == kGreekLookAlikes.latin.size());
static_assert(kCyrillicLookAlikes.letters.size() == kCyrillicLookAlikes.latin.size());

}  // namespace velmora
