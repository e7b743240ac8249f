/*
 * Opens image files for reading or writing behind the class that handles their type. For reading,
 * the type comes from the file's content, and the handle is given out only after its pages have
 * been counted. For writing, it comes from the format asked for, or with FF_ASFILE from the
 * existing file or its name. Both ways meet in MakeHandle, which creates the object and fills in
 * its type, name and ownership.
 */
#include "imagefile/opening.h"

#include "imagefile/format_classes.h"
#include "imagefile/formats.h"
#include "imagefile/pdf/pdf_file.h"

namespace velmora {
namespace {

std::unique_ptr<CIMF> NewFileOfType(IMF_TYPE type) {
  switch (type) {
    case FT_TIFF: return NewTiffFile();
    case FT_PCX: return NewPcxFile();
    case FT_DCX: return NewDcxFile();
    case FT_SIM: return NewSimFile();
    case FT_BMP: return NewBmpFile();
    case FT_JPEG: return NewJpegFile();
    case FT_NIST: return NewNistFile();
    case FT_PNG: return NewPngFile();
    case FT_GIF: return NewGifFile();
    case FT_JPEG2000: return NewJpeg2000File();
    case FT_QVL: return NewStoredPageFile();
    case FT_PDF: return NewPdfFile(FT_PDF);
    case FT_JBIG2: return NewJbig2File();
    // A null result is no error yet: MakeHandle turns it into the refusal its caller chose.
    default: return nullptr;
  }
}

// `refusal` is the answer for a type that has no class.
RECERR MakeHandle(IMF_TYPE type, const std::string& path, RECERR refusal, ImageFilePtr* handle) {
  // XPS pages are read only through the PDF class itself.
  if (type == FT_XPS) return SetError(IMF_FILETYPE_ERR, path);
  handle->reset(NewFileOfType(type).release());
  if (!*handle) return SetError(refusal, path);
  (*handle)->nType = type;
  (*handle)->szFileName = path;
  (*handle)->bOwnFile = !path.empty();
  return REC_OK;
}

RECERR StartReading(const File& file, const std::string& path, ImageFilePtr* opened) {
  IMF_TYPE type = FT_NONE;
  RETURN_IF_FAILED(ImfDetectFormat(file, &type, path));
  ImageFilePtr handle;
  RETURN_IF_FAILED(MakeHandle(type, path, IMF_OPERATION_ERR, &handle));
  // A page file is opened by the page that is read from it.
  if (type != FT_QVL) handle->hFile = file.AtOffset(0);
  handle->bRead = true;
  int count = 0;
  // Counting the pages shows whether the class can read the file at all. A warning still opens the
  // file and is returned to the caller, while a failure destroys the local handle and leaves
  // *opened alone.
  const RECERR result = handle->GetPageCount(&count);
  if (Failed(result)) return SetError(result, path);
  *opened = std::move(handle);
  return result;
}

RECERR FormatAsFile(const std::string& path, IMF_FORMAT* format) {
  IMF_TYPE type = FT_NONE;
  // Content goes before the name: an existing file is judged by what it holds, and if it is not
  // recognised the call fails. The name decides only when there is no file or its type gives no
  // format.
  if (FileExists(path)) RETURN_IF_FAILED(ImfDetectFormat(path, &type));
  std::optional<IMF_FORMAT> found = FormatOfType(type);
  if (!found) found = FormatOfFileName(path);
  if (!found) return SetError(IMF_FILETYPE_ERR, path);
  *format = *found;
  return REC_OK;
}

// A file that exists is never emptied here, not even when it cannot be updated.
RECERR OpenToUpdate(const std::string& path, File* file) {
  const OpenMode mode = FileExists(path) ? OpenMode::kUpdate : OpenMode::kAppend;
  if (Failed(file->Open(path, mode))) return SetError(IMF_OPERATION_ERR, path);
  // Work starts at position 0, whichever mode was used.
  file->Seek(0);
  return REC_OK;
}

}  // namespace

RECERR ImfOpenForRead(const std::string& path, ImageFilePtr* opened) {
  File file;
  if (Failed(file.Open(path, OpenMode::kRead))) return SetError(IMF_OPEN_ERR, path);
  return StartReading(file, path, opened);
}

// The empty path makes bOwnFile false, since the file belongs to the caller.
RECERR ImfOpenForRead(const File& file, ImageFilePtr* opened) { return StartReading(file, {}, opened); }

RECERR ImfOpenForWrite(const std::string& path, IMF_FORMAT format, ImageFilePtr* opened) {
  if (format == FF_ASFILE) RETURN_IF_FAILED(FormatAsFile(path, &format));
  ImageFilePtr handle;
  RETURN_IF_FAILED(MakeHandle(TypeOfFormat(format), path, IMF_FILETYPE_ERR, &handle));
  // An FF_QVL handle gets no open file here.
  if (format != FF_QVL) RETURN_IF_FAILED(OpenToUpdate(path, &handle->hFile));
  *opened = std::move(handle);
  return REC_OK;
}

RECERR ImfOpenForWrite(const File& file, IMF_FORMAT format, ImageFilePtr* opened) {
  RETURN_IF_FAILED(MakeHandle(TypeOfFormat(format), {}, IMF_FILETYPE_ERR, opened));
  (*opened)->hFile = file.AtOffset(0);
  return REC_OK;
}

}  // namespace velmora
