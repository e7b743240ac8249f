// The PDF optimiser module: rewrites a PDF file linearised, or splits it into files of limited pages and size.
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <charconv>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "imagefile/pdf/split_parts.h"
#include "imagefile/render/optimiser_interface.h"
#include "karvo/qpdf_log.h"

#define OPTIMISER_ENTRY extern "C" __attribute__((visibility("default")))

namespace velmora::pdlin {
namespace {

constexpr int kSucceeded = 0, kFailed = 1;

struct Job {
  bool linearize = false;
  SplitLimits limits;
  std::string producer;
};

bool ParseNumber(std::string_view text, auto* value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseOptions(int count, const char* const* options, Job* job) {
  for (int i = 0; i < count; ++i) {
    const std::string_view option = options[i] ? options[i] : "";
    if (option == "Linearize") {
      job->linearize = true;
    } else if (option.starts_with("SplitSize:")) {
      if (!ParseNumber(option.substr(10), &job->limits.bytes)) return false;
    } else if (option.starts_with("SplitPages:")) {
      if (!ParseNumber(option.substr(11), &job->limits.pages)) return false;
    } else if (option.starts_with("MagicComment:")) {
      job->producer = option.substr(13);
    } else {
      return false;
    }
  }
  return true;
}

std::unique_ptr<QPDF> PartOf(const std::vector<QPDFPageObjectHelper>& pages, size_t first, size_t end) {
  auto part = std::make_unique<QPDF>();
  karvo::LogToLibrary(*part);
  part->emptyPDF();
  QPDFPageDocumentHelper helper(*part);
  for (size_t i = first; i < end; ++i) helper.addPage(pages[i], false);
  return part;
}

size_t WrittenSize(QPDF& part) {
  QPDFWriter writer(part);
  writer.setOutputMemory();
  writer.write();
  return writer.getBufferSharedPointer()->getSize();
}

int Split(const char* input, const std::string& output, const Job& job) {
  QPDF source;
  karvo::LogToLibrary(source);
  source.processFile(input);
  const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(source).getAllPages();
  bool oversized = false;
  const std::vector<SplitPart> parts = PlanSplit(
      pages.size(), job.limits, [&](SplitPart part) { return WrittenSize(*PartOf(pages, part.first, part.end)); },
      &oversized);
  // The parts are read from the input while they are written: a part that would take the input's place is refused
  // before anything is written.
  for (size_t number = 1; number <= parts.size(); ++number) {
    std::error_code unknown;
    if (std::filesystem::equivalent(SplitPartName(output, static_cast<int>(number)), input, unknown)) return kFailed;
  }
  int number = 0;
  for (const SplitPart& range : parts) {
    const std::unique_ptr<QPDF> part = PartOf(pages, range.first, range.end);
    // The writer keeps the name until it writes.
    const std::string name = SplitPartName(output, ++number);
    QPDFWriter writer(*part, name.c_str());
    writer.write();
  }
  return kSucceeded;
}

int Linearize(const char* input, const char* output) {
  QPDF source;
  karvo::LogToLibrary(source);
  source.processFile(input);
  // The output is written beside itself and then replaces what was there, which may be the input.
  const std::string partial = std::string(output) + ".partial";
  try {
    {
      QPDFWriter writer(source, partial.c_str());
      writer.setLinearization(true);
      writer.write();
    }
    std::filesystem::rename(partial, output);
  } catch (...) {
    // A job that fails leaves nothing of its own behind.
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    throw;
  }
  return kSucceeded;
}

}  // namespace
}  // namespace velmora::pdlin

using namespace velmora;

OPTIMISER_ENTRY int SavePDFOpt(const PDFOPT_CALLBACKS* callbacks, const char* input, const char* output, const char*,
                               int count, const char* const* options) {
  if (!callbacks || callbacks->tag != kOptimiserInterfaceTag || !input || !output) return pdlin::kFailed;
  pdlin::Job job;
  if (!pdlin::ParseOptions(count, options, &job)) return pdlin::kFailed;
  try {
    if (job.linearize) return pdlin::Linearize(input, output);
    return pdlin::Split(input, output, job);
  } catch (...) {
    return pdlin::kFailed;
  }
}
