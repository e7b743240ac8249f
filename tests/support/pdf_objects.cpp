/*
 * Assembles a PDF in one pass, noting where each object starts so that the cross-reference table
 * fits the bytes.
 */
#include "tests/support/pdf_objects.h"

namespace velmora::test {

std::string PdfOf(const std::vector<std::string>& objects) {
  std::string pdf = "%PDF-1.4\n";
  std::string table = "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t i = 0; i < objects.size(); ++i) {
    const std::string offset = std::to_string(pdf.size());
    // Offsets need ten digits: the first object follows the nine-byte header, so its entry starts
    // 0000000009.
    table += std::string(10 - offset.size(), '0') + offset + " 00000 n \n";
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t table_offset = pdf.size();
  return pdf + table + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(table_offset) + "\n%%EOF\n";
}

}  // namespace velmora::test
