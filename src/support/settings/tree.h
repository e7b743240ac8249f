// Trees of settings. The library's own hang under StsManRoot(); an image's metadata is a tree with a root of its own.
// A node may have both a setting and children. Names are compared without regard to case.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "support/function_ref.h"
#include "support/settings/record.h"

namespace velmora {

// Keeps the shape of all trees still for a scope. Every operation of a node takes it; it is recursive.
class TreeLock {
 public:
  TreeLock();
  ~TreeLock();
  TreeLock(const TreeLock&) = delete;
  TreeLock& operator=(const TreeLock&) = delete;
};

class CStsTreeNode {
 public:
  static constexpr int kMaxDepth = 64;

  // A new root.
  explicit CStsTreeNode(std::string name = {});
  ~CStsTreeNode();
  CStsTreeNode(const CStsTreeNode&) = delete;
  CStsTreeNode& operator=(const CStsTreeNode&) = delete;

  // Null for anything but a live node.
  static CStsTreeNode* CheckHandle(HSETTING handle);
  HSETTING Handle() { return reinterpret_cast<HSETTING>(this); }

  const std::string& GetSymbolicName() const { return name_; }
  // The dotted path from the root.
  std::string Key() const;
  CStsTreeNode* GetParentNode() const { return parent_; }
  CBaseSettingData* GetSetting() const;
  bool HasSetting() const { return GetSetting() != nullptr; }

  // The node at a dotted path below this one, or null. The empty path is this node.
  CStsTreeNode* SearchChildNode(std::string_view path);

  // The node at a dotted path, made with its missing parents. It takes `record` unless it has one already. Null when
  // the path has an empty name or is too deep.
  CStsTreeNode* AddChildNode(std::string_view path, std::unique_ptr<CBaseSettingData> record = nullptr);

  // The child after `previous` (the first for null) in the order of their names; null at the end. A node is hidden
  // when all the settings in its subtree are.
  CStsTreeNode* EnumerateChildNodes(const CStsTreeNode* previous, bool with_hidden) const;

  // Calls `visit` for each node of the subtree that has a setting, parents first.
  void ForEachSetting(FunctionRef<void(CStsTreeNode&, CBaseSettingData&)> visit);

  // Which settings a deletion may take: any that is not permanent, or only those that the host created, as a
  // deletion that the host asks for does. The library keeps hold of some of its own settings that are not permanent.
  enum class Deleting { kAllButPermanent, kHostsOnly };

  // False for a child that has children or a setting that `deleting` keeps.
  bool DeleteChildNode(const CStsTreeNode* child, Deleting deleting = Deleting::kAllButPermanent);
  // Deletes all below this node but the settings that `deleting` keeps and the nodes that lead to them.
  void DeleteAllChildren(Deleting deleting = Deleting::kAllButPermanent);

  // A sibling with a copy of this subtree and of its values in the current collection. Null, with an error recorded,
  // when the name is taken or invalid.
  CStsTreeNode* Cloning(std::string_view name);
  // Null when this is no clone, or its origin is gone.
  CStsTreeNode* GetCloneOrigin() const;

  // These two include read-only settings. Copying fails when a collection is not in use or there is no setting.
  void SetSubtreeToDefault();
  bool CopyValues(int from_sid, int to_sid, bool whole_subtree);

  // A number that the tree keeps for its user.
  unsigned GetReservedData() const { return reserved_; }
  void SetReservedData(unsigned value) { reserved_ = value; }

 private:
  struct NameOrder {
    bool operator()(std::string_view a, std::string_view b) const;
  };

  CStsTreeNode& ChildNamed(std::string_view name);
  void Attach(std::unique_ptr<CBaseSettingData> record);
  void CopySubtreeFrom(CStsTreeNode& origin);
  void ChangeEachSetting(FunctionRef<void(CBaseSettingData&)> change);
  bool IsHidden() const;
  bool IsDeletable(Deleting deleting) const;

  const std::string name_;
  CStsTreeNode* parent_ = nullptr;
  int depth_ = 0;
  std::unique_ptr<CBaseSettingData> setting_;
  std::map<std::string_view, std::unique_ptr<CStsTreeNode>, NameOrder> children_;
  std::weak_ptr<CStsTreeNode*> origin_;
  std::shared_ptr<CStsTreeNode*> self_;  // what the clones of this node watch
  std::atomic<unsigned> reserved_{0};
};

CStsTreeNode& StsManRoot();

// True when a text setting of this name or key is a password.
bool IsPasswordName(std::string_view key);

}  // namespace velmora
