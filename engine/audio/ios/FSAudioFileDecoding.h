#pragma once

#include <AL/al.h>

#include <string>

namespace fern {

// Whole-file decoding into PCM for OpenAL buffers. Each function answers a buffer from malloc that the
// caller frees, with its size in bytes, OpenAL format and rate, or null when the file cannot be decoded.

// ".wav" (any case) and names without an extension are read as stored; anything else is converted.
void* loadAudioFileData(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                        ALsizei* outSampleRate);
// Little-endian linear PCM of 8 or 16 bits in one or two channels, taken as stored (8-bit stays unsigned).
// The size is the number of bytes read.
void* readAudioFileToBuffer(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                            ALsizei* outSampleRate);
// Any sound file of one or two channels, decoded to signed 16-bit native-endian samples.
void* readAudioFileToBufferConverted(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                                     ALsizei* outSampleRate);
// Asks the mixer for an output rate through its rate extension, when OpenAL has one.
void setMixerOutputRate(ALdouble sampleRate);

}  // namespace fern
