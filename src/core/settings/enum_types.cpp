/*
 * Gives names to the numbers of the enumerations that settings use. Each table pairs names with
 * values, and an object at the end wraps a table or, in one case, the tail of one. The numbers are
 * written out and not taken from the position, so the order of rows matters only where a table is
 * cut or divided by a marker.
 */
#include "core/settings/enum_types.h"

namespace velmora {
namespace {

// The values run in order from -2 to 126 without a gap. The two negative ones are not languages
// and must stay in front, because et_LANGUAGES is cut from this table by position.
constexpr NamedValue kLanguages[] = {
    {"LANG_AUTO", -2}, {"LANG_NO", -1},   {"LANG_ENG", 0},   {"LANG_GER", 1},   {"LANG_FRE", 2},   {"LANG_DUT", 3},
    {"LANG_NOR", 4},   {"LANG_SWE", 5},   {"LANG_FIN", 6},   {"LANG_DAN", 7},   {"LANG_ICE", 8},   {"LANG_POR", 9},
    {"LANG_SPA", 10},  {"LANG_CAT", 11},  {"LANG_GAL", 12},  {"LANG_ITA", 13},  {"LANG_MAL", 14},  {"LANG_GRE", 15},
    {"LANG_POL", 16},  {"LANG_CZH", 17},  {"LANG_SLK", 18},  {"LANG_HUN", 19},  {"LANG_SLN", 20},  {"LANG_CRO", 21},
    {"LANG_ROM", 22},  {"LANG_ALB", 23},  {"LANG_TUR", 24},  {"LANG_EST", 25},  {"LANG_LAT", 26},  {"LANG_LIT", 27},
    {"LANG_ESP", 28},  {"LANG_SRL", 29},  {"LANG_SRB", 30},  {"LANG_MAC", 31},  {"LANG_MOL", 32},  {"LANG_BUL", 33},
    {"LANG_BEL", 34},  {"LANG_UKR", 35},  {"LANG_RUS", 36},  {"LANG_CHE", 37},  {"LANG_KAB", 38},  {"LANG_AFR", 39},
    {"LANG_AYM", 40},  {"LANG_BAS", 41},  {"LANG_BEM", 42},  {"LANG_BLA", 43},  {"LANG_BRE", 44},  {"LANG_BRA", 45},
    {"LANG_BUG", 46},  {"LANG_CHA", 47},  {"LANG_CHU", 48},  {"LANG_COR", 49},  {"LANG_CRW", 50},  {"LANG_ESK", 51},
    {"LANG_FAR", 52},  {"LANG_FIJ", 53},  {"LANG_FRI", 54},  {"LANG_FRU", 55},  {"LANG_GLI", 56},  {"LANG_GLS", 57},
    {"LANG_GAN", 58},  {"LANG_GUA", 59},  {"LANG_HAN", 60},  {"LANG_HAW", 61},  {"LANG_IDO", 62},  {"LANG_IND", 63},
    {"LANG_INT", 64},  {"LANG_KAS", 65},  {"LANG_KAW", 66},  {"LANG_KIK", 67},  {"LANG_KON", 68},  {"LANG_KPE", 69},
    {"LANG_KUR", 70},  {"LANG_LTN", 71},  {"LANG_LUB", 72},  {"LANG_LUX", 73},  {"LANG_MLG", 74},  {"LANG_MLY", 75},
    {"LANG_MLN", 76},  {"LANG_MAO", 77},  {"LANG_MAY", 78},  {"LANG_MIA", 79},  {"LANG_MIN", 80},  {"LANG_MOH", 81},
    {"LANG_NAH", 82},  {"LANG_NYA", 83},  {"LANG_OCC", 84},  {"LANG_OJI", 85},  {"LANG_PAP", 86},  {"LANG_PID", 87},
    {"LANG_PRO", 88},  {"LANG_QUE", 89},  {"LANG_RHA", 90},  {"LANG_ROY", 91},  {"LANG_RUA", 92},  {"LANG_RUN", 93},
    {"LANG_SAM", 94},  {"LANG_SAR", 95},  {"LANG_SHO", 96},  {"LANG_SIO", 97},  {"LANG_SMI", 98},  {"LANG_SML", 99},
    {"LANG_SMN", 100}, {"LANG_SMS", 101}, {"LANG_SOM", 102}, {"LANG_SOT", 103}, {"LANG_SUN", 104}, {"LANG_SWA", 105},
    {"LANG_SWZ", 106}, {"LANG_TAG", 107}, {"LANG_TAH", 108}, {"LANG_TIN", 109}, {"LANG_TON", 110}, {"LANG_TUN", 111},
    {"LANG_VIS", 112}, {"LANG_WEL", 113}, {"LANG_WEN", 114}, {"LANG_WOL", 115}, {"LANG_XHO", 116}, {"LANG_ZAP", 117},
    {"LANG_ZUL", 118}, {"LANG_JPN", 119}, {"LANG_CHS", 120}, {"LANG_CHT", 121}, {"LANG_KRN", 122}, {"LANG_THA", 123},
    {"LANG_ARA", 124}, {"LANG_HEB", 125}, {"LANG_VIE", 126}};
// The number of rows to skip at the front of kLanguages. With 2, the rest starts at LANG_ENG and a
// row's index there equals its value; one more pseudo language in front would need a 3 here.
constexpr size_t kPseudoLanguages = 2;

constexpr NamedValue kConversions[] = {
    {"CNV_AUTO", 0}, {"CNV_SET", 1}, {"CNV_NO", 2}, {"CNV_GLOBAL", 3}, {"CNV_GRAY", 4}};

constexpr NamedValue kPdfColorFormats[] = {{"JPEG", 0}, {"JPG2000", 1}};

// Starts at 2, where kPdfColorFormats ends at 1, so no number names a format in both tables.
constexpr NamedValue kPdfBWFormats[] = {{"TIF_G4", 2}, {"JBIG2", 3}};

// Not to be tested as a truth value: LATIN_YES is 1 and LATIN_NO is 2, both nonzero, while 0 is
// LATIN_AUTO.
constexpr NamedValue kLatinModes[] = {{"LATIN_AUTO", 0}, {"LATIN_YES", 1}, {"LATIN_NO", 2}};

constexpr NamedValue kBarPreprocessing[] = {{"BPP_BW_DESPECKLE_1x1", 0}, {"BPP_BW_OCR", 1}, {"BPP_BW_CURRENT", 2}};

// The rows after kUnlistedNames fill the gaps in the rows before it, and both parts together cover
// 0 to 40. Only 12 occurs twice: BAR_CB comes first, and BAR_CB_SST is a second name for it. A new
// type therefore needs a number from 41 up, and must go on the right side of the marker.
constexpr NamedValue kBarTypes[] = {
    {"BAR_EAN", 0},          {"BAR_UPC_A", 2},        {"BAR_UPC_E", 3},        {"BAR_ITF", 4},
    {"BAR_C39", 6},          {"BAR_C39_EXT", 9},      {"BAR_C128", 10},        {"BAR_CB", 12},
    {"BAR_POSTNET", 14},     {"BAR_A2of5", 15},       {"BAR_UCC128", 16},      {"BAR_2of5", 17},
    {"BAR_93", 18},          {"BAR_PATCH", 19},       {"BAR_PDF417", 20},      {"BAR_PLANET", 21},
    {"BAR_C32", 22},         {"BAR_DMATRIX", 23},     {"BAR_C39_NSS", 24},     {"BAR_QR", 26},
    {"BAR_MAT25", 27},       {"BAR_CODE11", 30},      {"BAR_ITAPOST25", 31},   {"BAR_MSI", 32},
    {"BAR_BOOKLAND", 33},    {"BAR_ITF14", 34},       {"BAR_EAN14", 35},       {"BAR_SSCC18", 36},
    {"BAR_DATABAR_LTD", 37}, {"BAR_DATABAR_EXP", 38}, {"BAR_4STATE_USPS", 39}, {"BAR_4STATE_AUSPOST", 40},
    kUnlistedNames,          {"BAR_EAN_SUPPL", 1},    {"BAR_ITF_CDT", 5},      {"BAR_C39_CDT", 7},
    {"BAR_C39_SST", 8},      {"BAR_C128_CDT", 11},    {"BAR_CB_SST", 12},      {"BAR_CB_NO_SST", 13},
    {"BAR_4STATE", 25},      {"BAR_4STATE_DK1", 28},  {"BAR_AZTEC", 29}};

// Both sides of the marker together use 0 to 17 once each. A number that seems free in the upper
// part, such as 10, is taken below by 8, 10, 15 or 16.
constexpr NamedValue kRecognitionModules[] = {{"RM_AUTO", 0},          {"RM_PLIXFONT_VRB", 1},
                                              {"RM_PLIXFONT_ZEM", 2},  {"RM_DOT", 3},
                                              {"RM_BAR", 4},           {"RM_OMR", 5},
                                              {"RM_HNR", 6},           {"RM_YOD", 7},
                                              {"RM_MAT", 9},           {"RM_PLIXFONT_ULTO2W", 11},
                                              {"RM_PLIXFONT_TND", 12}, {"RM_PLIXFONT_ULTO3W", 13},
                                              {"RM_ASIAN", 14},        {"RM_ARABIC", 17},
                                              kUnlistedNames,          {"RM_BRA", 8},
                                              {"RM_RESERVED_P", 10},   {"RM_PLIXFONT_ZLT", 15},
                                              {"RM_BAR_ASPOSE", 16}};

constexpr NamedValue kTradeoffs[] = {{"TO_ACCURATE", 0}, {"TO_BALANCED", 1}, {"TO_FAST", 2}};

// Numbered apart from kRecognitionModules: INFO_MAT is 16 where RM_MAT is 9, so one cannot stand
// in for the other. INFO_SIZE is 26, the count of the rows before it, and has to move up when a
// module is added.
constexpr NamedValue kModules[] = {{"INFO_API", 0},     {"INFO_ZEM", 1},         {"INFO_DOT", 2},     {"INFO_BAR", 3},
                                   {"INFO_OMR", 4},     {"INFO_HNR", 5},         {"INFO_DCM", 6},     {"INFO_IMG", 7},
                                   {"INFO_IMF", 8},     {"INFO_CHR", 9},         {"INFO_DTXT", 10},   {"INFO_SPL", 11},
                                   {"INFO_RSD", 12},    {"INFO_YOD", 13},        {"INFO_MGR", 14},    {"INFO_VRB", 15},
                                   {"INFO_MAT", 16},    {"INFO_RESERVED_P", 17}, {"INFO_ULTO2W", 18}, {"INFO_TND", 19},
                                   {"INFO_ULTO3W", 20}, {"INFO_ASN", 21},        {"INFO_WYST", 22},   {"INFO_QTM", 23},
                                   {"INFO_ASP", 24},    {"INFO_ARA", 25},        {"INFO_SIZE", 26}};

// Single bits, unlike the running numbers above: 1 and 2 combine to 3, which has no row of its
// own.
constexpr NamedValue kBar2dReaders[] = {{"BAR2D_BPST", 1}, {"BAR2D_ZX", 2}, {"BAR2D_ATL", 4}, {"BAR2D_ATL_FORCE", 8}};

}  // namespace

// constinit makes the compiler refuse these objects unless they are initialised before any code
// runs, so static initialisers elsewhere can use them in whatever order they come.
constinit const CEnumType et_AUTOLANGUAGES(kLanguages);
constinit const CEnumType et_LANGUAGES{std::span(kLanguages).subspan(kPseudoLanguages)};
constinit const CEnumType et_IMG_CONVERSION(kConversions);
constinit const CEnumType et_PdfColorFormat(kPdfColorFormats);
constinit const CEnumType et_PdfBWFormat(kPdfBWFormats);
constinit const CEnumType et_ImproveLatin(kLatinModes);
constinit const CEnumType et_BarPreprocessBW(kBarPreprocessing);
constinit const CEnumType et_BAR_TYPE(kBarTypes);
constinit const CEnumType et_RM(kRecognitionModules);
constinit const CEnumType et_Tradeoff(kTradeoffs);
constinit const CEnumType et_KRECMODULES(kModules);
constinit const CEnumType et_BAR2D(kBar2dReaders);

}  // namespace velmora
