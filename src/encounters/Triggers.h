#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Registry.h"

namespace kalkan {

// Small one-shot pieces that level designers wire to the rest of a level.

// Fires OnEnter when the hero (an object named or tagged "Player") enters its trigger,
// then removes its own object.
class ColEnt : public Component {
 public:
  static void describe(Describer<ColEnt>& d) { d.field("OnEnter", &ColEnt::OnEnter); }
  void onTriggerEnter(Collider& other) override;
  Event OnEnter;

 private:
  bool fired_ = false;
};

// Fires OnEnter as soon as the joystick is pushed (either axis not exactly 0), checked
// after every frame's updates, then removes its own object.
class MovementDetect : public Component {
 public:
  static void describe(Describer<MovementDetect>& d) { d.field("OnEnter", &MovementDetect::OnEnter); }
  void onLateUpdate() override;
  Event OnEnter;

 private:
  bool fired_ = false;
};

// Fires OnStart `time` seconds after it starts (or whenever Baslat is called).
class RunOnStart : public Component {
 public:
  static void describe(Describer<RunOnStart>& d) {
    d.field("time", &RunOnStart::time).field("OnStart", &RunOnStart::OnStart).op("Baslat", &RunOnStart::Baslat);
  }
  void onStart() override { schedule("Baslat", time); }
  void Baslat() { OnStart.invoke(); }
  float time = 0;
  Event OnStart;
};

}  // namespace kalkan
