// The narrower page tests: auto-rotation, page parsing, language detection, image information, deskew and the text
// tests. Each writes its findings as text lines to the output name, or to standard output for "-" or none.
#pragma once

#include <velmora/barcodes.h>
#include <velmora/settings_tree.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.h"
#include "testtools/test_session.h"

namespace velmora::testtools {

RECERR AutoRotationTest(const std::string& output_name);
RECERR PageParseTest(const std::string& output_name, PhaseTime& zoning);
RECERR LanguageDetectionTest(const std::string& output_name);
RECERR ImgInfoTest(const std::string& output_name);
RECERR DeskewTest(const std::string& output_name);
RECERR TextFuncTest(const std::string& output_name);

// The name of a page orientation, indexed by rotation − 1: "UP", "RIGHT", "DOWN", "LEFT", else "UNKNOWN".
const char* OrientationName(int index);
// The script group that a detected language belongs to, as the tests print it.
const char* LanguageGroupName(int language, int second_language);
// The format name that the format enumeration gives a format code; "?" forms for codes without one.
std::string FormatName(int format);

void DumpSettingNode(FILE* stream, HSETTING node);
// "count label name name ..." of the marked types.
std::string PrintBarTypes(const char* label, const BAR_ENA& types);
// The line in visual order, or with `inverse` a displayed line in logical order.
std::u16string BidiLine(std::u16string_view line, bool inverse);

// The median of the residual slopes of the deskew test and whether it is good. Residuals of a failed measurement are
// kNoMeasurement.
struct DeskewAverage {
  int average = 0;
  bool good = false;
};
inline constexpr int kNoMeasurement = 1000;
DeskewAverage AverageResidual(std::vector<int> residuals);

}  // namespace velmora::testtools
