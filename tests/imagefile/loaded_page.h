// The fixture of the tests that go through the exported image-file calls.
#pragma once

#include <gtest/gtest.h>
#include <velmora/image_files.h>

#include "core/settings/keys/image_file.h"
#include "image/image.h"
#include "imagefile/line_streams.h"
#include "page/page.h"
#include "support/file.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {

class LoadedPage : public testing::Test {
 protected:
  static constexpr SIZE kSize = {37, 29};

  LoadedPage() {
    sts_ImfMinimizeBitsPerPixelFromFile = false;
    WritePnm(*RandomImage(kSize, 1), Path("bw"));
    WritePnm(*RandomImage(kSize, 8), Path("gray"));
    WritePnm(*RandomImage(kSize, 24), Path("colour"));
  }

  std::string Path(std::string_view name) const { return folder_.Path(name); }

  std::string Shell(const std::string& command) const {
    const ProgramResult result = RunProgram("(" + command + ") 2>/dev/null", folder_.Path());
    EXPECT_TRUE(result.Succeeded()) << command;
    return result.output;
  }

  // Null after a failure, whose code is in result_.
  std::unique_ptr<CPage> Load(std::string_view name, int number = 0) {
    HPAGE page = nullptr;
    result_ = kRecLoadImgFU8(0, Path(name).c_str(), &page, number);
    return std::unique_ptr<CPage>(static_cast<CPage*>(page));
  }

  // Pixels in one form, whatever their depth: those that a command prints, and those of an image.
  std::string Colours(const std::string& command) const { return Shell(command + " | ppmtoppm | pamdepth 255"); }
  std::string Colours(const CImage& image) const {
    WritePnm(image, Path("seen"));
    return Colours("cat seen");
  }
  std::string Colours(const std::unique_ptr<CPage>& page) const {
    return page ? Colours(*page->GetImage(II_CURRENT)) : "no page: " + std::to_string(result_);
  }

  StartedLibrary library_{INIT_IMAGE_FILES};
  TempFolder folder_;
  RECERR result_ = REC_OK;
};

}  // namespace velmora::test
