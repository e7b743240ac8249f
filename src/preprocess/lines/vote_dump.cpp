/*
 * Writes the lines that enter a line vote, and those that come out of it, as XML files, and
 * formats colours as text. save_lines goes by the bits in `wanted`; WriteLines passes both ends of
 * each line through OnUnturnedPage before printing them. The sources have to be written before the
 * vote is run, because Vote uses the added lines up.
 */
#include "preprocess/lines/vote_dump.h"

#include "geometry/rect.h"
#include "image/bitmap/rotation.h"
#include "image/image.h"
#include "page/page.h"
#include "preprocess/lines/line_vote.h"
#include "support/file.h"
#include "support/format.h"
#include "support/paths.h"

namespace velmora {
namespace {

// Written for every line whatever its own colour, and as a decimal number, 16711680.
constexpr int kShownColour = 0xFF0000;

const char* StyleName(RLSTYLE style) {
  switch (style) {
    case LS_DOUBLE: return "double";
    case LS_DASHED: return "dashed";
    case LS_DOTTED: return "dotted";
    default: return "simple";
  }
}

// Left and right undo each other; any other value is returned as it is, as a half turn undoes
// itself.
IMG_ROTATE Undoing(IMG_ROTATE turn) { return turn == ROT_RIGHT ? ROT_LEFT : turn == ROT_LEFT ? ROT_RIGHT : turn; }

// A gray or colour page is given at 300 dpi.
POINT OnUnturnedPage(const CPage& page, POINT point) {
  const CImage *black_and_white = page.GetImage(II_BW), *current = page.GetImage(II_CURRENT);
  if (!black_and_white) return point;
  // The point travels as a rectangle without extent, so that the rotation of rectangles can be
  // used for it.
  RECT place = RectOfSize({}, point);
  ImgRotateRect(black_and_white->GetSize(), &place, Undoing(page.GetRotation()));
  const int dpi = black_and_white->GetResolution().cx;
  if (!current || current->GetBitsPerPixel() == 1 || dpi <= 0) return {place.left, place.top};
  // Multiplies before dividing to keep the precision of whole numbers: at 200 dpi, 101 becomes
  // 151. The horizontal resolution serves both axes.
  return {place.left * kDefaultResolution.cx / dpi, place.top * kDefaultResolution.cx / dpi};
}

void WriteLines(const std::string& path, std::span<const RLINE> lines, const CPage& page) {
  std::string text = "<?xml version=\"1.0\"?>\n<page>\n";
  for (const RLINE& line : lines) {
    const POINT start = OnUnturnedPage(page, {line.x1, line.y1}), end = OnUnturnedPage(page, {line.x2, line.y2});
    text += Format("  <rulerline l=\"%d\" t=\"%d\" r=\"%d\" b=\"%d\" style=\"%s\" width=\"%d\" color=\"%d\" />\n",
                   start.x, start.y, end.x, end.y, StyleName(line.style), int{line.width}, kShownColour);
  }
  text += "</page>\n";
  const SavedError saved;
  File file;
  if (!Failed(file.Open(path, OpenMode::kCreate))) static_cast<void>(file.Write(text));
}

}  // namespace

void save_lines(NewVote& vote, const CPage& page, const VoteDumpFiles& files) {
  // With the folder "out" and the image "scans/page7.tif", the voted lines go to page7.lnX in
  // "out".
  const std::string stem = JoinPath(files.folder, WithoutExtension(FileNameOf(files.image_path)));
  const auto write_source = [&](unsigned kind, const std::string& name, const char* extension, VoteSource source) {
    // Added only reads the vote, so source A can be written twice, under two names.
    if (files.wanted & kind) WriteLines(name.empty() ? stem + extension : name, vote.Added(source), page);
  };
  write_source(VoteDumpFiles::kSourceA, files.source_a, ".lnI", VoteSource::kA);
  write_source(VoteDumpFiles::kSourceB, files.source_b, ".lnM", VoteSource::kB);
  write_source(VoteDumpFiles::kSourceACopy, files.source_a_copy, ".lnV", VoteSource::kA);
  if (!(files.wanted & VoteDumpFiles::kVoted)) return;
  vote.Vote();
  std::vector<RLINE> lines;
  for (const VotedLine& cluster : vote.Clusters()) lines.push_back(LineOfCluster(cluster));
  WriteLines(stem + ".lnX", lines, page);
}

std::string ColourText(std::string_view prefix, COLORREF colour) {
  // The two special values are tested first, since splitting them into bytes would print them as
  // ordinary colours.
  if (colour == REC_NO_COLOR) return std::string(prefix) + "UNDEF";
  if (colour == kNoPageColor) return std::string(prefix) + "DEFAULT";
  // Red is in the lowest byte: 0x102030 gives "48,32,16".
  return std::string(prefix) + Format("%d,%d,%d", colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF);
}

}  // namespace velmora
