#include "imaging/despeckle/pipeline.h"

#include <algorithm>
#include <vector>

#include "image/combine/bitmap_logic.h"
#include "image/components/segmentation.h"
#include "image/image_rows.h"
#include "imaging/bwres/low_resolution.h"
#include "imaging/despeckle/broken_strokes.h"
#include "imaging/despeckle/checker_discs.h"
#include "imaging/despeckle/dark_screens.h"
#include "imaging/despeckle/despeckle.h"
#include "imaging/despeckle/despeckle_settings.h"
#include "imaging/despeckle/detectors.h"
#include "imaging/despeckle/dotted_rules.h"
#include "imaging/despeckle/halftone.h"
#include "imaging/despeckle/large_noise.h"
#include "imaging/despeckle/level_filters.h"
#include "imaging/despeckle/noise_grid.h"
#include "imaging/despeckle/ports.h"
#include "imaging/despeckle/row_doubling.h"
#include "imaging/despeckle/small_noise.h"
#include "imaging/despeckle/three_way_map.h"
#include "imaging/despeckle/tint_areas.h"
#include "imaging/despeckle/work_images.h"
#include "imaging/filters/morphology.h"
#include "support/scope_exit.h"

namespace velmora {
namespace {

INT_THRESHOLD img_despeckle_detectsalt("img_despeckle_detectsalt", 1);
INT_THRESHOLD img_despeckle_detectlines("img_despeckle_detectlines", 1);

// The bit of img_resenh_ena that lets a halftone page be enlarged.
constexpr int kEnlargeHalftone = 4;

bool MayEnlarge(const CImage& image, IMG_RESENH wish) {
  const bool wanted = wish == RE_YES || (wish != RE_NO && IsLowEvenResolution(image.GetResolution()));
  return wanted && (img_resenh_ena & kEnlargeHalftone);
}

// The side of the white specks that a screen's cells leave after the density binarization: 2 pixels at 300 dpi.
int ScreenSpeckSide(const CImage& image) {
  constexpr int kDotsPerSpeckPixel = 150, kSmallestSide = 1, kLargestSide = 3;
  return std::clamp(image.GetResolution().cx / kDotsPerSpeckPixel, kSmallestSide, kLargestSide);
}

// A dithered page is blurred back to gray and binarized anew.
RECERR DescreenPage(DESPECKLESTATE& state, bool enlarge) {
  CImage& image = *state.image;
  state.isHalftone = true;
  RETURN_IF_FAILED(DespeckleByDensity(&image, 1, enlarge, nullptr));
  // The densities of 3 x 3 pixels, thresholded by the map of 5 x 5, still show the cells of a screen where its tone
  // is near the threshold: a mesh of white specks in dark screens, which reading takes for letters, and of black ones
  // in light screens. White specks that small are no print at the page's resolution; black ones of two pixels may be
  // the specks of a broken rule or the strokes of small characters, so only single pixels go.
  RETURN_IF_FAILED(DespecklePepperSalt(&image, nullptr, kSalt, ScreenSpeckSide(image)));
  RETURN_IF_FAILED(DespecklePepperSalt(&image, nullptr, kPepper, 1));
  state.noiseMap = NewClearedImage(BlocksOf(image.GetSize()), 8, image.GetResolution());
  CImage& map = *state.noiseMap;
  ForEachCell(map.Bounds(), [&](int x, int y) { Cell(map, x, y) = kPepper1; });
  return REC_OK;
}

// A screened picture whose light parts lie among its dark ones shows the texture check no light screen, but its dark
// screens tell that the page is screened all the same. Its light parts then make wide areas of blocks that the map
// gives to the pepper filters, where dust or a stray speck marks a few blocks alone: in the wide areas only the
// lightest of them runs, so that the dots of the screen are not taken for pepper.
void LightenScreenedAreas(CImage& map) {
  constexpr int kFewestBlocks = 16;
  const auto peppered = [&](int x, int y) { return IsPepperClass(Cell(map, x, y)); };
  const ImagePtr mask = MaskWhere(map.GetSize(), peppered);
  std::vector<RECT> areas;
  ImageSegmentation(mask.get(), nullptr, [&](const ImageObject& group) {
    const RECT box = Intersection(group.box, map.Bounds());
    int count = 0;
    ForEachCell(box, [&](int x, int y) { count += peppered(x, y); });
    if (count >= kFewestBlocks) areas.push_back(box);
    return true;
  });
  for (const RECT& area : areas) {
    ForEachCell(area, [&](int x, int y) {
      if (peppered(x, y)) Cell(map, x, y) = kPepper1;
    });
  }
}

bool IsLightScreen(uint8_t kind) { return kind == kScreen || kind == kScreenNearPrint; }

// What a body of textured blocks (light screen or pepper-graded, 8-connected) is, when fewer than half of its blocks
// are light screen.
enum class TexturedBody : uint8_t {
  kLightScreen,  // mostly light screen, or no body at all
  kPlate,        // a picture wider than the neighbourhood by which a block is judged light
  kRules,        // lines, however long: screened rules and the blocks that their dots make pepper-graded along them
};

// The body that each block belongs to, in the screens' size. The texture check judges a block light by the blocks
// around it, so a picture wider than that neighbourhood, as a plate in a line screen, shows light texture only along
// its rim, where the white page around it counts, and the pepper filters wear its body away. A body that holds no
// square of that neighbourhood is no such picture: on a table printed to 1 bit its light screens are the dots of gray
// rules, which a pepper grade of the paper along them would erase.
std::vector<TexturedBody> TexturedBodies(const CImage& screens, const CImage& map) {
  const SIZE size = screens.GetSize();
  const auto index = [&](int x, int y) { return static_cast<size_t>(y) * size.cx + x; };
  const auto textured = [&](int x, int y) {
    return IsLightScreen(Cell(screens, x, y)) || IsPepperClass(Cell(map, x, y));
  };
  // The centres of the squares of the judging neighbourhood that lie wholly in textured blocks.
  const ImagePtr wide = MaskWhere(size, textured);
  ImgErosion8N(wide.get(), kScreenJudgingSide / 2);
  std::vector<bool> seen(static_cast<size_t>(size.cx) * size.cy);
  std::vector<TexturedBody> bodies(seen.size(), TexturedBody::kLightScreen);
  std::vector<POINT> body, pending;
  ForEachCell(screens.Bounds(), [&](int x, int y) {
    if (seen[index(x, y)] || !textured(x, y)) return;
    body.clear();
    pending.assign(1, POINT{x, y});
    seen[index(x, y)] = true;
    int screen_blocks = 0;
    bool holds_square = false;
    while (!pending.empty()) {
      const POINT at = pending.back();
      pending.pop_back();
      body.push_back(at);
      screen_blocks += IsLightScreen(Cell(screens, at.x, at.y));
      holds_square |= IsBlackPixel(*wide, at.x, at.y);
      ForEachCell(Intersection({at.x - 1, at.y - 1, at.x + 2, at.y + 2}, screens.Bounds()), [&](int i, int j) {
        if (seen[index(i, j)] || !textured(i, j)) return;
        seen[index(i, j)] = true;
        pending.push_back({i, j});
      });
    }
    if (2 * screen_blocks >= static_cast<int>(body.size())) return;
    for (const POINT& at : body) bodies[index(at.x, at.y)] = holds_square ? TexturedBody::kPlate : TexturedBody::kRules;
  });
  return bodies;
}

}  // namespace

// Light screen blocks keep their dots: those of a light screen are thickened, those near print left alone. The rim of a
// plate goes with its body, or it would stay as a frame of broken strokes, read as letters. The dots of screened
// rules are only smoothed lightly, as the blocks of any thin rule are: thickened, they and the letters beside them
// would swell into blots, and the pepper grade around them would erase them.
void MergeScreenBlocks(const CImage& screens, bool low_resolution, CImage& map) {
  const std::vector<TexturedBody> bodies = low_resolution ? std::vector<TexturedBody>() : TexturedBodies(screens, map);
  ForEachCell(screens.Bounds(), [&](int x, int y) {
    uint8_t& level = Cell(map, x, y);
    const uint8_t kind = Cell(screens, x, y);
    if (low_resolution) {
      level = std::min<uint8_t>(level, kPepper1);
      return;
    }
    if (!IsLightScreen(kind)) return;
    switch (bodies[static_cast<size_t>(y) * screens.GetSize().cx + x]) {
      case TexturedBody::kLightScreen: level = kind == kScreen ? kSalt3 : kSalt1; break;
      case TexturedBody::kRules: level = kPepper1; break;
      case TexturedBody::kPlate: break;
    }
  });
}

namespace {

bool IsScreenBlock(const CImage& screens, int x, int y) {
  const uint8_t kind = Cell(screens, x, y);
  return kind == kScreen || kind == kDenseScreen;
}

// The screened areas of a page, in blocks: groups of screen blocks, joined across the parts of a screened picture that
// look like print. Texture that only frays the edges of print, as in a fax, makes none.
std::vector<RECT> ScreenedAreas(const CImage& screens) {
  constexpr int kJoiningSteps = 2, kFewestScreenBlocks = 10;
  const auto screened = [&](int x, int y) { return IsScreenBlock(screens, x, y); };
  const ImagePtr mask = MaskWhere(screens.GetSize(), screened);
  for (int step = 0; step < kJoiningSteps; ++step) ImgDilatation8(mask.get());
  std::vector<RECT> areas;
  ImageSegmentation(mask.get(), nullptr, [&](const ImageObject& group) {
    const RECT box = Intersection(group.box, screens.Bounds());
    int count = 0;
    ForEachCell(box, [&](int x, int y) { count += screened(x, y); });
    if (count >= kFewestScreenBlocks) areas.push_back(box);
    return true;
  });
  return areas;
}

bool HasScreenedArea(const CImage& screens) { return !ScreenedAreas(screens).empty(); }

// Whether the light screen blocks next to print, with the other screen blocks, make a group as large as two of the
// neighbourhoods by which a block is judged a screen: a tinted sidebar or box at a low resolution, whose words leave
// its dots close to print all over. The fraying that a fax or a worn scan leaves along a word's outline makes small
// groups of such blocks, a line or two deep.
bool HasWideScreenNearPrint(const CImage& screens) {
  constexpr int kFewestBlocks = 2 * kScreenJudgingSide * kScreenJudgingSide;
  const auto screened = [&](int x, int y) { return Cell(screens, x, y) != kNoScreen; };
  const ImagePtr mask = MaskWhere(screens.GetSize(), screened);
  bool found = false;
  ImageSegmentation(mask.get(), nullptr, [&](const ImageObject& group) {
    found = CountBlack(*mask, Intersection(group.box, screens.Bounds())) >= kFewestBlocks;
    return !found;
  });
  return found;
}

// Gives `level` to the blocks of the mask whose level is from `lowest` to `highest`.
void Relevel(CImage& map, const CImage& mask, int lowest, int highest, NoiseLevel level) {
  ForEachCell(mask.Bounds(), [&](int x, int y) {
    uint8_t& own = Cell(map, x, y);
    if (own >= lowest && own <= highest && IsBlackPixel(mask, x, y)) own = level;
  });
}

// Fills the state's map. Dark screens are filled, and pepper and large specks erased, on the way. `for_lone_dots` tells
// that the page is despeckled below its resolution only for a light screen of lone dots.
RECERR FindNoise(DESPECKLESTATE& state, const CImage* screens, const std::vector<RECT>& dark_screens,
                 bool for_lone_dots, bool* found) {
  CImage& image = *state.image;
  state.noiseMap = std::make_unique<CImage>();
  CImage& map = *state.noiseMap;

  RETURN_IF_FAILED(FillDarkScreens(image, dark_screens));
  const bool smoothed = HasRepeatedRows(&image) && SmoothContourSteps(&image);
  // The finest pepper goes at once; coarser pepper is to show in the map first.
  const PepperMap pepper = MakePepperMap(image);
  if (pepper.level == 1 && !NandImgs(&image, pepper.specks.get())) return GetImgErrorCode();
  RETURN_IF_FAILED(MakeNoiseMap3Way(state, image, map, found));
  *found |= smoothed || !dark_screens.empty();

  const bool large_noise = (pepper.level > 2 || sts_ImgDespeckleLargeNoise) && !img_despeckle_period;
  // Lines only spare blocks that have a level.
  const ImagePtr lines = img_despeckle_detectlines && (*found || large_noise || screens) ? MakeLineMap(image) : nullptr;
  if (large_noise) RETURN_IF_FAILED(MakeLargeNoiseMap(&image, &map, found));
  if (pepper.level >= 2 && !NandImgs(&image, pepper.specks.get())) return GetImgErrorCode();

  const bool low_resolution = IsLowEvenResolution(image.GetResolution());
  if (screens) {
    MergeScreenBlocks(*screens, low_resolution, map);
  } else if (low_resolution && !dark_screens.empty()) {
    LightenScreenedAreas(map);
  } else if (low_resolution && for_lone_dots) {
    // Light smoothing takes the lone dots; the heavier filters would also wear away print that the screen's beat
    // or a dither made ragged.
    ForEachCell(map.Bounds(), [&](int x, int y) { Cell(map, x, y) = std::min<uint8_t>(Cell(map, x, y), kPepper1); });
  }
  if (pepper.level != 0) Relevel(map, *pepper.areas, kSalt2, kSalt4, kClean);
  if (lines) Relevel(map, *lines, kPepper2, kSalt1, kPepper1);
  const bool salt = img_despeckle_detectsalt && MakeSaltMap(image, map) != 0;
  *found |= screens || salt || pepper.level != 0;
  return REC_OK;
}

RECT BlocksToPixels(const RECT& blocks) {
  return {blocks.left * kBlockSide, blocks.top * kBlockSide, blocks.right * kBlockSide, blocks.bottom * kBlockSide};
}

// The screened areas of an image in pixels, from the screen blocks that the halftone check found.
std::vector<RECT> ScreenedPixels(const CImage& image, const CImage* screens) {
  std::vector<RECT> areas;
  if (!screens) return areas;
  for (const RECT& blocks : ScreenedAreas(*screens)) {
    areas.push_back(Intersection(BlocksToPixels(blocks), image.Bounds()));
  }
  return areas;
}

// The screened areas of an image in pixels that hold a screened picture: a square of the judging neighbourhood lies
// wholly in their screen blocks. The dotted gray rules of a table printed to 1 bit make screened areas as wide as the
// table, but as thin lines they hold no such square, and the letters between them are print.
std::vector<RECT> ScreenedPictures(const CImage& image, const CImage* screens) {
  std::vector<RECT> areas;
  if (!screens) return areas;
  const ImagePtr bodies = MaskWhere(screens->GetSize(), [&](int x, int y) { return IsScreenBlock(*screens, x, y); });
  ImgErosion8N(bodies.get(), kScreenJudgingSide / 2);
  for (const RECT& blocks : ScreenedAreas(*screens)) {
    if (CountBlack(*bodies, blocks) == 0) continue;
    areas.push_back(Intersection(BlocksToPixels(blocks), image.Bounds()));
  }
  return areas;
}

// Whether a screened area, in pixels, spans the neighbourhood by whose texture a block is judged a screen both ways.
// Thin print binarized by one threshold, as the figures of a table in light strokes, shows a screen's texture over a
// word or two, and a group of such blocks stays smaller than that neighbourhood; a printed screen spans it.
bool SpansJudgingSquare(const RECT& area) {
  constexpr int kJudgingSide = kScreenJudgingSide * kBlockSide;
  return Width(area) >= kJudgingSide && Height(area) >= kJudgingSide;
}

// The rules that frame a tint or part its rows, which the density of the dots beside them wears into dashes: runs of
// black pixels across or down that are far longer than any of a tint's or a letter's.
void KeepRulesOfTint(const CImage& original, const RECT& tint, CImage& image) {
  constexpr int kRulesPerInch = 5;  // the shortest rule: 40 pixels at 200 dpi
  const int shortest = std::max(original.GetResolution().cx / kRulesPerInch, 1);
  for (int y = tint.top; y < tint.bottom; ++y) {
    const uint8_t* row = original.Row(y);
    uint8_t* out = image.Row(y);
    for (int x = tint.left; x < tint.right;) {
      if (!IsBitSet(row, x)) {
        ++x;
        continue;
      }
      int end = x;
      while (end < tint.right && IsBitSet(row, end)) ++end;
      if (end - x >= shortest) {
        for (int at = x; at < end; ++at) SetRowBit(out, at);
      }
      x = end;
    }
  }
  for (int x = tint.left; x < tint.right; ++x) {
    for (int y = tint.top; y < tint.bottom;) {
      if (!IsBitSet(original.Row(y), x)) {
        ++y;
        continue;
      }
      int end = y;
      while (end < tint.bottom && IsBitSet(original.Row(end), x)) ++end;
      if (end - y >= shortest) {
        for (int at = y; at < end; ++at) SetRowBit(image.Row(at), x);
      }
      y = end;
    }
  }
}

// The filters leave a tenth of the blocks of a coarse screen's tint as tint, and of a fine one's an eighth to all: a
// tint of which they leave a fifth is theirs no more.
constexpr int kTintLeftShare = 5;

// A tint that the filters of its blocks leave as a lattice of dots, as those of fine screens that the pixels sample
// near their pitch, is blurred to gray from the page as it was and binarized anew, as a dithered page is. Where they
// leave less of it, a pixel that they keep black stays so only beside one that the density keeps black: the density of
// a coarse screen, whose dots the filters take, shows its beat as rings, and thins the print beside them.
RECERR DescreenTints(const CImage& original, const std::vector<TintArea>& tints, CImage& image) {
  ImagePtr descreened;
  for (const TintArea& tint : tints) {
    const std::vector<uint8_t> tinted = TintBlocksWithin(image, tint.box);
    const int left = static_cast<int>(std::count(tinted.begin(), tinted.end(), 1));
    if (left == 0) continue;
    if (!descreened) {
      // With the thresholds of the whole page, which the paper around each tint sets.
      descreened = original.Copy();
      if (!descreened) return GetImgErrorCode();
      RETURN_IF_FAILED(DespeckleByDensity(descreened.get(), 1, false, nullptr));
      RETURN_IF_FAILED(DespecklePepperSalt(descreened.get(), nullptr, kSalt, ScreenSpeckSide(image)));
      RETURN_IF_FAILED(DespecklePepperSalt(descreened.get(), nullptr, kPepper, 1));
    }
    if (kTintLeftShare * left >= tint.blocks) {
      if (!image.nsW32_CopyRect(&tint.box, descreened.get(), &tint.box)) return GetImgErrorCode();
    } else {
      const auto kept_near = [&](int x, int y) {
        for (int v = std::max(y - 1, 0); v <= std::min(y + 1, descreened->Height() - 1); ++v) {
          for (int u = std::max(x - 1, 0); u <= std::min(x + 1, descreened->Width() - 1); ++u) {
            if (IsBitSet(descreened->Row(v), u)) return true;
          }
        }
        return false;
      };
      for (int y = tint.box.top; y < tint.box.bottom; ++y) {
        uint8_t* row = image.Row(y);
        for (int x = tint.box.left; x < tint.box.right; ++x) {
          if (IsBitSet(row, x) && !kept_near(x, y)) ClearRowBit(row, x);
        }
      }
    }
    KeepRulesOfTint(original, tint.box, image);
  }
  return REC_OK;
}

}  // namespace

std::vector<RECT> PrintedScreens(const CImage& image) {
  if (image.GetBitsPerPixel() != 1) return {};
  const HalftoneFindings halftone = CheckHalftonePage(image);
  if (halftone.whole_page) return {};
  std::vector<RECT> screens = ScreenedPixels(image, halftone.screens.get());
  // A page whose screened areas are all the size of words holds no light screen: they are its print.
  if (std::ranges::none_of(screens, SpansJudgingSquare)) screens.clear();
  const ImageReadLock reading(image);
  if (!reading) return screens;
  const std::vector<RECT> dark = FindDarkScreens(image);
  screens.insert(screens.end(), dark.begin(), dark.end());
  return screens;
}

RECERR DespeckleAuto(DESPECKLESTATE& state, CImage* image, ImagePtr* noise_map, bool despeckle, bool check_halftone,
                     bool allow_res_enh) {
  noise_map->reset();
  state.despeckle = despeckle;
  state.checkHalftone = check_halftone;
  state.image = image;
  state.page = image->GetParentPage();
  const ScopeExit forget_fruitless_run([&] {
    if (*noise_map) return;
    state.image = nullptr;
    state.noiseMap.reset();
  });
  if (!RequireDepth(*image, {1})) return GetImgErrorCode();
  const DespecklePagePort::Facts page = DespeckleFactsOf(state.page);
  if (page.known_clean) return REC_OK;
  const ImageWriteLock writing(*image);
  if (!writing) return GetImgErrorCode();
  state.rotation = page.rotation;
  state.firstPass = true;

  const HalftoneFindings halftone = check_halftone ? CheckHalftonePage(*image) : HalftoneFindings();
  // Small print is despeckled by its blocks as any print is: blurred to gray, its strokes would come out twice as bold.
  const bool dithered = halftone.whole_page && !halftone.small_print;
  if (dithered) {
    // The blur takes light gray rules, which the dither broke into lone dots, below the threshold.
    const ImagePtr original = image->Copy();
    RETURN_IF_FAILED(DescreenPage(state, allow_res_enh && MayEnlarge(*image, page.enhancement)));
    if (original) DrawDitheredRules(*original, *image);
  } else {
    // Below the resolution of despeckling, a page with screens is despeckled all the same, or their dots are read
    // as letters; so is one with a light screen of lone dots, which the pepper filters take.
    const std::vector<RECT> dark_screens = FindDarkScreens(*image);
    const bool screened =
        halftone.screens && (HasScreenedArea(*halftone.screens) || HasWideScreenNearPrint(*halftone.screens));
    if (check_halftone && !despeckle && dark_screens.empty() && !screened && !halftone.lone_dot_screen) return REC_OK;
    // The discs of a fine screen's beat, which no filter below takes for specks.
    RETURN_IF_FAILED(EraseCheckerDiscs(*image));
    // The pepper step and the filters take the lone dots of light dithered rules with the specks.
    const ImagePtr original = image->Copy();
    const std::vector<TintArea> tints =
        original && halftone.screens ? TintAreas(*original, *halftone.screens) : std::vector<TintArea>();
    bool found = false;
    const bool for_lone_dots = !despeckle && halftone.lone_dot_screen;
    RETURN_IF_FAILED(FindNoise(state, halftone.screens.get(), dark_screens, for_lone_dots, &found));
    if (!found) return REC_OK;
    RETURN_IF_FAILED(FilterByNoiseMap(state));
    if (original) {
      KeepDottedRules(*original, *image);
      std::vector<RECT> screened = ScreenedPictures(*image, halftone.screens.get());
      screened.insert(screened.end(), dark_screens.begin(), dark_screens.end());
      KeepBrokenStrokes(*original, *image, screened);
      RETURN_IF_FAILED(DescreenTints(*original, tints, *image));
    }
  }
  *noise_map = HandOutNoiseMap(state);
  RecordSpeckVerdict(state.page, dithered ? SpeckVerdict::kHalftone : SpeckVerdict::kNoisy);
  return REC_OK;
}

}  // namespace velmora
