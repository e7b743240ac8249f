// The entries of an image-filter module. Each returns 0 for success. A module opens its files by name; their lines run
// from the top, with red first and with 0 for black.
#pragma once

#include <cstdint>

extern "C" {

struct IF_HEADER {
  uint32_t width, height;
  uint32_t x_resolution, y_resolution;  // dots per inch; 0 when unknown
  uint32_t bytes_per_line;
  uint32_t palette;         // loading: non-zero when there is one; saving: the number of its entries
  uint32_t bits_per_pixel;  // 32 is red, green, blue, alpha; 48 has the high byte of each sample first
};
static_assert(sizeof(IF_HEADER) == 28);

int IF_SetFile(const char* path, void** file);
int IF_LoadHeader(void* file, int page, IF_HEADER* header);
int IF_GetPalette(void* file, uint8_t* palette);  // 256 entries of red, green, blue
int IF_LoadLine(void* file, uint8_t* line, unsigned long size);
int IF_CloseFile(void* file);

int IF_StartSave(const char* path, void** save);
int IF_SaveHeader(void* save, const IF_HEADER* header, int reserved, const uint8_t* palette);
int IF_SaveLine(void* save, const uint8_t* line);
// Releases the handle, whether or not the file is complete.
int IF_CloseSave(void* save, const void* description, int format);

int IF_Quit();
}
