// The exported calls that keep pages in files.
#include <velmora/page_files.h>

#include "api/page_call.h"
#include "page/diagnostics/memory_layout.h"
#include "support/file.h"
#include "support/text.h"

using namespace velmora;

namespace {

RECERR OpenPage(const char* path, unsigned flags, HPAGE* handle) try {
  LogMemoryLayoutQVL(flags ? "Op" : "O", nullptr, path);
  *handle = new CPage(path, flags & PAGEFILE_READONLY, flags & PAGEFILE_LOADALL);
  ApiCall::Detail("hPage=%p\n", *handle);
  return *handle ? REC_OK : MEM_NOMEMORY_ERR;
} catch (const RECERR failure) {
  ApiCall::Complain("kRecOpenPageFile exception\n");
  ApiCall::Complain("recerr=%d\n", failure);
  return failure;
}

// Into the page of `*handle`, or into a new one that is handed out on success.
RECERR LoadSerializedImage(HPAGE* handle, IMAGEINDEX ii, FunctionRef<RECERR(CPage&)> load) {
  std::unique_ptr<CPage> fresh(*handle ? nullptr : new CPage);
  if (!*handle && !fresh) return MEM_NOMEMORY_ERR;
  RECERR result = PAGE_HANDLE_ERR;
  if (const CPageRef page(fresh ? fresh.get() : *handle); page) {
    result = load(*page);
    if (!Failed(result) && ii == II_BW && page->GetImage(II_CURRENT)) page->SetEnhRatePre2Ocr(false);
  }
  if (fresh && !Failed(result)) *handle = fresh.release();
  return result;
}

}  // namespace

RECERR kRecCreatePageFile(int sid, HPAGE hPage, const char* pFilename) {
  return ApiCall(sid, "sid=%i, hPage=%p, pFilename=%s", sid, hPage, pFilename).WithPage(hPage, [&](CPage& page) {
    LogMemoryLayoutQVL("Cr", &page, pFilename);
    return page.OpenFile(pFilename);
  });
}

RECERR kRecCreatePageFileW(int sid, HPAGE hPage, const WCHAR* pFilename) {
  return kRecCreatePageFile(sid, hPage, Utf8Str(pFilename));
}

RECERR kRecOpenPageFile(int sid, const char* pFilename, HPAGE* phPage) {
  return ApiCall(sid, "sid=%i, pFilename=%s, phPage=%p", sid, pFilename, phPage).Run([&] {
    return kRecOpenPageFileX(sid, pFilename, phPage, 0);
  });
}

RECERR kRecOpenPageFileX(int sid, const char* pFilename, HPAGE* phPage, unsigned flags) {
  if (phPage) *phPage = nullptr;
  return ApiCall(sid, "sid=%i, pFilename=%s, flags=%X, phPage=%p", sid, pFilename, flags, phPage)
      .NeedsLibrary()
      .Needs(phPage, "phPage")
      .Run([&] { return OpenPage(pFilename, flags, phPage); });
}

RECERR kRecOpenPageFileXW(int sid, const WCHAR* pFilename, HPAGE* phPage, unsigned flags) {
  return kRecOpenPageFileX(sid, Utf8Str(pFilename), phPage, flags);
}

RECERR kRecLoadPageFile(int sid, const char* pFilename, HPAGE* phPage) {
  RETURN_IF_FAILED(kRecOpenPageFileX(sid, pFilename, phPage, PAGEFILE_READONLY | PAGEFILE_LOADALL));
  return kRecClosePageFile(sid, *phPage);
}

RECERR kRecSavePageFile(int sid, HPAGE hPage) {
  return ApiCall(sid, "sid=%i, hPage=%p", sid, hPage).WithPage(hPage, [](CPage& page) {
    LogMemoryLayout("Sv  ", &page);
    return page.Save();
  });
}

RECERR kRecClosePageFile(int sid, HPAGE hPage) {
  return ApiCall(sid, "sid=%i, hPage=%p", sid, hPage).WithPage(hPage, [](CPage& page) {
    LogMemoryLayout("Cl+S", &page);
    return page.CloseFile(false);
  });
}

RECERR kRecClosePageFileNoSave(int sid, HPAGE hPage) {
  return ApiCall(sid, "sid=%i, hPage=%p", sid, hPage).WithPage(hPage, [](CPage& page) {
    LogMemoryLayout("Cl  ", &page);
    return page.CloseFile(true);
  });
}

RECERR kRecReOpenPageFile(int sid, HPAGE hPage, const char* pFilename) {
  return ApiCall(sid, "sid=%i, pFilename=%s, hPage=%p", sid, pFilename, hPage).WithPage(hPage, [&](CPage& page) {
    LogMemoryLayoutQVL("Re", &page, pFilename);
    return page.ReOpenFile(pFilename);
  });
}

RECERR kRecIsPageFileOpened(int sid, HPAGE hPage, int* pOpened) {
  if (pOpened) *pOpened = 0;
  return ApiCall(sid, "sid=%i, hPage=%p", sid, hPage).Needs(pOpened, "pOpened").WithPage(hPage, [&](CPage& page) {
    *pOpened = page.IsOpened();
  });
}

RECERR kRecWaitForSave(int sid, HPAGE hPage) {
  return ApiCall(sid, "sid=%i, hPage=%p", sid, hPage).WithPage(hPage, [](CPage& page) { return page.WaitForSave(); });
}

RECERR kRecGetSerializationFlag(HPAGE hPage, int bit, int* pValue) {
  return ApiCall("hPage=%p bit=%d, value=%p", hPage, bit, pValue)
      .Needs(pValue, "value")
      .WithPage(hPage, [&](CPage& page) { *pValue = page.GetSFlags(static_cast<SerializationFlag>(bit)); });
}

RECERR kRecSetSerializationFlag(HPAGE hPage, int bit, int value) {
  return ApiCall("hPage=%p bit=%d, value=%d", hPage, bit, value).WithPage(hPage, [&](CPage& page) {
    page.SetSFlags(static_cast<SerializationFlag>(bit), value != 0);
  });
}

RECERR kRecDiscardImage(int sid, HPAGE hPage, IMAGEINDEX iiImg) {
  return ApiCall(sid, "sid=%i, hPage=%p, iiImg=%d", sid, hPage, iiImg).WithPage(hPage, [&](CPage& page) {
    return page.Discard(iiImg);
  });
}

RECERR kRecDiscardPage(int sid, HPAGE hPage) {
  return ApiCall(sid, "sid=%i, hPage=%p", sid, hPage).WithPage(hPage, [](CPage& page) { return page.Discard(); });
}

RECERR kRecSaveHPAGE(int sid, HPAGE hPage, IMAGEINDEX iiImg, const char* pFilename) {
  return ApiCall(sid, "fname=%s", pFilename).Needs(pFilename, "pFilename").WithPage(hPage, [&](CPage& page) {
    return page.Save(iiImg, pFilename);
  });
}

RECERR kRecSaveHPAGEEx(int sid, HPAGE hPage, IMAGEINDEX iiImg, void* hFile) {
  return ApiCall(sid, "").Needs(hFile, "hFile").WithPage(hPage, [&](CPage& page) {
    return page.SaveEx(iiImg, *static_cast<File*>(hFile));
  });
}

RECERR kRecLoadHPAGE(int sid, const char* pFilename, int nPage, HPAGE* phPage, IMAGEINDEX iiImg) {
  return ApiCall(sid, {"fname=%s", "kRecLoadHPAGEEx"}, pFilename).NeedsLibrary().Needs(pFilename && phPage).Run([&] {
    return LoadSerializedImage(phPage, iiImg, [&](CPage& page) { return page.Load(pFilename, nPage, iiImg); });
  });
}

RECERR kRecLoadHPAGEEx(int sid, void* hFile, int nPage, HPAGE* phPage, IMAGEINDEX iiImg) {
  return ApiCall(sid, "").NeedsLibrary().Needs(hFile && phPage).Run([&] {
    return LoadSerializedImage(phPage, iiImg,
                               [&](CPage& page) { return page.LoadEx(*static_cast<File*>(hFile), nPage, iiImg); });
  });
}
