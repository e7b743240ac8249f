/*
 * Resolves keys and handles to tree nodes, and nodes to setting records, and throws an error code
 * where a required one is missing. From a node the way leads to its own record, and from there
 * through ForValue or ForDefault past a reference. The SettingValue functions start from a record
 * instead and read it in a collection that the caller names.
 */
#include "core/settings/access.h"

#include "support/text.h"
#include "support/thread_state.h"

namespace velmora {
namespace {

// A null record means that the reference leads to no setting.
CBaseSettingData& Target(CBaseSettingData* record) {
  if (!record) ThrowError(STS_REFERENCE_ERR);
  return *record;
}

template <class Record>
auto ValueIn(int sid, const Record* record) {
  // Makes sid the current collection for the read, since GetValue is not told which one to use.
  const ScopedCollection collection(sid);
  return record->GetValue();
}

}  // namespace

CStsTreeNode& NodeOf(HSETTING handle) {
  CStsTreeNode* node = CStsTreeNode::CheckHandle(handle);
  if (!node) ThrowError(STS_HANDLE_ERR);
  return *node;
}

CStsTreeNode& NodeOrRoot(HSETTING handle) { return handle ? NodeOf(handle) : StsManRoot(); }

CStsTreeNode* FindNode(CStsTreeNode& start, std::string_view path) {
  if (CStsTreeNode* node = start.SearchChildNode(path)) return node;
  // The search gets the path as given, but the new node gets it without the prefix: (Pending)A.B
  // adds A.B.
  return IsPendingPath(path) ? start.AddChildNode(path.substr(kPendingPrefix.size())) : nullptr;
}

bool IsPendingPath(std::string_view path) {
  return EqualsNoCase(path.substr(0, kPendingPrefix.size()), kPendingPrefix);
}

CStsTreeNode& NodeOfKey(std::string_view key) {
  CStsTreeNode* node = FindNode(StsManRoot(), key);
  if (!node) ThrowError(STS_NOTFOUND_ERR, key);
  return *node;
}

CBaseSettingData& OwnRecord(const CStsTreeNode& node) {
  CBaseSettingData* record = node.GetSetting();
  if (!record) ThrowError(STS_NOSETTING_ERR, node.GetSymbolicName());
  return *record;
}

CBaseSettingData& ValueRecord(const CStsTreeNode& node) { return Target(OwnRecord(node).ForValue()); }
CBaseSettingData& DefaultRecord(const CStsTreeNode& node) { return Target(OwnRecord(node).ForDefault()); }

CBaseSettingData& AsText(CBaseSettingData& record) {
  if (record.GetType() != STS_STRING && record.GetType() != STS_USTRING) ThrowError(STS_TYPE_ERR);
  return record;
}

void SetCheckedValue(CIntSettingData& record, int value) {
  if (!record.Admits(value)) ThrowError(STS_RANGE_ERR);
  record.SetValue(value);
}

void SetCheckedValue(CDoubleSettingData& record, double value) { record.SetValue(value); }

void SetSymbolic(const CStsTreeNode& node, const char* text) {
  // Both the node's own record and the one that holds the value, which differs past a reference,
  // must be writable. The checks run even when the text is null.
  Writable(OwnRecord(node));
  CBaseSettingData& record = Writable(ValueRecord(node));
  if (text && !record.SetValueAsString(text)) ThrowError(STS_RANGE_ERR);
}

bool IsSecretKey(std::string_view key) {
  const TreeLock lock;
  const CStsTreeNode* node = StsManRoot().SearchChildNode(key);
  // Without a setting to ask, as for a misspelt key, the name alone decides.
  return node && node->HasSetting() ? node->GetSetting()->IsSecret() : IsPasswordName(key);
}

int SettingValueInt(int sid, const CIntSettingData* record) { return ValueIn(sid, record); }
double SettingValueDouble(int sid, const CDoubleSettingData* record) { return ValueIn(sid, record); }
const int* SettingValueIntArray(int sid, const CIntArraySettingData* record) { return ValueIn(sid, record).data(); }
const double* SettingValueDoubleArray(int sid, const CDoubleArraySettingData* record) {
  return ValueIn(sid, record).data();
}
const char* SettingValueString(int sid, const CStringSettingData* record) { return ValueIn(sid, record); }
const char16_t* SettingValueUString(int sid, const CUStringSettingData* record) { return ValueIn(sid, record); }
CBaseSettingData* SettingValueRef(int sid, const CRefSettingData* record) { return ValueIn(sid, record); }

}  // namespace velmora
