#pragma once

struct SDL_Renderer;
struct ImDrawData;

namespace kalkan {

// Draws Dear ImGui's output with an SDL_Renderer (Debian's imgui package carries the
// SDL2 platform backend but no SDL_Renderer one): the font atlas as a texture, each
// draw list as clipped triangles.
bool imguiRendererInit(SDL_Renderer* renderer);
void imguiRendererNewFrame();
void imguiRender(ImDrawData* data, SDL_Renderer* renderer);
void imguiRendererShutdown();

}  // namespace kalkan
