#pragma once
// The 15-bit pseudo-random numbers (0 to 32767) of the seek test, the run-time library's
// generator: the same sequence after the same seed on every machine.
void seedDiagnosticRandom(unsigned seed);
int diagnosticRandom();
