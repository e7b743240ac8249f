// Draws pages whose truth is known: the pixels, and every word with its box.
#pragma once

#include <velmora/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

// An 8-bit gray picture without padding; 0 is black.
struct Picture {
  Picture(int width, int height, uint8_t gray = 255)
      : width(width), height(height), pixels(static_cast<size_t>(width) * height, gray) {}

  uint8_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

  // The content of a PGM file.
  std::string AsPgm() const;

  int width;
  int height;
  std::vector<uint8_t> pixels;
};

// What a scanner does to a page. Skewed turns clockwise about the centre and keeps the size.
Picture Blurred(const Picture& picture);
Picture WithNoise(Picture picture, double deviation, unsigned seed = 1);
Picture Skewed(const Picture& picture, double degrees);
Picture TurnedRight(const Picture& picture, int quarter_turns = 1);
// What a fax or an archive scanner of half the resolution makes of a page: each pixel the mean of two by two, then
// black or white.
Picture Halved(const Picture& picture);

struct TextStyle {
  std::string font = "LiberationSerif-Regular";  // a Liberation font, or the path of any font file
  double points = 11;
  double line_spacing = 1.3;
  uint8_t gray = 0;
  int cell = 0;  // pixels from each character to the next on a grid of cells, 0 for the font's own advances
};

struct DrawnWord {
  std::string text;
  RECT box;                   // tight around the ink
  std::vector<RECT> letters;  // the same for each character
  int baseline;
  int line;  // counts the lines in the order in which they were drawn
};

// About `count` words of plain English; each seed starts elsewhere.
std::string Prose(int count, unsigned seed = 0);

class PagePainter {
 public:
  PagePainter(int width, int height, int dpi = 300) : picture_(width, height), dpi_(dpi) {}
  static PagePainter A4(int dpi = 300) { return {2480 * dpi / 300, 3508 * dpi / 300, dpi}; }

  // Draws one line of UTF-8 text that starts at `left` on `baseline`, and returns the box of its ink.
  RECT Line(int left, int baseline, std::string_view text, const TextStyle& style = {});
  int TextWidth(std::string_view text, const TextStyle& style = {}) const;

  // Wraps text into `area`, or into columns across it, until the text or the room runs out. Both return what is left
  // of the text.
  std::string Paragraph(const RECT& area, std::string_view text, const TextStyle& style = {});
  std::string Columns(const RECT& area, int count, int gutter, std::string_view text, const TextStyle& style = {});

  // A rule is a thin filled rectangle. A grid's outer rules lie inside `area`; one row and column make a frame.
  void Fill(const RECT& area, uint8_t gray = 0);
  void Grid(const RECT& area, int rows, int columns, int thickness = 3, uint8_t gray = 0);

  // A picture of smooth tones, and the same printed through a dot screen.
  void Photo(const RECT& area);
  void Halftone(const RECT& area, int period = 6);
  // A line drawing that fills `area` to its edges, as an engraving does: hatched ground, a cross-hatched disc, the
  // outlines of hills and rings, and no text.
  void LineArt(const RECT& area);

  Picture& Pixels() { return picture_; }
  const Picture& Pixels() const { return picture_; }
  int Dpi() const { return dpi_; }
  const std::vector<DrawnWord>& Words() const { return words_; }

  // The words in the order in which they were drawn, a line of the page to a line of text.
  std::string Text() const;

 private:
  Picture picture_;
  int dpi_;
  std::vector<DrawnWord> words_;
  int line_count_ = 0;
};

}  // namespace velmora::test
