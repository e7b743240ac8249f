/*
 * Moves whole pages between a page file and memory by way of CPage's own loading and closing, so
 * no lines pass through here. For reading, the page is opened on first need, kept in `page_`, and
 * given away by TakePage, after which the next header opens the file anew. For writing, the page
 * or a copy of it is opened on the target path and closed with its letters and frames switched on.
 */
#include "imagefile/formats/stored_page.h"

#include "imagefile/format_classes.h"
#include "page/images/page_geometry.h"
#include "page/page.h"
#include "support/scope_exit.h"

namespace velmora {
namespace {

// A page's constructors throw their failures.
template <class... Arguments>
RECERR MakePage(std::unique_ptr<CPage>* page, Arguments... arguments) {
  try {
    *page = std::make_unique<CPage>(arguments...);
  } catch (const RECERR code) {
    // A thrown code that is no failure would pass for success without a page, so it is replaced.
    return Failed(code) ? code : IMF_FILETYPE_ERR;
  }
  return *page ? REC_OK : MEM_NOMEMORY_ERR;
}

RECERR WriteWholePage(CPage& page, const std::string& path) {
  const bool letters = page.GetSFlags(SerializationFlag::kLetters), frames = page.GetSFlags(SerializationFlag::kFrames);
  const uint32_t changed = page.GetChanged(Changed::kAll);
  RETURN_IF_FAILED(page.OpenFile(path.c_str()));
  // Set up only once the file is open, as nothing has been altered before that. It runs after
  // CloseFile has given its result, on success and failure alike.
  const ScopeExit restore([&] {
    page.SetSFlags(SerializationFlag::kLetters, letters);
    page.SetSFlags(SerializationFlag::kFrames, frames);
    page.SetChanged(Changed::kAll, changed);
  });
  page.SetSFlags(SerializationFlag::kLetters, true);
  page.SetSFlags(SerializationFlag::kFrames, true);
  return page.CloseFile(false);
}

}  // namespace

CQVL::CQVL() { nFormat = FF_QVL; }

CQVL::~CQVL() = default;

RECERR CQVL::PagesInImage(int* count) {
  *count = 1;
  return REC_OK;
}

RECERR CQVL::LoadImageHeader(int, tagIMAGE* description) {
  constexpr bool kReadOnly = true, kLoadAll = false;
  if (!page_) RETURN_IF_FAILED(MakePage(&page_, szFileName.c_str(), kReadOnly, kLoadAll));
  ImgGetInfo(*page_, II_CURRENT, &info_);
  if (!description) return REC_OK;
  const CImage* image = page_->GetImage(II_CURRENT);
  if (!image) return API_INTERNAL_ERR;
  *description = *image;
  return REC_OK;
}

RECERR CQVL::TakePage(std::unique_ptr<CPage>* page) {
  if (!page_) RETURN_IF_FAILED(LoadImageHeader(0, nullptr));
  // The page was opened without loading everything, so the remainder must be read before the file
  // is closed.
  RETURN_IF_FAILED(page_->LoadAll());
  page_->CloseFile(true);
  *page = std::move(page_);
  nCurPage = 0;
  return REC_OK;
}

RECERR CQVL::WritePage(CPage* page) {
  if (!page) return SetError(API_PARAMETER_ERR);
  page_.reset();
  std::unique_ptr<CPage> copy;
  // A page that is already open has a file of its own, so a copy is opened on the new path
  // instead.
  if (page->IsOpened()) RETURN_IF_FAILED(MakePage(&copy, static_cast<const CPage*>(page), false));
  return WriteWholePage(copy ? *copy : *page, szFileName);
}

std::unique_ptr<CIMF> NewStoredPageFile() { return std::make_unique<CQVL>(); }

}  // namespace velmora
