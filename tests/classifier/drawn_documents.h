// Pages of three kinds of document (an invoice, a letter, a form), drawn with varying words, and the held-out forms
// of them that a scanner would give: shifted and speckled.
#pragma once

#include <random>
#include <string>

#include "tests/support/layouts.h"
#include "tests/support/page_painter.h"
#include "tests/support/specks.h"

namespace velmora::test {

enum class DocumentKind { Invoice, Letter, Form };
inline constexpr DocumentKind kDocumentKinds[] = {DocumentKind::Invoice, DocumentKind::Letter, DocumentKind::Form};

// Words that differ from one page of a kind to the next.
inline std::string Varied(const char* text, unsigned seed) { return std::string(text) + " " + std::to_string(seed); }

inline PagePainter DrawDocument(DocumentKind kind, unsigned seed, int dpi = 150) {
  PagePainter painter = PagePainter::A4(dpi);
  const int width = painter.Pixels().width;
  const int inch = dpi;
  const TextStyle heading = {.font = "LiberationSans-Bold", .points = 20};
  switch (kind) {
    case DocumentKind::Invoice:
      painter.Line(inch * 3 / 4, inch, "INVOICE", heading);
      painter.Paragraph({width - 3 * inch, inch / 2, width - inch / 2, 2 * inch}, Prose(20, seed));
      DrawTable(painter, {inch * 3 / 4, 3 * inch, width - inch * 3 / 4, 8 * inch}, 8, 4);
      painter.Line(width - 3 * inch, 9 * inch, Varied("Total due", seed), heading);
      break;
    case DocumentKind::Letter:
      painter.Paragraph({inch, inch, 4 * inch, 2 * inch}, Prose(15, seed));
      painter.Line(width - 3 * inch, 2 * inch + inch / 2, Varied("12 March", seed));
      painter.Paragraph({inch, 3 * inch, width - inch, 10 * inch}, Prose(600, seed + 7));
      break;
    case DocumentKind::Form:
      painter.Line(inch, inch, Varied("Application form", seed), heading);
      for (int row = 0; row < 6; ++row) {
        const int top = 2 * inch + row * inch * 5 / 4;
        painter.Line(inch, top + inch / 3, Varied("Field", seed + row));
        painter.Grid({3 * inch, top, width - inch, top + inch * 3 / 4}, 1, 8, 2);
      }
      painter.Fill({inch, 10 * inch, width - inch, 10 * inch + 4});
      break;
  }
  return painter;
}

// The page moved right and down by a few millimetres, with specks of dirt.
inline Picture HeldOut(const Picture& page, int dx, int dy, double specks = 0.0002) {
  Picture moved(page.width, page.height);
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (moved.Contains(x + dx, y + dy)) moved.At(x + dx, y + dy) = page.At(x, y);
  return WithPepper(moved, specks, 2);
}

}  // namespace velmora::test
