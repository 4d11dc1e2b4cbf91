// Sound files as the sound engine loads them: whatever a file holds, under whichever name, decoding gives
// nothing or PCM in one of the four OpenAL formats, every byte of it readable; converted sound comes in
// whole 16-bit frames (stored sound may end in part of a frame, which OpenAL then refuses).

#include <AL/al.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "audio/ios/FSAudioFileDecoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks the name, and with it the stored or the converting path.
    static const char* const names[] = {"input.wav", "input.WAV",  "input",     "input.aif",
                                        "input.caf", "input.flac", "input.ogg", "input.mp3"};
    if (size == 0) return 0;
    const size_t pick = data[0] % (sizeof names / sizeof names[0]);
    const bool converted = pick >= 3;
    const std::string path = fern_fuzz::scratchFile(names[pick]);
    fern_fuzz::writeFile(path, data + 1, size - 1);

    ALsizei bytes = 0;
    ALenum format = 0;
    ALsizei rate = 0;
    void* pcm = fern::loadAudioFileData(path, &bytes, &format, &rate);
    if (pcm) {
        fern_fuzz::check(format >= AL_FORMAT_MONO8 && format <= AL_FORMAT_STEREO16, "an OpenAL format");
        fern_fuzz::check(bytes >= 0, "a size");
        if (converted) {
            fern_fuzz::check(format == AL_FORMAT_MONO16 || format == AL_FORMAT_STEREO16,
                             "converted to 16 bits");
            fern_fuzz::check(bytes % (format == AL_FORMAT_MONO16 ? 2 : 4) == 0, "whole frames");
        }
        if (bytes > 0) {
            volatile unsigned char last = static_cast<const unsigned char*>(pcm)[bytes - 1];
            (void)last;
        }
        std::free(pcm);
    }
    std::remove(path.c_str());
    return 0;
}
