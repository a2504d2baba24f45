// Pixel buffers shared with the compositor for one surface: a few of the
// surface's size in one shared-memory pool, reused frame after frame (a
// buffer is ours again when the compositor releases it), made again only
// when the size changes.
#pragma once
#include <cstdint>

struct wl_shm;
struct wl_shm_pool;
struct wl_buffer;

namespace qv::ui::wayland {

class ShmBuffers {
 public:
  static constexpr int kCount = 3;
  ShmBuffers() = default;
  ~ShmBuffers();
  ShmBuffers(const ShmBuffers&) = delete;
  ShmBuffers& operator=(const ShmBuffers&) = delete;

  struct Buffer {
    wl_buffer* Handle = nullptr;
    std::uint32_t* Pixels = nullptr;  // XRGB, Stride bytes a row
    bool Busy = false;                // the compositor holds it
  };
  // A free buffer of the size (made now when the size changed); nullptr
  // when every one is still the compositor's. Throws when memory for them
  // cannot be had.
  Buffer* Free(wl_shm* shm, int width, int height);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Stride() const { return FWidth * 4; }
  // Buffers the compositor holds.
  int Held() const;

 private:
  void Release();
  int FWidth = 0, FHeight = 0;
  void* FMemory = nullptr;
  std::size_t FBytes = 0;
  wl_shm_pool* FPool = nullptr;
  // Each buffer's listener data is its slot here: never moved.
  Buffer FBuffers[kCount];
};

}  // namespace qv::ui::wayland
