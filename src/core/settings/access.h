// The checked ways from a key or a handle to a setting. Each throws, and records, the code of what it finds wrong.
#pragma once

#include "support/error.h"
#include "support/settings/tree.h"

namespace velmora {

// STS_HANDLE_ERR.
CStsTreeNode& NodeOf(HSETTING handle);
CStsTreeNode& NodeOrRoot(HSETTING handle);

inline constexpr std::string_view kPendingPrefix = "(Pending)";
bool IsPendingPath(std::string_view path);

// The node at a dotted path, or null; for a pending path, a missing one is made.
CStsTreeNode* FindNode(CStsTreeNode& start, std::string_view path);
// STS_NOTFOUND_ERR.
CStsTreeNode& NodeOfKey(std::string_view key);

// The node's own record (STS_NOSETTING_ERR), and, past a reference (STS_REFERENCE_ERR), the one that holds the value in
// the current collection and the one that gives type and default.
CBaseSettingData& OwnRecord(const CStsTreeNode& node);
CBaseSettingData& ValueRecord(const CStsTreeNode& node);
CBaseSettingData& DefaultRecord(const CStsTreeNode& node);

// STS_TYPE_ERR.
template <class Record>
Record& As(CBaseSettingData& record) {
  auto* typed = dynamic_cast<Record*>(&record);
  if (!typed) ThrowError(STS_TYPE_ERR);
  return *typed;
}

// STS_READONLY_ERR.
template <class Record>
Record& Writable(Record& record) {
  if (record.IsSetFlg(STS_READONLY)) ThrowError(STS_READONLY_ERR);
  return record;
}

// Sets a number that a caller hands in. STS_RANGE_ERR for a value that an enumeration of named values does not name.
void SetCheckedValue(CIntSettingData& record, int value);
void SetCheckedValue(CDoubleSettingData& record, double value);

// A text setting of either width; STS_TYPE_ERR for any other.
CBaseSettingData& AsText(CBaseSettingData& record);

// Sets any setting from its text form; null changes nothing. STS_RANGE_ERR for a text that does not fit.
void SetSymbolic(const CStsTreeNode& node, const char* text);

// True when a value that is meant for this key must not be shown, even if the key is wrong.
bool IsSecretKey(std::string_view key);

// A record's value in a given collection, for modules.
int SettingValueInt(int sid, const CIntSettingData* record);
double SettingValueDouble(int sid, const CDoubleSettingData* record);
const int* SettingValueIntArray(int sid, const CIntArraySettingData* record);
const double* SettingValueDoubleArray(int sid, const CDoubleArraySettingData* record);
const char* SettingValueString(int sid, const CStringSettingData* record);
const char16_t* SettingValueUString(int sid, const CUStringSettingData* record);
CBaseSettingData* SettingValueRef(int sid, const CRefSettingData* record);

}  // namespace velmora
