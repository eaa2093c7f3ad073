// sound: a thin layer over SDL_mixer: one looping music track at a time and
// four effects loaded for the whole run.
#include "sound.h"

#include <cstdio>
#include <cstdlib>

Mix_Music *Music = nullptr;
Mix_Chunk *soundEffects[NUM_SOUNDS] = {};

int InitSound()
{
    SDL_Init(SDL_INIT_AUDIO);
    if (Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 1024) != 0) {
        std::puts("Unable to open audio!");
        std::exit(1);
    }
    for (int i = 0; i < NUM_SOUNDS; i++) {
        SDL_RWops *rw = SDL_RWFromFile(soundFiles[i], "rb");
        soundEffects[i] = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    }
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
}

static void loadAndLoop(const char *file)
{
    Music = Mix_LoadMUS(file);
    if (Music)
        Mix_PlayMusic(Music, -1);
}

void PlayIntroMusic()
{
    loadAndLoop(musicFiles[0]);
    if (!Music) {
        std::puts("Couldn't load intro music");
        std::printf("%s", SDL_GetError());
        std::fflush(stdout);
    }
}

void PlayGameMusic()
{
    loadAndLoop(musicFiles[rand() % 4 + 1]);
}

void PlayGameOverMusic()
{
    loadAndLoop(musicFiles[5]);
}

static void playEffect(int index)
{
    Mix_PlayChannelTimed(-1, soundEffects[index], 0, -1);
}

void playBlip() { playEffect(SOUND_BLIP); }
void playFill() { playEffect(SOUND_FILL); }
void playPop() { playEffect(SOUND_POP); }
void playWhirly() { playEffect(SOUND_WHIRLY); }
