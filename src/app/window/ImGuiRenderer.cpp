/*
 * Turns the draw lists ImGui has finished into SDL triangle draws, with one texture for the font
 * atlas. Init needs a current ImGui context and keeps the renderer, the new-frame call builds the
 * texture on first use, and render must get that same renderer, as SDL textures belong to the one
 * that made them. Shutdown has to come before the renderer is destroyed, since SDL frees its
 * textures with it.
 */
#include "app/window/ImGuiRenderer.h"

#include <SDL.h>
#include <imgui.h>

#include <cstddef>

namespace kalkan {

namespace {
SDL_Renderer* gRenderer = nullptr;
SDL_Texture* gFont = nullptr;
}  // namespace

bool imguiRendererInit(SDL_Renderer* renderer) {
  gRenderer = renderer;
  ImGuiIO& io = ImGui::GetIO();
  io.BackendRendererName = "kalkan_sdlrenderer";
  // Lets ImGui split a large list into commands with their own vertex offset, which imguiRender
  // adds to the vertex pointer.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  return true;
}

void imguiRendererNewFrame() {
  // Does nothing once the texture exists; if creating it failed, the next frame tries again.
  if (gFont || !gRenderer) return;
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  gFont = SDL_CreateTexture(gRenderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!gFont) return;
  SDL_UpdateTexture(gFont, nullptr, pixels, w * 4);
  SDL_SetTextureBlendMode(gFont, SDL_BLENDMODE_BLEND);
  io.Fonts->SetTexID(static_cast<ImTextureID>(gFont));
}

void imguiRender(ImDrawData* data, SDL_Renderer* renderer) {
  if (!data || data->CmdListsCount == 0) return;
  SDL_Rect oldClip;
  SDL_bool hadClip = SDL_RenderIsClipEnabled(renderer);
  SDL_RenderGetClipRect(renderer, &oldClip);
  const ImVec2 off = data->DisplayPos;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    const ImDrawVert* vtx = list->VtxBuffer.Data;
    const ImDrawIdx* idx = list->IdxBuffer.Data;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        // The reset value is a marker, not a function, and calling it would crash.
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
        continue;
      }
      // ClipRect holds left, top, right and bottom, while SDL wants a size: 100, 20, 300, 70
      // becomes 200 by 50.
      SDL_Rect clip{static_cast<int>(cmd.ClipRect.x - off.x), static_cast<int>(cmd.ClipRect.y - off.y),
                    static_cast<int>(cmd.ClipRect.z - cmd.ClipRect.x), static_cast<int>(cmd.ClipRect.w - cmd.ClipRect.y)};
      if (clip.w <= 0 || clip.h <= 0) continue;
      SDL_RenderSetClipRect(renderer, &clip);
      const ImDrawVert* v = vtx + cmd.VtxOffset;
      const int stride = static_cast<int>(sizeof(ImDrawVert));
      SDL_RenderGeometryRaw(renderer, static_cast<SDL_Texture*>(cmd.GetTexID()),
                            reinterpret_cast<const float*>(reinterpret_cast<const char*>(v) + offsetof(ImDrawVert, pos)), stride,
                            reinterpret_cast<const SDL_Color*>(reinterpret_cast<const char*>(v) + offsetof(ImDrawVert, col)), stride,
                            reinterpret_cast<const float*>(reinterpret_cast<const char*>(v) + offsetof(ImDrawVert, uv)), stride,
                            list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset), idx + cmd.IdxOffset,
                            static_cast<int>(cmd.ElemCount), static_cast<int>(sizeof(ImDrawIdx)));
    }
  }
  // Gives the caller back its own clipping; null turns clipping off.
  SDL_RenderSetClipRect(renderer, hadClip ? &oldClip : nullptr);
}

void imguiRendererShutdown() {
  if (gFont) SDL_DestroyTexture(gFont);
  gFont = nullptr;
  // The atlas must not keep the destroyed texture. GetIO needs a context, which may already be
  // gone.
  if (ImGui::GetCurrentContext()) ImGui::GetIO().Fonts->SetTexID(nullptr);
  gRenderer = nullptr;
}

}  // namespace kalkan
