#include "page/zones/bar_types.h"

#include <velmora/zones.h>

#include <algorithm>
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

constexpr std::string_view kDeprecatedPrefix = "Deprecated. ";

std::string NameList(BarTypeSet set, size_t skipped_prefix = 0) {
  std::string list;
  for (; set != 0; set -= Lowest(set)) {
    if (!list.empty()) list += ", ";
    list += BarTypeName(std::countr_zero(set)) + skipped_prefix;
  }
  return list;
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
    if (!(set_ & (kDeprecated | kUnsupported))) return;
    SwitchOff(kDeprecated | kUnsupported, BAR_DEPRECATED_ERR, NameList(set_ & kDeprecated, kDeprecatedPrefix.size()));
  }

  static std::string NamesAndThen(BarTypeSet first, BarTypeSet last) {
    return first ? NameList(first) + ", " + NameList(last) : NameList(last);
  }

  BarTypeSet set_;
  BarTypeSet corrected_;
  RECERR result_ = REC_OK;
};

// The family of each type, the deprecated ones included, by which the rules of a change are chosen.
enum class Family {
  kSingle,
  kTwoDimensional,
  kEanUpc,
  kTwoOfFive,
  kCode39,
  kCode128,
  kPostnetPlanet,
  kFourState,
  kDatabar,
  kMatrixMsi,
  kUnframedCode39
};

Family FamilyOf(int type) {
  const BarTypeSet bit = BarTypeSet{1} << type;
  if (bit & (kTwoDimensionalBarTypes)) return Family::kTwoDimensional;
  if (bit & (kEanUpc | BarTypesOf({BAR_EAN_SUPPL}))) return Family::kEanUpc;
  if (bit & (kTwoOfFive | BarTypesOf({BAR_ITF_CDT}))) return Family::kTwoOfFive;
  if (bit & (kCode39 | BarTypesOf({BAR_C39_CDT, BAR_C39_SST}))) return Family::kCode39;
  if (bit & (kCode128 | BarTypesOf({BAR_C128_CDT}))) return Family::kCode128;
  if (bit & kPostnetPlanet) return Family::kPostnetPlanet;
  if (bit & (kFourState | BarTypesOf({BAR_4STATE, BAR_4STATE_DK1}))) return Family::kFourState;
  if (bit & kDatabar) return Family::kDatabar;
  if (bit & kMatrixMsi) return Family::kMatrixMsi;
  if (bit & kUnframedCode39) return Family::kUnframedCode39;
  return Family::kSingle;
}

// A set without its retired types, which belong to no family.
constexpr BarTypeSet Classified(BarTypeSet set) { return set & ~(kDeprecated | kUnsupported); }

// The rules for one type that the caller has switched on or off since the previous set: the type switched on wins
// its conflicts with the types that were on before.
class ChangeRules {
 public:
  ChangeRules(BarTypeSet previous, int type, bool has_output, BarTypeSet& output)
      : enabled_(Classified(previous & ~Bit(type))), type_(type), family_(FamilyOf(type)), output_(output) {
    if (has_output && HasBarType(previous, type)) {
      output_ &= ~Bit(type);
      return;
    }
    Run();
  }

  RECERR Result() const { return result_; }

 private:
  static constexpr BarTypeSet Bit(int type) { return BarTypeSet{1} << type; }
  bool Is(std::initializer_list<Family> families) const {
    return std::ranges::find(families, family_) != families.end();
  }

  void Record(RECERR code, const std::string& names, bool takes_result = false) {
    SetError(code, names);
    if (result_ == REC_OK || takes_result) result_ = code;
  }
  // Switches `group` off in favour of the changed type, and names `named`.
  void Yield(BarTypeSet group, RECERR code, const std::string& named, bool takes_result = false) {
    output_ = (output_ & ~group) | Bit(type_);
    Record(code, named, takes_result);
  }
  void Yield(BarTypeSet group, RECERR code, BarTypeSet named, bool takes_result = false) {
    Yield(group, code, NameList(named), takes_result);
  }
  void YieldToFirst(BarTypeSet group) { Yield(group, BAR_COMBINATION_ERR, Lowest(group), true); }
  // A family's rule names the changed type before the other.
  std::string SelfAndThen(BarTypeSet other) const { return NameList(Bit(type_)) + ", " + NameList(other); }

  void Run() {
    const BarTypeSet self = Bit(type_);
    constexpr BarTypeSet kExclusive = kPostal | kDatabar | kMatrixMsi | kUnframedCode39;
    const bool is_postal = Is({Family::kPostnetPlanet, Family::kFourState});
    const bool is_2d = family_ == Family::kTwoDimensional;
    if (family_ == Family::kMatrixMsi && enabled_) {
      output_ = self;
      return Record(BAR_COMBINATION_ERR, NameList(self), true);
    }
    if (family_ == Family::kUnframedCode39 && (enabled_ & kLinear)) {
      return Yield(kLinear, BAR_COMBINATION_ERR, self, true);
    }
    if (!is_2d && (enabled_ & kUnframedCode39)) YieldToFirst(enabled_ & kUnframedCode39);
    if (is_postal && (enabled_ & kLinear & ~kPostal)) Yield(kLinear & ~kPostal, BAR_COMBINATION_ERR, self, true);
    if (family_ == Family::kPostnetPlanet && (enabled_ & kPostnetPlanet)) {
      Yield(enabled_ & kPostnetPlanet, BAR_FAMILY_ERR, SelfAndThen(Lowest(enabled_ & kPostnetPlanet)));
    }
    if (result_ != BAR_COMBINATION_ERR && !is_2d && !is_postal && (enabled_ & kPostnetPlanet)) {
      YieldToFirst(enabled_ & kPostnetPlanet);
    }
    if (!is_2d && !is_postal && (enabled_ & kFourState)) YieldToFirst(enabled_ & kFourState);
    if (family_ == Family::kDatabar && (enabled_ & kLinear & ~kDatabar)) {
      Yield(kLinear & ~kDatabar, BAR_COMBINATION_ERR, self, true);
    }
    if (!is_2d && family_ != Family::kDatabar && (enabled_ & kDatabar)) YieldToFirst(enabled_ & kDatabar);
    if (is_2d && sts_barEnable1D2D && (enabled_ & kMatrixMsi)) YieldToFirst(enabled_ & kMatrixMsi);
    if (is_2d && !sts_barEnable1D2D && (enabled_ & kLinear)) Yield(kLinear, BAR_COMBINATION_ERR, self, true);
    const bool ordinary = Is({Family::kSingle, Family::kEanUpc, Family::kTwoOfFive, Family::kCode39, Family::kCode128});
    const bool no_2d = !sts_barEnable1D2D && (enabled_ & kTwoDimensional);
    if ((ordinary && (enabled_ & kExclusive)) || no_2d) {
      for (const BarTypeSet group : {kPostnetPlanet, kFourState, kDatabar, kMatrixMsi, kUnframedCode39}) {
        if (enabled_ & group) YieldToFirst(enabled_ & group);
      }
      result_ = BAR_COMBINATION_ERR;
      if (no_2d) YieldToFirst(enabled_ & kTwoDimensional);
    }
    if (family_ == Family::kTwoOfFive && (enabled_ & kTwoOfFive)) {
      Yield(enabled_ & kTwoOfFive, BAR_FAMILY_ERR, SelfAndThen(Lowest(enabled_ & kTwoOfFive)));
    }
    if (family_ == Family::kCode39 && (enabled_ & kCode39)) KeepOneCode39();
    if (HasBarType(kDeprecated, type_)) Record(BAR_DEPRECATED_ERR, NameList(self, kDeprecatedPrefix.size()));
    if (HasBarType(kUnsupported, type_)) Record(BAR_NOTSUPPORTED_ERR, NameList(self));
  }

  void KeepOneCode39() {
    constexpr BarTypeSet kCode32 = BarTypesOf({BAR_C32});
    constexpr BarTypeSet kPlainAndExtended = BarTypesOf({BAR_C39, BAR_C39_EXT});
    const BarTypeSet self = Bit(type_);
    if (!sts_barEnableC39C32) {
      if (type_ == BAR_C32) {
        output_ = (output_ & ~kCode39) | self;
        Record(BAR_FAMILY_ERR, NameList(enabled_ & kCode39) + ", " + NameList(self));
      } else if (enabled_ & kCode32) {
        Yield(kCode32, BAR_FAMILY_ERR, SelfAndThen(kCode32));
      }
    }
    if (!sts_barEnableC39C39EXT && (self & kPlainAndExtended) && (enabled_ & kPlainAndExtended & ~self)) {
      const BarTypeSet other = kPlainAndExtended & ~self;
      Yield(other, BAR_FAMILY_ERR, SelfAndThen(other));
    }
  }

  const BarTypeSet enabled_;
  const int type_;
  const Family family_;
  BarTypeSet& output_;
  RECERR result_ = REC_OK;
};

// The result of the changes and the set rules together: a conflict outweighs a family's rule, and that a deprecated
// type.
RECERR Strongest(RECERR changes, RECERR set) {
  for (const RECERR code : {BAR_COMBINATION_ERR, BAR_FAMILY_ERR}) {
    if (changes == code || set == code) return code;
  }
  return set == BAR_DEPRECATED_ERR ? set : changes;
}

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

int BarTypeFlags(int type) {
  if (type < 0 || type >= BAR_SIZE) return 0;
  const BarTypeSet bit = BarTypeSet{1} << type;
  const int retired = bit & kDeprecated    ? BAR_FLAG_DEPRECATED
                      : bit & kUnsupported ? BAR_FLAG_DEPRECATED | BAR_FLAG_UNSUPPORTED
                                           : 0;
  if (type == BAR_PATCH) return BAR_FLAG_PATCH;
  if (bit & kTwoDimensionalBarTypes) return BAR_FLAG_2D | retired;
  if (bit & (BarTypesOf({BAR_PLANET, BAR_4STATE, BAR_4STATE_DK1}) | kFourState)) return BAR_FLAG_POSTAL | retired;
  return BAR_FLAG_LINEAR | retired;
}

BarTypeSet BarTypesUnreadByDefaultModule() {
  switch (sts_OcrMgrDefaultRecognitionModule.As<RECOGNITIONMODULE>()) {
    case RM_BAR: return kUnsupported;
    case RM_RESERVED_P:
      return kDeprecated | kDatabar | BarTypesOf({BAR_CODE11, BAR_ITAPOST25, BAR_BOOKLAND, BAR_ITF14, BAR_SSCC18});
    default: return 0;
  }
}

BarTypeSet AutoBarTypes() {
  BarTypeSet set = BarTypesOf({BAR_EAN, BAR_UPC_A, BAR_UPC_E, BAR_ITF, BAR_C39, BAR_C128, BAR_CB, BAR_UCC128, BAR_93,
                               BAR_BOOKLAND, BAR_EAN14, BAR_SSCC18});
  if (sts_barEnableC39C39EXT) set |= BarTypesOf({BAR_C39_EXT});
  if (sts_barEnableC39C32) set |= BarTypesOf({BAR_C32});
  if (sts_barEnable1D2D) set |= kTwoDimensional;
  return set;
}

RECERR CheckBarTypeSet(BarTypeSet set, BarTypeSet* corrected, const BarTypeSet* previous) {
  const BarTypeSet unread = set & BarTypesUnreadByDefaultModule();
  for (int type = 0; type < BAR_SIZE; ++type) {
    if (HasBarType(unread, type)) SetError(BAR_NOTSUPPORTED_ERR, BarTypeName(type));
  }
  const BarTypeSet filtered = set & ~unread;
  BarTypeSet output = filtered;
  RECERR changes = REC_OK;
  if (previous) {
    for (BarTypeSet changed = filtered ^ *previous; changed != 0; changed -= Lowest(changed)) {
      const int type = std::countr_zero(changed);
      const RECERR change = ChangeRules(*previous, type, corrected != nullptr, output).Result();
      if (change != REC_OK) changes = change;
    }
  }
  const CombinationRules rules(corrected ? output : filtered);
  if (corrected) *corrected = rules.Corrected();
  const RECERR checked = Strongest(changes, rules.Result());
  return unread ? BAR_NOTSUPPORTED_ERR : checked;
}

}  // namespace velmora
