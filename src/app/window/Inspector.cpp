/*
 * Draws the live scene as an ImGui panel and writes edits back through the type registry. Each
 * frame draw() records the panel's rectangle for covers(), then lays out the clock controls, the
 * object tree, the selected object and the log. A click in the tree sets the selection, which
 * details() shows by way of timers() and component(). Field edits become JSON text and go through
 * setField(), which reads them with LiveReader. The widgets hold no copy of the game between
 * frames: each one is filled from the current value and writes only when the user changes it.
 */
#include "app/window/Inspector.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/window/Window.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Engine.h"
#include "platform/reflect/ObjectRef.h"
#include "platform/reflect/Registry.h"
#include "platform/load/SceneLoader.h"
#include "platform/tween/Tweens.h"

namespace kalkan {

namespace {

// Resolves what an edited field names the way the scene loader would, on the live
// scene: objects and components by path; pictures and clips by any name.
class LiveReader : public FieldReader {
 public:
  explicit LiveReader(Engine& e) : FieldReader(e.types()), e_(e) {}
  bool validating() const override { return false; }
  bool object(std::string_view path, SceneObject*& out, std::string& err) override {
    out = e_.findAny(path);
    if (!out) err = "no object at \"" + std::string(path) + "\"";
    return out != nullptr;
  }
  bool component(std::string_view ref, const TypeInfo& want, Component*& out, const TypeInfo*& actual,
                 std::string& err) override {
    const ObjectRef r = parseRef(ref);
    SceneObject* o = e_.findAny(r.path);
    // A reference without a type means the type the field wants. One that names a type is looked
    // up by that type, and the check below still requires it to be the wanted type or one derived
    // from it.
    const TypeInfo* t = r.hasType ? e_.types().find(r.type) : &want;
    out = o && t ? o->component(*t) : nullptr;
    if (!out || !out->typeInfo().isA(want)) {
      err = "no " + want.name + " at \"" + std::string(ref) + "\"";
      // Clears a component of the wrong type, so the caller never sees it beside a false result.
      out = nullptr;
      return false;
    }
    actual = &out->typeInfo();
    return true;
  }
  bool templ(std::string_view, Template&, std::string& err) override {
    err = "templates cannot be changed here";
    return false;
  }
  // Picture, clip and material names are accepted without a lookup, so a misspelt one brings no
  // error from here.
  bool picture(std::string_view, std::string&) override { return true; }
  bool clip(std::string_view, std::string&) override { return true; }
  bool material(std::string_view, std::string&) override { return true; }

 private:
  Engine& e_;
};

}  // namespace

// Kept as a Ref and read with tryGet(), because the object may be destroyed while it is selected.
// Readers must expect null.
void Inspector::select(SceneObject* o) { selected_ = Ref<SceneObject>(o); }

// Refuses in order: an unknown field, a read-only one, text that is not JSON, then a value the
// field's own reader rejects. The first three leave the component untouched.
bool Inspector::setField(Component& c, const std::string& field, const std::string& json, std::string& err) {
  const FieldInfo* f = nullptr;
  for (const FieldInfo* x : c.typeInfo().allFields())
    if (x->name == field) f = x;
  if (!f) {
    err = "no field \"" + field + "\"";
    return false;
  }
  if (!f->writable) {
    err = field + " is runtime state (read-only)";
    return false;
  }
  // With exceptions turned off, bad text gives a discarded value instead of throwing through the
  // ImGui frame.
  Json v = Json::parse(json, nullptr, false);
  if (v.is_discarded()) {
    err = "not JSON: " + json;
    return false;
  }
  LiveReader r(engine_);
  if (!f->read(&c, v, r, err)) return false;
  if (auto* collider = dynamic_cast<Collider*>(&c)) collider->reshaped();  // the world keeps its shape otherwise
  return true;
}

void Inspector::tree(SceneObject& o) {
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (o.children().empty()) flags |= ImGuiTreeNodeFlags_Leaf;
  if (selected_.tryGet() == &o) flags |= ImGuiTreeNodeFlags_Selected;
  if (!o.active()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.55f, 0.55f, 0.55f, 1));
  // The object's address is the node's ID, so siblings with the same name open and close
  // separately.
  bool open = ImGui::TreeNodeEx(static_cast<void*>(&o), flags, "%s", o.name().c_str());
  if (!o.active()) ImGui::PopStyleColor();
  // A click on the arrow only opens or closes the node and leaves the selection alone.
  if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) select(&o);
  // ImGui pushes a level only for an open node, so a closed one must not reach TreePop.
  if (!open) return;
  // Walks a copy, so the loop does not depend on the object's own list staying put.
  std::vector<SceneObject*> kids = o.children();
  for (SceneObject* c : kids) tree(*c);
  ImGui::TreePop();
}

// Strings and keys keep their JSON quotes, so the text of a list or record can be edited and
// parsed again by setField().
std::string readableValue(const Json& v) {
  if (v.is_number_float()) {
    char b[64];
    // Three decimals, then trailing zeros and a bare point come off: 6.899999618530273 gives
    // 6.900, then 6.9, and 100.0 gives 100.000, then 100. The point stops the stripping, so the
    // zeros of 100 stay. A tiny negative such as -0.0001 ends as -0 and is shown as 0.
    std::snprintf(b, sizeof b, "%.3f", v.get<double>());
    std::string t = b;
    while (t.size() > 1 && t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    return t == "-0" ? "0" : t;
  }
  if (v.is_array()) {
    std::string t = "[";
    for (std::size_t i = 0; i < v.size(); ++i) t += (i ? ", " : "") + readableValue(v[i]);
    return t + "]";
  }
  if (v.is_object()) {
    std::string t = "{";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it, first = false)
      t += (first ? "" : ", ") + Json(it.key()).dump() + ": " + readableValue(*it);
    return t + "}";
  }
  return v.dump();
}

// Left and top edges count, right and bottom do not. Before the first draw all four are 0, so no
// point is covered.
bool Inspector::covers(float x, float y) const { return x >= x0_ && x < x1_ && y >= y0_ && y < y1_; }

void Inspector::component(Component& c) {
  // Keeps the widgets of two components apart when they show the same labels.
  ImGui::PushID(&c);
  bool enabled = c.enabled();
  if (ImGui::Checkbox("##enabled", &enabled)) c.setEnabled(enabled);
  ImGui::SameLine();
  if (ImGui::CollapsingHeader(c.typeInfo().name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
    // Room for the longest label beside its widget, so no label is cut.
    float label = 0;
    for (const FieldInfo* f : c.typeInfo().allFields()) label = std::max(label, ImGui::CalcTextSize(f->name.c_str()).x);
    // A negative width leaves that many pixels free on the right: a longest label of 80 with a
    // spacing of 4 gives -88.
    ImGui::PushItemWidth(-(label + ImGui::GetStyle().ItemInnerSpacing.x * 2));
    for (const FieldInfo* f : c.typeInfo().allFields()) {
      if (!f->get) continue;
      Json v = f->get(c);
      ImGui::PushID(f->name.c_str());
      std::string err;
      // The order of the cases matters: is_number() is also true for integers, so they must be
      // caught before the float case. A list of two to four numbers gets drag boxes, and what is
      // left falls through to text.
      if (!f->writable) {
        ImGui::TextDisabled("%s", f->name.c_str());
        ImGui::SameLine(label + ImGui::GetStyle().ItemSpacing.x * 2);
        ImGui::TextUnformatted(readableValue(v).c_str());
      } else if (v.is_boolean()) {
        bool b = v.get<bool>();
        if (ImGui::Checkbox(f->name.c_str(), &b)) setField(c, f->name, b ? "true" : "false", err);
      } else if (v.is_number_integer()) {
        int i = v.get<int>();
        if (ImGui::DragInt(f->name.c_str(), &i)) setField(c, f->name, std::to_string(i), err);
      } else if (v.is_number()) {
        float x = v.get<float>();
        // Written by the JSON library rather than readableValue(), so the float is not rounded to
        // three decimals on its way in.
        if (ImGui::DragFloat(f->name.c_str(), &x, 0.05f)) setField(c, f->name, Json(x).dump(), err);
      } else if (v.is_array() && v.size() >= 2 && v.size() <= 4 &&
                 std::all_of(v.begin(), v.end(), [](const Json& x) { return x.is_number(); })) {
        float xs[4] = {};
        for (std::size_t i = 0; i < v.size(); ++i) xs[i] = v[i].get<float>();
        if (ImGui::DragScalarN(f->name.c_str(), ImGuiDataType_Float, xs, static_cast<int>(v.size()), 0.05f)) {
          Json out = Json::array();
          for (std::size_t i = 0; i < v.size(); ++i) out.push_back(xs[i]);
          setField(c, f->name, out.dump(), err);
        }
      } else {
        // Anything else edits as its scene-file JSON, applied on Enter.
        char buf[512];
        // Refilled from the game every frame. Typing survives this because ImGui keeps its own
        // copy of the text while the box is active.
        std::string text = readableValue(v);
        std::snprintf(buf, sizeof buf, "%s", text.c_str());
        if (ImGui::InputText(f->name.c_str(), buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue))
          setField(c, f->name, buf, err);
      }
      // err lasts only for this field, so a failure is copied to where draw() can show it below
      // the details.
      if (!err.empty()) editError_ = f->name + ": " + err;
      ImGui::PopID();
    }
    ImGui::PopItemWidth();
  }
  ImGui::PopID();
}

void Inspector::timers(SceneObject& o) {
  // The same clock that due and wake times are compared with, so the seconds shown are scaled game
  // time, not wall time.
  double now = engine_.clock().time();
  int any = 0;
  for (const auto& up : o.components()) {
    Component& c = *up;
    for (const auto& p : engine_.scheduler().pendingOf(&c)) {
      // The operation's name is printed by length, as it need not end in a zero byte. A period of
      // 0 also counts as repeating; only a negative one marks a single call.
      ImGui::BulletText("call %s.%.*s in %.2f s%s", c.typeInfo().name.c_str(), static_cast<int>(p.op.size()), p.op.data(),
                        p.due - now, p.period >= 0 ? " (repeating)" : "");
      ++any;
    }
    for (const auto& r : engine_.routines().routinesOf(&c)) {
      // A routine waiting for a frame has no useful wake time, so this is tested first. For the
      // others the remaining time is held at 0 once overdue.
      if (r.wakeFrame > engine_.frame()) ImGui::BulletText("routine #%llu of %s: next frame", static_cast<unsigned long long>(r.id), c.typeInfo().name.c_str());
      else ImGui::BulletText("routine #%llu of %s: wakes in %.2f s", static_cast<unsigned long long>(r.id), c.typeInfo().name.c_str(), std::max(0.0, r.wakeAt - now));
      ++any;
    }
    for (const auto& t : engine_.tweens().runningOf(&c)) {
      ImGui::BulletText("tween %s on %s: %.2f / %.2f s", t.kind, c.typeInfo().name.c_str(), t.elapsed, t.duration);
      ++any;
    }
  }
  // Tweens that run on the object itself, which the loop over its components does not find.
  for (const auto& t : engine_.tweens().runningOf(&o)) {
    ImGui::BulletText("tween %s: %.2f / %.2f s", t.kind, t.elapsed, t.duration);
    ++any;
  }
  if (!any) ImGui::TextDisabled("nothing pending");
}

void Inspector::details(SceneObject& o) {
  ImGui::Text("%s", o.path().c_str());
  ImGui::TextDisabled("tag %s, layer %d", o.tag().c_str(), o.layer());
  // This is the object's own flag, while tree() greys by active(), so a ticked object can still be
  // grey there.
  bool active = o.ownActive();
  if (ImGui::Checkbox("active", &active)) o.setActive(active);
  Vec3 p = o.localPosition();
  float xyz[3] = {p.x, p.y, p.z};
  ImGui::PushItemWidth(-(ImGui::CalcTextSize("local position").x + ImGui::GetStyle().ItemInnerSpacing.x * 2));
  if (ImGui::DragFloat3("local position", xyz, 0.05f, 0, 0, "%.2f")) o.setLocalPosition({xyz[0], xyz[1], xyz[2]});
  ImGui::PopItemWidth();
  if (ImGui::TreeNodeEx("Pending", ImGuiTreeNodeFlags_DefaultOpen)) {
    timers(o);
    ImGui::TreePop();
  }
  for (const auto& up : o.components()) component(*up);
}

void Inspector::draw(bool* open) {
  ImGui::SetNextWindowSize(ImVec2(560, 640), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
  // Opaque, so the game's picture never shows through it; resizable from its corner.
  ImGui::SetNextWindowBgAlpha(1.0f);
  const bool shown = ImGui::Begin("Inspector (F2)", open);
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  // Recorded before the early return, so covers() also answers for a collapsed panel.
  x0_ = at.x, y0_ = at.y, x1_ = at.x + size.x, y1_ = at.y + size.y;
  if (!shown) {
    // ImGui wants End after every Begin, even one that returned false.
    ImGui::End();
    return;
  }
  Clock& clock = engine_.clock();
  ImGui::Text("%s  frame %llu  game %.2f s  scaled %.2f s", engine_.module<SceneLoader>().activeSceneName().c_str(),
              static_cast<unsigned long long>(engine_.frame()), clock.realTime(), clock.time());
  float scale = clock.timeScale();
  if (ImGui::SliderFloat("time scale", &scale, 0.0f, 4.0f)) clock.setTimeScale(scale);
  bool paused = window_.paused();
  if (ImGui::Checkbox("pause (P)", &paused)) window_.setPaused(paused);
  ImGui::SameLine();
  if (ImGui::Button("one frame (.)")) {
    // Pauses first, so that the single frame is a step from a standstill even if the game was
    // running.
    window_.setPaused(true);
    window_.stepOnce();
  }
  ImGui::SameLine();
  bool pilot = window_.autopilotOn();
  if (ImGui::Checkbox("autopilot (F3)", &pilot)) window_.setAutopilot(pilot);

  // The tree and the details share the upper 70 percent and the log takes the rest: of 500 pixels,
  // 350 and what remains below.
  float h = ImGui::GetContentRegionAvail().y;
  ImGui::BeginChild("tree", ImVec2(200, h * 0.7f), true);
  for (SceneObject* r : engine_.roots()) tree(*r);
  ImGui::EndChild();
  ImGui::SameLine();
  ImGui::BeginChild("selected", ImVec2(0, h * 0.7f), true);
  if (SceneObject* o = selected_.tryGet()) details(*o);
  else ImGui::TextDisabled("select an object");
  if (!editError_.empty()) ImGui::TextColored(ImVec4(1, 0.4f, 0.3f, 1), "%s", editError_.c_str());
  ImGui::EndChild();

  ImGui::BeginChild("log", ImVec2(0, 0), true);
  const auto& lines = engine_.log().lines();
  // Shows the last 40 lines: of 100 it starts at 60, of 25 at 0. The comparison comes first
  // because the unsigned subtraction would wrap round with fewer than 40.
  std::size_t from = lines.size() > 40 ? lines.size() - 40 : 0;
  for (std::size_t i = from; i < lines.size(); ++i) {
    const auto& l = lines[i];
    ImVec4 col = l.level == LogLevel::Error ? ImVec4(1, 0.4f, 0.3f, 1)
                 : l.level == LogLevel::Warning ? ImVec4(1, 0.8f, 0.3f, 1)
                                                : ImVec4(0.85f, 0.85f, 0.85f, 1);
    // Printed through a format, so a percent sign in a log line is not taken for one.
    ImGui::TextColored(col, "%s", l.text.c_str());
  }
  // Follows new lines only while the view is at the bottom, so scrolling up to read is not undone.
  if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
  ImGui::EndChild();
  ImGui::End();
}

}  // namespace kalkan
