// The tunables that steer the test tools: where the page comes from, which test runs, what each step of the page
// test does, how the runner chooses pages and prints its tables. Names, defaults and kinds are listed in
// docs/test-tools.md.
#pragma once

#include "core/tunables/array_tunable.h"
#include "core/tunables/tunable.h"

namespace velmora::testtools {

// Where the shell takes its page from.
enum class ImageSource { kFile = 0, kLastBitmap = 1 };

// The page tests.
enum class PageTest { kOcr = 0, kAutoRotation, kPageParse, kLanguageDetection, kImgInfo, kDeskew, kText, kPat };

// The bits of _page_preprocess.
enum PagePreprocessBit : int {
  kAutoRotate = 1,
  kNoDeskew = 2,
  kDownsampleView = 4,
  kNoDespeckle = 8,
  kDontRun = 16,
  kFastPreproc = 32,
  kDeskew3D = 64,
  kAuto3DDeskew = 128,
  kCameraImage = 256,
};

// Values of _page_preprocess that leave the collection's preprocessing settings as they are.
bool KeepsPreprocessSettings(int bits);

// Shell and image source.
extern INT_THRESHOLD image_source;
extern ARRAY_THRESHOLD image_filename;

// Test selection.
extern INT_THRESHOLD coretest_testing;
extern INT_THRESHOLD coretest_text_func;
extern INT_THRESHOLD coretest_langdetect_testfunc;

// The image step.
extern INT_THRESHOLD page_number;
extern ARRAY_THRESHOLD pdf_password;
extern INT_THRESHOLD page_preprocess;
extern ARRAY_THRESHOLD character_set;
extern INT_THRESHOLD print_cp;
extern ARRAY_THRESHOLD raw_size;
extern ARRAY_THRESHOLD raw_dpi;
extern INT_THRESHOLD raw_bpp;
extern INT_THRESHOLD raw_bpl;
extern ARRAY_THRESHOLD raw_rle;
extern INT_THRESHOLD raw_padding;
extern ARRAY_THRESHOLD save_raw;
extern ARRAY_THRESHOLD save_png;
extern INT_THRESHOLD pre_rotate;
extern INT_THRESHOLD pre_invert;
extern ARRAY_THRESHOLD force_resolution;
extern ARRAY_THRESHOLD change_resolution;
extern ARRAY_THRESHOLD increase_resolution;
extern INT_THRESHOLD enhance_whiteboard;
extern ARRAY_THRESHOLD cut_image_area;
extern INT_THRESHOLD recompress_format;
extern ARRAY_THRESHOLD recompress_filename;
extern INT_THRESHOLD recompress_append;
extern INT_THRESHOLD recompress_bps;
extern INT_THRESHOLD recompress_save_bin_method;
extern INT_THRESHOLD mrc_letter;
extern INT_THRESHOLD mrc_preprocess;
extern INT_THRESHOLD mrc_noresol;
extern INT_THRESHOLD save_file_time;

// The page test.
extern INT_THRESHOLD text_type;
extern ARRAY_THRESHOLD filter_plus;
extern ARRAY_THRESHOLD lang_plus;
extern INT_THRESHOLD lang_plus_spanish;
extern INT_THRESHOLD lang_plus_schwa;
extern INT_THRESHOLD lang_plus_sij;
extern ARRAY_THRESHOLD user_dict;
extern ARRAY_THRESHOLD load_dtk_zones;
extern INT_THRESHOLD detect_blank_page;
extern INT_THRESHOLD do_3d_deskew;
extern INT_THRESHOLD do_3d_deskew_default;
extern INT_THRESHOLD do_deskew;
extern INT_THRESHOLD despeckle_force_method;
extern INT_THRESHOLD despeckle_force_level;
extern INT_THRESHOLD preprocess_xheigh;
extern ARRAY_THRESHOLD load_form;
extern ARRAY_THRESHOLD load_pdfform;
extern ARRAY_THRESHOLD load_formtemplatelibrary;
extern INT_THRESHOLD do_line_removal;
extern INT_THRESHOLD no_ocr;
extern INT_THRESHOLD decomp_method;
extern INT_THRESHOLD decomp_method2;
extern ARRAY_THRESHOLD load_lcsfinal;
extern ARRAY_THRESHOLD zoning_lang;
extern INT_THRESHOLD locate_zones_ex;
extern INT_THRESHOLD locate_handwriting;
extern INT_THRESHOLD diff_brightness;
extern INT_THRESHOLD recognize_zones;
extern INT_THRESHOLD use_dtxt;
extern INT_THRESHOLD make_searchable;
extern ARRAY_THRESHOLD pdf_filename;
extern ARRAY_THRESHOLD save_output;
extern ARRAY_THRESHOLD output_format;
extern ARRAY_THRESHOLD save_logdoc;
extern ARRAY_THRESHOLD load_logdoc;
extern INT_THRESHOLD timeout;
extern ARRAY_THRESHOLD save_lcs_3brightness[3];
extern ARRAY_THRESHOLD save_txt_3brightness[3];

// The narrower page tests.
extern INT_THRESHOLD autorotate_return_skew;
extern INT_THRESHOLD autorotate_return_lang;
extern INT_THRESHOLD langdetect_enumlangname;
extern INT_THRESHOLD deskew_diff_aver;
extern INT_THRESHOLD deskew_diff_good;
extern INT_THRESHOLD deskew_aver_slope;

// The export.
extern INT_THRESHOLD output_level;
extern INT_THRESHOLD doc_folder_mode;
extern INT_THRESHOLD use_codepage_in_tovra;

// The runner and its tables.
extern "C" {
extern ARRAY_THRESHOLD arg_e;
extern ARRAY_THRESHOLD arg_f;
extern ARRAY_THRESHOLD arg_o;
extern ARRAY_THRESHOLD arg_p;
extern ARRAY_THRESHOLD arg_t;
}
extern ARRAY_THRESHOLD arg_l;
extern ARRAY_THRESHOLD arg_z;
extern INT_THRESHOLD process_probability;
extern INT_THRESHOLD process_repeat;
extern INT_THRESHOLD print_sts_times;
extern ARRAY_THRESHOLD print_sts_this;
extern INT_THRESHOLD print_sts_max;
extern INT_THRESHOLD print_csv_times;
extern INT_THRESHOLD times_wall_or_cpu;

// Memory logging.
extern INT_THRESHOLD log_memory_leak;
extern INT_THRESHOLD log_memory_all;

// Error texts.
extern INT_THRESHOLD error_uitext;
extern INT_THRESHOLD error_xml;

// UNLV zones.
extern ARRAY_LIST_THRESHOLD window;
extern INT_THRESHOLD window_force_text;
extern INT_THRESHOLD window_force_singlecell;
extern INT_THRESHOLD window_fm;
extern INT_THRESHOLD window_fullpagezone;
extern ARRAY_THRESHOLD window_resizezone;
extern INT_THRESHOLD window_type_filter[5];

// The text of the format enumeration, which the ImgInfo test reads the format names from.
extern const char kRecompressFormatNames[];

}  // namespace velmora::testtools
