#include "page/zones/bar_types.h"

#include <velmora/zones.h>

#include <bit>
#include <string>

#include "core/settings/keys/barcode.h"
#include "core/settings/keys/recognition.h"
#include "support/error.h"

namespace velmora {
namespace {

struct BarTypeNames {
  const char* id;
  const char* name;
};

constexpr BarTypeNames kNames[BAR_SIZE + 1] = {
    {"BAR_EAN", "EAN 8/13"},
    {"BAR_EAN_SUPPL", "Deprecated. EAN/UPC  with 2 & 5 digit supplement"},
    {"BAR_UPC_A", "UPC-A"},
    {"BAR_UPC_E", "UPC-E"},
    {"BAR_ITF", "ITF (Interleaved 2 of 5)"},
    {"BAR_ITF_CDT", "Deprecated. ITF with check digit control"},
    {"BAR_C39", "Code 39"},
    {"BAR_C39_CDT", "Deprecated. Code 39 with check digit control"},
    {"BAR_C39_SST", "Deprecated. Code 39 with start-stop char transmission"},
    {"BAR_C39_EXT", "Code 39 Extended"},
    {"BAR_C128", "Code 128"},
    {"BAR_C128_CDT", "Deprecated. Code 128 with check digit transmission"},
    {"BAR_CB", "Codabar"},
    {"BAR_CB_NO_SST", "Deprecated. Codabar with start-stop char transmission"},
    {"BAR_POSTNET", "Postnet"},
    {"BAR_A2of5", "Airline 2 of 5"},
    {"BAR_UCC128", "UCC/EAN Code 128"},
    {"BAR_2of5", "Code 2 of 5 Standard"},
    {"BAR_93", "Code 93"},
    {"BAR_PATCH", "Patch Code"},
    {"BAR_PDF417", "PDF417"},
    {"BAR_PLANET", "Planet Code"},
    {"BAR_C32", "Code 32. Italian Pharmacode"},
    {"BAR_DMATRIX", "Data Matrix"},
    {"BAR_C39_NSS", "Code 39 without start-stop char"},
    {"BAR_4STATE", "Deprecated. 4-State Barcodes"},
    {"BAR_QR", "QR Code (Quick Response)"},
    {"BAR_MAT25", "Matrix 2 of 5"},
    {"BAR_4STATE_DK1", "Deprecated. 4-State Denmark"},
    {"BAR_AZTEC", "Deprecated. Aztec"},
    {"BAR_CODE11", "Code 11"},
    {"BAR_ITAPOST25", "Italian Postal 2 of 5"},
    {"BAR_MSI", "MSI"},
    {"BAR_BOOKLAND", "Bookland EAN"},
    {"BAR_ITF14", "ITF 14"},
    {"BAR_EAN14", "EAN-14"},
    {"BAR_SSCC18", "SSCC18/EAN-18"},
    {"BAR_DATABAR_LTD", "GS1-Databar Limited"},
    {"BAR_DATABAR_EXP", "GS1-Databar Expanded"},
    {"BAR_4STATE_USPS", "USPS 4-State (OneCode)"},
    {"BAR_4STATE_AUSPOST", "Australia Post 4-State"},
    {"BAR_SIZE", "Invalid barcode type"},
};

const BarTypeNames& NamesOf(int type) { return kNames[type >= 0 && type < BAR_SIZE ? type : BAR_SIZE]; }

// The families; a retired type belongs to none.
constexpr BarTypeSet kDeprecated =
    BarTypesOf({BAR_EAN_SUPPL, BAR_ITF_CDT, BAR_C39_CDT, BAR_C39_SST, BAR_C128_CDT, BAR_CB_NO_SST});
constexpr BarTypeSet kUnsupported = BarTypesOf({BAR_4STATE, BAR_4STATE_DK1, BAR_AZTEC});
constexpr BarTypeSet kTwoDimensional = kTwoDimensionalBarTypes & ~kUnsupported;
constexpr BarTypeSet kSingle = BarTypesOf({BAR_UPC_E, BAR_CB, BAR_93, BAR_PATCH, BAR_CODE11});
constexpr BarTypeSet kEanUpc = BarTypesOf({BAR_EAN, BAR_UPC_A, BAR_BOOKLAND});
constexpr BarTypeSet kTwoOfFive = BarTypesOf({BAR_ITF, BAR_A2of5, BAR_2of5, BAR_ITAPOST25, BAR_ITF14});
constexpr BarTypeSet kCode39 = BarTypesOf({BAR_C39, BAR_C39_EXT, BAR_C32});
constexpr BarTypeSet kCode128 = BarTypesOf({BAR_C128, BAR_UCC128, BAR_EAN14, BAR_SSCC18});
constexpr BarTypeSet kPostnetPlanet = BarTypesOf({BAR_POSTNET, BAR_PLANET});
constexpr BarTypeSet kFourState = BarTypesOf({BAR_4STATE_USPS, BAR_4STATE_AUSPOST});
constexpr BarTypeSet kDatabar = BarTypesOf({BAR_DATABAR_LTD, BAR_DATABAR_EXP});
constexpr BarTypeSet kMatrixMsi = BarTypesOf({BAR_MAT25, BAR_MSI});
constexpr BarTypeSet kUnframedCode39 = BarTypesOf({BAR_C39_NSS});

constexpr BarTypeSet kOrdinary = kSingle | kEanUpc | kTwoOfFive | kCode39 | kCode128;
constexpr BarTypeSet kPostal = kPostnetPlanet | kFourState;
constexpr BarTypeSet kLinear = kOrdinary | kPostal | kDatabar | kMatrixMsi | kUnframedCode39;

constexpr BarTypeSet Lowest(BarTypeSet set) { return set & -set; }

std::string NameList(BarTypeSet set, size_t skipped_prefix = 0) {
  std::string list;
  for (; set != 0; set -= Lowest(set)) {
    if (!list.empty()) list += ", ";
    list += BarTypeName(std::countr_zero(set)) + skipped_prefix;
  }
  return list;
}

BarTypeSet TypesUnreadByDefaultModule() {
  switch (sts_OcrMgrDefaultRecognitionModule.As<RECOGNITIONMODULE>()) {
    case RM_BAR: return kUnsupported;
    case RM_RESERVED_P:
      return kDeprecated | kDatabar | BarTypesOf({BAR_CODE11, BAR_ITAPOST25, BAR_BOOKLAND, BAR_ITF14, BAR_SSCC18});
    default: return 0;
  }
}

// Every rule looks at the set as it was given, and switches types off in the corrected one.
class CombinationRules {
 public:
  explicit CombinationRules(BarTypeSet set) : set_(set), corrected_(set) {
    SeparateExclusiveFamilies();
    SeparatePostalCodes();
    KeepOneOfEachFamily();
    DropRetiredTypes();
  }

  RECERR Result() const { return result_; }
  BarTypeSet Corrected() const { return corrected_; }

 private:
  bool HasAll(BarTypeSet types) const { return (set_ & types) == types; }

  void SwitchOff(BarTypeSet types, RECERR code, const std::string& names) {
    corrected_ &= ~types;
    SetError(code, names);
    if (result_ == REC_OK || code != BAR_FAMILY_ERR) result_ = code;
  }

  // Switches `family` off when any of `rivals` is enabled beside it.
  bool Yield(BarTypeSet family, BarTypeSet rivals) {
    if (!(set_ & family) || !(set_ & rivals)) return false;
    SwitchOff(family, BAR_COMBINATION_ERR, NameList(set_ & family));
    return true;
  }

  void KeepFirstOfPair(BarTypeSet pair) {
    if (HasAll(pair)) SwitchOff(pair - Lowest(pair), BAR_COMBINATION_ERR, NameList(pair));
  }

  void SeparateExclusiveFamilies() {
    if (!Yield(kMatrixMsi, kOrdinary | kTwoDimensional | kPostal | kUnframedCode39)) KeepFirstOfPair(kMatrixMsi);
    Yield(kUnframedCode39, kOrdinary | kPostal);
    Yield(kDatabar, kLinear & ~kDatabar);
    if (!sts_barEnable1D2D) Yield(kTwoDimensional, kLinear);
  }

  void SeparatePostalCodes() {
    if (!(set_ & kPostal)) return;
    if (set_ & kOrdinary) {
      Yield(kPostnetPlanet, kOrdinary);
      Yield(kFourState, kOrdinary);
      return;
    }
    for (const BarTypeSet family : {kMatrixMsi, kUnframedCode39, kDatabar}) {
      if (set_ & family)
        SwitchOff(family, BAR_COMBINATION_ERR, NamesAndThen(set_ & kPostnetPlanet, Lowest(set_ & family)));
    }
    KeepFirstOfPair(kPostnetPlanet);
  }

  void KeepOneOfEachFamily() {
    constexpr BarTypeSet kCode32 = BarTypesOf({BAR_C32});
    constexpr BarTypeSet kPlain = BarTypesOf({BAR_C39});
    constexpr BarTypeSet kExtended = BarTypesOf({BAR_C39_EXT});
    if (HasAll(kCode32) && (set_ & (kPlain | kExtended)) && !sts_barEnableC39C32) {
      SwitchOff(kCode32, BAR_FAMILY_ERR, NameList(set_ & kCode39));
    }
    if (HasAll(kPlain | kExtended) && !sts_barEnableC39C39EXT) {
      SwitchOff(kPlain, BAR_FAMILY_ERR, NamesAndThen(kExtended, kPlain));
    }
    const BarTypeSet kept = Lowest(set_ & kTwoOfFive);
    if (const BarTypeSet others = set_ & kTwoOfFive & ~kept)
      SwitchOff(others, BAR_FAMILY_ERR, NamesAndThen(Lowest(others), kept));
  }

  void DropRetiredTypes() {
    constexpr std::string_view kPrefix = "Deprecated. ";
    if (!(set_ & (kDeprecated | kUnsupported))) return;
    SwitchOff(kDeprecated | kUnsupported, BAR_DEPRECATED_ERR, NameList(set_ & kDeprecated, kPrefix.size()));
  }

  static std::string NamesAndThen(BarTypeSet first, BarTypeSet last) {
    return first ? NameList(first) + ", " + NameList(last) : NameList(last);
  }

  BarTypeSet set_;
  BarTypeSet corrected_;
  RECERR result_ = REC_OK;
};

}  // namespace

BarTypeSet ToBarTypeSet(const BAR_ENA enabled) {
  BarTypeSet set = 0;
  for (int type = 0; type < BAR_SIZE; ++type) set |= BarTypeSet{enabled[type] == 1} << type;
  return set;
}

void FromBarTypeSet(BarTypeSet set, BAR_ENA enabled) {
  for (int type = 0; type < BAR_SIZE; ++type) enabled[type] = HasBarType(set, type);
}

const char* BarTypeId(int type) { return NamesOf(type).id; }
const char* BarTypeName(int type) { return NamesOf(type).name; }

RECERR CheckBarTypeSet(BarTypeSet set, BarTypeSet* corrected) {
  const BarTypeSet unread = set & TypesUnreadByDefaultModule();
  for (int type = 0; type < BAR_SIZE; ++type) {
    if (HasBarType(unread, type)) SetError(BAR_NOTSUPPORTED_ERR, BarTypeName(type));
  }
  const CombinationRules rules(set & ~unread);
  if (corrected) *corrected = rules.Corrected();
  return unread ? BAR_NOTSUPPORTED_ERR : rules.Result();
}

}  // namespace velmora
