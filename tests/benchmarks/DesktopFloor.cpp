// The floor the desktop game's start-up, memory and idling are measured against: a bare SDL2
// program that opens an OpenGL window of 800 x 600 (the game's pixel format), clears it, draws one
// rectangle and then waits for its window to close, redrawing when it is uncovered. When
// TVN_FIRST_FRAME_MARK names a file, the moment its first frame is on the screen is written there
// in monotonic nanoseconds, as the game's stand-in does.
#include <GL/gl.h>
#include <SDL.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

void draw(SDL_Window* window) {
  glClearColor(0.1f, 0.2f, 0.3f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 800, 600, 0, -1, 1);
  glColor3f(1.0f, 0.5f, 0.0f);
  glRecti(100, 100, 300, 200);
  SDL_GL_SwapWindow(window);
}

}  // namespace

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                                        SDL_WINDOW_OPENGL);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "OpenGL: %s\n", SDL_GetError());
    return 1;
  }
  draw(window);
  glFinish();
  if (const char* mark = std::getenv("TVN_FIRST_FRAME_MARK")) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (FILE* f = std::fopen(mark, "w")) {
      std::fprintf(f, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
      std::fclose(f);
    }
  }
  SDL_Event e;
  while (SDL_WaitEvent(&e)) {
    if (e.type == SDL_QUIT) break;
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) draw(window);
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
