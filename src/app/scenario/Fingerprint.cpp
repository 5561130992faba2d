/*
 * Turns a running game's state into one 64-bit hash plus a short digest for each live object, and
 * names the first place where two such states differ. takeFingerprint walks the object tree and
 * then the world; each walk feeds its parts to an ObjectWalk, which writes one digest character a
 * part and folds the full part hashes into one hash that goes into the total. The order of the
 * parts gives a digest's characters their meaning, so digests stored earlier compare correctly
 * only while that order stays the same.
 */
#include "app/scenario/Fingerprint.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/load/SceneLoader.h"

namespace kalkan {

namespace {

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// FNV-1a, 64 bits: the same on every machine and standard library.
struct Hasher {
  std::uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  // Hashes the raw bytes of the value, so it suits plain numbers and flags. A struct with padding
  // would bring in bytes that are no part of its value; Vec3 and Quat go in number by number
  // instead.
  template <class T>
  void pod(const T& v) { bytes(&v, sizeof v); }
  void text(std::string_view s) {
    // The length goes in first, so that neighbouring texts keep their borders: "ab" then "c"
    // hashes differently from "a" then "bc".
    pod(s.size());
    bytes(s.data(), s.size());
  }
  void vec(const Vec3& v) {
    pod(v.x);
    pod(v.y);
    pod(v.z);
  }
};

// One object's parts as they are walked: each adds a character to the digest and its
// hash to the object's.
class ObjectWalk {
 public:
  ObjectWalk(StateFingerprint::Object& out, bool names) : out_(out), names_(names) {}
  template <class F>
  void part(const char* name, const std::string* prefix, F&& fill) {
    Hasher h;
    fill(h);
    // FNV leaves the last bytes' mark in the low bits: mix before taking six of them.
    std::uint64_t z = h.h;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top six bits of the mixed value pick one of the 64 characters. A changed part can still
    // land on its old character, about once in 64 changes, so the object's hash takes the full 64
    // bits of the part instead.
    out_.digest.push_back(kDigits[z >> 58]);
    all_.pod(h.h);
    if (names_) out_.parts.push_back(prefix ? *prefix + name : std::string(name));
  }
  std::uint64_t hash() const { return all_.h; }

 private:
  StateFingerprint::Object& out_;
  bool names_;
  Hasher all_;
};

void timers(Engine& e, const Trackable* owner, Hasher& h) {
  for (const auto& p : e.scheduler().pendingOf(owner)) {
    h.text(p.op);
    h.pod(p.due);
    h.pod(p.period);
  }
  for (const auto& r : e.routines().routinesOf(owner)) {
    h.pod(r.wakeAt);
    h.pod(r.wakeFrame);
  }
}

void tweens(Engine& e, const Trackable* owner, Hasher& h) {
  for (const auto& t : e.tweens().runningOf(owner)) {
    // The kind may be null, and a string_view cannot be built from a null pointer.
    h.text(t.kind ? t.kind : "");
    h.pod(t.duration);
    h.pod(t.elapsed);
  }
}

void world(Engine& e, StateFingerprint::Object& out, bool names, Hasher& total) {
  out.path = "(world)";
  ObjectWalk w(out, names);
  const Clock& c = e.clock();
  w.part("clock", nullptr, [&](Hasher& h) {
    h.pod(c.time());
    h.pod(c.realTime());
    h.pod(c.timeScale());
    h.pod(c.physicsStep());
    h.pod(c.frameCount());
  });
  w.part("random", nullptr, [&](Hasher& h) {
    for (int i = 0; i < 4; ++i) h.pod(e.random().stateWord(i));
  });
  w.part("scene", nullptr, [&](Hasher& h) { h.text(e.module<SceneLoader>().activeSceneName()); });
  w.part("pending calls, routines and tweens", nullptr, [&](Hasher& h) {
    h.pod(e.scheduler().pending());
    h.pod(e.routines().count());
    h.pod(e.tweens().count());
  });
  for (const TypeInfo* t : e.types().all()) {
    if (t->statics.empty()) continue;
    const std::string prefix = "static " + t->name + ".";
    for (const auto& s : t->statics)
      w.part(s.name.c_str(), &prefix, [&](Hasher& h) { h.text(s.get().dump()); });
  }
  total.pod(w.hash());
}

void object(Engine& e, SceneObject& o, int depth, StateFingerprint& fp, bool names, Hasher& total) {
  fp.objects.emplace_back();
  StateFingerprint::Object& out = fp.objects.back();
  out.path = o.path();
  ObjectWalk w(out, names);
  w.part("name", nullptr, [&](Hasher& h) {
    h.text(o.name());
    h.text(o.tag());
    h.pod(o.layer());
    h.pod(depth);
  });
  w.part("active", nullptr, [&](Hasher& h) {
    h.pod(o.ownActive());
    h.pod(o.active());
  });
  for (const auto& cp : o.components()) {
    const Component& c = *cp;
    if (!Engine::isLive(&c)) continue;
    const TypeInfo& t = c.typeInfo();
    const std::string prefix = "field " + t.name + ".";
    const std::string space = t.name + " ";
    for (const FieldInfo* f : t.allFields())
      w.part(f->name.c_str(), &prefix, [&](Hasher& h) { h.text(f->get(c).dump()); });
    w.part("enabled flag, scheduled calls, routines or tweens", &space, [&](Hasher& h) {
      h.text(t.name);
      h.pod(c.enabled());
      timers(e, &c, h);
      tweens(e, &c, h);
    });
  }
  // The transform after the settings: a changed setting is named before what it moved.
  w.part("position", nullptr, [&](Hasher& h) { h.vec(o.localPosition()); });
  w.part("rotation", nullptr, [&](Hasher& h) {
    const Quat& q = o.localRotation();
    h.pod(q.x);
    h.pod(q.y);
    h.pod(q.z);
    h.pod(q.w);
  });
  w.part("scale", nullptr, [&](Hasher& h) { h.vec(o.localScale()); });
  w.part("tweens and scheduled calls", nullptr, [&](Hasher& h) {
    tweens(e, &o, h);
    timers(e, &o, h);
  });
  // Nothing below may use `out`: each child adds to fp.objects, which can move the vector's
  // elements and leave this reference dangling.
  total.pod(w.hash());
  for (SceneObject* ch : o.children())
    if (Engine::isLive(ch)) object(e, *ch, depth + 1, fp, names, total);
}

}  // namespace

char digestChar(unsigned sixBits) { return kDigits[sixBits & 63]; }
int digestValue(char c) {
  const char* at = std::strchr(kDigits, c);
  // strchr also finds the terminating zero, so `c` is tested as well; without that a zero
  // character would read as 64.
  return c && at ? static_cast<int>(at - kDigits) : -1;
}

std::string StateFingerprint::hex() const {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
  return buf;
}

StateFingerprint takeFingerprint(Engine& e, bool names) {
  StateFingerprint fp;
  Hasher total;
  std::vector<SceneObject*> roots = e.roots();
  std::stable_sort(roots.begin(), roots.end(),
                   [](const SceneObject* a, const SceneObject* b) { return a->creationIndex() < b->creationIndex(); });
  for (SceneObject* r : roots) object(e, *r, 0, fp, names, total);
  // The world last: a random draw or a pending total that differs is the effect of an
  // object that differs, which is named first.
  fp.objects.emplace_back();
  world(e, fp.objects.back(), names, total);
  total.pod(fp.objects.size());
  fp.hash = total.h;
  return fp;
}

std::string firstDifference(Engine& e, const std::vector<std::string>& then) {
  const StateFingerprint now = takeFingerprint(e, true);
  const std::size_t n = std::min(then.size(), now.objects.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto& o = now.objects[i];
    if (o.digest == then[i]) continue;
    // Compares the characters both digests have. When those agree the lengths must differ, as they
    // do for an object that gained or lost parts, and the message gives both counts.
    const std::size_t parts = std::min(o.digest.size(), then[i].size());
    for (std::size_t k = 0; k < parts; ++k)
      if (o.digest[k] != then[i][k]) return "object " + o.path + ", " + o.parts[k];
    return "object " + o.path + ", its components (" + std::to_string(then[i].size()) + " parts then, " +
           std::to_string(o.digest.size()) + " now)";
  }
  // Reached when the shared entries agree. The world's own entry is in both sizes, hence the minus
  // one: 12 entries are reported as 11 objects.
  if (then.size() != now.objects.size())
    return "objects: " + std::to_string(then.size() - 1) + " then, " + std::to_string(now.objects.size() - 1) + " now";
  return {};
}

}  // namespace kalkan
