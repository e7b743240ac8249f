#include "imagefile/format_classes.h"
#include "imagefile/opening.h"
#include "imagefile/pdf/pdf_file.h"
#include "support/log.h"

namespace velmora {
namespace {

using namespace std::string_view_literals;

constexpr size_t kProbedBytes = 300;

bool IsTiff(std::string_view head) {
  return head.size() >= 8 && (head.starts_with("II*\0"sv) || head.starts_with("MM\0*"sv));
}

bool IsJpeg(std::string_view head) { return head.size() >= 18 && head.starts_with("\xFF\xD8\xFF"); }

bool IsJpeg2000(std::string_view head) {
  return head.size() >= 12 && (head.starts_with("\xFF\x4F") || head.starts_with("\0\0\0\x0CjP  \r\n\x87\n"sv));
}

bool IsPcx(std::string_view head) {
  constexpr char kManufacturer = 10, kRunLengthCoded = 1;
  if (head.size() < 128 || head[0] != kManufacturer || head[2] != kRunLengthCoded) return false;
  return head[1] == 0 || (head[1] >= 2 && head[1] <= 5);
}

// A PDF file can only be opened by name. Its header need not open the file: readers take one that follows a few
// bytes of its maker's. For such a head the PDF module, which is to read the file, decides; it reads the whole file
// for that, which a file that opens with its header is spared.
RECERR ProbePdf(ByteSpan bytes, std::string_view name, bool* pdf) {
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  *pdf = !name.empty() && head.starts_with("%PDF-");
  if (*pdf || name.empty() || CPDF::IsPDF(bytes.data(), static_cast<int>(bytes.size())) != REC_OK) return REC_OK;
  const RECERR answer = CPDF::IsPDF(std::string(name).c_str());
  *pdf = answer == REC_OK;
  return answer == IMF_FILETYPE_ERR ? REC_OK : answer;
}

IMF_TYPE TypeOfHead(ByteSpan bytes, uint64_t file_size, std::string_view name, RECERR* error) {
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (IsTiff(head)) return FT_TIFF;
  if (IsBMP(bytes)) return FT_BMP;
  if (IsJpeg(head)) return FT_JPEG;
  if (IsJpeg2000(head)) return FT_JPEG2000;
  if (IsPcx(head)) return FT_PCX;
  if (IsGIF(bytes)) return FT_GIF;
  if (head.starts_with("\xB1\x68\xDE\x3A")) return FT_DCX;
  if (head.size() >= 4 && head.substr(1, 3) == "PNG") return FT_PNG;
  if (IsNIST(bytes)) return FT_NIST;
  if (IsSIM(bytes, file_size)) return FT_SIM;
  bool pdf = false;
  *error = ProbePdf(bytes, name, &pdf);
  if (pdf) return FT_PDF;
  if (Failed(*error)) return FT_NONE;
  if (head.starts_with("\x97JB2\r\n\x1A\n")) return FT_JBIG2;
  if (head.size() >= 32 && head.starts_with("EGAP\1\0\0\0"sv)) return FT_QVL;
  return FT_NONE;
}

}  // namespace

RECERR ImfDetectFormat(const File& file, IMF_TYPE* type, std::string_view name) {
  *type = FT_NONE;
  uint8_t head[kProbedBytes];
  size_t size = 0;
  if (!file.IsOpen() || Failed(file.AtOffset(0).ReadSome(head, sizeof head, &size))) {
    return SetError(IMF_READ_ERR, name);
  }
  RECERR probed = REC_OK;
  *type = TypeOfHead({head, size}, file.Size(), name, &probed);
  Trace(LogModule::kImageFile, "Format=%d", *type);
  if (Failed(probed)) return probed;
  return *type == FT_NONE ? SetError(IMF_FILETYPE_ERR, name) : REC_OK;
}

RECERR ImfDetectFormat(const std::string& path, IMF_TYPE* type) {
  *type = FT_NONE;
  File file;
  if (Failed(file.Open(path, OpenMode::kRead))) return SetError(IMF_OPEN_ERR, path);
  return ImfDetectFormat(file, type, path);
}

}  // namespace velmora
