/*
 * Defines the tunables that steer the page tests, the image step and the runner, each with its
 * name, default value and, where it helps, a list of value names. The objects are built during
 * static initialization, before main, so they exist when the option line is applied. The
 * _Languages tunable is made elsewhere at run time, since its descriptor is put together from the
 * language table. Option text must use the quoted name, which can differ from the variable's:
 * no_ocr is _NO_OCR.
 */
#include "testtools/test_tunables.h"

namespace velmora::testtools {

namespace {

// Array sizes are given in bytes, not in elements or characters.
constexpr unsigned kTextBytes = 1024;
constexpr unsigned kPathBytes = 260;
constexpr unsigned kPasswordBytes = 64;
constexpr unsigned kShortTextBytes = 16;
constexpr unsigned kNameBytes = 32;
constexpr unsigned kCharactersBytes = 100;
// Two 4-byte integers, as in a pair of resolutions; the next constant holds four.
constexpr unsigned kTwoIntsBytes = 8;
constexpr unsigned kFourIntsBytes = 16;
// Seven 4-byte integers for each zone record.
constexpr unsigned kZoneRecordBytes = 28;

constexpr int kDefaultRawDpi[2] = {216, 216};
constexpr int kDefaultRawBitsPerPixel = 24;
// The number that _TextType calls LanguagesSelected; it must stay equal to the one in that list.
constexpr int kAllLanguagesSelected = 31;
// A percentage: the default of _process_probability takes all pages.
constexpr int kEveryPage = 100;

// Names without a number take the bits in order, from FILTER_DIGIT=1 and FILTER_UPPERCASE=2 up to
// FILTER_PLUS=32. The numbered names are sums of those: FILTER_ALPHA=6 is 2+4, FILTER_NUMBERS=33
// is 1+32, and FILTER_ALL=31 covers the first five bits without FILTER_PLUS. A new name put among
// the unnumbered ones would shift the bits after it.
constexpr char kFilterBits[] =
    "bits:FILTER_DIGIT,FILTER_UPPERCASE,FILTER_LOWERCASE,FILTER_PUNCTUATION,FILTER_MISCELLENEOUS,FILTER_PLUS,"
    "FILTER_USER_DICT,FILTER_PLUS_1,FILTER_PLUS_2,FILTER_PLUS_3,FILTER_DEFAULT=0,FILTER_ALL=31,FILTER_ALPHA=6,"
    "FILTER_NUMBERS=33";

// Registered for hosts and threshold files that set them; the tools themselves do not read them.
ARRAY_THRESHOLD image_aliasname("_ImageAliasname", nullptr, kPathBytes);
INT_THRESHOLD coretest_debug_memory("coretest_debug_memory", 0);
INT_THRESHOLD coretest_debug_segv("coretest_debug_segv", 0);
INT_THRESHOLD wait_debug_attach("wait_debug_attach", 0);
INT_THRESHOLD wait_debug_if_invalid("wait_debug_if_invalid", 0);

}  // namespace

// Compares the whole value instead of testing bits, so a combination such as automatic rotation
// with fast preprocessing gives false.
bool KeepsPreprocessSettings(int bits) { return bits == kAutoRotate || bits == kDontRun || bits == kFastPreproc; }

// Unnumbered names count up from 0, so their order is their meaning and a new one in the middle
// would renumber the rest. The numbered names at the end are extra spellings or values outside the
// count: no equals TIFNO, JPEG=15 equals JPG_GOOD and JPEG2K=33 equals JPG2K_GOOD. JPG is a value
// of its own, 43, and not the same as JPEG.
const char kRecompressFormatNames[] =
    "enum:TIFNO,TIFPB,TIFHU,TIFG31,TIFG32,TIFG4,TIFLZW,PCX,DCX,SIM,BMP_NO,BMP_RLE8,BMP_RLE4,AWD,JPG_LOSSLESS,JPG_GOOD,"
    "JPG_MIN,PDA,PNG,XIFF,GIF,MAX_LOSSLESS,MAX_GOOD,MAX_MIN,PGX,PDF_MIN,PDF_GOOD,PDF_LOSSLESS,PDF_MRC_MIN,PDF_MRC_GOOD,"
    "PDF_MRC_LOSSLESS,TIFJPGNEW,JPG2K_LOSSLESS,JPG2K_GOOD,JPG2K_MIN,JBIG2_LOSSLESS,JBIG2_LOSSY,XPS,WMP,JBIG,QVL,PDF,"
    "PDF_MRC,JPG,JPG2K,no=0,JPEG=15,JPEG2K=33,MRC_MEM=67";

INT_THRESHOLD image_source("_ImageSource", 0, "where the shell's page comes from", "enum:File,LastBitmap");
ARRAY_THRESHOLD image_filename("_ImageFilename", nullptr, kPathBytes);

// Counts from OCR=0, so a run that sets nothing does the OCR test; Pat is 7.
INT_THRESHOLD coretest_testing("_coretest_testing", 0, "the page test",
                               "enum: OCR,AutoRotation,PageParse,LanguageDetection,ImgInfo,Deskew,Text,Pat");
INT_THRESHOLD coretest_text_func("_coretest_text_func", 0, "the text test", "enum:BiDi,invBiDi,BarTypes");
INT_THRESHOLD coretest_langdetect_testfunc("_coretest_langdetect_testfunc", 0, "the step that detects the language",
                                           "enum: DetectLanguage,Preprocess,LocateZones,Recognize");

INT_THRESHOLD page_number("_page_number", 0);
ARRAY_THRESHOLD pdf_password("_pdf_password", nullptr, kPasswordBytes);
// A bit set: the first four names are 1, 2, 4 and 8, and the default 1 is AUTOROTATE alone.
// DISABLED_TEMPLATE=3 is AUTOROTATE with NODESKEW, and DISABLED=26 is 2+8+16, that is NODESKEW,
// NODESPECKLE and DONTRUN.
INT_THRESHOLD page_preprocess("_page_preprocess", 1, "preprocessing of the page test",
                              "bits:AUTOROTATE,NODESKEW,DOWNSAMPLEVIEW,NODESPECKLE,DISABLED_TEMPLATE=3,DISABLED=26,"
                              "DONTRUN=16,FASTPREPROC=32,DESKEW3D=64,AUTO3DDESKEW=128,CAMERAIMAGE=256");
ARRAY_THRESHOLD character_set("_CharacterSet", nullptr, kNameBytes);
INT_THRESHOLD print_cp("_print_cp", 0);
ARRAY_THRESHOLD raw_size("_raw_size", nullptr, kTwoIntsBytes, nullptr, "int");
// Starts with 216 in both directions, unlike _raw_size, which has no default value.
ARRAY_THRESHOLD raw_dpi("_raw_dpi", kDefaultRawDpi, kTwoIntsBytes, nullptr, "int");
INT_THRESHOLD raw_bpp("_raw_bpp", kDefaultRawBitsPerPixel);
INT_THRESHOLD raw_bpl("_raw_bpl", 0);
ARRAY_THRESHOLD raw_rle("_raw_rle", nullptr, kFourIntsBytes, nullptr, "int");
INT_THRESHOLD raw_padding("_raw_padding", 0);
ARRAY_THRESHOLD save_raw("_save_raw", nullptr, kTextBytes);
ARRAY_THRESHOLD save_png("_save_png", nullptr, kTextBytes);
INT_THRESHOLD pre_rotate("_pre_rotate", 0);
INT_THRESHOLD pre_invert("_pre_invert", 0);
ARRAY_THRESHOLD force_resolution("_force_resolution", nullptr, kTwoIntsBytes, nullptr, "int");
ARRAY_THRESHOLD change_resolution("_change_resolution", nullptr, kTwoIntsBytes, nullptr, "int");
ARRAY_THRESHOLD increase_resolution("_increase_resolution", nullptr, kTwoIntsBytes, nullptr, "int");
INT_THRESHOLD enhance_whiteboard("_enhance_whiteboard", 0);
ARRAY_THRESHOLD cut_image_area("_cut_image_area", nullptr, kFourIntsBytes, nullptr, "int");
// The default 0 is both no and TIFNO, so TIFNO cannot be told apart from no recompression by this
// value.
INT_THRESHOLD recompress_format("_recompress_format", 0, "a format to write the page in and read it back from",
                                kRecompressFormatNames);
ARRAY_THRESHOLD recompress_filename("_recompress_filename", nullptr, kTextBytes);
INT_THRESHOLD recompress_append("_recompress_append", 0);
INT_THRESHOLD recompress_bps("_recompress_bps", 0);
INT_THRESHOLD recompress_save_bin_method("_recompress_save_bin_method", 0, nullptr,
                                         "enum: BIN_AUTO,BIN_HIST,BIN_GRAD,BIN_MIX");
INT_THRESHOLD mrc_letter("_mrc_letter", 0);
INT_THRESHOLD mrc_preprocess("_mrc_preprocess", 0);
INT_THRESHOLD mrc_noresol("_mrc_noresol", 0);
INT_THRESHOLD save_file_time("_save_file_time", 0);

// The numbers match sums of the filter bits: NumbersOnly=33 is digits (1) with FILTER_PLUS (32),
// and AlphaOnly=38 is upper case (2), lower case (4) and FILTER_PLUS (32). The default is 31
// because 0 has no name in this list.
INT_THRESHOLD text_type("_TextType", kAllLanguagesSelected, nullptr,
                        "enum:LanguagesSelected=31,NumbersOnly=33,AlphaOnly=38");
ARRAY_THRESHOLD filter_plus("_FilterPlus", nullptr, kCharactersBytes, nullptr, "unicode");
ARRAY_THRESHOLD lang_plus("_LangPlus", nullptr, kCharactersBytes, nullptr, "unicode");
INT_THRESHOLD lang_plus_spanish("_LangPlusSpanish", 0, nullptr, "bool");
INT_THRESHOLD lang_plus_schwa("_LangPlusSchwa", 0, nullptr, "bool");
INT_THRESHOLD lang_plus_sij("_LangPlusSIJ", 0, nullptr, "bool");
ARRAY_THRESHOLD user_dict("_user_dict", nullptr, kTextBytes);
ARRAY_THRESHOLD load_dtk_zones("_load_DTK_zones", nullptr, kTextBytes);
INT_THRESHOLD detect_blank_page("_detect_blank_page", 0);
INT_THRESHOLD do_3d_deskew("_do_3d_deskew", 0);
INT_THRESHOLD do_3d_deskew_default("_do_3d_deskew_default", 0);
INT_THRESHOLD do_deskew("_do_deskew", 0);
// The count stops at smoothedge=5; pepper and salt have numbers of their own, 8 and 16, with
// unnamed values between.
INT_THRESHOLD despeckle_force_method("_despeckle_force_method", 0, nullptr,
                                     "enum: auto,normal,inverse,halftone,median,smoothedge,pepper=8,salt=16");
INT_THRESHOLD despeckle_force_level("_despeckle_force_level", 1);
INT_THRESHOLD preprocess_xheigh("_preprocess_xheigh", 0);
ARRAY_THRESHOLD load_form("_load_form", nullptr, kTextBytes);
ARRAY_THRESHOLD load_pdfform("_load_pdfform", nullptr, kTextBytes);
ARRAY_THRESHOLD load_formtemplatelibrary("_load_formtemplatelibrary", nullptr, kTextBytes);
INT_THRESHOLD do_line_removal("_do_line_removal", 0);
INT_THRESHOLD no_ocr("_NO_OCR", 0);
INT_THRESHOLD decomp_method("_DecompMethod", 0, nullptr, "enum:Auto,Legacy,Standard,Fast");
INT_THRESHOLD decomp_method2("_DecompMethod2", 0, nullptr, "enum:Auto,Legacy,Standard,Fast");
ARRAY_THRESHOLD load_lcsfinal("_load_lcsfinal", nullptr, kTextBytes);
ARRAY_THRESHOLD zoning_lang("_zoning_lang", nullptr, kNameBytes);
INT_THRESHOLD locate_zones_ex("_locate_zones_ex", 0);
INT_THRESHOLD locate_handwriting("_locate_handwriting", 0);
INT_THRESHOLD diff_brightness("_diff_brightness", 0);
INT_THRESHOLD recognize_zones("_recognize_zones", 0);
INT_THRESHOLD use_dtxt("_use_dtxt", 0, nullptr, "bool");
INT_THRESHOLD make_searchable("_make_searchable", 0, nullptr, "bool");
ARRAY_THRESHOLD pdf_filename("_pdf_filename", nullptr, kTextBytes);
ARRAY_THRESHOLD save_output("_save_output", nullptr, kTextBytes);
ARRAY_THRESHOLD output_format("_output_format", nullptr, kTextBytes);
ARRAY_THRESHOLD save_logdoc("_save_logdoc", nullptr, kTextBytes);
ARRAY_THRESHOLD load_logdoc("_load_logdoc", nullptr, kTextBytes);
// The watchdog does not read this tunable but the atomic page_time_limit, so a new value takes
// effect only once it is copied there.
INT_THRESHOLD timeout("_Timeout", 0, "seconds of processor time that a page test may take; 0 for no limit");
// Index 0 is strong, 1 medium and 2 weak. The text array below keeps the same order, so one index
// picks the same brightness in both.
ARRAY_THRESHOLD save_lcs_3brightness[3] = {{"_save_lcs_3brightness_strong", nullptr, kTextBytes},
                                           {"_save_lcs_3brightness_medium", nullptr, kTextBytes},
                                           {"_save_lcs_3brightness_weak", nullptr, kTextBytes}};
ARRAY_THRESHOLD save_txt_3brightness[3] = {{"_save_txt_3brightness_strong", nullptr, kTextBytes},
                                           {"_save_txt_3brightness_medium", nullptr, kTextBytes},
                                           {"_save_txt_3brightness_weak", nullptr, kTextBytes}};

INT_THRESHOLD autorotate_return_skew("_autorotate_return_skew", 0);
INT_THRESHOLD autorotate_return_lang("_autorotate_return_lang", 0);
INT_THRESHOLD langdetect_enumlangname("langdetect_enumlangname", 0);
INT_THRESHOLD deskew_diff_aver("_deskew_diff_aver", 0);
INT_THRESHOLD deskew_diff_good("_deskew_diff_good", 0);
INT_THRESHOLD deskew_aver_slope("_deskew_aver_slope", 0);

// Counts from OL_AUTO=0 to OL_SPREADSHEET=5.
INT_THRESHOLD output_level("_output_level", 0, nullptr,
                           "enum: OL_AUTO,OL_NOFORMAT,OL_RFP,OL_TRUEPAGE,OL_FLOWINGPAGE,OL_SPREADSHEET");
INT_THRESHOLD doc_folder_mode("_doc_folder_mode", 0);
INT_THRESHOLD use_codepage_in_tovra("_use_codepage_in_tovra", 0);

extern "C" {
// These five have C linkage, so their plain names must be unique in the whole program in spite of
// the namespace. arg_l and arg_z, outside the block, are ordinary C++ names; moving a variable
// across the brace changes the symbol that other code links to.
ARRAY_THRESHOLD arg_e("_arg_e", nullptr, kTextBytes);
ARRAY_THRESHOLD arg_f("_arg_f", nullptr, kTextBytes);
ARRAY_THRESHOLD arg_o("_arg_o", nullptr, kTextBytes);
ARRAY_THRESHOLD arg_p("_arg_p", nullptr, kTextBytes);
ARRAY_THRESHOLD arg_t("_arg_t", nullptr, kTextBytes);
}
ARRAY_THRESHOLD arg_l("_arg_l", nullptr, kTextBytes);
ARRAY_THRESHOLD arg_z("_arg_z", nullptr, kTextBytes);
INT_THRESHOLD process_probability("_process_probability", kEveryPage, "percent of the pages that the runner takes");
INT_THRESHOLD process_repeat("_process_repeat", 1);
INT_THRESHOLD print_sts_times("_print_sts_times", 0);
ARRAY_THRESHOLD print_sts_this("_print_sts_this", nullptr, kShortTextBytes);
INT_THRESHOLD print_sts_max("_print_sts_max", 0);
INT_THRESHOLD print_csv_times("_print_csv_times", 0);
// CoreTestInit passes this to RecSetTimeMethod only when it starts the library, after the option
// line; its other modes do not pass it on.
INT_THRESHOLD times_wall_or_cpu("_times_wall_or_cpu", 0);

INT_THRESHOLD log_memory_leak("_log_memory_leak", 0);
INT_THRESHOLD log_memory_all("_log_memory_all", 0);

// Chooses the form of the text in FormatLastError: 0 gives the error's symbol with its detail, any
// other value the library's user interface text.
INT_THRESHOLD error_uitext("_error_uitext", 0);
// Matters only while _error_uitext is 0; the user interface form leaves the XML error list out.
INT_THRESHOLD error_xml("_error_xml", 1);

// A list of records, each made of seven integers, where the plain array tunables hold a single
// block.
ARRAY_LIST_THRESHOLD window("_Window", nullptr, kZoneRecordBytes, "the zones of a UNLV zone file", "int");
INT_THRESHOLD window_force_text("_window_force_text", 0, nullptr, "bool");
// On by default, unlike _window_force_text.
INT_THRESHOLD window_force_singlecell("_window_force_singlecell", 1, nullptr, "bool");
// Counts from Default=0 to Asian=14. Digits inside a name are part of it and not its value:
// Draftdot9 is 2 and Draftdot24 is 7.
INT_THRESHOLD window_fm("_window_fm", 0, nullptr,
                        "enum: Default,Plixfont,Draftdot9,Barcode,Omr,Handprint,Braille,Draftdot24,OcrA,OcrB,Micr,"
                        "Barcode2d,Dotdigit,Dashdigit,Asian");
INT_THRESHOLD window_fullpagezone("_window_fullpagezone", 0);
ARRAY_THRESHOLD window_resizezone("_window_resizezone", nullptr, kShortTextBytes);
// The index equals the digit in the name, so entry 3 is _window_type3_filter; keep the order when
// changing the list. Each starts at 0, which kFilterBits calls FILTER_DEFAULT.
INT_THRESHOLD window_type_filter[5] = {{"_window_type0_filter", 0, nullptr, kFilterBits},
                                       {"_window_type1_filter", 0, nullptr, kFilterBits},
                                       {"_window_type2_filter", 0, nullptr, kFilterBits},
                                       {"_window_type3_filter", 0, nullptr, kFilterBits},
                                       {"_window_type4_filter", 0, nullptr, kFilterBits}};

}  // namespace velmora::testtools
