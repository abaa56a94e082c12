// What a sound file holds, found by decoding it before a device gets it: the Ogg Vorbis decoder
// (libvorbisfile, loaded when sound starts, as the mixer is) reads the file through its open
// descriptor. An effect is decoded here, whole and counted as it is decoded, so that no file makes
// more of it than the bound; music is only checked, since the device streams it.
#include <dlfcn.h>
#include <strings.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Sound.h"

namespace standin::detail {

namespace {

#define TVN_VORBIS_FUNCTIONS(X) X(open_callbacks) X(clear) X(streams) X(info) X(comment) X(read)

struct Decoder {
#define TVN_VORBIS_POINTER(name) decltype(&ov_##name) name = nullptr;
  TVN_VORBIS_FUNCTIONS(TVN_VORBIS_POINTER)
#undef TVN_VORBIS_POINTER
  void* library = nullptr;
};

Decoder vorbis;

// The decoder's reads, seeks and tells on the descriptor it is given as its data source.
int descriptor(void* file) { return static_cast<int>(reinterpret_cast<intptr_t>(file)); }

size_t readFile(void* to, size_t size, size_t count, void* file) {
  const int fd = descriptor(file);
  for (;;) {
    const ssize_t n = ::read(fd, to, size * count);
    if (n >= 0) return static_cast<size_t>(n) / (size ? size : 1);
    if (errno != EINTR) return 0;
  }
}

int seekFile(void* file, ogg_int64_t offset, int whence) {
  return lseek(descriptor(file), offset, whence) < 0 ? -1 : 0;
}

long tellFile(void* file) { return static_cast<long>(lseek(descriptor(file), 0, SEEK_CUR)); }

// The first page of an Ogg Vorbis file holds its identification header alone (27 bytes of page
// header, one lacing value of 30, the header's 30 bytes). The mixer tells the codec of a stream by
// these bytes, so a file that begins otherwise could be played by another decoder than the one
// that checked it.
bool beginsAsVorbis(int file) {
  unsigned char first[35];
  if (pread(file, first, sizeof first, 0) != static_cast<ssize_t>(sizeof first)) return false;
  return std::memcmp(first, "OggS", 4) == 0 && first[4] == 0 && (first[5] & 2) != 0 && first[26] == 1 &&
         first[27] == 30 && std::memcmp(first + 28, "\x01vorbis", 7) == 0;
}

// Opens the decoder on the file, which stays open and is read from its start.
bool openVorbis(int file, OggVorbis_File* vf) {
  if (!vorbis.library || file < 0 || !beginsAsVorbis(file) || lseek(file, 0, SEEK_SET) != 0) return false;
  const ov_callbacks callbacks{readFile, seekFile, nullptr, tellFile};
  return vorbis.open_callbacks(reinterpret_cast<void*>(static_cast<intptr_t>(file)), vf, nullptr, 0, callbacks) == 0;
}

bool playable(const vorbis_info* info) {
  return info && info->rate >= kLowestSoundRate && info->rate <= kHighestSoundRate && info->channels >= 1 &&
         info->channels <= kMostSoundChannels;
}

// The mixer would repeat the part a file's own loop tags name, however short, in place of the
// game's loop mode: such a file is no sound of the game's.
bool namesLoopPoints(const vorbis_comment* comments) {
  for (int i = 0; comments && i < comments->comments; ++i)
    if (comments->user_comments[i] && strncasecmp(comments->user_comments[i], "LOOP", 4) == 0) return true;
  return false;
}

}  // namespace

bool loadSoundDecoder() {
  if (vorbis.library) return true;
  void* lib = dlopen("libvorbisfile.so.3", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "No sound: no Ogg Vorbis decoder (%s)\n", dlerror());
    return false;
  }
  bool complete = true;
#define TVN_VORBIS_LOOKUP(name)                                               \
  vorbis.name = reinterpret_cast<decltype(vorbis.name)>(dlsym(lib, "ov_" #name)); \
  complete = complete && vorbis.name;
  TVN_VORBIS_FUNCTIONS(TVN_VORBIS_LOOKUP)
#undef TVN_VORBIS_LOOKUP
  if (!complete) {
    std::fprintf(stderr, "No sound: the Ogg Vorbis decoder lacks a function\n");
    dlclose(lib);
    return false;
  }
  vorbis.library = lib;  // kept to the end of the process
  return true;
}

bool decodeEffect(int file, DecodedSound* out) {
  out->pcm.clear();
  OggVorbis_File vf;
  bool ok = openVorbis(file, &vf);
  if (ok) {
    const vorbis_info* first = vorbis.info(&vf, 0);
    ok = playable(first);
    // One sound of one kind: every link of a chained file as the first.
    for (long link = 1; ok && link < vorbis.streams(&vf); ++link) {
      const vorbis_info* info = vorbis.info(&vf, static_cast<int>(link));
      ok = info && info->rate == first->rate && info->channels == first->channels;
    }
    if (ok) {
      out->rate = static_cast<int>(first->rate);
      out->channels = first->channels;
      const size_t most = static_cast<size_t>(kEffectSeconds) * out->rate * out->channels * 2;
      constexpr size_t step = 4096;
      for (;;) {
        const size_t have = out->pcm.size();
        if (have > most) {
          ok = false;
          break;
        }
        out->pcm.resize(have + step);
        int link = 0;
        const long n = vorbis.read(&vf, out->pcm.data() + have, static_cast<int>(step), 0, 2, 1, &link);
        out->pcm.resize(have + static_cast<size_t>(n > 0 ? n : 0));
        if (n == 0) break;
        if (n == OV_HOLE) continue;  // a gap in the data: the decoder goes on after it
        const vorbis_info* info = n > 0 ? vorbis.info(&vf, link) : nullptr;
        if (!info || info->rate != out->rate || info->channels != out->channels) {
          ok = false;
          break;
        }
      }
    }
    vorbis.clear(&vf);
  }
  if (file >= 0) close(file);
  if (!ok) out->pcm.clear();
  return ok;
}

int checkMusic(int file) {
  OggVorbis_File vf;
  bool ok = openVorbis(file, &vf);
  if (ok) {
    for (long link = 0; ok && link < vorbis.streams(&vf); ++link)
      ok = playable(vorbis.info(&vf, static_cast<int>(link))) &&
           !namesLoopPoints(vorbis.comment(&vf, static_cast<int>(link)));
    vorbis.clear(&vf);
  }
  if (ok && lseek(file, 0, SEEK_SET) == 0) return file;
  if (file >= 0) close(file);
  return -1;
}

}  // namespace standin::detail
