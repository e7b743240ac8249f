// Filled forms as a scanner hands them over: moved, turned, a few per cent larger or smaller, noisy, at another
// resolution. The texts written into the fields are known, so both the template found and every field read are
// judged against the truth. Then pages and templates that no scanner should produce.
#include <gtest/gtest.h>
#include <velmora/forms.h>
#include <velmora/library.h>
#include <velmora/recognition.h>
#include <velmora/zone_calls.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "page/zones/zone.h"
#include "tests/forms/form_drawings.h"
#include "tests/support/edit_distance.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

// Owns the loaded array and frees it when the test body ends, which is before the fixture shuts
// down the library. Keep one owner for each array: a copy of this struct would free it a second
// time.
struct Library {
  HFORMTEMPLATE* array = nullptr;
  int length = 0;
  ~Library() {
    if (array) kRecFreeFormTemplateArray(array, length, true);
  }
};

// What happens to a form between printing and scanning. The move is made while drawing, so a later
// scale enlarges it too: dx = 40 at 1.03 ends up about 41 pixels from the unmoved place.
struct Scan {
  int dx = 0;
  int dy = 0;
  double degrees = 0;
  double scale = 1.0;  // of the printed form on the page, about the top left corner
  double noise = 0;
  bool halved = false;   // scanned at half the resolution
  bool doubled = false;  // or at twice the resolution
};

// Each source pixel becomes a block of two by two, so no detail is gained, only pixels.
test::Picture Doubled(const test::Picture& picture) {
  test::Picture doubled(picture.width * 2, picture.height * 2);
  for (int y = 0; y < doubled.height; ++y)
    for (int x = 0; x < doubled.width; ++x) doubled.At(x, y) = picture.At(x / 2, y / 2);
  return doubled;
}

// The picture enlarged by `scale` about its origin, on a page of the same size.
test::Picture ScaledAboutOrigin(const test::Picture& picture, double scale) {
  test::Picture scaled(picture.width, picture.height);
  for (int y = 0; y < scaled.height; ++y) {
    for (int x = 0; x < scaled.width; ++x) {
      // Works backwards from the target pixel, so enlarging leaves no holes: at 1.04, target
      // column 1040 reads source column 1000. Below 1.0 the right and bottom margins map outside
      // the source and keep the colour a new picture starts with.
      const int sx = static_cast<int>(x / scale), sy = static_cast<int>(y / scale);
      if (picture.Contains(sx, sy)) scaled.At(x, y) = picture.At(sx, sy);
    }
  }
  return scaled;
}

// Draws the form of `kind` filled with the texts of `copy`, then spoils it in a fixed order:
// scale, turn, noise, resolution. The tests call FillTexts with the same `copy` to get the truth,
// so both sides must use the same number.
std::unique_ptr<CPage> ScannedCopy(int kind, int copy, const Scan& scan) {
  test::DrawnForm filled = test::DrawForm(kind, scan.dx, scan.dy, test::FillTexts(copy));
  test::Picture picture = filled.painter.Pixels();
  if (scan.scale != 1.0) picture = ScaledAboutOrigin(picture, scan.scale);
  if (scan.degrees != 0) picture = test::Skewed(picture, scan.degrees);
  if (scan.noise > 0) picture = test::WithNoise(std::move(picture), scan.noise, 7 + copy);
  int dpi = filled.painter.Dpi();
  // The stated resolution changes along with the pixels, so the page keeps its physical size: 300
  // dpi becomes 150 on half as many pixels. The noise is already in the picture and is resampled
  // with the print.
  if (scan.halved) picture = test::Halved(picture), dpi /= 2;
  if (scan.doubled) picture = Doubled(picture), dpi *= 2;
  return test::PageWith(test::ToImage(picture, 1, dpi));
}

// User zones and OCR zones are numbered apart; the link between them is u_zone_ind. Gives the
// first OCR zone that came from the user zone, or -1 if there is none, which FieldText turns into
// an empty text.
int OcrZoneOf(const CPage& page, int user_zone) {
  for (int i = 0; i < page.OCRZoneCount(); ++i)
    if (page.OCRZone(i)->u_zone_ind == user_zone) return i;
  return -1;
}

// Goes from the field's name to its user zone, then to the OCR zone and its text. A name that is
// not on the page gives a marker instead of an empty string, so a template that was not applied
// can be told from a field read as empty.
std::u16string FieldText(CPage& page, const std::string& name) {
  int user_zone = -1;
  if (kRecGetNextZoneByNameU8(&page, name.c_str(), -1, &user_zone) != REC_OK) return u"<no zone>";
  const int ocr_zone = OcrZoneOf(page, user_zone);
  std::u16string read;
  WCHAR* text = nullptr;
  int length = 0;
  if (ocr_zone >= 0 && kRecGetOCRZoneTextW(0, &page, ocr_zone, &text, &length) == REC_OK && text) {
    // The text is copied by its length before the library's buffer is given back with kRecFree.
    read.assign(text, length);
    kRecFree(text);
  }
  // Spaces and line ends depend on how the reader splits the line, so they are dropped. The
  // expected text is not stripped by the callers: a space in a fill text would count as an edit.
  std::erase_if(read, [](char16_t unit) { return unit == u' ' || unit == u'\n' || unit == u'\r'; });
  return read;
}

// Gives each test a started library and a folder of its own. The usual order is SaveTemplates,
// Load, then a search on a page from ScannedCopy; a template added by the test itself must be
// saved before Load, which reads the folder once.
class ScannedForms : public testing::Test {
 protected:
  // Saves `copies` templates of each kind; the name of a template begins with its kind.
  void SaveTemplates(int copies = 1) {
    // ASSERT_ macros need a function returning void, and a failure leaves only this helper: the
    // test is marked as failed but its body carries on.
    ASSERT_TRUE(test::RunProgram("mkdir -p lib", folder_.Path()).Succeeded());
    for (int kind = 0; kind < test::kFormKinds; ++kind) {
      const std::unique_ptr<CPage> page = test::MakeTemplatePage(kind);
      for (int c = 0; c < copies; ++c) {
        // The file name without its extension comes back as the template's name, so copy 0 of a
        // kind is reported as the kind's name followed by 0. That is why the tests compare only
        // the beginning.
        const std::string path = folder_.Path("lib/" + test::FormKinds()[kind].name + std::to_string(c) + ".zon");
        ASSERT_EQ(kRecSaveFormTemplateU8(0, page.get(), path.c_str()), REC_OK);
      }
    }
  }

  void Load(Library& library) {
    ASSERT_EQ(kRecLoadFormTemplateLibraryU8(0, folder_.Path("lib").c_str(), false, &library.array, &library.length),
              REC_OK);
  }

  // Finds the best template, applies it and reads the page. The name of the template, or the failing call's code.
  static std::string MatchApplyAndRead(CPage& page, const Library& library) {
    HFORMTMPLCOLLECTION collection = nullptr;
    HMATCHINGID best = nullptr;
    int confidence = 0, matches = 0;
    RECERR result = kRecFindFormTemplateU8(0, &page, library.array, library.length, nullptr, -1, -1, &collection, &best,
                                           &confidence, &matches);
    if (result != REC_OK) {
      // A search that found nothing still hands over its collection.
      if (collection) kRecFreeFormTemplateCollection(collection);
      // The code is put into the returned text, so a test that expected a template name shows in
      // its message which step failed and how.
      return "search " + std::to_string(result);
    }
    std::string name;
    char* full = nullptr;
    if (kRecGetMatchingInfoU8(best, &full, nullptr, nullptr, nullptr) == REC_OK && full) {
      // If the name cannot be had, the result stays empty and the caller's comparison fails.
      name = full;
      kRecFree(full);
    }
    result = kRecApplyFormTemplateEx(0, &page, best);
    // `best` is used for the last time by the apply call above, so the collection can go now.
    // Freeing it before the result is checked covers both outcomes.
    kRecFreeFormTemplateCollection(collection);
    if (result != REC_OK) return "apply " + std::to_string(result);
    // Applying the template only puts its zones on the page. The texts that FieldText fetches
    // exist after this call.
    result = kRecRecognizeU8(0, &page, nullptr);
    if (result != REC_OK) return "recognise " + std::to_string(result);
    return name;
  }

  test::StartedLibrary library_;
  test::TempFolder folder_;
};

// The whole way from scan to text: the right template must be found among all kinds, its zones
// moved onto the page, and the fields read.
TEST_F(ScannedForms, EachScanFindsItsTemplateAndEveryFieldIsRead) {
  SaveTemplates();
  Library library;
  Load(library);
  // Moves reach 120 pixels, turns 1.5 degrees and scales 4 per cent either way, mixed with noise
  // and changed resolution so that the corrections have to work together.
  const Scan scans[] = {
      {.dx = 40, .dy = -30, .degrees = 0.8, .scale = 1.03},
      {.dx = -35, .dy = 45, .degrees = -0.6, .scale = 0.97, .noise = 25},
      {.dx = 20, .dy = 20, .degrees = 0.4, .scale = 1.02, .halved = true},
      {.dx = -50, .dy = -20, .degrees = -1.0, .scale = 0.98, .noise = 20, .halved = true},
      {.dx = 0, .dy = 60, .degrees = 0.0, .scale = 1.04},
      {.dx = -25, .dy = 30, .degrees = 0.5, .scale = 0.96, .doubled = true},
      {.dx = 120, .dy = 90, .degrees = -1.5, .scale = 1.02, .noise = 30},
  };
  for (int copy = 0; copy < static_cast<int>(std::size(scans)); ++copy) {
    const int kind = copy % test::kFormKinds;
    const std::unique_ptr<CPage> page = ScannedCopy(kind, copy, scans[copy]);
    const std::string found = MatchApplyAndRead(*page, library);
    // rfind from position 0 asks whether the name begins with the kind. After a failed step
    // `found` holds a text such as "search" with a code, which is printed here.
    ASSERT_EQ(found.rfind(test::FormKinds()[kind].name, 0), 0u) << "scan " << copy << ": " << found;
    const std::vector<std::string> fills = test::FillTexts(copy);
    // FillTexts and FormFields run in parallel: text f was written into field f.
    for (size_t f = 0; f < fills.size(); ++f) {
      const std::u16string truth(fills[f].begin(), fills[f].end());
      const std::u16string read = FieldText(*page, test::FormFields()[f].name);
      // At most a quarter of the letters may be wrong. A text of eight letters allows two edits,
      // one of three letters allows none. Multiplying instead of dividing avoids rounding.
      EXPECT_LE(test::EditDistance<char16_t>(read, truth) * 4, truth.size())
          << "scan " << copy << " field " << test::FormFields()[f].name << " read "
          << std::string(read.begin(), read.end());
    }
  }
}

// Checks the zones themselves, without reading any text, so a misplaced field shows up even where
// recognition would have coped with it.
TEST_F(ScannedForms, EveryFieldZoneLandsWhereTheScanMovedItsField) {
  SaveTemplates();
  Library library;
  Load(library);
  // Scans that move and scale the form without turning it: each field must be found at its drawn place moved the
  // same way, to within a hundredth of an inch (the anchors' letters, read again on a noisy scan, differ by a pixel or
  // two, and the scale found from them spreads that over the page).
  constexpr double kTolerance = 3;
  const Scan scans[] = {
      {.dx = 45, .dy = -30},
      {.dx = -30, .dy = 25, .scale = 1.03, .noise = 20},
      {.dx = 20, .dy = 40, .scale = 0.97},
      {.dx = -40, .dy = -20, .scale = 1.02, .halved = true},
      {.dx = 25, .dy = -35, .scale = 0.98, .doubled = true},
  };
  for (int copy = 0; copy < static_cast<int>(std::size(scans)); ++copy) {
    const Scan& scan = scans[copy];
    // Starts one kind further on than the reading test above, so the same scan number is tried on
    // another form.
    const int kind = (copy + 1) % test::kFormKinds;
    const std::unique_ptr<CPage> page = ScannedCopy(kind, copy, scan);
    HFORMTMPLCOLLECTION collection = nullptr;
    HMATCHINGID best = nullptr;
    int confidence = 0, matches = 0;
    ASSERT_EQ(kRecFindFormTemplateU8(0, page.get(), library.array, library.length, nullptr, -1, -1, &collection, &best,
                                     &confidence, &matches),
              REC_OK)
        << "scan " << copy;
    // The code is kept, so that the collection is freed before the assertion can leave the test.
    const RECERR applied = kRecApplyFormTemplateEx(0, page.get(), best);
    kRecFreeFormTemplateCollection(collection);
    ASSERT_EQ(applied, REC_OK) << "scan " << copy;
    const double resolution = scan.halved ? 0.5 : scan.doubled ? 2.0 : 1.0;
    // Repeats the order of ScannedCopy: move first, then scale, then resolution. An edge at 1000
    // moved by -40, at scale 1.02 and half resolution, is expected at 960 * 1.02 * 0.5 = 489.6,
    // rounded to 490.
    const auto moved = [&](int at, int by) {
      return static_cast<int>(std::lround((at + by) * scan.scale * resolution));
    };
    for (const test::FormField& field : test::FormFields()) {
      int user_zone = -1;
      ASSERT_EQ(kRecGetNextZoneByNameU8(page.get(), field.name.c_str(), -1, &user_zone), REC_OK) << field.name;
      ZONE zone;
      ASSERT_EQ(kRecGetZoneInfo(page.get(), II_CURRENT, &zone, user_zone), REC_OK);
      const RECT want = {moved(field.box.left, scan.dx), moved(field.box.top, scan.dy), moved(field.box.right, scan.dx),
                         moved(field.box.bottom, scan.dy)};
      // The allowance is a distance on paper, so it follows the resolution: 3 pixels normally, 6
      // when doubled and 1.5 when halved, which for whole pixels means 1.
      const double tolerance = kTolerance * resolution;
      EXPECT_LE(std::abs(zone.rect.left - want.left), tolerance) << "scan " << copy << " " << field.name;
      EXPECT_LE(std::abs(zone.rect.top - want.top), tolerance) << "scan " << copy << " " << field.name;
      EXPECT_LE(std::abs(zone.rect.right - want.right), tolerance) << "scan " << copy << " " << field.name;
      EXPECT_LE(std::abs(zone.rect.bottom - want.bottom), tolerance) << "scan " << copy << " " << field.name;
    }
  }
}

// The eight copies of a kind are saved from the same page and fit equally well, so which of them
// wins is left open; only the kind is checked.
TEST_F(ScannedForms, ALibraryOfManyLookAlikeTemplatesStillFindsTheRightKind) {
  constexpr int kCopies = 8;
  SaveTemplates(kCopies);
  Library library;
  Load(library);
  // Makes sure that the loader took in all the saved files; with fewer templates the search below
  // would be easier than intended.
  ASSERT_EQ(library.length, kCopies * test::kFormKinds);
  for (int kind = 0; kind < test::kFormKinds; kind += 2) {
    const std::unique_ptr<CPage> page = ScannedCopy(kind, kind, {.dx = 30, .dy = -25, .degrees = 0.5, .scale = 1.02});
    EXPECT_EQ(MatchApplyAndRead(*page, library).rfind(test::FormKinds()[kind].name, 0), 0u) << kind;
  }
}

TEST_F(ScannedForms, BlankAndBlackPagesMatchNoTemplate) {
  SaveTemplates();
  Library library;
  Load(library);
  // White and black pages offer no letters to match. The exact error is left open, but no match
  // may be counted.
  for (const uint8_t gray : {uint8_t{255}, uint8_t{0}}) {
    const test::Picture picture(test::kFormWidth, test::kFormHeight, gray);
    const std::unique_ptr<CPage> page = test::PageWith(test::ToImage(picture, 1, 300));
    HFORMTMPLCOLLECTION collection = nullptr;
    HMATCHINGID best = nullptr;
    int confidence = 0, matches = 0;
    const RECERR result = kRecFindFormTemplateU8(0, page.get(), library.array, library.length, nullptr, -1, -1,
                                                 &collection, &best, &confidence, &matches);
    // Printed as an int because a uint8_t would go to the stream as a character.
    EXPECT_NE(result, REC_OK) << int{gray};
    EXPECT_EQ(matches, 0) << int{gray};
    // As in MatchApplyAndRead, a failed search may still have handed over a collection, which the
    // caller has to free.
    if (collection) kRecFreeFormTemplateCollection(collection);
  }
}

TEST_F(ScannedForms, TemplatesWithoutAnchorsOrWithAnchorsOffThePageAreHandled) {
  // A template of fields only.
  const test::DrawnForm blank = test::DrawForm(0);
  std::unique_ptr<CPage> bare = test::PageOf(blank.painter);
  test::AddUserZone(*bare, test::FormFields()[0].box, ZT_FLOW);
  const std::string bare_path = folder_.Path("bare.zon");
  ASSERT_EQ(kRecSaveFormTemplateU8(0, bare.get(), bare_path.c_str()), REC_OK);
  HFORMTEMPLATE bare_template = nullptr;
  ASSERT_EQ(kRecLoadFormTemplateU8(0, &bare_template, bare_path.c_str()), REC_OK);

  const std::unique_ptr<CPage> page = ScannedCopy(0, 0, {.dx = 20, .dy = 10});
  HFORMTMPLCOLLECTION collection = nullptr;
  HMATCHINGID best = nullptr;
  int confidence = 0, matches = 0;
  // A single handle is passed as an array of length 1. With no anchor to look for, the template
  // cannot match, though its field lies on the same form.
  const RECERR result = kRecFindFormTemplateU8(0, page.get(), &bare_template, 1, nullptr, -1, -1, &collection, &best,
                                               &confidence, &matches);
  EXPECT_NE(result, REC_OK);
  EXPECT_EQ(matches, 0);
  if (collection) kRecFreeFormTemplateCollection(collection);
  kRecFreeFormTemplate(bare_template);

  // An anchor zone past the page's edge is refused when it is made.
  std::unique_ptr<CPage> off = test::PageOf(blank.painter);
  ASSERT_EQ(kRecInsertAnchorZone(0, off.get(), ANCHOR_CONTENT_TEXT, ANCHOR_TYPE_POSITIONAL, -1), REC_OK);
  // Starts 200 pixels right of the page's edge while its height lies within the page, so the
  // horizontal position alone must be reason enough to refuse it.
  const RECT outside = {test::kFormWidth + 200, 100, test::kFormWidth + 600, 200};
  EXPECT_NE(kRecUpdateAnchorZone(0, off.get(), II_CURRENT, &outside, -1), REC_OK);
}

// Part of the form is there, so this is not a page without matches. The search must still refuse
// it as too uncertain instead of applying a template on the evidence of what is left.
TEST_F(ScannedForms, AScanCutShortAboveTheLowerAnchorsIsRefusedAsUncertain) {
  SaveTemplates();
  Library library;
  Load(library);
  const test::DrawnForm filled = test::DrawForm(1, 10, 10, test::FillTexts(1));
  const test::Picture& whole = filled.painter.Pixels();
  // Keeps three quarters of the width and of the height, from the top left corner; what lay to the
  // right or below is lost.
  test::Picture cut(whole.width * 3 / 4, whole.height * 3 / 4);
  for (int y = 0; y < cut.height; ++y)
    for (int x = 0; x < cut.width; ++x) cut.At(x, y) = whole.At(x, y);
  const std::unique_ptr<CPage> page = test::PageWith(test::ToImage(cut, 1, 300));
  EXPECT_EQ(MatchApplyAndRead(*page, library), "search " + std::to_string(IMG_LOWCONFIDENCE_ERR));
}

// A survey: four labels near its corners and a column of check boxes, each a field of its own.
constexpr int kQuestions = 5;
constexpr int kBoxSize = 60;
constexpr int kFrame = 4;

// Boxes stand 320 pixels apart: the first spans 600..660 and the last 1880..1940, between the
// upper labels at 300 and the lower ones at 2380.
RECT BoxOf(int question) { return {1300, 600 + 320 * question, 1300 + kBoxSize, 600 + 320 * question + kBoxSize}; }
// Leaves 25 pixels round the box, so a zone placed a few pixels off still holds the whole frame.
// For question 0 that is 1275..1385 by 575..685.
RECT FieldOf(int question) {
  const RECT box = BoxOf(question);
  return {box.left - 25, box.top - 25, box.right + 25, box.bottom + 25};
}

// The painted survey with the boxes of its four labels, which the test turns into anchor zones.
struct DrawnSurvey {
  test::PagePainter painter{test::kFormWidth, test::kFormHeight};
  std::array<RECT, 4> corners{};
};

// Draws both the empty form for the template and the filled one for the scan, so the two differ
// only in the move and the ticks. An empty `ticked` means that no box is crossed.
DrawnSurvey DrawSurvey(int dx, int dy, const std::array<bool, kQuestions>& ticked) {
  DrawnSurvey survey;
  const test::TextStyle label = {.points = 16};
  survey.corners[0] = survey.painter.Line(160 + dx, 300 + dy, "SURVEY", {.points = 20});
  survey.corners[1] = survey.painter.Line(1280 + dx, 300 + dy, "Visitor Panel", label);
  survey.corners[2] = survey.painter.Line(160 + dx, 2380 + dy, "Thank you kindly", label);
  survey.corners[3] = survey.painter.Line(1280 + dx, 2380 + dy, "Office Use", label);
  static const std::array<const char*, kQuestions> questions = {"Was the staff polite?", "Was the room clean?",
                                                                "Did you wait long?", "Would you return?",
                                                                "May we write to you?"};
  for (int q = 0; q < kQuestions; ++q) {
    const RECT box = BoxOf(q);
    const RECT at = {box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
    survey.painter.Line(160 + dx, at.bottom - 15, questions[q], label);
    // The frame is four bars that lie inside the box, so its outer size stays kBoxSize.
    survey.painter.Fill({at.left, at.top, at.right, at.top + kFrame});
    survey.painter.Fill({at.left, at.bottom - kFrame, at.right, at.bottom});
    survey.painter.Fill({at.left, at.top, at.left + kFrame, at.bottom});
    survey.painter.Fill({at.right - kFrame, at.top, at.right, at.bottom});
    if (!ticked[q]) continue;
    // A cross of two thick strokes.
    for (int k = 12; k < kBoxSize - 12; ++k) {
      // A row of six-pixel squares along the diagonal. The first spans 9..15 and the last 44..50,
      // clear of the frame at 0..4 and 56..60, so the cross does not merge with it.
      survey.painter.Fill({at.left + k - 3, at.top + k - 3, at.left + k + 3, at.top + k + 3});
      // The same squares mirrored from the right edge for the second stroke.
      survey.painter.Fill({at.right - k - 3, at.top + k - 3, at.right - k + 3, at.top + k + 3});
    }
  }
  return survey;
}

// Saves a survey template beside those of the form kinds, then reads a moved, scaled, turned and
// noisy copy of it. The survey must win the search, and each box must be judged in its own field.
TEST_F(ScannedForms, TheCheckBoxesOfAScannedSurveyAreReadInTheirOwnFields) {
  SaveTemplates();
  {
    const DrawnSurvey blank = DrawSurvey(0, 0, {});
    std::unique_ptr<CPage> page = test::PageOf(blank.painter);
    for (const RECT& corner : blank.corners) {
      ASSERT_EQ(kRecInsertAnchorZone(0, page.get(), ANCHOR_CONTENT_TEXT, ANCHOR_TYPE_POSITIONAL, -1), REC_OK);
      // The anchor zone is a little larger than the label's own box, so its letters do not touch
      // the border.
      const RECT around = test::Grown(corner, 12);
      ASSERT_EQ(kRecUpdateAnchorZone(0, page.get(), II_CURRENT, &around, -1), REC_OK);
    }
    for (int q = 0; q < kQuestions; ++q) {
      ZONE zone;
      kRecInitZone(&zone);
      zone.type = ZT_FLOW;
      // The field is read as a mark instead of as letters, which is what yields "1" or "0" below.
      zone.fm = FM_OMR;
      zone.rect = FieldOf(q);
      ASSERT_EQ(kRecInsertZone(page.get(), II_CURRENT, &zone, -1), REC_OK);
      const std::u16string name = u"q" + std::u16string(1, static_cast<char16_t>(u'1' + q));
      // The zone was just added at the end, so the last index is its own. The names run from q1 to
      // q5, as the reading loop at the end asks for them.
      ASSERT_EQ(kRecSetZoneFormFieldName(page.get(), page->UserZoneCount() - 1, name.c_str()), REC_OK);
    }
    ASSERT_EQ(kRecSaveFormTemplateU8(0, page.get(), folder_.Path("lib/survey.zon").c_str()), REC_OK);
  }
  Library library;
  Load(library);
  const std::array<bool, kQuestions> ticked = {true, false, true, true, false};
  DrawnSurvey filled = DrawSurvey(35, -40, ticked);
  // Before the turn, the first box has gone from 1300..1360 to about 1362..1423, mostly outside
  // its unmoved field, which ends at 1385. The marks can only be read if the anchors carry the
  // fields along.
  test::Picture picture = ScaledAboutOrigin(filled.painter.Pixels(), 1.02);
  picture = test::WithNoise(test::Skewed(picture, 0.7), 20);
  const std::unique_ptr<CPage> page = test::PageWith(test::ToImage(picture, 1, 300));
  ASSERT_EQ(MatchApplyAndRead(*page, library), "survey");
  for (int q = 0; q < kQuestions; ++q) {
    const std::u16string read = FieldText(*page, "q" + std::to_string(q + 1));
    // Ticked and empty boxes are mixed, so a reader that gives the same answer for all of them
    // fails, as does a field that is missing.
    EXPECT_EQ(read, ticked[q] ? u"1" : u"0")
        << "question " << q + 1 << " read " << std::string(read.begin(), read.end());
  }
}

}  // namespace
}  // namespace velmora
