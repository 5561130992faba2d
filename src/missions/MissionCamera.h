#pragma once
#include <vector>

#include "missions/CameraMovement.h"
#include "platform/scene/Component.h"
#include "platform/reflect/Event.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Image.h"

namespace kalkan {

// A scripted camera flight inside a level, played once.
//
// StartCamAction locks the player's input, hides the on-screen controls panel (the
// object with RectTrans), fades `blackScreen` in over 0.5 s, switches to the cutscene
// camera (this object's first child) while fading it out over 1 s, then plays the moves
// in order: each flies and turns to its marker and holds; the next move waits for the
// flight only, so a longer turn runs on into it. A turn-only move ends the cutscene
// after its turn and hold. The finish runs finalEvent, shows the panel, unlocks the
// input, resets the third-person camera and deactivates this object.
//
// The cutscene plays once: a StartCamAction while it runs or after it finished does
// nothing, and an empty list finishes right after the two fades.
class MissionCamera : public Component {
 public:
  enum class Phase { Idle, BlackingOut, Revealing, Moving, Finished };

  static void describe(Describer<MissionCamera>& d);

  void onStart() override;
  // A cutscene cut short by its object's removal still hands the controls back.
  void onDestroy() override;

  void StartCamAction();
  void BlackScreenOpen();
  void BlackScreenClose();
  void CameraMove();

  Phase phase() const { return phase_; }

  std::vector<CameraMovement> camMovements;
  Ref<Image> blackScreen;
  Event finalEvent;

 private:
  void resolve();
  void hold(float seconds, bool last);
  void finish();
  class PlayerInputController* controller() const;

  Ref<SceneObject> missionCam;
  int camMovementIndex = 0;
  Ref<SceneObject> targetCanvas;
  Ref<SceneObject> Player;
  Phase phase_ = Phase::Idle;
  bool resolved_ = false;
};

}  // namespace kalkan
