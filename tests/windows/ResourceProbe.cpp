// A small program carrying the screen saver's resources, so that they can be
// checked without the program itself. Run on its own it answers whether the
// manifest took effect: exit code 0 when the process was given the common
// controls of version 6, which live in the side-by-side store and which only
// a manifest asks for (without one a program gets the old system32 copy).
#include <windows.h>

#include <cstdio>
#include <cstring>

int main() {
  HMODULE controls = LoadLibraryA("comctl32.dll");
  if (!controls) return 2;
  char path[MAX_PATH] = {};
  if (!GetModuleFileNameA(controls, path, sizeof path)) return 2;
  std::printf("common controls: %s\n", path);
  for (char* c = path; *c; ++c)
    if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
  return std::strstr(path, "\\winsxs\\") && std::strstr(path, "common-controls") &&
                 std::strstr(path, "_6.0.")
             ? 0
             : 1;
}
