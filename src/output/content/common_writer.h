#pragma once

#include <memory>

#include "output/content/page_content.h"
#include "support/error.h"

namespace velmora::cpc {

// A format that is written from the page content model.
class CommonWriter {
 public:
  virtual ~CommonWriter() = default;

  // Whether the format's settings can be written together.
  virtual bool CheckSettings() { return true; }
  virtual void BeginDocument(const std::string& path) = 0;
  virtual void BeginPage(const CPage& page, int index, const IMG_INFO& info) = 0;
  virtual void WriteCommonPageContent(const PageContent& content) = 0;
  virtual void EndPage() = 0;
  // Closes the file, and tells whether all reached it.
  virtual RECERR EndDocument() = 0;
};

std::unique_ptr<CommonWriter> MakeAltoWriter();
std::unique_ptr<CommonWriter> MakeHocrWriter();

}  // namespace velmora::cpc
