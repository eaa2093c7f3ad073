// sound: the audio device, the looping music track and the four effects.
#pragma once

#include "datafiles.h"   // musicFiles, soundFiles

#include <SDL.h>
#include <SDL_mixer.h>

extern Mix_Music *Music;
extern Mix_Chunk *soundEffects[NUM_SOUNDS];

int InitSound();
// An effect file checked and loaded, or null when it is missing or broken.
Mix_Chunk *LoadEffect(const char *path);
void CleanUpSound();
// Stops SDL when the program ends itself during start-up.
void QuitBeforeExit();
// Stops the audio device if it is open: run at exit, whatever ends the process.
void StopAudio();
void StopMusic();
void PlayIntroMusic();
void PlayGameMusic();
void PlayGameOverMusic();
void playBlip();
void playFill();
void playPop();
void playWhirly();
