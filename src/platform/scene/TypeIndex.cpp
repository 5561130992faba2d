#include "platform/scene/TypeIndex.h"

#include <algorithm>

#include "platform/scene/SceneObject.h"

namespace kalkan {

namespace {
bool before(const TypeIndex::Entry& a, const TypeIndex::Entry& b) {
  return a.object != b.object ? a.object < b.object : a.order < b.order;
}
}  // namespace

const TypeIndex::List& TypeIndex::list(std::type_index type, Test is,
                                       const std::vector<std::unique_ptr<SceneObject>>& all) {
  if (auto it = byType_.find(type); it != byType_.end()) {
    List& l = lists_[it->second];
    if (l.holes) {
      std::erase_if(l.entries, [](const Entry& e) { return !e.component; });
      l.holes = 0;
    }
    return l;
  }
  const auto id = static_cast<std::uint32_t>(lists_.size());
  List& l = lists_.emplace_back();
  l.type = type;
  l.is = is;
  byType_.emplace(type, id);
  // Types seen so far learn of the new list the next time one of theirs comes or goes.
  membership_.clear();
  for (const auto& o : all) {
    if (!o) continue;
    for (const auto& c : o->components())
      if (!c->destroying_ && c->indexOrder_ && is(*c)) l.entries.push_back({o->creationIndex(), c->indexOrder_, c.get()});
  }
  std::sort(l.entries.begin(), l.entries.end(), before);
  return l;
}

const std::vector<std::uint32_t>& TypeIndex::membership(Component& c) {
  auto [it, fresh] = membership_.try_emplace(c.type_);
  if (fresh)
    for (std::uint32_t i = 0; i < lists_.size(); ++i)
      if (lists_[i].is(c)) it->second.push_back(i);
  return it->second;
}

void TypeIndex::insert(List& l, const Entry& e) {
  // Almost always the newest: appended. A component added later to an older object goes
  // to its place.
  if (l.entries.empty() || before(l.entries.back(), e)) {
    l.entries.push_back(e);
    return;
  }
  l.entries.insert(std::upper_bound(l.entries.begin(), l.entries.end(), e, before), e);
}

void TypeIndex::add(Component& c) {
  if (lists_.empty()) return;
  const Entry e{c.object_->creationIndex(), c.indexOrder_, &c};
  for (std::uint32_t i : membership(c)) insert(lists_[i], e);
}

void TypeIndex::remove(Component& c) {
  if (lists_.empty() || !c.indexOrder_) return;
  const Entry key{c.object_->creationIndex(), c.indexOrder_, nullptr};
  for (std::uint32_t i : membership(c)) {
    List& l = lists_[i];
    auto it = std::lower_bound(l.entries.begin(), l.entries.end(), key, before);
    if (it != l.entries.end() && it->component == &c) {
      it->component = nullptr;
      // A list nobody reads for a while must not fill with holes.
      if (++l.holes > 64 && l.holes * 2 > l.entries.size()) {
        std::erase_if(l.entries, [](const Entry& x) { return !x.component; });
        l.holes = 0;
      }
    }
  }
  c.indexOrder_ = 0;
}

void TypeIndex::clear() {
  lists_.clear();
  byType_.clear();
  membership_.clear();
}

}  // namespace kalkan
