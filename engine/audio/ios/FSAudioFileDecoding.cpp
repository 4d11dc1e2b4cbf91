/*
 * Turns a whole sound file into PCM for one OpenAL buffer, either by copying the stored bytes or
 * by decoding to 16-bit samples. loadAudioFileData() picks the way from the path's extension
 * alone, without looking at the contents. Both readers check the header before allocating, fill
 * the out parameters only on success and free what they allocated on failure, so a null result
 * leaves the caller nothing to free.
 */
#include "audio/ios/FSAudioFileDecoding.h"

#include <AL/alc.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

#include "host/audio/AudioFile.h"
#include "host/app/Log.h"

namespace fern {

namespace {

// The path's extension, without the dot; empty when the last component has none.
std::string pathExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: in "v1.2/drum" the dot is at 2 and the
    // slash at 4, so the answer is empty. A name ending in a dot also gives an empty extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot + 1);
}

// Frames decoded per read while converting: the whole file grows in steps of this, so a header that
// claims more than the file holds costs no memory.
constexpr std::int64_t kConvertChunkFrames = 32768;

using MixerOutputRateFunction = ALvoid (*)(const ALdouble value);

}  // namespace

void* loadAudioFileData(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                        ALsizei* outSampleRate) {
    const std::string extension = pathExtension(path);
    if (extension.empty() || strcasecmp(extension.c_str(), "wav") == 0) {
        return readAudioFileToBuffer(path, outDataSize, outDataFormat, outSampleRate);
    }
    return readAudioFileToBufferConverted(path, outDataSize, outDataFormat, outSampleRate);
}

void* readAudioFileToBuffer(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                            ALsizei* outSampleRate) {
    std::unique_ptr<host::AudioFile> file = host::AudioFile::open(path);
    if (!file) return nullptr;
    const host::AudioFile::DataFormat& format = file->dataFormat();
    if (!format.isLinearPCM || format.isBigEndian || format.channelsPerFrame < 1 ||
        format.channelsPerFrame > 2 || (format.bitsPerChannel != 8 && format.bitsPerChannel != 16)) {
        host::log("audio: \"%s\" is not little-endian 8- or 16-bit PCM in one or two channels", path.c_str());
        return nullptr;
    }
    const std::uint64_t byteCount = file->audioDataByteCount();
    // The size goes out as an ALsizei, a signed int, so anything above INT_MAX could not be
    // reported.
    if (byteCount == 0 || byteCount > static_cast<std::uint64_t>(INT_MAX)) {
        host::log("audio: \"%s\" holds no sound data of a usable size", path.c_str());
        return nullptr;
    }
    void* data = std::calloc(1, static_cast<size_t>(byteCount));
    if (!data) return nullptr;
    // A read may come up short; outDataSize then tells the bytes really read, and the rest of the
    // buffer stays zero from calloc.
    const std::int64_t read = file->readBytes(data, byteCount);
    if (read < 0) {
        std::free(data);
        return nullptr;
    }
    const bool stereo = format.channelsPerFrame > 1;
    const bool sixteen = format.bitsPerChannel == 16;
    *outDataSize = static_cast<ALsizei>(read);
    *outDataFormat = stereo ? (sixteen ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8)
                            : (sixteen ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8);
    *outSampleRate = static_cast<ALsizei>(format.sampleRate);
    return data;
}

void* readAudioFileToBufferConverted(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                                     ALsizei* outSampleRate) {
    std::unique_ptr<host::AudioFile> file = host::AudioFile::open(path);
    if (!file) return nullptr;
    const int channels = file->dataFormat().channelsPerFrame;
    if (channels < 1 || channels > 2) {
        host::log("audio: \"%s\" has %d channels; at most 2 can play", path.c_str(), channels);
        return nullptr;
    }
    const std::int64_t bytesPerFrame = 2 * channels;
    const std::int64_t declaredFrames = file->lengthInFrames();
    // Keeps the byte size within a signed int: stereo takes 4 bytes a frame, so at most 2147483647
    // / 4 = 536870911 frames pass.
    const std::int64_t maxFrames = INT_MAX / bytesPerFrame;
    if (declaredFrames <= 0 || declaredFrames > maxFrames) {
        host::log("audio: \"%s\" holds no sound data of a usable size", path.c_str());
        return nullptr;
    }
    // Decodes up to the declared length; the buffer grows with what really comes out.
    std::int16_t* data = nullptr;
    std::int64_t frames = 0;
    while (frames < declaredFrames) {
        // A stereo file declaring 70000 frames is read as 32768, 32768 and 4464 frames, and the
        // buffer grows to 131072, 262144 and 280000 bytes.
        const std::int64_t want = std::min(kConvertChunkFrames, declaredFrames - frames);
        void* grown = std::realloc(data, static_cast<size_t>((frames + want) * bytesPerFrame));
        if (!grown) {
            // A failed realloc leaves the old block allocated, so it is freed here.
            std::free(data);
            return nullptr;
        }
        data = static_cast<std::int16_t*>(grown);
        // The pointer counts samples, not frames or bytes, hence the factor of channels.
        std::int16_t* chunk = data + frames * channels;
        std::memset(chunk, 0, static_cast<size_t>(want * bytesPerFrame));
        const std::int64_t read = file->readFrames16(chunk, want);
        if (read < 0) {
            std::free(data);
            return nullptr;
        }
        frames += read;
        // Fewer frames than wanted means the data has ended, whatever the header claimed; the
        // frames so far are kept.
        if (read < want) break;
    }
    if (frames == 0) {
        std::free(data);
        host::log("audio: \"%s\" decodes to no sound", path.c_str());
        return nullptr;
    }
    *outDataSize = static_cast<ALsizei>(frames * bytesPerFrame);
    *outDataFormat = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    *outSampleRate = static_cast<ALsizei>(file->dataFormat().sampleRate);
    return data;
}

void setMixerOutputRate(ALdouble sampleRate) {
    // The extension's address is looked up once and kept; while the lookup gives null, each call
    // tries again and changes nothing.
    static MixerOutputRateFunction proc = nullptr;
    if (!proc) {
        proc =
            reinterpret_cast<MixerOutputRateFunction>(alcGetProcAddress(nullptr, "alcMacOSXMixerOutputRate"));
    }
    if (proc) proc(sampleRate);
}

}  // namespace fern
