/*
 * Plays a camera cutscene as a chain in which the end of one tween starts the next step.
 * BlackScreenOpen locks input, hides the controls panel and fades to black; BlackScreenClose
 * switches the camera on and fades back in; CameraMove and hold then alternate until finish.
 * BlackScreenOpen, BlackScreenClose and CameraMove each check phase_ first, so a call out of turn
 * does nothing. Control returns to the player in finish, or in onDestroy when the cutscene is cut
 * short.
 */
#include "missions/MissionCamera.h"

#include "encounters/RectTrans.h"
#include "platform/kit/PlayerInputController.h"
#include "platform/scene/Engine.h"
#include "platform/scene/ObjectTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UiTweens.h"

namespace kalkan {

const std::vector<RecordMember<CameraMovement>>& CameraMovement::members() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  static const std::vector<RecordMember<CameraMovement>> m = {
      recordMember("onlyRotationAnim", &CameraMovement::onlyRotationAnim),
      recordMember("camMoveTransform", &CameraMovement::camMoveTransform, true),
      recordMember("moveTime", &CameraMovement::moveTime),
      recordMember("rotationTime", &CameraMovement::rotationTime),
      recordMember("stopTime", &CameraMovement::stopTime),
  };
  return m;
}

namespace {
const char* phaseName(MissionCamera::Phase p) {
  switch (p) {
    case MissionCamera::Phase::Idle: return "idle";
    case MissionCamera::Phase::BlackingOut: return "blackingOut";
    case MissionCamera::Phase::Revealing: return "revealing";
    case MissionCamera::Phase::Moving: return "moving";
    case MissionCamera::Phase::Finished: return "finished";
  }
  return "?";
}
}  // namespace

template <>
struct FieldTraits<MissionCamera::Phase> {
  static constexpr const char* kind = "a cutscene phase";
  // The phase can be written out but not read in: every read fails with an error.
  static bool read(const Json&, MissionCamera::Phase*, FieldReader&, std::string& err) {
    err = "runtime state";
    return false;
  }
  static Json write(const MissionCamera::Phase& p) { return phaseName(p); }
};

void MissionCamera::describe(Describer<MissionCamera>& d) {
  d.state("missionCam", &MissionCamera::missionCam)
      .field("camMovements", &MissionCamera::camMovements)
      .field("blackScreen", &MissionCamera::blackScreen, kRequired)
      .state("camMovementIndex", &MissionCamera::camMovementIndex)
      .state("targetCanvas", &MissionCamera::targetCanvas)
      .state("Player", &MissionCamera::Player)
      .field("finalEvent", &MissionCamera::finalEvent)
      .state("phase", &MissionCamera::phase_)
      .op("StartCamAction", &MissionCamera::StartCamAction)
      .op("BlackScreenOpen", &MissionCamera::BlackScreenOpen)
      .op("BlackScreenClose", &MissionCamera::BlackScreenClose)
      .op("CameraMove", &MissionCamera::CameraMove);
}

void MissionCamera::onStart() { resolve(); }

void MissionCamera::onDestroy() {
  // In Idle nothing has been locked or hidden yet, and after Finished it has already been
  // restored.
  if (phase_ == Phase::Idle || phase_ == Phase::Finished) return;
  // Set before the clean-up so that a hold still pending sees Finished and does not continue.
  // finalEvent is not fired on this path.
  phase_ = Phase::Finished;
  changed();
  if (SceneObject* panel = targetCanvas.get()) panel->setActive(true);
  if (PlayerInputController* c = controller()) c->unlockInput();
  if (Image* black = blackScreen.get()) black->object().setActive(false);
}

// At start, or at the first call when the cutscene is asked for before this starts.
void MissionCamera::resolve() {
  if (resolved_) return;
  // Marked before the lookups, so they run once even if one of them finds nothing.
  resolved_ = true;
  missionCam = object().child(0);
  RectTrans* panel = engine().findFirst<RectTrans>(true);
  targetCanvas = panel ? &panel->object() : nullptr;
  PlayerInputController* pic = engine().findFirst<PlayerInputController>(true);
  Player = pic ? &pic->object() : nullptr;
  const std::string where = "MissionCamera on \"" + object().path() + "\": ";
  if (!missionCam) log().warning(where + "no cutscene camera (first child); the moves are skipped");
  if (!targetCanvas) log().warning(where + "no on-screen controls panel (RectTrans) to hide");
  if (!Player) log().warning(where + "no player input controller to lock");
}

PlayerInputController* MissionCamera::controller() const {
  SceneObject* p = Player.tryGet();
  return p ? p->component<PlayerInputController>() : nullptr;
}

void MissionCamera::StartCamAction() { BlackScreenOpen(); }

void MissionCamera::BlackScreenOpen() {
  if (phase_ != Phase::Idle) return;  // plays once per level
  resolve();
  phase_ = Phase::BlackingOut;
  changed();
  if (PlayerInputController* c = controller()) c->lockInput();
  if (SceneObject* panel = targetCanvas.get()) panel->setActive(false);
  Image* black = blackScreen.get();
  if (!black) {
    refuse("no black screen; the cutscene starts unfaded");
    // phase_ is already BlackingOut, so the direct call passes the check in BlackScreenClose.
    BlackScreenClose();
    return;
  }
  black->object().setActive(true);
  // The fade can complete after this component is gone; the Ref then yields null and the callback
  // does nothing.
  Ref<MissionCamera> self(this);
  tweenFade(engine().tweens(), Ref<Graphic>(black), 1.0f, 0.5f).onComplete([self] {
    if (MissionCamera* m = self.tryGet()) m->BlackScreenClose();
  });
}

void MissionCamera::BlackScreenClose() {
  if (phase_ != Phase::BlackingOut) return;
  phase_ = Phase::Revealing;
  changed();
  // The camera is switched on while the screen is still black, which hides the cut from the
  // player's view.
  if (SceneObject* cam = missionCam.get()) cam->setActive(true);
  Image* black = blackScreen.get();
  if (!black) {
    CameraMove();
    return;
  }
  Ref<MissionCamera> self(this);
  // The image has its own Ref, so the callback can switch it off without going through this
  // component.
  Ref<Image> image(black);
  tweenFade(engine().tweens(), Ref<Graphic>(black), 0.0f, 1.0f).onComplete([self, image] {
    if (Image* i = image.get()) i->object().setActive(false);
    if (MissionCamera* m = self.tryGet()) m->CameraMove();
  });
}

void MissionCamera::CameraMove() {
  if (phase_ != Phase::Revealing) return;
  // The negative test must come before the cast to an unsigned index. An empty list goes straight
  // to finish.
  if (camMovementIndex < 0 || camMovementIndex >= static_cast<int>(camMovements.size())) {
    finish();
    return;
  }
  const CameraMovement& m = camMovements[static_cast<std::size_t>(camMovementIndex)];
  SceneObject* marker = m.camMoveTransform.get();
  SceneObject* cam = missionCam.get();
  const bool last = m.onlyRotationAnim;
  if (!marker || !cam) {
    // Nothing to fly or nowhere to go: the move is skipped, not the rest of the cutscene.
    if (!marker) refuse("move " + std::to_string(camMovementIndex) + " has no marker; skipped");
    // phase_ is still Revealing here. A zero hold advances within this call, so several skipped
    // moves in a row nest; a skipped turn-only move still ends the cutscene.
    hold(0.0f, last);
    return;
  }
  // While Moving, a CameraMove call from outside is ignored and cannot start a second flight.
  phase_ = Phase::Moving;
  changed();
  Tweens& tw = engine().tweens();
  // The marker is sampled once, so moving it during the flight does not change the goal.
  const Vec3 rotation = marker->eulerAngles();
  const Vec3 position = marker->position();
  Ref<MissionCamera> self(this);
  // Copied out because the callbacks run later and should not depend on the list element behind m.
  const float stop = m.stopTime;
  TweenRef turn = tweenRotate(tw, Ref<SceneObject>(cam), rotation, m.rotationTime);
  if (last) {
    turn.onComplete([self, stop] {
      if (MissionCamera* mc = self.tryGet()) mc->hold(stop, true);
    });
    return;
  }
  // The hold starts when the flight ends, whatever the turn is doing: moveTime 2, rotationTime 1
  // and stopTime 0.5 bring the next move at 2.5 s.
  tweenMove(tw, Ref<SceneObject>(cam), position, m.moveTime).onComplete([self, stop] {
    if (MissionCamera* mc = self.tryGet()) mc->hold(stop, false);
  });
}

// The hold after a move; then the next move, or the finish after the last one.
void MissionCamera::hold(float seconds, bool last) {
  Ref<MissionCamera> self(this);
  auto next = [self, last] {
    MissionCamera* m = self.tryGet();
    // onDestroy may have ended the cutscene while the timer ran; going on would fire finalEvent
    // after the clean-up.
    if (!m || m->phase_ == Phase::Finished) return;
    if (last) {
      m->finish();
      return;
    }
    ++m->camMovementIndex;
    // CameraMove accepts only Revealing, so the phase has to go back before the next move.
    m->phase_ = Phase::Revealing;
    m->changed();
    m->CameraMove();
  };
  // Written as a negation so that NaN, like zero and negative times, skips the timer.
  if (!(seconds > 0.0f)) {
    next();
    return;
  }
  engine().tweens().timer(seconds, this).onComplete(next);
}

void MissionCamera::finish() {
  // Set before finalEvent runs, so a handler that calls StartCamAction cannot restart the
  // cutscene, and one that destroys this object makes onDestroy return early.
  phase_ = Phase::Finished;
  changed();
  finalEvent.invoke();
  if (SceneObject* panel = targetCanvas.get()) panel->setActive(true);
  if (PlayerInputController* c = controller()) {
    c->unlockInput();
    c->resetCameraAngle();
  }
  // Comes last, after the event has fired and the controls are back.
  object().setActive(false);
}

}  // namespace kalkan
