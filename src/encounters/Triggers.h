#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/reflect/Event.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// Small one-shot pieces of the story levels. "One-shot" ones destroy their own object
// once they fired, and fire at most once even when several contacts arrive before the
// object is gone at the end of the frame.

// A door that opens when the hero touches it: plays `Doro` on the clip player of `Dor`,
// and the navigation cut of `Dor` (or of an object above it) stops blocking.
class Door : public Component {
 public:
  static void describe(Describer<Door>& d);
  void onZoneEnter(Collider& other) override;
  void onContact(Contact& c) override;

  std::string Doro;
  Ref<SceneObject> Dor;

 private:
  void touch(SceneObject& other);
  bool fired_ = false;
};

// Fires OnEnter when the hero (named or tagged "Player") enters its trigger.
class ColEnt : public Component {
 public:
  static void describe(Describer<ColEnt>& d);
  void onZoneEnter(Collider& other) override;

  Event OnEnter;

 private:
  bool fired_ = false;
};

// Fires OnEnter when an object named or tagged `Tag` enters its trigger.
class ColEntOtherTag : public Component {
 public:
  static void describe(Describer<ColEntOtherTag>& d);
  void onZoneEnter(Collider& other) override;

  std::string Tag;
  Event OnEnter;

 private:
  bool fired_ = false;
};

// Fires OnEnter the first frame the on-screen joystick is off its rest position.
class MovementDetect : public Component {
 public:
  static void describe(Describer<MovementDetect>& d);
  void onAfterUpdate() override;

  Event OnEnter;

 private:
  bool fired_ = false;
};

// Fires OnStart `time` seconds after it starts (Baslat fires it at once).
class RunOnStart : public Component {
 public:
  static void describe(Describer<RunOnStart>& d);
  void onStart() override { schedule(&RunOnStart::Baslat, time); }
  void Baslat() { OnStart.invoke(); }

  float time = 0.0f;
  Event OnStart;
};

// Pushes its own rigid body along its forward axis once, when it starts.
class SpeedUp : public Component {
 public:
  static constexpr float kPush = 500.0f;
  static void describe(Describer<SpeedUp>&) {}
  void onStart() override;
};

}  // namespace kalkan
