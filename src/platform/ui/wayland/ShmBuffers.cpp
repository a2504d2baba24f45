/*
 * Keeps kCount XRGB buffers of one size, carved from a single memfd-backed wl_shm pool that is
 * also mapped into this process. Free makes the whole pool again whenever the requested size
 * differs, then hands out the first buffer not marked Busy. The caller sets Busy after attaching a
 * buffer, and the compositor's release event clears it through the buffer listener. Release
 * destroys the buffers, the pool and the mapping, and runs both on a resize and at destruction.
 */
#include "platform/ui/wayland/ShmBuffers.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "platform/core/SysUtils.h"

namespace qv::ui::wayland {

namespace {

void Released(void* data, wl_buffer*) { static_cast<ShmBuffers::Buffer*>(data)->Busy = false; }
const wl_buffer_listener kBufferListener = {Released};

}  // namespace

ShmBuffers::~ShmBuffers() { Release(); }

int ShmBuffers::Held() const {
  int held = 0;
  for (const Buffer& buffer : FBuffers) held += buffer.Busy ? 1 : 0;
  return held;
}

void ShmBuffers::Release() {
  for (Buffer& buffer : FBuffers) {
    // One the compositor still shows stays its own: it keeps the pool's
    // memory mapped on its side until it lets go.
    if (buffer.Handle) wl_buffer_destroy(buffer.Handle);
    buffer = Buffer{};
  }
  if (FPool) wl_shm_pool_destroy(FPool);
  FPool = nullptr;
  if (FMemory) munmap(FMemory, FBytes);
  FMemory = nullptr;
  FBytes = 0;
  FWidth = FHeight = 0;
}

ShmBuffers::Buffer* ShmBuffers::Free(wl_shm* shm, int width, int height) {
  if (width != FWidth || height != FHeight || !FPool) {
    Release();
    // Each buffer holds width times height pixels of 4 bytes: 1920 by 1080 gives 8294400 bytes,
    // and 24883200 for all three.
    const std::size_t one = static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height);
    const std::size_t bytes = one * kCount;
    // The pool size and the buffer offsets are passed as 32-bit signed values, so the whole pool
    // may not exceed INT32_MAX.
    if (bytes > static_cast<std::size_t>(INT32_MAX)) throw Exception("An output too large to draw");
    const int fd = memfd_create("quorlune-frames", MFD_CLOEXEC);
    if (fd < 0) throw Exception("Cannot make the frames' shared memory");
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
      close(fd);
      throw Exception("Cannot make the frames' shared memory");
    }
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
      close(fd);
      throw Exception("Cannot map the frames' shared memory");
    }
    FPool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(bytes));
    // The pool request and the mapping each keep the memory reachable, so the descriptor is closed
    // here on success as well as on every failure path.
    close(fd);
    FMemory = memory;
    FBytes = bytes;
    FWidth = width;
    FHeight = height;
    for (int i = 0; i < kCount; ++i) {
      Buffer& buffer = FBuffers[i];
      // Buffer i starts at byte one times i, so the second 1920 by 1080 buffer starts at 8294400.
      buffer.Handle = wl_shm_pool_create_buffer(FPool, static_cast<int32_t>(one * i), width, height,
                                                width * 4, WL_SHM_FORMAT_XRGB8888);
      buffer.Pixels = reinterpret_cast<std::uint32_t*>(static_cast<char*>(memory) + one * i);
      buffer.Busy = false;
      wl_buffer_add_listener(buffer.Handle, &kBufferListener, &buffer);
    }
  }
  // The first buffer not held by the compositor is returned, in slot order.
  for (Buffer& buffer : FBuffers)
    if (!buffer.Busy) return &buffer;
  return nullptr;
}

}  // namespace qv::ui::wayland
