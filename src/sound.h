// sound: the audio device, the looping music track and the four effects.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

constexpr int NUM_MUSIC = 6;
constexpr int NUM_SOUNDS = 4;

extern const char *musicFiles[NUM_MUSIC];
extern const char *soundFiles[NUM_SOUNDS];
extern Mix_Music *Music;
extern Mix_Chunk *soundEffects[NUM_SOUNDS];

int InitSound();
// An effect file checked and loaded, or null when it is missing or broken.
Mix_Chunk *LoadEffect(const char *path);
void CleanUpSound();
void StopMusic();
void PlayIntroMusic();
void PlayGameMusic();
void PlayGameOverMusic();
void playBlip();
void playFill();
void playPop();
void playWhirly();
