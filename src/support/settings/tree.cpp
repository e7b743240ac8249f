/*
 * Holds settings in trees of named nodes, finds them by dotted path, and clones, resets or deletes
 * whole subtrees. A node owns its setting and, through its map, its children. One recursive lock
 * serves all the trees, and a register of live nodes lets a handle be checked before it is used.
 * Values belong to collections, so copying them between two collections means switching the
 * current one.
 */
#include "support/settings/tree.h"

#include <mutex>
#include <unordered_set>

#include "support/error.h"
#include "support/settings/collection.h"
#include "support/settings/value_text.h"
#include "support/text.h"

namespace velmora {
namespace {

struct Forest {
  // Recursive because locked methods call one another: ForEachSetting calls itself for the
  // children, and Cloning calls SearchChildNode and AddChildNode.
  std::recursive_mutex mutex;
  std::unordered_set<const void*> live_nodes;
};

// Never destroyed, like the root: settings are read until the process is gone.
Forest& TheForest() {
  static Forest* const forest = new Forest;
  return *forest;
}

void CopyValue(CBaseSettingData& setting, int from_sid, int to_sid) {
  const ScopedCollection source(from_sid);
  const std::string value = setting.GetValueAsString();
  const ScopedCollection target(to_sid);
  // A target that already shows the same text is not written, which spares the setting's callbacks
  // a change that changes nothing.
  if (value != setting.GetValueAsString()) setting.SetValueAsString(value);
}

bool MayDelete(const CBaseSettingData& setting, CStsTreeNode::Deleting deleting) {
  // This test comes first, so a permanent setting stays even when it has STS_USER.
  if (setting.IsPermanent()) return false;
  return deleting == CStsTreeNode::Deleting::kAllButPermanent || setting.IsSetFlg(STS_USER);
}

}  // namespace

TreeLock::TreeLock() { TheForest().mutex.lock(); }
TreeLock::~TreeLock() { TheForest().mutex.unlock(); }

CStsTreeNode& StsManRoot() {
  static CStsTreeNode* const root = new CStsTreeNode;
  return *root;
}

bool IsPasswordName(std::string_view key) { return ToAsciiLower(key).find("password") != std::string::npos; }

bool CStsTreeNode::NameOrder::operator()(std::string_view a, std::string_view b) const {
  return CompareNoCase(a, b) < 0;
}

CStsTreeNode::CStsTreeNode(std::string name) : name_(std::move(name)) {
  const TreeLock lock;
  TheForest().live_nodes.insert(this);
}

CStsTreeNode::~CStsTreeNode() {
  const TreeLock lock;
  // The node leaves the register before its children are destroyed, and the lock is held
  // throughout, so CheckHandle on another thread cannot return a node that is half gone. The
  // children's destructors take the same lock again.
  TheForest().live_nodes.erase(this);
  children_.clear();
  self_.reset();
}

CStsTreeNode* CStsTreeNode::CheckHandle(HSETTING handle) {
  const TreeLock lock;
  // The lookup compares addresses without reading through the handle. The cast result is used only
  // once the address is known to be a live node's.
  return TheForest().live_nodes.contains(handle) ? reinterpret_cast<CStsTreeNode*>(handle) : nullptr;
}

std::string CStsTreeNode::Key() const {
  if (!parent_) return {};
  // The root's own name is left out: its child a has the key "a", and c below b below a has
  // "a.b.c".
  return parent_->parent_ ? parent_->Key() + '.' + name_ : name_;
}

CBaseSettingData* CStsTreeNode::GetSetting() const {
  const TreeLock lock;
  return setting_.get();
}

CStsTreeNode* CStsTreeNode::SearchChildNode(std::string_view path) {
  const TreeLock lock;
  CStsTreeNode* node = this;
  // The pieces come trimmed, so "a . b" finds the same node as "a.b". A blank path has no pieces
  // and leaves `node` at this one.
  for (const std::string_view name : SplitList(path, '.')) {
    const auto child = node->children_.find(name);
    if (child == node->children_.end()) return nullptr;
    node = child->second.get();
  }
  return node;
}

CStsTreeNode& CStsTreeNode::ChildNamed(std::string_view name) {
  if (const auto found = children_.find(name); found != children_.end()) return *found->second;
  auto child = std::make_unique<CStsTreeNode>(std::string(name));
  child->parent_ = this;
  child->depth_ = depth_ + 1;
  // The map's key is a view of the child's own name, which is const and stays where it is when the
  // unique_ptr moves. A view of the parameter would dangle as soon as the caller's text went away.
  const std::string_view key = child->name_;
  return *children_.emplace(key, std::move(child)).first->second;
}

void CStsTreeNode::Attach(std::unique_ptr<CBaseSettingData> record) {
  const bool is_text = record->GetType() == STS_STRING || record->GetType() == STS_USTRING;
  // The node's own name decides, not the whole key. The flag is only raised here, so a record that
  // arrives as secret stays secret under a new name.
  if (is_text && IsPasswordName(name_)) record->secret_ = true;
  record->node_ = this;
  setting_ = std::move(record);
}

CStsTreeNode* CStsTreeNode::AddChildNode(std::string_view path, std::unique_ptr<CBaseSettingData> record) {
  const std::vector<std::string_view> names = SplitList(path, '.');
  // Checked before any node is made, so a refused path leaves no partial branch behind. "a..b"
  // fails for its empty middle name, and a node at depth 62 can take two more names but not three.
  if (names.empty() || std::ranges::count(names, "") > 0 || depth_ + std::ssize(names) > kMaxDepth) return nullptr;
  const TreeLock lock;
  CStsTreeNode* node = this;
  for (const std::string_view name : names) node = &node->ChildNamed(name);
  if (record && !node->setting_) node->Attach(std::move(record));
  return node;
}

bool CStsTreeNode::IsHidden() const {
  // A node with neither a setting nor children counts as visible. Without this test all_of would
  // find nothing to object to and hide it.
  if (setting_ ? !setting_->IsSetFlg(STS_HIDDEN) : children_.empty()) return false;
  return std::ranges::all_of(children_, [](const auto& child) { return child.second->IsHidden(); });
}

CStsTreeNode* CStsTreeNode::EnumerateChildNodes(const CStsTreeNode* previous, bool with_hidden) const {
  const TreeLock lock;
  if (previous && previous->parent_ != this) return nullptr;
  // Searching by name instead of keeping an iterator lets siblings come and go between two calls.
  // `previous` itself must still be alive, since its name is read.
  auto next = previous ? children_.upper_bound(previous->name_) : children_.begin();
  while (next != children_.end() && !with_hidden && next->second->IsHidden()) ++next;
  return next != children_.end() ? next->second.get() : nullptr;
}

void CStsTreeNode::ForEachSetting(FunctionRef<void(CStsTreeNode&, CBaseSettingData&)> visit) {
  const TreeLock lock;
  // `visit` runs with the lock held and must not add or delete nodes on the path of the walk,
  // whose loops stand in the children's maps.
  if (setting_) visit(*this, *setting_);
  for (const auto& [name, child] : children_) child->ForEachSetting(visit);
}

bool CStsTreeNode::IsDeletable(Deleting deleting) const {
  return children_.empty() && !(setting_ && !MayDelete(*setting_, deleting));
}

bool CStsTreeNode::DeleteChildNode(const CStsTreeNode* child, Deleting deleting) {
  const TreeLock lock;
  if (child->parent_ != this || !child->IsDeletable(deleting)) return false;
  children_.erase(children_.find(child->name_));
  return true;
}

void CStsTreeNode::DeleteAllChildren(Deleting deleting) {
  const TreeLock lock;
  for (const auto& [name, child] : children_) {
    // Working from the bottom up lets an empty chain a.b.c vanish in one call, as b has lost c by
    // the time it is judged. If c keeps its setting, b stays as the way to it but can still lose
    // its own setting.
    child->DeleteAllChildren(deleting);
    if (child->setting_ && MayDelete(*child->setting_, deleting)) child->setting_.reset();
  }
  std::erase_if(children_, [deleting](const auto& child) { return child.second->IsDeletable(deleting); });
}

void CStsTreeNode::CopySubtreeFrom(CStsTreeNode& origin) {
  // The origin holds the lasting reference to this small cell and its clones hold weak ones. When
  // the origin is destroyed the cell goes too, and GetCloneOrigin returns null instead of a stale
  // pointer.
  if (!origin.self_) origin.self_ = std::make_shared<CStsTreeNode*>(&origin);
  origin_ = origin.self_;
  if (origin.setting_) {
    Attach(origin.setting_->Clone());
    if (!origin.setting_->IsDefault()) setting_->SetValueAsString(origin.setting_->GetValueAsString());
  }
  // Each node of the copy is linked to its own counterpart. The clone is a sibling of its origin
  // and so equally deep, which is why ChildNamed can be used without the depth check.
  for (const auto& [name, child] : origin.children_) ChildNamed(name).CopySubtreeFrom(*child);
}

CStsTreeNode* CStsTreeNode::Cloning(std::string_view name) {
  const TreeLock lock;
  // The root has no parent to hold a sibling. A blank name is refused here too, because the search
  // then returns the parent itself. What passes is a single free name at a depth already in use,
  // so AddChildNode below gives a node.
  const bool usable = parent_ && name.find_first_of(".,") == std::string_view::npos && !parent_->SearchChildNode(name);
  if (!usable) {
    SetError(STS_RANGE_ERR, name);
    return nullptr;
  }
  CStsTreeNode* clone = parent_->AddChildNode(name);
  clone->CopySubtreeFrom(*this);
  return clone;
}

CStsTreeNode* CStsTreeNode::GetCloneOrigin() const {
  const TreeLock lock;
  const std::shared_ptr<CStsTreeNode*> origin = origin_.lock();
  return origin ? *origin : nullptr;
}

// Changing a value runs callbacks, which take locks of their own. The permanent settings, the only ones that have
// callbacks, are therefore changed after the walk.
void CStsTreeNode::ChangeEachSetting(FunctionRef<void(CBaseSettingData&)> change) {
  // The walk releases its lock before these are changed. DeleteChildNode and DeleteAllChildren
  // keep permanent settings, so neither can strand the pointers in between.
  std::vector<CBaseSettingData*> permanent;
  ForEachSetting([&](CStsTreeNode&, CBaseSettingData& setting) {
    if (setting.IsPermanent()) {
      permanent.push_back(&setting);
    } else {
      change(setting);
    }
  });
  for (CBaseSettingData* setting : permanent) change(*setting);
}

void CStsTreeNode::SetSubtreeToDefault() {
  ChangeEachSetting([](CBaseSettingData& setting) { setting.SetToDefault(); });
}

bool CStsTreeNode::CopyValues(int from_sid, int to_sid, bool whole_subtree) {
  if (!SessionValid(from_sid) || !SessionValid(to_sid)) return false;
  bool copied = false;
  const auto copy = [&](CBaseSettingData& setting) {
    CopyValue(setting, from_sid, to_sid);
    // Set for a setting that was visited, even if both collections already agreed on its value.
    copied = true;
  };
  if (whole_subtree) {
    ChangeEachSetting(copy);
  } else if (CBaseSettingData* setting = GetSetting()) {
    copy(*setting);
  }
  return copied;
}

}  // namespace velmora
