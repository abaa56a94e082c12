// The FSOUND sound functions the game calls: Ogg samples for effects and Ogg streams for music.
//
// Channels: 0 is the music channel, where streams play; effects play on channels 1 to 20. Other
// channel numbers are refused. Volumes run from 0 (silent) to 255 (full).
// File names are narrow text in UTF-8, the file-name encoding of this system; backslashes and any
// letter case are accepted, as everywhere in the stand-in.
// Until FSOUND_Init succeeds, and after FSOUND_Close, every call fails and has no effect, so a
// machine without an audio device runs the game silently.
#pragma once

typedef struct FSOUND_SAMPLE FSOUND_SAMPLE;
typedef struct FSOUND_STREAM FSOUND_STREAM;

// As a sample index: let the library choose the slot.
#define FSOUND_FREE (-1)

// Loop modes of FSOUND_SetLoopMode and FSOUND_Stream_SetMode.
#define FSOUND_LOOP_OFF 0x00000001u
#define FSOUND_LOOP_NORMAL 0x00000002u

// Starts the mixer at `mixRate` Hz. Channels 0 to 20 always exist, whatever `maxChannels` asks.
signed char FSOUND_Init(int mixRate, int maxChannels, unsigned int flags);
// Stops all sound and frees every sample and stream.
void FSOUND_Close();

// Sounds are Ogg Vorbis files of 8,000 to 48,000 Hz in one or two channels. A file of another kind
// is damaged and loads as no sound, as a missing one does.

// Decodes a whole sound file into memory: at most ten seconds of sound, a longer one is damaged.
// Null when the file is missing or damaged. `index`, `offset` and `length` are accepted as
// FSOUND_FREE, 0 and 0 (the whole file).
FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* path, unsigned int mode, int offset, int length);
// Plays a sample on an effect channel, replacing what plays there; the channel's loop mode applies.
// Returns the channel, or -1.
int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample);
// The loop mode for the next sample played on the channel.
signed char FSOUND_SetLoopMode(int channel, unsigned int loopMode);
// Channel 0 sets the music volume, the others an effect channel's.
signed char FSOUND_SetVolume(int channel, int volume);
signed char FSOUND_SetPaused(int channel, signed char paused);

// Opens a sound file to be decoded while it plays, of any length. Null when the file is missing or
// damaged, which a file with loop points of its own (tags named LOOP...) is too: the stream loops
// as FSOUND_Stream_SetMode says, or not at all.
FSOUND_STREAM* FSOUND_Stream_Open(const char* path, unsigned int mode, int offset, int length);
// FSOUND_LOOP_NORMAL makes the stream repeat when it is next played.
signed char FSOUND_Stream_SetMode(FSOUND_STREAM* stream, unsigned int mode);
// Plays a stream on the music channel 0, replacing the music there. Returns 0, or -1.
int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream);
// Stops the stream when it is the one playing; the stream stays open.
signed char FSOUND_Stream_Stop(FSOUND_STREAM* stream);
