#pragma once
// The play order: a doubly linked list threaded through the track records, in Normal
// (track order, the drive plays on by itself), Shuffle (a random permutation, one track
// per play) or Program order (the tracks the user picked); and the play, scan and search
// primitives that walk it.
#include <cstdint>

enum : int { eAppend = 1, eRemove = 2, eInclude = 3, eExclude = 4 };

uint8_t NextInOrder(uint8_t track);
uint8_t PreviousInOrder(uint8_t track);
uint8_t BuildNormalOrder();
void BuildShuffleOrder();
void ClearProgram();
void EditProgram(int op, uint8_t track);
void ComputeOrderTimes(uint8_t track);
void PlayFromCurrentTrack();
void ScanTrack();
void SearchStep(int direction);   // +1 forward, -1 backward
void StopPlay();
void PauseOrResume();
bool IsPaused();

// The 15-bit pseudo-random generator of the shuffle.
void SeedShuffle(uint16_t seed);
int ShuffleRandom();
