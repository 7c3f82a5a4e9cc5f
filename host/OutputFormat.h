// What an output file is written as: its file type, from --format or the
// output name's extension, and its sample encoding, from the input where
// the type holds it. The types are those the installed libsndfile lists and
// can read back by their header, so a newer library brings its own.
#pragma once

#include <string>

// The libsndfile format for an output.
//
// The type: the --format name if given, else the one the output name's
// extension names, else (a name without an extension) the input's type. An
// extension or --format name that names no type is refused, the message
// listing the known names.
//
// The encoding: 32-bit float when floatSamples is set; else the input's
// plain samples (PCM or float) where the type holds them; else, written back
// into its own file type, the input's encoding (Vorbis stays Vorbis, MP3
// stays MP3, u-law WAV stays u-law); else the type's own: Vorbis for .ogg,
// Opus for .opus, MP3 for .mp3, 24-bit PCM (or the nearest the type holds)
// for the others, so a lossy input written to a PCM file takes 24-bit PCM.
//
// Throws, naming the problem, when the combination cannot be written.
int chooseOutputFormat(int inputFormat, const std::string& formatName, const std::string& outputPath, bool floatSamples,
                       int channels, int sampleRate);

// "WAV, 16-bit PCM", "Ogg, Opus" and the like.
std::string describeFormat(int format);

// The names --format and output extensions take, comma-separated.
std::string knownTypeNames();
