#pragma once

struct SDL_Window;

namespace nb {

// Whether the window is on an X display that no window manager runs on. SDL's full screen is the
// window manager's to carry out: without one the window stays as it was while SDL believes it
// fills the display. False elsewhere (Wayland, Android, a managed X display).
bool OnBareX11Display(SDL_Window* window);

} // namespace nb
