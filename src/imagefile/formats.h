// What is known of each IMF_FORMAT. Every function takes any value.
#pragma once

#include <velmora/image_file_types.h>
#include <velmora/page.h>

#include <optional>
#include <string_view>

namespace velmora {

// FT_NONE for a value that is no format.
IMF_TYPE TypeOfFormat(IMF_FORMAT format);
std::string_view DescriptionOfFormat(IMF_FORMAT format);
std::string_view ExtensionsOfFormat(IMF_FORMAT format);  // separated by semicolons
bool CanAppend(IMF_FORMAT format);
bool IsMrcFormat(IMF_FORMAT format);

// The depth at which the format stores an image of the given one; 0 when it stores none.
int DepthInFormat(IMF_FORMAT format, int bits_per_pixel);
// The kind of data stream that a page can keep of a file in the format.
STREAM_COMPRESSION StreamKindOfFormat(IMF_FORMAT format);

// What FF_ASFILE stands for, by the type of an existing file or by a file's name.
std::optional<IMF_FORMAT> FormatOfType(IMF_TYPE type);
std::optional<IMF_FORMAT> FormatOfFileName(std::string_view path);

}  // namespace velmora
