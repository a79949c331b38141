// The temporary folders and WAV writer of the sample-file tests, built into this suite as well.
#include "samples/WavFile.cpp"
