#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kalkan {

class Engine;

// A hash of a running game's state: every live object's described fields, transform and
// active flags, its components' pending scheduled calls, routines and tweens, and the
// world's clock, random source, pending totals and static fields. Objects are taken in
// tree order (roots in creation order, children in sibling order), fields in their
// declared order: nothing depends on where things sit in memory.
//
// Each object also gets a digest, one character per part (a field, the position, the
// pending calls of a component, ...), so that two fingerprints that differ can name the
// first object and part that differs.
struct StateFingerprint {
  struct Object {
    std::string path;    // "(world)" for the world's own state
    std::string digest;  // one character per part
    std::vector<std::string> parts;  // the parts' names, when asked for
  };
  std::uint64_t hash = 0;
  std::vector<Object> objects;  // in tree order, the world last

  std::string hex() const;
};

// `names`: also the names of each object's parts ("position", "CaptureSystem.captured",
// "CaptureSystem scheduled", ...), for saying what differs.
StateFingerprint takeFingerprint(Engine& engine, bool names = false);

// The 64 characters digests are written in; a character's place among them (-1: none).
char digestChar(unsigned sixBits);
int digestValue(char c);

// Where the game's state now first differs from digests taken earlier, object by object
// in the same order: "object Zone, CaptureSystem.captured". Empty when the digests show
// no difference.
std::string firstDifference(Engine& engine, const std::vector<std::string>& then);

}  // namespace kalkan
