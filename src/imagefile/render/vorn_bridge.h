// The bridge to the rendering module: its manager of up to four copies, the page sink and the callbacks of each copy,
// and the jobs that the PDF file class runs on a copy.
#pragma once

#include <string>

#include "core/tunables/tunable.h"
#include "imagefile/render/multi_copy_modules.h"
#include "imagefile/render/vorn_interface.h"

namespace velmora {

class CPDF;

// The tolerance, in thousandths, within which a bitmap counts as drawn at its own size.
extern INT_THRESHOLD imf_PdfResampleLimit;

class CVornModMng : public CMultiModMng {
 public:
  CVornModMng();
  ~CVornModMng() override;

  int MaxCopies() const override;
  void StartCopy(int copy) override;
  bool CopyReady(int copy) const override;
  RECERR Unuse() override;

  // Each takes a copy index that the caller holds; an index outside the copies does nothing.
  int DllInit(int copy, const VORN_CALLBACKS* callbacks);
  void DllPassarg(int copy, const char* argument);
  int DllDo(int copy);
  void DllFree(int copy);
  void DllQuit(int copy);

 private:
  struct Entries {
    VornInitEntry init = nullptr;
    VornPassargEntry passarg = nullptr;
    VornDoEntry run = nullptr;
    VornQuitEntry quit = nullptr;
    VornFreeEntry free = nullptr;
  };
  std::array<Entries, kMaxCopies> entries_{};
  std::array<bool, kMaxCopies> initialised_{};
};

inline bool IsVornCopy(int copy) { return copy >= 0 && copy < CMultiModMng::kMaxCopies; }

CVornModMng& GetVornModMng();

// Starts the PDF module and then the rendering module.
RECERR PDFInit2();
// Shuts the rendering module down; the next job starts it again.
void QuitDerimakDll();

// Renders a page (from 0) into the document's page image and map image.
RECERR VornRenderPage(CPDF& document, int page);
// The page count of an XPS file, by UTF-8 name.
RECERR VornGetPageCount(const std::string& path, int* count);
// Lets the module free what it keeps of the document.
RECERR VornFreePdf(CPDF& document);

// The support library's plain file calls, which the outside modules may use for their files.
long ModuleReadFile(int file, void* buffer, size_t size);
long ModuleWriteFile(int file, const void* data, size_t size);
long ModuleSeekFile(int file, long offset, int origin);
long ModuleTellFile(int file);
long ModuleFileLength(int file);
int ModuleOpenFile(const char* path, int flags, int mode);
int ModuleCloseFile(int file);

// Puts the file calls into a callback block of an outside module.
template <class Block>
void SetModuleFileCalls(Block& block) {
  block.read = ModuleReadFile, block.write = ModuleWriteFile, block.lseek = ModuleSeekFile;
  block.tell = ModuleTellFile, block.filelength = ModuleFileLength;
  block.open = ModuleOpenFile, block.close = ModuleCloseFile;
}

// The tunable imf_PdfCreateMap: which map the module draws beside the page.
int PdfMapMode();

// The arguments of a render job, in the order in which they are handed over; for tests.
std::vector<std::string> VornRenderArguments(CPDF& document, int page, bool* lock_document);
// What a rendering of the page is drawn from: the arguments of its job, whichever cache of the document it uses, and
// the settings that the module and the page sink read beside them. Two renderings of equal inputs are equal.
std::vector<std::string> VornRenderInputs(CPDF& document, int page);

}  // namespace velmora
