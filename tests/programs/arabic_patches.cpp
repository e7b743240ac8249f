// Writes the glyph patch bank, src/imaging/patches/patch_bank.h and patch_bank.inc: see
// scripts/generate-arabic-patches.
//
// Each set's patches are trained shapes. Its samples are the set's answers drawn in every joining context by Debian's
// Arabic fonts (the four cuts of Amiri, Noto Naskh Arabic and Noto Sans Arabic; Noto Naskh Arabic Bold is kept back
// for the tests) and Latin fonts (Liberation, DejaVu Sans, FreeFont) at several sizes, plain and a pixel bolder,
// normalised and packed by the library itself. The patches of one answer start far apart from each other and then
// settle in the middle of the samples that they stand for. A patch's limit is three quarters of the distance to the
// nearest sample of another answer, the look-alikes that the rules ask about.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "imaging/patches/glyph_patches.h"
#include "tests/support/glyph_samples.h"

namespace velmora::test {
namespace {

constexpr int kSizes[] = {26, 34, 44, 56, 72, 96};  // pixels per em
constexpr int kLargestLimit = 255;
constexpr int kSmallestLimit = 12;

const char* const kArabicFonts[] = {
    "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf",
    "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Bold.ttf",
    "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Slanted.ttf",
    "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-BoldSlanted.ttf",
    "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
};
const char* const kLatinFonts[] = {
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSerif.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
};

// One answer of a set: the code (a second letter in the high half), how many patches it gets, and, for the answers
// that stand for "none of these", what is drawn for it.
struct Answer {
  std::u16string text;
  int patches = 1;
  std::u16string drawn = {};
};
struct SetPlan {
  const char* name;
  std::vector<Answer> answers;
};

// clang-format off
const SetPlan kPlans[] = {
    {"patches_alef", {{u"\u0627", 11}}},
    {"patches_teh_marbuta", {{u"\u0629", 8}, {u"\u0642"}}},
    {"patches_reh_zain", {{u"\u0631", 3}, {u"\u0632"}}},
    {"patches_tah_one", {{u"\u0637"}}},
    {"patches_lam", {{u"\u0644", 3}}},
    {"patches_dal_lam", {{u"\u062F"}, {u"\u0644", 3}}},
    {"patches_meem", {{u"\u0645", 10}}},
    {"patches_heh", {{u"\u0647"}}},
    {"patches_waw_one", {{u"\u0648"}}},
    {"patches_waw", {{u"\u0648", 2}}},
    {"patches_ain_one", {{u"\u0639"}}},
    {"patches_dal_two", {{u"\u062F", 2}}},
    {"patches_latin_w", {{u"W"}}},
    {"patches_dot_below", {{u"\u065C", 4}}},
    {"patches_percent", {{u"\u066A", 3}}},
    {"patches_digit_eight", {{u"\u0668", 3}}},
    {"patches_latin_a_upper", {{u"A", 7}}},
    {"patches_digit_six", {{u" ", 1, u"7"}, {u"\u0666", 3}}},
    {"patches_latin_one", {{u"1", 5}}},
    {"patches_digit_seven", {{u"v"}, {u"\u0667", 2}}},
    {"patches_latin_nuvy", {{u"N"}, {u"V"}, {u"u", 3}, {u"v", 2}, {u"y"}}},
    {"patches_digit_four", {{u"\u0639"}, {u"\u0664", 7}}},
    {"patches_latin_cli", {{u"C"}, {u"L"}, {u"i"}}},
    {"patches_latin_j", {{u" ", 1, u"]"}, {u"J"}}},
    {"patches_latin_l", {{u"L", 2}}},
    {"patches_latin_a_lower", {{u"a"}}},
    {"patches_digits_one_seven", {{u"\u0661\u0667"}}},
    {"patches_latin_aden", {{u"a", 3}, {u"d", 2}, {u"e", 2}, {u"n", 3}}},
    {"patches_slash", {{u"/"}}},
    {"patches_digit_nine", {{u"\u0669", 2}}},
    {"patches_digit_three", {{u"\u0663"}}},
    {"patches_lam_b", {{u"\u0644", 3}}},
    {"patches_lam_alef_maksura", {{u"\u0644\u0649", 4}}},
    {"patches_lam_alef", {{u"\u0644\u0622"}, {u"\u0644\u0623", 2}, {u"\u0644\u0625"}, {u"\u0644\u0627", 2}}},
    {"patches_feh_yeh", {{u"\u0641\u064A"}}},
    {"patches_qaf", {{u"\u0642", 15}}},
    {"patches_feh", {{u"\u0641", 8}}},
    {"patches_tah", {{u"\u0637", 4}}},
    {"patches_meem_lam", {{u"\u0639\u0644"}, {u"\u0645\u0644", 9}}},
    {"patches_seen", {{u"\u0633", 12}}},
    {"patches_reh_waw", {{u"\u0631\u0648", 4}}},
    {"patches_kaf", {{u"\u0643", 5}}},
    {"patches_yeh_hamza", {{u"\u0626"}}},
    {"patches_theh", {{u"\u062B"}}},
    {"patches_teh", {{u"\u062A", 4}}},
    {"patches_yeh_qaf", {{u"\u064A\u0642", 3}}},
    {"patches_beh_qaf", {{u"\u0628\u0642", 2}}},
    {"patches_khah", {{u"\u062E", 8}}},
    {"patches_ghain", {{u"\u063A"}}},
    {"patches_feh_one", {{u"\u0641"}}},
    {"patches_noon_seen", {{u"\u0646\u0633"}}},
    {"patches_teh_seen", {{u"\u062A\u0633"}}},
    {"patches_dal", {{u"\u062F", 12}}},
    {"patches_reh_beh", {{u"\u0631\u0628"}}},
    {"patches_reh", {{u"\u0631", 7}}},
    {"patches_reh_waw_b", {{u"\u0631", 2}, {u"\u0648", 6}}},
    {"patches_feh_waw", {{u"\u0641\u0648", 4}}},
    {"patches_teh_waw", {{u"\u062A\u0648", 2}}},
    {"patches_noon", {{u"\u0646", 7}}},
    {"patches_zain", {{u"\u0632", 2}}},
    {"patches_dad", {{u"\u0636", 6}}},
    {"patches_comma", {{u"\u060C"}}},
    {"patches_yeh", {{u"\u064A", 4}}},
    {"patches_hah_lam", {{u"\u062E\u0644", 2}, {u"\u062C\u0644"}, {u"\u062D\u062A"}, {u"\u062D\u0644"}}},
    {"patches_brackets", {{u"("}, {u")"}, {u"[", 2}, {u"]", 5}}},
    {"patches_sad", {{u"\u0635", 10}}},
    {"patches_teh_reh", {{u"\u062A\u0631"}}},
    {"patches_alef_alef", {{u"\u0627\u0627", 3}, {u"\u0633"}}},
    {"patches_meem_lam_one", {{u"\u0645\u0644"}}},
    {"patches_seen_two", {{u"\u0633", 2}}},
    {"patches_ain_noon", {{u"\u0639\u0646"}}},
    {"patches_qaf_one", {{u"\u0642"}}},
    {"patches_teh_thal", {{u"\u062A"}, {u"\u0630"}}},
    {"patches_box", {{u"\u274F"}}},
};
// clang-format on

struct Sample {
  PIXELMAP map;
  uint32_t answer;
};

uint32_t AnswerCode(std::u16string_view text) {
  return text.size() > 1 ? uint32_t{text[0]} | uint32_t{text[1]} << 16 : uint32_t{text[0]};
}

bool IsArabic(char16_t character) { return character >= u'\u0600' && character <= u'\u06FF'; }

// Every drawing of a text: Arabic in each context that its letters allow, other characters as they are.
std::vector<PIXELMAP> Drawings(std::u16string_view text) {
  std::vector<PIXELMAP> maps;
  const bool arabic = IsArabic(text[0]);
  const auto add_one = [&](const GlyphSample& sample) {
    NormalizedGlyph buffer;
    if (sample.Empty() ||
        !NormalizePixels(sample.pixels.data(), sample.width, sample.width, sample.height, buffer.data())) {
      return;
    }
    maps.push_back(pack_pixelmap(buffer.data(), ClassDescriptor(sample.width, sample.height, 0)));
  };
  // Each drawing also a pixel bolder, as a print that spread a little.
  const auto add = [&](const GlyphSample& sample) {
    add_one(sample);
    if (sample.Empty()) return;
    GlyphSample bolder = sample;
    for (int y = 0; y < sample.height; ++y) {
      for (int x = 0; x < sample.width; ++x) {
        const auto at = [&](int dx, int dy) {
          const int u = x + dx, v = y + dy;
          return u >= 0 && v >= 0 && u < sample.width && v < sample.height && sample.pixels[v * sample.width + u];
        };
        bolder.pixels[y * sample.width + x] = at(0, 0) || at(-1, 0) || at(0, -1) || at(-1, -1);
      }
    }
    add_one(bolder);
  };
  for (const int size : kSizes) {
    if (arabic) {
      for (const char* font : kArabicFonts) {
        for (const ArabicContext context : kArabicContexts) {
          const std::u32string forms = ArabicForms(text, context);
          if (!forms.empty()) add(DrawGlyphs(font, forms, size, true));
        }
      }
    } else {
      const std::u32string characters(text.begin(), text.end());
      for (const char* font : kLatinFonts) add(DrawGlyphs(font, characters, size, false));
      // Characters that the Latin fonts lack, such as the box, come from the others.
      if (maps.empty()) add(DrawGlyphs("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", characters, size, false));
    }
  }
  return maps;
}

int Distance(const PIXELMAP& a, const PIXELMAP& b) { return PixelmapDistance(a, b.cells); }

// The patches of one answer: the most central sample, then again and again the sample farthest from those taken.
std::vector<size_t> Spread(const std::vector<PIXELMAP>& samples, int count) {
  std::vector<size_t> taken;
  if (samples.empty()) return taken;
  size_t centre = 0;
  long best = std::numeric_limits<long>::max();
  for (size_t i = 0; i < samples.size(); ++i) {
    long sum = 0;
    for (const PIXELMAP& other : samples) sum += Distance(samples[i], other);
    if (sum < best) best = sum, centre = i;
  }
  taken.push_back(centre);
  while (std::ssize(taken) < count && taken.size() < samples.size()) {
    size_t farthest = 0;
    int widest = -1;
    for (size_t i = 0; i < samples.size(); ++i) {
      int nearest = std::numeric_limits<int>::max();
      for (const size_t t : taken) nearest = std::min(nearest, Distance(samples[i], samples[t]));
      if (nearest > widest) widest = nearest, farthest = i;
    }
    if (widest == 0) break;
    taken.push_back(farthest);
  }
  // Then, a few rounds over: each sample goes to its nearest patch, and each patch moves to the sample that lies
  // nearest to all of its group, so that patches stand in the middle of the shapes that they answer for.
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::vector<size_t>> groups(taken.size());
    for (size_t i = 0; i < samples.size(); ++i) {
      size_t nearest = 0;
      for (size_t t = 1; t < taken.size(); ++t) {
        if (Distance(samples[i], samples[taken[t]]) < Distance(samples[i], samples[taken[nearest]])) nearest = t;
      }
      groups[nearest].push_back(i);
    }
    bool moved = false;
    for (size_t t = 0; t < taken.size(); ++t) {
      long best_sum = std::numeric_limits<long>::max();
      size_t best_sample = taken[t];
      for (const size_t candidate : groups[t]) {
        long sum = 0;
        for (const size_t member : groups[t]) sum += Distance(samples[candidate], samples[member]);
        if (sum < best_sum) best_sum = sum, best_sample = candidate;
      }
      moved = moved || best_sample != taken[t];
      taken[t] = best_sample;
    }
    if (!moved) break;
  }
  // Fewer distinct drawings than patches: the set repeats its shapes, so that it keeps its size.
  for (size_t i = 0; std::ssize(taken) < count; ++i) taken.push_back(taken[i]);
  return taken;
}

struct Patch {
  PIXELMAP map;
  uint32_t answer;
  int limit;
};

std::vector<Patch> Train(const SetPlan& plan, const std::vector<Sample>& everything) {
  std::vector<Patch> patches;
  for (const Answer& answer : plan.answers) {
    const std::vector<PIXELMAP> samples = Drawings(answer.drawn.empty() ? answer.text : answer.drawn);
    if (samples.empty()) {
      std::fprintf(stderr, "%s: nothing drawn for an answer\n", plan.name);
      std::exit(1);
    }
    const uint32_t code = AnswerCode(answer.text);
    const std::vector<size_t> chosen = Spread(samples, answer.patches);
    for (const size_t index : chosen) {
      const PIXELMAP& map = samples[index];
      // A patch answers only for shapes much nearer to it than any sample of another answer is: the rules act on
      // a match, and a wrong match costs a right letter.
      int look_alike = kLargestLimit;
      for (const Sample& other : everything) {
        if (other.answer == code || !patch_class_fits(other.map.descriptor, map.descriptor)) continue;
        look_alike = std::min(look_alike, Distance(other.map, map));
      }
      const int limit = std::clamp(look_alike * 3 / 4, kSmallestLimit, kLargestLimit);
      patches.push_back({map, code, limit});
    }
  }
  return patches;
}

void Write(const std::string& folder, const std::vector<std::pair<const char*, std::vector<Patch>>>& bank) {
  std::ofstream header(folder + "/patch_bank.h");
  header << "// Made by scripts/generate-arabic-patches; do not edit.\n"
            "// The reference shapes of the glyph patch classifier, a set for each question that the letter rules "
            "ask.\n#pragma once\n\n#include <span>\n#include <string_view>\n\n#include "
            "\"imaging/patches/glyph_patches.h\"\n\nnamespace velmora {\n\n";
  for (const auto& [name, patches] : bank) header << "extern const PATCHSHAPE " << name << "[];\n";
  header << "\nstruct NamedPatchSet {\n  std::string_view name;\n  const PATCHSHAPE* set;\n};\n"
            "// Every set, in the order above.\nstd::span<const NamedPatchSet> PatchSets();\n\n}  // namespace "
            "velmora\n";

  std::ofstream table(folder + "/patch_bank.inc");
  table << "// Made by scripts/generate-arabic-patches; do not edit.\n"
           "// Each patch: the cells, the class descriptor, 0, the answer, the distance limit.\n\n";
  char line[160];
  for (const auto& [name, patches] : bank) {
    table << "const PATCHSHAPE " << name << "[] = {\n";
    for (const Patch& patch : patches) {
      table << "    {{";
      for (int block = 0; block < kPatchBlocks; ++block) {
        std::snprintf(line, sizeof line, "%s0x%04X", block ? ", " : "", patch.map.cells[block]);
        table << line;
      }
      std::snprintf(line, sizeof line, "}, 0x%02X, 0, 0x%08X, %d, {}},\n", patch.map.descriptor, patch.answer,
                    patch.limit);
      table << line;
    }
    table << "    {},\n};\n";
  }
  table << "\nconst NamedPatchSet kPatchSets[] = {\n";
  for (const auto& [name, patches] : bank) table << "    {\"" << name << "\", " << name << "},\n";
  table << "};\n";
}

}  // namespace
}  // namespace velmora::test

int main(int argc, char** argv) {
  using namespace velmora::test;
  if (argc != 2) {
    std::fprintf(stderr, "usage: arabic_patches FOLDER\n");
    return 2;
  }
  // Every sample of every answer, for the limits.
  std::vector<Sample> everything;
  std::map<uint32_t, bool> drawn;
  for (const SetPlan& plan : kPlans) {
    for (const Answer& answer : plan.answers) {
      const uint32_t code = AnswerCode(answer.text);
      if (!answer.drawn.empty() || drawn[code]) continue;
      drawn[code] = true;
      for (const velmora::PIXELMAP& map : Drawings(answer.text)) everything.push_back({map, code});
    }
  }
  std::vector<std::pair<const char*, std::vector<Patch>>> bank;
  for (const SetPlan& plan : kPlans) bank.emplace_back(plan.name, Train(plan, everything));
  Write(argv[1], bank);
  std::printf("%zu sets from %zu samples\n", bank.size(), everything.size());
  return 0;
}
