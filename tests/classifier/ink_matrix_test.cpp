/*
 * Checks how a page picture becomes a grid of 15 rows by 10 columns of ink densities, and how that
 * grid picks a document class. A picture is turned into an image, normalised and counted into a
 * matrix; matrices of similar pages are gathered into templates and averaged, and a new page is
 * judged by its distances to them. Densities run from 0 for a blank cell to 1000 for a black one.
 * The class and feature texts are written, read back, then damaged so that the reader must refuse
 * them. The last test runs the whole path on drawn pages.
 */
#include "classifier/methods/image/ink_matrix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/text.h"
#include "tests/classifier/drawn_documents.h"
#include "tests/support/images.h"

namespace velmora::DC {
namespace {

// A line counts once its newline is found, so text after the last newline is dropped and a text
// that ends in one yields no empty last line. The line counts checked below rely on this.
std::vector<std::u16string> LinesOf(const std::string& text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(ToUtf16(text.substr(start, end - start)));
  return lines;
}

InkMatrix Uniform(double value) {
  InkMatrix matrix;
  matrix.fill(value);
  return matrix;
}

TEST(InkMatrix, GridCountsTheInkOfEachCell) {
  // 100 x 150 pixels: cells of 10 x 10. Cell (row 2, column 3) is half black, cell (row 7, column 0) all black,
  // and eleven cells of row 14 hold a pixel each so that the page is inked enough.
  test::Picture picture(100, 150);
  for (int y = 20; y < 30; ++y)
    for (int x = 30; x < 35; ++x) picture.At(x, y) = 0;
  for (int y = 70; y < 80; ++y)
    for (int x = 0; x < 10; ++x) picture.At(x, y) = 0;
  for (int column = 0; column < 10; ++column) picture.At(column * 10 + 5, 145) = 0;
  const ImagePtr image = test::ToImage(picture);
  // Starts from a value no density can have, so a blank cell that reads 0 afterwards was really
  // written.
  InkMatrix matrix = Uniform(-1);
  ASSERT_EQ(ComputeInkGrid(*image, matrix), REC_OK);
  // 50 of the cell's 100 pixels are black, and 50 / 100 of 1000 is 500. By the same scale a single
  // pixel gives 10.
  EXPECT_EQ(matrix[2 * kInkColumns + 3], 500);
  EXPECT_EQ(matrix[7 * kInkColumns], 1000);
  EXPECT_EQ(matrix[14 * kInkColumns + 4], 10);
  EXPECT_EQ(matrix[0], 0);
  // The half-black cell, the black one and the ten of row 14.
  EXPECT_EQ(InkedCells(matrix), 12);

  // The half-black cell is stored in millionths.
  const std::string text = InkFeatureText({matrix, {}});
  EXPECT_NE(LinesOf(text)[3].find(u"500000\t"), std::u16string::npos);
}

TEST(InkMatrix, TooEmptyPagesLeaveTheMatrixAlone) {
  test::Picture sparse(100, 150);
  for (int column = 0; column < 10; ++column) sparse.At(column * 10 + 5, 5) = 0;  // ten inked cells
  // A blank page, one with ten inked cells, where twelve were enough above, and one that is 9
  // pixels wide and so cannot fill ten columns.
  for (const test::Picture& picture : {test::Picture(100, 150), sparse, test::Picture(9, 150)}) {
    // The 7 marks the matrix: a refused page must not leave it zeroed or half counted.
    InkMatrix matrix = Uniform(7);
    EXPECT_EQ(ComputeInkGrid(*test::ToImage(picture), matrix), DC_NOFEATURES_WARN);
    EXPECT_EQ(matrix, Uniform(7));
  }
}

TEST(InkMatrix, NormalisingHalvesThePage) {
  for (int dpi : {200, 300, 350}) {
    test::PagePainter painter = test::DrawDocument(test::DocumentKind::Letter, 1, dpi);
    const ImagePtr image = test::ToImage(painter.Pixels(), 1, dpi);
    // Read before the call, because normalising resizes the image in place.
    const int width = image->Width(), height = image->Height();
    InkGeometry geometry;
    ASSERT_EQ(NormaliseInkImage(*image, geometry), REC_OK);
    EXPECT_EQ(image->Width(), width / 2);
    EXPECT_EQ(image->Height(), height / 2);
    EXPECT_EQ(geometry.imageWidth, width / 2);
    EXPECT_GT(geometry.contentWidth, 0);
    // The content box must lie inside the halved page, so it is measured in the pixels of the new
    // size and not of the old.
    EXPECT_LE(geometry.contentLeft + geometry.contentWidth, geometry.imageWidth);
  }
}

TEST(InkMatrix, DistanceOfEqualMatricesIsTheFloor) {
  const InkMatrix matrix = Uniform(300);
  // Equal cells have a term of 1.001 and not 1, so even a perfect match has a distance of about
  // 0.065. Opposite cells keep a term of 0.001, whose logarithm is -3: over 150 cells that makes
  // the 450 below, where a term of 0 would have no finite logarithm.
  EXPECT_NEAR(InkMatrixDistance(matrix, matrix), 150 * std::log10(1.001), 1e-12);
  EXPECT_NEAR(InkCellTerm(0, 1000), 0.001, 1e-12);
  // A full page against an empty one stays finite.
  EXPECT_NEAR(InkMatrixDistance(Uniform(0), Uniform(1000)), 450, 1e-9);
}

TEST(InkMatrix, DecisionShiftsUnsureAndAmbiguousDistances) {
  struct Case {
    std::vector<double> distances;
    int best;
    std::vector<double> probabilities;
  };
  // A distance d becomes (70 - d) / 62, held between 8 / 62 and 1. Close rivals move by whatever
  // brings the best to 41: 10 and 12 move by 31, while 5 and 5 move by 36, which takes the 30
  // beside them to 66 and so to the lower bound. For 35 and 60 the shift gives 45 and 70, and the
  // 70 ends at the bound too.
  const Case cases[] = {
      {{10, 12}, 0, {(70 - 41.0) / 62, (70 - 43.0) / 62}},              // close rivals: both move out by 31
      {{35, 60}, 0, {(70 - 45.0) / 62, 8 / 62.0}},                      // unsure: everything moves out by 10
      {{0.065, 20}, 0, {1.0, (70 - 20.0) / 62}},                        // a clear match
      {{100, 100}, -1, {8 / 62.0, 8 / 62.0}},                           // no templates
      {{30, 5, 5}, 1, {8 / 62.0, (70 - 41.0) / 62, (70 - 41.0) / 62}},  // the first of equals wins
  };
  for (const Case& c : cases) {
    const InkDecision decision = DecideFromInkDistances(c.distances);
    EXPECT_EQ(decision.best, c.best) << c.distances[0];
    ASSERT_EQ(decision.probabilities.size(), c.probabilities.size());
    for (size_t i = 0; i < c.probabilities.size(); ++i)
      EXPECT_NEAR(decision.probabilities[i], c.probabilities[i], 1e-12) << c.distances[0] << " " << i;
  }
}

TEST(InkMatrix, TemplatesGroupNearPagesAndSeparateFarOnes) {
  std::vector<InkTemplate> templates;
  InkMatrix text = Uniform(0);
  // Sixty cells in the first six rows; the far page further down inks the last six rows, so the
  // two share no inked cell.
  for (int i = 0; i < 60; ++i) text[i] = 400;
  EXPECT_EQ(AddToInkTemplates(templates, {text, {}}), TemplateJoin::Founded);
  InkMatrix near = text;
  near[0] = 420;
  EXPECT_EQ(AddToInkTemplates(templates, {near, {}}), TemplateJoin::Joined);
  InkMatrix other = Uniform(0);
  for (int i = 90; i < 150; ++i) other[i] = 400;
  EXPECT_EQ(AddToInkTemplates(templates, {other, {}}), TemplateJoin::Founded);
  InkMatrix sparse = Uniform(0);
  for (int i = 140; i < 150; ++i) sparse[i] = 900;
  EXPECT_EQ(AddToInkTemplates(templates, {sparse, {}}), TemplateJoin::TooEmpty);
  // The page with ten inked cells was turned away without founding a template.
  ASSERT_EQ(templates.size(), 2u);
  EXPECT_EQ(templates[0].members, 2);
  // Averaging follows once all pages are in. Cell 0 becomes (400 + 420) / 2 = 410, and cell 1,
  // equal in both members, stays 400.
  AverageInkTemplates(templates);
  EXPECT_EQ(templates[0].matrix[0], 410);
  EXPECT_EQ(templates[0].matrix[1], 400);
}

TEST(InkMatrix, ClassFileReadsBackAndRefusesACutOne) {
  InkMatrix mean = Uniform(0);
  // Steps of 6.25 are whole numbers once stored in millionths (6250), so the matrix can be
  // compared exactly after reading. The last cell is 149 * 6.25 = 931.25, still below full.
  for (int i = 0; i < kInkCells; ++i) mean[i] = i * 6.25;
  const std::vector<InkTemplate> stored = {{mean, {1, 2, 30, 40, 1240, 1754}, 3}, {Uniform(12.5), {}, 1}};
  const std::vector<std::u16string> lines = LinesOf(InkClassText(stored, 7));
  // One line with the template count and the training count, then 16 lines for a template: its
  // geometry and 15 rows.
  ASSERT_EQ(lines.size(), 1 + 2 * 16u);
  std::vector<InkTemplate> read;
  int training = 0;
  ASSERT_TRUE(ReadInkClassLines(lines, read, training));
  EXPECT_EQ(training, 7);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].matrix, mean);
  EXPECT_EQ(read[0].geometry, stored[0].geometry);
  EXPECT_EQ(read[0].members, 1);  // a stored template counts as one member
  EXPECT_FALSE(ReadInkClassLines(std::span(lines).first(lines.size() - 1), read, training));
  EXPECT_FALSE(ReadInkClassLines({}, read, training));

  std::vector<std::u16string> boasting = lines;
  // The count promises far more templates than the lines can hold, so it has to be checked against
  // them before it is believed.
  boasting[0] = u"1000000000 7";
  EXPECT_FALSE(ReadInkClassLines(boasting, read, training));
  // A count below what the file holds dropped the templates after it, a negative one all of them; a row cut short
  // read its missing cells as blank.
  for (const char16_t* count : {u"1 7", u"-1 7"}) {
    std::vector<std::u16string> understating = lines;
    understating[0] = count;
    EXPECT_FALSE(ReadInkClassLines(understating, read, training)) << ToUtf8(count);
  }
  std::vector<std::u16string> cut = lines;
  cut.back().resize(cut.back().size() / 2);
  EXPECT_FALSE(ReadInkClassLines(cut, read, training));
}

TEST(InkMatrix, FeatureFileReadsBackAndRefusesACutOne) {
  InkFeature feature{Uniform(123.456), {5, 6, 70, 80, 1240, 1754}};
  const std::vector<std::u16string> lines = LinesOf(InkFeatureText(feature));
  ASSERT_EQ(lines.size(), 16u);
  InkFeature read;
  ASSERT_TRUE(ReadInkFeatureLines(lines, read));
  EXPECT_EQ(read.geometry, feature.geometry);
  EXPECT_NEAR(read.matrix[149], 123.456, 1e-9);
  // The geometry and ten of the fifteen rows: a partly filled matrix is no feature.
  EXPECT_FALSE(ReadInkFeatureLines(std::span(lines).first(11), read));
  std::vector<std::u16string> cut = lines;
  cut.back().resize(cut.back().size() / 2);
  EXPECT_FALSE(ReadInkFeatureLines(cut, read));

  // A cell denser than full, or below empty, is no density.
  for (const char16_t* row : {u"1000001\t0", u"-5\t0"}) {
    std::vector<std::u16string> damaged = lines;
    damaged[4] = row;
    EXPECT_FALSE(ReadInkFeatureLines(damaged, read)) << ToUtf8(row);
  }
}

// The outside judge: pages of three kinds, drawn with other words, then shifted and speckled.
TEST(InkMatrix, TellsDrawnDocumentKindsApart) {
  const auto matrixOf = [](const test::Picture& picture) {
    const ImagePtr image = test::ToImage(picture, 1, 150);
    InkFeature feature;
    // EXPECT and not ASSERT, since a failing ASSERT returns without a value and this lambda
    // returns a feature. Normalising must come first: it alters the image whose cells are then
    // counted.
    EXPECT_EQ(NormaliseInkImage(*image, feature.geometry), REC_OK);
    EXPECT_EQ(ComputeInkGrid(*image, feature.matrix), REC_OK);
    return feature;
  };
  std::vector<std::vector<InkTemplate>> classes(3);
  for (int kind = 0; kind < 3; ++kind) {
    for (unsigned seed : {1u, 2u, 3u})
      AddToInkTemplates(classes[kind], matrixOf(test::DrawDocument(test::kDocumentKinds[kind], seed).Pixels()));
    AverageInkTemplates(classes[kind]);
  }
  // Points into the vector above, which must not be resized from here on. The order of the
  // pointers makes the index of the best class equal to the kind.
  const std::vector<const std::vector<InkTemplate>*> pointers = {&classes[0], &classes[1], &classes[2]};
  for (int kind = 0; kind < 3; ++kind) {
    // Seeds 40 to 42 were not used for the templates, so no training page is judged.
    const test::Picture page = test::DrawDocument(test::kDocumentKinds[kind], 40 + kind).Pixels();
    const InkDecision decision = DecideInkClass(matrixOf(test::HeldOut(page, 9, 14)).matrix, pointers);
    EXPECT_EQ(decision.best, kind);
  }
}

}  // namespace
}  // namespace velmora::DC
