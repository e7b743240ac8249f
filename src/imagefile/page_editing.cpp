/*
 * Adds, replaces, copies and deletes pages of TIFF files, and rewrites a file with its pages
 * alone. New pages are first appended at the end and then moved to their place, so Insert and
 * Replace take the appending step as a function and share the rest for images and page copies.
 * Edits end by forgetting what the file object knows of its pages, because their numbers and
 * places have changed.
 */
#include "imagefile/page_editing.h"

#include "imagefile/opening.h"
#include "imagefile/saving.h"
#include "support/function_ref.h"
#include "support/paths.h"
#include "support/scope_exit.h"

namespace velmora {
namespace {

constexpr uint8_t kTiffWithoutPages[] = {'I', 'I', 42, 0, 0, 0, 0, 0};

RECERR RequireTiff(const CIMF& file) {
  return file.nType == FT_TIFF ? REC_OK : SetError(IMF_NOTSUPPORTED_ERR, file.szFileName);
}

RECERR Edited(CIMF& file, int page, RECERR result) {
  // Done after a failure as well, since an edit may have changed the file before it failed.
  file.ForgetPages();
  return Failed(result) ? SetErrorEx(result, page, file.szFileName) : result;
}

RECERR CountPages(CIMF& file, int* count) {
  RETURN_IF_FAILED(RequireTiff(file));
  *count = 0;
  // An empty file counts as one with no pages instead of being read, which would need a header.
  return file.hFile.Size() == 0 ? REC_OK : file.GetPageCount(count);
}

// A page that cannot be moved to its place does not stay at the end.
RECERR Insert(CIMF& file, int page, FunctionRef<RECERR()> append) {
  RETURN_IF_FAILED(RequireTiff(file));
  RETURN_IF_FAILED(append());
  const RECERR result = file.InsertLastPage(page);
  // The file now has a page more than the object may remember, so this must come before the
  // deletion, where -1 stands for the last page.
  file.ForgetPages();
  if (Failed(result)) file.DeletePage(-1);
  return Edited(file, page, result);
}

RECERR Replace(CIMF& file, int page, FunctionRef<RECERR()> append) {
  int count = 0;
  RETURN_IF_FAILED(CountPages(file, &count));
  // In an empty file this stays -1 and is refused below.
  if (page == -1) page = count - 1;
  if (page < 0 || page >= count) return SetErrorEx(IMF_PAGENUMBER_ERR, page, file.szFileName);
  // The new page goes in before the old one is deleted, so a failed insertion leaves the old page
  // in the file. To replace page 2, the new one becomes page 2, the old one moves to 3, and page 3
  // is deleted.
  RETURN_IF_FAILED(Insert(file, page, append));
  return ImfDeletePage(file, page + 1);
}

RECERR CopyAllPages(const std::string& from, const std::string& to) {
  ImageFilePtr source, target;
  RETURN_IF_FAILED(ImfOpenForRead(from, &source));
  int count = 0;
  RETURN_IF_FAILED(CountPages(*source, &count));
  RETURN_IF_FAILED(ImfOpenForWrite(to, FF_TIFNO, &target));
  // Without pages nothing would be appended, and the target would stay an empty file.
  if (count == 0) RETURN_IF_FAILED(target->Write(kTiffWithoutPages));
  for (int page = 0; page < count; ++page) RETURN_IF_FAILED(ImfAppendPage(*target, FF_ASFILE, *source, page));
  return Failed(target->hFile.Commit()) ? SetError(IMF_WRITE_ERR, to) : REC_OK;
}

}  // namespace

RECERR ImfAppendPage(CIMF& target, IMF_FORMAT format, CIMF& source, int source_page) {
  if (const RECERR result = source.BeginPage(source_page, nullptr); Failed(result)) {
    return SetErrorEx(result, source_page, source.szFileName);
  }
  const ScopeExit end_page([&] { source.EndPage(); });
  RETURN_IF_FAILED(RequireTiff(source));
  // The page is copied as it is coded, so the only format that can be asked for is the one it
  // already has.
  if (format != FF_ASFILE && format != source.nFormat) return SetErrorEx(IMF_NOTSUPPORTED_ERR, source_page);
  return Edited(target, source_page, target.AppendCopyOfPage(source));
}

RECERR ImfInsertPage(const CImage* image, IMF_FORMAT format, CIMF& file, int page) {
  return Insert(file, page, [&] { return ImfForceSave(file, format, image, true); });
}

RECERR ImfInsertPageCopy(CIMF& target, int page, CIMF& source, int source_page) {
  return Insert(target, page, [&] { return ImfAppendPage(target, FF_ASFILE, source, source_page); });
}

RECERR ImfUpdatePage(const CImage* image, IMF_FORMAT format, CIMF& file, int page) {
  return Replace(file, page, [&] { return ImfForceSave(file, format, image, true); });
}

RECERR ImfUpdatePageCopy(CIMF& target, int page, CIMF& source, int source_page) {
  return Replace(target, page, [&] { return ImfAppendPage(target, FF_ASFILE, source, source_page); });
}

RECERR ImfDeletePage(CIMF& file, int page) { return Edited(file, page, file.DeletePage(page)); }

RECERR PackImageFile(const std::string& path) {
  if (!FileExists(path)) return SetError(IMF_OPEN_ERR, path);
  std::string copy = path + ".imf";
  if (!IsMemoryFileName(path)) {
    const std::string_view folder = FolderOf(path);
    // The copy is made in the folder of the file itself, because a rename can replace a file
    // dependably only within one file system. A path without a folder uses the current one.
    if (Failed(ReserveTemporaryFile(folder.empty() ? "./" : folder, "imf", ".tmp", &copy))) {
      return SetError(IMF_WRITE_ERR, path);
    }
  }
  RECERR result = CopyAllPages(path, copy);
  // Both handles are gone once CopyAllPages has returned, so neither file is held open during the
  // rename. Until it succeeds, the file at path keeps its old content.
  if (!Failed(result) && Failed(RenameFile(copy, path))) result = SetError(IMF_WRITE_ERR, path);
  if (Failed(result)) {
    // Removing the copy could record an error of its own; the one that made the packing fail is
    // kept.
    const SavedError kept;
    RemoveFile(copy);
  }
  return result;
}

}  // namespace velmora
