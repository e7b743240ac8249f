// The exported calls that create, delete, clone and copy settings.
#include "api/settings/tree_call.h"
#include "support/text.h"

using namespace velmora;

namespace {

// Keeps only the flags that a host may choose and adds STS_USER to each setting made here, whether
// or not the host passed it. STS_BITS gets through for STS_ENUM alone.
unsigned CreationFlags(unsigned flags, int type) {
  // The mask drops bits 5 to 8 and everything above bit 23. Flags of 0x1E1, for example, come out
  // as 0x1 before STS_USER is added.
  constexpr unsigned kHostBits = 0xFFFE1F;
  return (flags & (type == STS_ENUM ? kHostBits | STS_BITS : kHostBits)) | STS_USER;
}

// A boolean's names are its own: those passed with it are only traced.
std::vector<NamedValue> NamesOf(int type, const SEnumTypeElement* elements) {
  const bool boolean = type == STS_BOOL || type == STS_BOOL_ARRAY;
  std::vector<NamedValue> names;
  // A null list, or a type that has no names, gives an empty vector. Booleans pass this test on
  // purpose, so that their list still reaches the trace below.
  if (!elements || (!boolean && type != STS_ENUM && type != STS_ENUM_ARRAY && type != STS_SET)) return names;
  // The list carries no length: it ends at the first element whose id is null, and a host's array
  // must have that element.
  for (; elements->id; ++elements) names.push_back({elements->id, elements->value});
  if (LogEnabled()) {
    std::string text = "The elements of enum type: \n";
    for (const NamedValue& element : names) text += Format("%s = %i\n", element.name, element.value);
    ApiCall::Detail("%s", text);
  }
  // This has to come after the trace, which is the only use made of a boolean's list.
  if (boolean) names.clear();
  return names;
}

template <class Element>
std::vector<Element> DefaultsOf(const Element* values, int size) {
  // Must come first: converted to an unsigned size below, -1 would ask for an enormous array.
  if (size < 0) ThrowError(STS_RANGE_ERR);
  // Without values the array still gets its size, filled with zeros: a size of 3 gives {0, 0, 0}.
  // With values, the host's array must hold at least that many elements.
  if (!values) return std::vector<Element>(size);
  TraceValues(std::span(values, size));
  return {values, values + size};
}

// The common end of the calls that create a setting. The caller brings its ApiCall with the trace
// already filled in, and a make_record that is run only inside Run, after the outputs are checked.
// A refused call therefore builds no record, and what make_record throws, such as STS_TYPE_ERR, is
// raised within Run like any other failure.
RECERR Create(ApiCall&& call, HSETTING* created, HSETTING root, const char* name,
              FunctionRef<std::unique_ptr<CBaseSettingData>()> make_record) {
  return call.Needs(Cleared(created) && name).Run([&] {
    CStsTreeNode& start = NodeOrRoot(root);
    // A name with a comma is turned down before the record is made, so "A,B" ends in STS_RANGE_ERR
    // below without touching the tree.
    CStsTreeNode* node =
        ViewOf(name).find(',') == std::string_view::npos ? start.AddChildNode(name, make_record()) : nullptr;
    // A setting that could not be made is a failure: success without a handle would leave the host nothing to use.
    if (!node) return SetError(STS_RANGE_ERR);
    *created = node->Handle();
    ApiCall::Detail("created_setting=%p", *created);
    return REC_OK;
  });
}

// One body for both text widths: Char selects the record class. STS_STRING is passed to
// CreationFlags for wide texts too, which changes nothing, as that function only tells STS_ENUM
// from the rest.
template <class Char>
RECERR CreateText(const char* function, HSETTING* created, HSETTING root, const char* name, unsigned flags,
                  const Char* text) {
  // The node does not exist yet, so Shown has no setting to ask whether it is secret. The name has
  // to decide whether the default may appear in the trace.
  const FormatArg shown = IsPasswordName(ViewOf(name)) ? FormatArg(kSecretMask) : FormatArg(text);
  return Create(
      ApiCall(
          CoreCallSite{"created_setting=%p, root_of_creation=%p, symb_name=%s, flags=0x%x, def_value=%.99s", function},
          created, root, name, flags, shown),
      created, root, name,
      [&] { return std::make_unique<CTextSettingData<Char>>(CreationFlags(flags, STS_STRING), ViewOf(text)); });
}

// The reason goes to the trace only; the host sees STS_READONLY_ERR whichever reason it was.
RECERR Refuse(const char* reason) {
  ApiCall::Detail("%s", reason);
  return SetError(STS_READONLY_ERR);
}

// The host deletes only what it created: the library keeps hold of some of its own settings.
constexpr auto kHostsOnly = CStsTreeNode::Deleting::kHostsOnly;

// Children go first, then the node itself through its parent. The root has no parent, so it stays
// and only what is below it is deleted. The results are not looked at: what kHostsOnly keeps
// simply remains, and the callers report success.
void DeleteSubtree(CStsTreeNode& node) {
  node.DeleteAllChildren(kHostsOnly);
  if (CStsTreeNode* parent = node.GetParentNode()) parent->DeleteChildNode(&node, kHostsOnly);
}

}  // namespace

RECERR kRecSettingCreateInt(HSETTING* created_setting, int type, HSETTING root_of_creation, const char* symb_name,
                            unsigned flags, int def_value, const SEnumTypeElement* enum_elements) {
  return Create(ApiCall(CoreCallSite("created_setting=%p, type=%i, root_of_creation=%p, symb_name=%s, flags=0x%x, "
                                     "def_value=%i, enum_elements=%p"),
                        created_setting, type, root_of_creation, symb_name, flags, def_value, enum_elements),
                created_setting, root_of_creation, symb_name, [&] {
                  // The type is checked inside the maker so that the error is raised within Run,
                  // after created_setting has been cleared. Arrays and sets have their own call.
                  if (type != STS_ENUM && type != STS_INT && type != STS_BOOL) ThrowError(STS_TYPE_ERR);
                  return std::make_unique<CIntSettingData>(CreationFlags(flags, type), def_value,
                                                           static_cast<STSTYPES>(type),
                                                           CEnumType(NamesOf(type, enum_elements)));
                });
}

RECERR kRecSettingCreateDouble(HSETTING* created_setting, HSETTING root_of_creation, const char* symb_name,
                               unsigned flags, double def_value) {
  return Create(ApiCall(CoreCallSite("created_setting=%p, root_of_creation=%p, symb_name=%s, flags=0x%x, def_value=%f"),
                        created_setting, root_of_creation, symb_name, flags, def_value),
                created_setting, root_of_creation, symb_name,
                [&] { return std::make_unique<CDoubleSettingData>(CreationFlags(flags, STS_DOUBLE), def_value); });
}

RECERR kRecSettingCreateString(HSETTING* created_setting, HSETTING root_of_creation, const char* symb_name,
                               unsigned flags, const char* def_value) {
  return CreateText(__func__, created_setting, root_of_creation, symb_name, flags, def_value);
}

RECERR kRecSettingCreateUString(HSETTING* created_setting, HSETTING root_of_creation, const char* symb_name,
                                unsigned flags, const WCHAR* def_value) {
  return CreateText(__func__, created_setting, root_of_creation, symb_name, flags, def_value);
}

RECERR kRecSettingCreateIntArray(HSETTING* created_setting, int type, HSETTING root_of_creation, const char* symb_name,
                                 int size, unsigned flags, const int* def_values,
                                 const SEnumTypeElement* enum_elements) {
  return Create(ApiCall(CoreCallSite("created_setting=%p, type=%i, root_of_creation=%p, symb_name=%s, size=%i, "
                                     "flags=0x%x, "
                                     "def_values=%p, enum_elements=%p"),
                        created_setting, type, root_of_creation, symb_name, size, flags, def_values, enum_elements),
                created_setting, root_of_creation, symb_name, [&] {
                  // STS_SET belongs here and not with the single values: its value is held as an
                  // array of integers.
                  if (type != STS_INT_ARRAY && type != STS_ENUM_ARRAY && type != STS_BOOL_ARRAY && type != STS_SET) {
                    ThrowError(STS_TYPE_ERR);
                  }
                  // DefaultsOf can throw for a negative size, and the record is not made in that
                  // case.
                  return std::make_unique<CIntArraySettingData>(
                      CreationFlags(flags, type), DefaultsOf(def_values, size), static_cast<STSTYPES>(type),
                      CEnumType(NamesOf(type, enum_elements)));
                });
}

RECERR kRecSettingCreateDoubleArray(HSETTING* created_setting, HSETTING root_of_creation, const char* symb_name,
                                    int size, unsigned flags, const double* def_values) {
  return Create(
      ApiCall(CoreCallSite("created_setting=%p, root_of_creation=%p, symb_name=%s, size=%i, flags=0x%x, def_values=%p"),
              created_setting, root_of_creation, symb_name, size, flags, def_values),
      created_setting, root_of_creation, symb_name, [&] {
        return std::make_unique<CDoubleArraySettingData>(CreationFlags(flags, STS_DOUBLE_ARRAY),
                                                         DefaultsOf(def_values, size));
      });
}

RECERR kRecSettingDelete(HSETTING node) {
  return ApiCall(CoreCallSite("node=%p"), node).Run([&] {
    const CStsTreeNode& doomed = NodeOf(node);
    // A node is deleted through its parent, so the root has to be turned away before
    // GetParentNode() is used below.
    if (!doomed.GetParentNode()) return Refuse("Root is not deletable!");
    // doomed refers to the node being deleted and must not be used once this call has succeeded.
    return doomed.GetParentNode()->DeleteChildNode(&doomed, kHostsOnly) ? REC_OK
                                                                        : Refuse("This node is not deletable!");
  });
}

RECERR kRecSettingDeleteSubtree(HSETTING root_of_subtree) {
  return ApiCall(CoreCallSite("root_of_subtree=%p"), root_of_subtree).Run([&] {
    CStsTreeNode& node = NodeOf(root_of_subtree);
    if (!node.GetParentNode()) return Refuse("Root is not deletable!");
    // Unlike kRecSettingDelete, this gives REC_OK even when nodes in the subtree were kept.
    DeleteSubtree(node);
    return REC_OK;
  });
}

RECERR kRecSettingDeleteUserNodes(HSETTING start_node, INTBOOL /*flag*/) {
  // A null start_node is the only way to mean the whole tree. DeleteSubtree then empties the root
  // and leaves the root itself. The lambda returns no code of its own, so a handle that is no
  // longer live is not reported to the host.
  return ApiCall(CoreCallSite("start_node=%p"), start_node).Run([&] {
    // A handle that is no longer live deletes nothing: starting from the root instead would take every setting that
    // the host created, far beyond what it asked for.
    if (CStsTreeNode* node = start_node ? CStsTreeNode::CheckHandle(start_node) : &StsManRoot()) DeleteSubtree(*node);
  });
}

RECERR kRecSettingClone(HSETTING root_of_cloning, const char* new_symb_name) {
  return ApiCall(CoreCallSite("root_of_cloning=%p, new_symb_name=%s"), root_of_cloning, new_symb_name)
      .Needs(new_symb_name)
      .Run([&] {
        CStsTreeNode& node = NodeOf(root_of_cloning);
        // The root cannot be cloned; it is told from other nodes by having no parent.
        if (!node.GetParentNode()) return SetError(STS_HANDLE_ERR);
        // Cloning only tells whether it worked. The code for the host is the last error recorded,
        // so a failing Cloning has to record one.
        return node.Cloning(new_symb_name) ? REC_OK : LastError();
      });
}

RECERR kRecSettingGetCloneOrigin(HSETTING clone_node, HSETTING* origin_node) {
  // A node that is no clone is a normal case: the call succeeds and gives a null origin_node.
  return ApiCall(CoreCallSite("clone_node=%p, origin_node=%p"), clone_node, origin_node).Needs(origin_node).Run([&] {
    CStsTreeNode* origin = NodeOf(clone_node).GetCloneOrigin();
    *origin_node = origin ? origin->Handle() : nullptr;
    ApiCall::Detail("origin_node=%p", *origin_node);
  });
}

RECERR kRecSettingCopyValues(HSETTING node, int from_sid, int to_sid, INTBOOL whole_subtree) {
  return ApiCall(CoreCallSite("node=%p, from_sid=%i, to_sid=%i, whole_subtree=%i"), node, from_sid, to_sid,
                 whole_subtree)
      .Run([&] {
        // Equal session ids succeed at once, before the node is looked up, because there is
        // nothing to copy. The conditional applies to the whole "or": either side being true gives
        // REC_OK.
        return from_sid == to_sid || NodeOf(node).CopyValues(from_sid, to_sid, whole_subtree) ? REC_OK : STS_RANGE_ERR;
      });
}
