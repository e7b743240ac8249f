// The exported calls that find and describe the nodes of the settings tree.
#include "api/settings/tree_call.h"
#include "core/settings/keys/tree.h"

using namespace velmora;

namespace {

// Both exported lookups end here and differ only in must_exist. With it, a path that leads nowhere
// is STS_NOTFOUND_ERR; without it the call returns REC_OK and the null handle is the answer. The
// exported function passes its own __func__, so the call site carries that name and not this
// helper's.
RECERR GetHandle(const char* function, HSETTING root, const char* name, HSETTING* handle, INTBOOL* has_setting,
                 bool must_exist) {
  // has_setting is optional, so it is cleared out here: inside Needs its null result would refuse
  // the call.
  Cleared(has_setting);
  return ApiCall(CoreCallSite{"root_of_query=%p, symb_name=%s, ret_handle=%p, has_setting=%p", function}, root, name,
                 handle, has_setting)
      .Needs(Cleared(handle) && name)
      .Run([&] {
        CStsTreeNode* node = FindNode(NodeOrRoot(root), name);
        // A name that IsPendingPath accepts is no error even with must_exist. The call then
        // succeeds with a null handle, so REC_OK alone does not prove that the node exists.
        if (!node && must_exist && !IsPendingPath(name)) return SetError(STS_NOTFOUND_ERR, name);
        if (node) *handle = node->Handle();
        if (node && has_setting) *has_setting = node->HasSetting();
        // The -1 in the trace means that the host passed no has_setting; a real answer cannot be
        // mistaken for it.
        ApiCall::Detail("ret_handle=%p, has_setting=%i", *handle, has_setting ? *has_setting : -1);
        return REC_OK;
      });
}

// The names come from the default record, so no session is involved. The span is only a view of
// the record's names: use it within the call and do not keep it. Types without names end in
// STS_TYPE_ERR, which is thrown, so callers need no check of their own.
std::span<const NamedValue> ListedNames(HSETTING handle) {
  const CBaseSettingData& record = DefaultRecord(NodeOf(handle));
  switch (record.GetType()) {
    case STS_ENUM:
    case STS_BOOL:
    case STS_ENUM_ARRAY:
    case STS_BOOL_ARRAY:
    case STS_SET: return record.Names().GetElements();
    default: ThrowError(STS_TYPE_ERR);
  }
}

}  // namespace

RECERR kRecSettingGetHandle(HSETTING root_of_query, const char* symb_name, HSETTING* ret_handle, INTBOOL* has_setting) {
  return GetHandle(__func__, root_of_query, symb_name, ret_handle, has_setting, true);
}

RECERR kRecSettingGetExistingHandle(HSETTING root_of_query, const char* symb_name, HSETTING* ret_handle,
                                    INTBOOL* has_setting) {
  return GetHandle(__func__, root_of_query, symb_name, ret_handle, has_setting, false);
}

// Asks the node itself and not a record, so a node without a setting is a normal case with the
// answer 0.
RECERR kRecSettingHasSetting(HSETTING node, INTBOOL* has_setting) {
  return ApiCall(CoreCallSite("node=%p, has_setting=%p"), node, has_setting).Needs(Cleared(has_setting)).Run([&] {
    *has_setting = NodeOf(node).HasSetting();
    ApiCall::Detail("has_setting=%i", *has_setting);
  });
}

// The type is read from the default record, which is why this call takes no session id.
RECERR kRecSettingGetType(HSETTING sett, int* type) {
  return ApiCall(CoreCallSite("sett=%p, type=%p"), sett, type).Needs(Cleared(type)).Run([&] {
    *type = DefaultRecord(NodeOf(sett)).GetType();
    ApiCall::Detail("type=%i", *type);
  });
}

RECERR kRecSettingIsFlagSet(HSETTING sett, unsigned flgs, INTBOOL* is_set) {
  return ApiCall(CoreCallSite("sett=%p, flgs=0x%x, is_set=%p"), sett, flgs, is_set).Needs(Cleared(is_set)).Run([&] {
    *is_set = DefaultRecord(NodeOf(sett)).IsSetFlg(flgs);
    ApiCall::Detail("is_set=%i", *is_set);
  });
}

RECERR kRecSettingGetName(HSETTING node, const char** the_name) {
  return ApiCall(CoreCallSite("node=%p, the_name=%p"), node, the_name).Needs(Cleared(the_name)).Run([&] {
    *the_name = NodeOf(node).GetSymbolicName().c_str();
    ApiCall::Detail("the_name=%s", *the_name);
  });
}

// A null prev_child starts the walk, and each handle returned is passed back as prev_child to go
// on. The end is REC_OK with a null the_child, not an error. A prev_child that is given but no
// longer valid is refused, so that it cannot pass for the null that starts again.
RECERR kRecSettingGetNextChild(HSETTING the_parent, HSETTING prev_child, HSETTING* the_child) {
  return ApiCall(CoreCallSite("the_parent=%p, prev_child=%p, the_child=%p"), the_parent, prev_child, the_child)
      .Needs(Cleared(the_child))
      .Needs(CStsTreeNode::CheckHandle(the_parent), "the_parent is invalid!", STS_HANDLE_ERR)
      .Needs(!prev_child || CStsTreeNode::CheckHandle(prev_child), "prev_child is invalid!", STS_HANDLE_ERR)
      .Run([&] {
        CStsTreeNode* child =
            NodeOf(the_parent).EnumerateChildNodes(CStsTreeNode::CheckHandle(prev_child), sts_ListHidden);
        if (child) *the_child = child->Handle();
        ApiCall::Detail("the_child=%p", *the_child);
      });
}

RECERR kRecSettingGetNumberOfEnumElements(HSETTING sett, int* num_of_values) {
  return ApiCall(CoreCallSite("sett=%p, num_of_values=%p"), sett, num_of_values).Needs(Cleared(num_of_values)).Run([&] {
    *num_of_values = static_cast<int>(ListedNames(sett).size());
    ApiCall::Detail("num_of_values=%i", *num_of_values);
  });
}

// Either output may be null, so both are cleared outside Needs. With both null the call still
// tells whether the index is in range.
RECERR kRecSettingGetEnumElement(HSETTING sett, int index, const char** str_value, int* int_value) {
  Cleared(str_value);
  Cleared(int_value);
  return ApiCall(CoreCallSite("sett=%p, index=%i, str_value=%p, int_value=%p"), sett, index, str_value, int_value)
      .Run([&] {
        const std::span<const NamedValue> names = ListedNames(sett);
        // The cast makes one comparison cover both ends: -1 becomes the largest size_t and is
        // refused like an index past the end. With 3 names, 0 to 2 pass.
        if (static_cast<size_t>(index) >= names.size()) return SetError(STS_RANGE_ERR);
        if (str_value) *str_value = names[index].name;
        if (int_value) *int_value = names[index].value;
        ApiCall::Detail("str_value=%s, int_value=%i", str_value ? *str_value : "NULL", int_value ? *int_value : -1);
        return REC_OK;
      });
}

RECERR kRecSettingGetReservedData(HSETTING node, unsigned* the_value) {
  // The output is preset to UINT32_MAX, not zero, and before the node is looked up, so that value
  // remains if NodeOf throws.
  return ApiCall(CoreCallSite("node=%p, the_value=%p"), node, the_value).Needs(the_value).Run([&] {
    *the_value = UINT32_MAX;
    *the_value = NodeOf(node).GetReservedData();
    ApiCall::Detail("the_value=%u", *the_value);
  });
}

RECERR kRecSettingSetReservedData(HSETTING node, unsigned the_value) {
  return ApiCall(CoreCallSite("node=%p, the_value=%u"), node, the_value).Run([&] {
    NodeOf(node).SetReservedData(the_value);
  });
}
