#pragma once
// SDL2, loaded when the SDL driver is first made rather than linked: a
// program that runs headless never maps it and the forty-odd libraries it
// brings (audio, X11, Wayland), whose loading and symbol binding would
// otherwise open every start.

#include <SDL.h>

#include <expected>
#include <string>

namespace orv_ui {

#define ORV_SDL_ENTRIES(X)                                                                                       \
  X(SDL_CreateRenderer) X(SDL_CreateSystemCursor) X(SDL_CreateTexture) X(SDL_CreateWindow)                       \
  X(SDL_DestroyRenderer) X(SDL_DestroyTexture) X(SDL_DestroyWindow) X(SDL_FlashWindow) X(SDL_FreeCursor)         \
  X(SDL_free) X(SDL_GetDisplayBounds) X(SDL_GetDisplayDPI) X(SDL_GetDisplayName) X(SDL_GetDisplayUsableBounds)   \
  X(SDL_GetClipboardText) X(SDL_GetError) X(SDL_GetModState) X(SDL_GetMouseState) X(SDL_GetNumVideoDisplays) X(SDL_GetVersion) X(SDL_GetWindowFlags)       \
  X(SDL_GetWindowID) X(SDL_HideWindow) X(SDL_InitSubSystem) X(SDL_MaximizeWindow) X(SDL_MinimizeWindow)          \
  X(SDL_PollEvent) X(SDL_PushEvent) X(SDL_QuitSubSystem) X(SDL_RaiseWindow) X(SDL_RegisterEvents)                \
  X(SDL_RenderClear) X(SDL_RenderCopy) X(SDL_RenderPresent) X(SDL_RestoreWindow) X(SDL_SetClipboardText) X(SDL_SetCursor) X(SDL_SetHint) \
  X(SDL_SetWindowAlwaysOnTop) X(SDL_SetWindowBordered) X(SDL_SetWindowHitTest) X(SDL_SetWindowMaximumSize)       \
  X(SDL_SetWindowMinimumSize) X(SDL_SetWindowModalFor) X(SDL_SetWindowPosition) X(SDL_SetWindowResizable)        \
  X(SDL_SetWindowTitle) X(SDL_ShowCursor) X(SDL_ShowWindow) X(SDL_StartTextInput) X(SDL_UpdateTexture)           \
  X(SDL_WaitEvent) X(SDL_WaitEventTimeout)

// The entries the driver calls, under their SDL names.
struct SdlLibrary {
#define ORV_SDL_ENTRY(name) decltype(&::name) name = nullptr;
  ORV_SDL_ENTRIES(ORV_SDL_ENTRY)
#undef ORV_SDL_ENTRY
};

// The library, loaded on the first call and kept for the process, or why it
// could not be loaded.
std::expected<const SdlLibrary*, std::string> sdl_library();

}  // namespace orv_ui
