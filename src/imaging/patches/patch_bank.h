// Made by scripts/generate-arabic-patches; do not edit.
// The reference shapes of the glyph patch classifier, a set for each question that the letter rules ask.
#pragma once

#include <span>
#include <string_view>

#include "imaging/patches/glyph_patches.h"

namespace velmora {

extern const PATCHSHAPE patches_alef[];
extern const PATCHSHAPE patches_teh_marbuta[];
extern const PATCHSHAPE patches_reh_zain[];
extern const PATCHSHAPE patches_tah_one[];
extern const PATCHSHAPE patches_lam[];
extern const PATCHSHAPE patches_dal_lam[];
extern const PATCHSHAPE patches_meem[];
extern const PATCHSHAPE patches_heh[];
extern const PATCHSHAPE patches_waw_one[];
extern const PATCHSHAPE patches_waw[];
extern const PATCHSHAPE patches_ain_one[];
extern const PATCHSHAPE patches_dal_two[];
extern const PATCHSHAPE patches_latin_w[];
extern const PATCHSHAPE patches_dot_below[];
extern const PATCHSHAPE patches_percent[];
extern const PATCHSHAPE patches_digit_eight[];
extern const PATCHSHAPE patches_latin_a_upper[];
extern const PATCHSHAPE patches_digit_six[];
extern const PATCHSHAPE patches_latin_one[];
extern const PATCHSHAPE patches_digit_seven[];
extern const PATCHSHAPE patches_latin_nuvy[];
extern const PATCHSHAPE patches_digit_four[];
extern const PATCHSHAPE patches_latin_cli[];
extern const PATCHSHAPE patches_latin_j[];
extern const PATCHSHAPE patches_latin_l[];
extern const PATCHSHAPE patches_latin_a_lower[];
extern const PATCHSHAPE patches_digits_one_seven[];
extern const PATCHSHAPE patches_latin_aden[];
extern const PATCHSHAPE patches_slash[];
extern const PATCHSHAPE patches_digit_nine[];
extern const PATCHSHAPE patches_digit_three[];
extern const PATCHSHAPE patches_lam_b[];
extern const PATCHSHAPE patches_lam_alef_maksura[];
extern const PATCHSHAPE patches_lam_alef[];
extern const PATCHSHAPE patches_feh_yeh[];
extern const PATCHSHAPE patches_qaf[];
extern const PATCHSHAPE patches_feh[];
extern const PATCHSHAPE patches_tah[];
extern const PATCHSHAPE patches_meem_lam[];
extern const PATCHSHAPE patches_seen[];
extern const PATCHSHAPE patches_reh_waw[];
extern const PATCHSHAPE patches_kaf[];
extern const PATCHSHAPE patches_yeh_hamza[];
extern const PATCHSHAPE patches_theh[];
extern const PATCHSHAPE patches_teh[];
extern const PATCHSHAPE patches_yeh_qaf[];
extern const PATCHSHAPE patches_beh_qaf[];
extern const PATCHSHAPE patches_khah[];
extern const PATCHSHAPE patches_ghain[];
extern const PATCHSHAPE patches_feh_one[];
extern const PATCHSHAPE patches_noon_seen[];
extern const PATCHSHAPE patches_teh_seen[];
extern const PATCHSHAPE patches_dal[];
extern const PATCHSHAPE patches_reh_beh[];
extern const PATCHSHAPE patches_reh[];
extern const PATCHSHAPE patches_reh_waw_b[];
extern const PATCHSHAPE patches_feh_waw[];
extern const PATCHSHAPE patches_teh_waw[];
extern const PATCHSHAPE patches_noon[];
extern const PATCHSHAPE patches_zain[];
extern const PATCHSHAPE patches_dad[];
extern const PATCHSHAPE patches_comma[];
extern const PATCHSHAPE patches_yeh[];
extern const PATCHSHAPE patches_hah_lam[];
extern const PATCHSHAPE patches_brackets[];
extern const PATCHSHAPE patches_sad[];
extern const PATCHSHAPE patches_teh_reh[];
extern const PATCHSHAPE patches_alef_alef[];
extern const PATCHSHAPE patches_meem_lam_one[];
extern const PATCHSHAPE patches_seen_two[];
extern const PATCHSHAPE patches_ain_noon[];
extern const PATCHSHAPE patches_qaf_one[];
extern const PATCHSHAPE patches_teh_thal[];
extern const PATCHSHAPE patches_box[];

struct NamedPatchSet {
  std::string_view name;
  const PATCHSHAPE* set;
};
// Every set, in the order above.
std::span<const NamedPatchSet> PatchSets();

}  // namespace velmora
