// The property set of a PDF document that the image-file layer writes, from the settings of the current collection.
#pragma once

#include <velmora/image_file_types.h>

#include <string>

#include "imagefile/pdf/properties.h"
#include "support/error.h"

namespace velmora {

struct WriterPropertyRequest {
  IMF_FORMAT format = FF_PDF;
  bool with_compression = true;   // the image formats and what follows them
  bool keep_image_pairs = false;  // the JBIG2 and JPEG 2000 choices stay as they are
  bool with_linearisation = true;
  bool append = false;
  std::string file_name;
  const ProtectedText* open_password = nullptr;
  int precision = 3;
  bool line_written = true;
};

// IMF_PASSWORD_WARN when a password cannot take the form that the encryption needs: nothing may be written then.
RECERR FillWriterProperties(Karvo::CProperties& properties, const WriterPropertyRequest& request);
void ApplySecuritySettings(Karvo::CProperties& properties);
void ApplyViewerSettings(Karvo::CProperties& properties);

// The decimal places of coordinates for pages of a resolution: as few as make 72 points a whole number of pixels.
int PrecisionForResolution(int resolution);

}  // namespace velmora
