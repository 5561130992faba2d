/*
 * Drives a companion that fights the enemy it has and otherwise keeps near the player. BotAI picks
 * an action from the distances and hands over to chase, attack or dieMethod; the last two read the
 * clip's progress through clipTime to time the blow, the sound and the removal. The flags impacted
 * and soundplayed carry over between calls and hold the blow and the sound to once per swing.
 */
#include "encounters/Bot.h"

#include <algorithm>

#include "platform/anim/ClipPlayer.h"
#include "platform/nav/NavAgent.h"
#include "platform/scene/Engine.h"
#include "platform/services/AudioSource.h"
#include "progression/Silah.h"

namespace kalkan {

void Bot::describe(Describer<Bot>& d) {
  describeShared(d);
  d.field("run", &Bot::run)
      .field("idle", &Bot::idle)
      .field("dead", &Bot::dead)
      .field("attackClip", &Bot::attackClip)
      .field("AtakSesi", &Bot::AtakSesi)
      .state("soundplayed", &Bot::soundplayed)
      .field("blood", &Bot::blood)
      .state("kan", &Bot::kan)
      .op("attack", &Bot::attack)
      .op("getHit", &Bot::getHit)
      .op("KanAksin", &Bot::KanAksin);
}

void Bot::takeOwnParts() {
  anim = component<ClipPlayer>();
  soundplayed = false;
}

void Bot::crossFade(const std::string& clip) {
  if (ClipPlayer* a = anim.tryGet()) a->crossFade(clip);
}

// Without a clip player or such a clip both time and length are 0, so the strict comparisons in
// attack and dieMethod stay false.
float Bot::clipTime(const std::string& clip, float* length) const {
  ClipPlayer* a = anim.tryGet();
  const ClipState* s = a ? a->state(clip) : nullptr;
  *length = s ? s->length : 0.0f;
  return s ? s->time : 0.0f;
}

void Bot::BotAI() {
  if (enemy()) {
    ClipPlayer* a = anim.tryGet();
    // A swing is over once its clip no longer plays; the next one may then hit and sound again.
    if (!a || !a->isPlaying(attackClip)) {
      impacted = false;
      soundplayed = false;
    }
    if (health <= 0.0f) {
      dieMethod();
      return;
    }
    const float d = enemyDistance();
    const float view = static_cast<float>(rangeOfTheView);
    if (d < view) {
      if (d >= range) chase();
      else attack();
      return;
    }
    // A distance exactly equal to view changes nothing. With view 20 and range 2, a distance of 15
    // chases, 1 attacks and 25 turns back to the player.
    if (!(d > view)) return;
    if (playerDistance() < range2 || Silah::Swimmming) {
      crossFade(idle);
    } else {
      if (SceneObject* p = player.tryGet()) goTo(p->position());
      crossFade(run);
    }
    setBox(false);
    return;
  }
  if (playerDistance() < range2) {
    setBox(false);
    crossFade(idle);
    setBox(false);
  } else {
    if (SceneObject* p = player.tryGet()) goTo(p->position());
    setBox(false);
    crossFade(run);
    setBox(false);
  }
}

void Bot::chase() {
  if (SceneObject* e = enemy()) goTo(e->position());
  crossFade(run);
  setBox(false);
}

void Bot::attack() {
  faceEnemy();
  ClipPlayer* a = anim.tryGet();
  if (!a) return;
  a->play(attackClip);
  float length = 0.0f;
  const float t = clipTime(attackClip, &length);
  // In a clip of 1 s the hit box goes on after 0.9 s, and the sound below starts after 0.1 s.
  if (t > 0.9f * length && !impacted) {
    impacted = true;
    setBox(true);
  }
  if (!AtakSesi.empty() && !soundplayed && t > 0.1f * length) {
    soundplayed = true;
    if (AudioSource* s = aud.tryGet()) s->playOnce(AtakSesi);
  }
}

void Bot::dieMethod() {
  if (NavAgent* ag = agent.tryGet()) ag->stop();
  if (ClipPlayer* a = anim.tryGet()) a->play(dead);
  setBox(false);
  float length = 0.0f;
  const float t = clipTime(dead, &length);
  // BotAI can come here many times while the clip runs; destroyPending keeps it to one request.
  if (t > 0.9f * length && !object().destroyPending()) engine().destroy(&object());
}

void Bot::getHit(int damage) {
  // Stops at 0: health 10 less 25 damage gives 0. Dying itself is left to BotAI.
  health = std::max(health - static_cast<float>(damage), 0.0f);
  KanAksin();
}

void Bot::KanAksin() {
  if (blood.empty()) return;
  // The offset is in the bot's own space, so the blood turns with the body.
  kan = object().toWorld({0.1f, 5.0f / 6.0f, 0.2f});
  if (SceneObject* b = engine().spawn(blood, kan, object().rotation())) engine().destroy(b, 1.0f);
}

}  // namespace kalkan
