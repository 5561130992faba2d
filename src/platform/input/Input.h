#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace kalkan {

class SceneObject;

enum class TouchStage { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = -1;
  TouchStage phase = TouchStage::Canceled;
  Vec2 position;       // screen pixels
  Vec2 deltaPosition;  // movement since the last frame
};

// Implemented by components that react to a pointer press that began on their object.
// The calls arrive when the driver (scenario, autopilot, or a camera ray pick) presses,
// drags and releases, which is between frames.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void onPointerDown() {}
  // Once per drag call, with that call's movement in screen pixels.
  virtual void onPointerDrag(Vec2 delta) { (void)delta; }
  virtual void onPointerUp() {}
};

// What a driver gave the input, as a recording of the session writes it down.
struct InputEvent {
  enum class Kind : std::uint8_t {
    TouchBegan, TouchMoved, TouchEnded, TouchCanceled,  // finger, at
    PointerDown,                                         // object (null: on nothing)
    Drag,                                                // at: the movement
    PointerUp,
    KeyDown, KeyUp, ButtonDown, ButtonUp,                // name
    Axis,                                                // name, value as stored
  };
  Kind kind = Kind::PointerUp;
  std::string_view name;
  int finger = -1;
  Vec2 at;
  float value = 0;
  const SceneObject* object = nullptr;
};

// Touches, pointer, keys, virtual buttons and joystick axes. Drivers set them between
// frames; game code reads them during the frame; endFrame() (the last thing a frame
// does) clears what held for one frame only. Unknown names read as 0 / false.
class Input {
 public:
  // ---- reads (game code) ----------------------------------------------------------
  std::size_t touchCount() const { return touches_.size(); }
  // A default touch (finger -1, Canceled) for an index out of range.
  Touch touch(std::ptrdiff_t index) const;

  // "Horizontal" / "Vertical" joystick axes in [-1, 1]; "Mouse X" / "Mouse Y" are the
  // pointer's movement this frame in screen pixels.
  float axis(std::string_view name) const;
  bool joystickDynamic() const { return joystickDynamic_; }

  // Keys by name ("k", "space"); names are case-insensitive.
  bool keyHeld(std::string_view name) const;
  bool keyPressed(std::string_view name) const;  // went down this frame
  bool keyReleased(std::string_view name) const;  // went up this frame

  // Virtual buttons of the on-screen button package ("LT", "RB", "RT", any name).
  bool buttonHeld(std::string_view name) const { return buttons_.held(name); }
  bool buttonPressed(std::string_view name) const { return buttons_.down(name); }
  bool buttonReleased(std::string_view name) const { return buttons_.up(name); }

  bool pointerHeld() const { return pointerHeld_; }
  // The object the held press began on, or null (nothing under it, or since destroyed).
  SceneObject* pressedObject() const { return pressed_.tryGet(); }
  Vec2 pointerPosition() const { return pointerPos_; }

  // ---- drivers --------------------------------------------------------------------
  // A new touch with the lowest free finger id, Began on the next frame; -1 for a
  // non-finite position.
  int beginTouch(Vec2 position);
  // False for an unknown finger, one already lifted, or a non-finite position.
  bool moveTouch(int fingerId, Vec2 position);
  bool endTouch(int fingerId) { return lift(fingerId, TouchStage::Ended); }
  bool cancelTouch(int fingerId) { return lift(fingerId, TouchStage::Canceled); }

  // Presses the pointer on an object (null: on nothing). Its enabled PointerHandler
  // components hear onPointerDown at once. A press still held is released first.
  void pressOn(SceneObject* object);
  // Moves the pointer: adds to "Mouse X"/"Mouse Y" for this frame, and while a press is
  // held, its object's handlers hear onPointerDrag.
  void dragBy(Vec2 delta);
  void release();

  void pressKey(std::string_view name);
  void releaseKey(std::string_view name);
  void setButtonDown(std::string_view name);
  void setButtonUp(std::string_view name);

  // Joystick axes hold their value until set again. Clamped to [-1, 1]; NaN reads 0.
  // The pointer axes cannot be set this way (false).
  bool setAxis(std::string_view name, float value);
  void setJoystick(Vec2 v) {
    setAxis("Horizontal", v.x);
    setAxis("Vertical", v.y);
  }
  void setJoystickDynamic(bool on) { joystickDynamic_ = on; }

  // Everything released and cleared, as on a fresh start; handlers are not told.
  void reset();

  // Told of every driver call that changed something (a recording listens here).
  void setObserver(std::function<void(const InputEvent&)> observer) { observer_ = std::move(observer); }
  // While one is held, drivers go unobserved: a driver that is recorded by its switch
  // rather than by its inputs (the autopilot) holds one while it acts.
  class Unobserved {
   public:
    explicit Unobserved(Input& in) : in_(in) { ++in_.unobserved_; }
    ~Unobserved() { --in_.unobserved_; }
    Unobserved(const Unobserved&) = delete;
    Unobserved& operator=(const Unobserved&) = delete;

   private:
    Input& in_;
  };

  // ---- frame ----------------------------------------------------------------------
  // Advances touch phases (Began/Moved -> Stationary, Ended/Canceled -> gone) and
  // clears the one-frame edges and pointer movement.
  void endFrame();

 private:
  // Held state with one-frame down/up edges.
  class Edges {
   public:
    // False when nothing changed (held already, or not held).
    bool press(std::string name);
    bool release(const std::string& name);
    bool held(std::string_view n) const { return held_.find(n) != held_.end(); }
    bool down(std::string_view n) const { return down_.find(n) != down_.end(); }
    bool up(std::string_view n) const { return up_.find(n) != up_.end(); }
    void endFrame() {
      down_.clear();
      up_.clear();
    }
    void clear() {
      held_.clear();
      endFrame();
    }

   private:
    std::set<std::string, std::less<>> held_, down_, up_;
  };

  struct TouchState {
    Touch t;
    // Input that arrived while the touch still showed Began: it shows on the next frame,
    // so Began is always seen once.
    bool deferredMove = false;
    Vec2 deferredPos;
    bool deferredLift = false;
    TouchStage deferredPhase = TouchStage::Ended;
  };

  static std::string lower(std::string_view s);
  TouchState* findTouch(int fingerId);
  bool lift(int fingerId, TouchStage phase);
  template <class F>
  void tellPressed(F&& call);
  void tell(InputEvent::Kind kind, std::string_view name = {}, int finger = -1, Vec2 at = {}, float value = 0,
            const SceneObject* object = nullptr) const {
    if (observer_ && unobserved_ == 0) observer_(InputEvent{kind, name, finger, at, value, object});
  }

  std::vector<TouchState> touches_;
  Edges keys_;
  Edges buttons_;
  std::map<std::string, float, std::less<>> axes_;
  bool joystickDynamic_ = true;
  bool pointerHeld_ = false;
  Ref<SceneObject> pressed_;
  Vec2 pointerPos_;
  Vec2 pointerDelta_;
  std::function<void(const InputEvent&)> observer_;
  int unobserved_ = 0;
};

}  // namespace kalkan
