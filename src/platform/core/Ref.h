#pragma once
#include <memory>
#include <string>
#include <type_traits>

namespace kalkan {

class Log;

// Where the references of one engine report a target that went while they still needed it.
// The engine owns it and forgets its log when it goes, so a reference outliving the engine
// reports nothing.
struct RefReports {
  Log* log = nullptr;
};

// Shared between a scene object (or component) and every reference to it. The owner
// flips `alive` when it is freed; references check it before touching the pointer.
struct LifeToken {
  bool alive = true;
  // A destroy without delay was asked: the owner lives to the end of the frame, but
  // none of its scheduled calls, routines or tween steps run again.
  bool retiring = false;
  // What the target was ("HUD/Bar#Text"), kept when it goes while something refers to it.
  std::string gone;
  // Said once per target, by the first get() that finds it gone.
  bool reported = false;
  std::shared_ptr<RefReports> reports;
};

// One line on the engine's log: a reference that had to be live found its target gone.
// `asked` is a function signature naming the reference's type ("... [with T = Text]").
void reportGoneTarget(LifeToken& life, const char* asked);

class Trackable {
 public:
  Trackable() : life_(std::make_shared<LifeToken>()) {}
  Trackable(const Trackable&) = delete;
  Trackable& operator=(const Trackable&) = delete;
  virtual ~Trackable() { life_->alive = false; }
  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }
  bool retiring() const { return life_->retiring; }

 private:
  std::shared_ptr<LifeToken> life_;
};

// Checked reference to a scene object or component. Reads empty once the target is
// freed; never dangles.
//
//  get()     for a target that must still be there: a gone one reads null and is reported
//            once (what was asked, and what the target was); `->` and `*` mean get().
//  tryGet()  for a target that may be gone by the rules (a foe that died, a part destroyed):
//            null, silently. A reference never set reads null through both, silently: an
//            empty setting is the loader's and the refusing operation's to report.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), life_(p ? p->lifeToken() : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(o.tryGet()) {}

  T* get() const {
    if (life_ && life_->alive) return ptr_;
    if (life_ && !life_->reported) reportGoneTarget(*life_, askedType());
    return nullptr;
  }
  T* tryGet() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  // Tests ask without reporting: `if (ref)` is the check before a use.
  explicit operator bool() const { return tryGet() != nullptr; }
  bool empty() const { return tryGet() == nullptr; }
  void reset() { ptr_ = nullptr; life_.reset(); }
  // Both empty, or both the same live target.
  bool operator==(const Ref& o) const { return tryGet() == o.tryGet(); }
  bool operator==(const T* p) const { return tryGet() == p; }

  template <class U>
  Ref<U> as() const {
    return Ref<U>(dynamic_cast<U*>(tryGet()));
  }

 private:
  // Works for a type only declared where the reference is used, as typeid would not.
  static const char* askedType() { return __PRETTY_FUNCTION__; }
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

}  // namespace kalkan
