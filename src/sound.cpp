// sound: a thin layer over SDL_mixer: one looping music track at a time and
// four effects loaded for the whole run.
#include "sound.h"

#include "datacheck.h"

#include <cstdio>
#include <cstdlib>

Mix_Music *Music = nullptr;
Mix_Chunk *soundEffects[NUM_SOUNDS] = {};
// The file the tune in Music is read from: the mixer streams all but
// modules from it while they play.
static SDL_RWops *musicFile = nullptr;

Mix_Chunk *LoadEffect(const char *path)
{
    off_t size = 0;
    const int fd = OpenDataFile(path, &size);
    if (fd < 0)
        return nullptr;
    if (!EffectUsable(fd, size) || lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return nullptr;
    }
    SDL_RWops *file = RWFromDescriptor(fd);
    return file ? Mix_LoadWAV_RW(file, 1) : nullptr;
}

// ---- The device, music and effects ---------------------------------------------

void QuitBeforeExit()
{
    // The audio device may be open: stop its thread before the exit handlers
    // unload the libraries it runs in. A text display gives the terminal back.
    SDL_Quit();
}

void StopAudio()
{
    // Xlib ends the program with exit(1) when the X server goes away, past
    // CleanUp: the audio thread, left running, would call into libraries
    // that the exit is unloading. Only the audio: the display is gone.
    if (Mix_QuerySpec(nullptr, nullptr, nullptr))
        Mix_CloseAudio();
    if (SDL_WasInit(SDL_INIT_AUDIO))
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int InitSound()
{
    SDL_Init(SDL_INIT_AUDIO);
    if (Mix_OpenAudio(MIX_RATE, AUDIO_S16LSB, 2, MIX_CHUNK) != 0) {
        // SDL first, so that the message reaches a terminal given back by a
        // text display.
        QuitBeforeExit();
        std::puts("Unable to open audio!");
        std::exit(1);
    }
    for (int i = 0; i < NUM_SOUNDS; i++)
        soundEffects[i] = LoadEffect(soundFiles[i]);
    return 1;
}

void CleanUpSound()
{
    Mix_CloseAudio();
    for (int i = 0; i < NUM_SOUNDS; i++)
        Mix_FreeChunk(soundEffects[i]);
}

void StopMusic()
{
    Mix_HaltMusic();
    Mix_FreeMusic(Music);
    Music = nullptr;
    if (musicFile)
        SDL_RWclose(musicFile);
    musicFile = nullptr;
}

static void loadAndLoop(const char *file)
{
    Music = nullptr;
    off_t size = 0;
    const int fd = OpenDataFile(file, &size);
    if (fd < 0) {
        SDL_SetError(SpecialFileAt(file) ? "%s is not a regular file" : "Couldn't open %s", file);
        return;
    }
    Mix_MusicType kind = MUS_NONE;
    if (const char *refusal = TuneRefusal(fd, size, kind)) {
        close(fd);
        SDL_SetError("%s is %s", file, refusal);
        return;
    }
    // The mixer reads the very file checked, whatever stands at the path by now.
    SDL_RWops *stream = RWFromDescriptor(fd);
    Music = stream ? Mix_LoadMUSType_RW(stream, kind, 0) : nullptr;
    if (!Music) {
        if (stream)
            SDL_RWclose(stream);
        return;
    }
    musicFile = stream;
    Mix_PlayMusic(Music, -1);
}

void PlayIntroMusic()
{
    loadAndLoop(musicFiles[MUSIC_TITLE]);
    if (!Music) {
        std::puts("Couldn't load intro music");
        std::printf("%s", SDL_GetError());
        std::fflush(stdout);
    }
}

void PlayGameMusic()
{
    loadAndLoop(musicFiles[MUSIC_FIRST_PLAY + rand() % NUM_PLAY_MUSIC]);
}

void PlayGameOverMusic()
{
    loadAndLoop(musicFiles[MUSIC_LEVEL_OVER]);
}

static void playEffect(int index)
{
    Mix_PlayChannelTimed(-1, soundEffects[index], 0, -1);
}

void playBlip() { playEffect(SOUND_BLIP); }
void playFill() { playEffect(SOUND_FILL); }
void playPop() { playEffect(SOUND_POP); }
void playWhirly() { playEffect(SOUND_WHIRLY); }
