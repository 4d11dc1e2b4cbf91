#include "host/audio/AudioFile.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/app/Log.h"

namespace host {

namespace {

// Containers that keep PCM samples as they are; FLAC, Ogg and MPEG name PCM subtypes too but compress them.
bool storesSamplesAsTheyAre(int major) {
    switch (major) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
        case SF_FORMAT_RF64:
        case SF_FORMAT_W64:
        case SF_FORMAT_AIFF:
        case SF_FORMAT_CAF:
        case SF_FORMAT_AU:
        case SF_FORMAT_IRCAM:
        case SF_FORMAT_NIST:
        case SF_FORMAT_SD2:
            return true;
        default:
            return false;
    }
}

// Bits of one stored sample of the linear PCM subtypes; 0 for anything compressed.
int linearBits(int subtype) {
    switch (subtype) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            return 8;
        case SF_FORMAT_PCM_16:
            return 16;
        case SF_FORMAT_PCM_24:
            return 24;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
            return 32;
        case SF_FORMAT_DOUBLE:
            return 64;
        default:
            return 0;
    }
}

bool hostIsBigEndian() {
    const std::uint16_t probe = 1;
    return *reinterpret_cast<const unsigned char*>(&probe) == 0;
}

// Frames converted through floats per read.
constexpr std::int64_t kFloatChunkFrames = 4096;

SNDFILE* handleOf(void* handle) {
    return static_cast<SNDFILE*>(handle);
}

}  // namespace

std::unique_ptr<AudioFile> AudioFile::open(const std::string& path) {
    SF_INFO info{};
    SNDFILE* handle = sf_open(path.c_str(), SFM_READ, &info);
    if (!handle) {
        log("host: cannot read sound file \"%s\": %s", path.c_str(), sf_strerror(nullptr));
        return nullptr;
    }
    std::unique_ptr<AudioFile> file(new AudioFile(handle, path));
    const int bits = storesSamplesAsTheyAre(info.format & SF_FORMAT_TYPEMASK)
                         ? linearBits(info.format & SF_FORMAT_SUBMASK)
                         : 0;
    DataFormat& format = file->_format;
    format.sampleRate = info.samplerate;
    format.channelsPerFrame = info.channels;
    format.bitsPerChannel = bits;
    format.isLinearPCM = bits != 0;
    const bool needsSwap = sf_command(handle, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE;
    format.isBigEndian = needsSwap != hostIsBigEndian();
    file->_frames = info.frames;

    if (bits != 0 && info.channels > 0 && info.frames > 0) {
        const std::uint64_t frameBytes = static_cast<std::uint64_t>(bits / 8) * info.channels;
        std::uint64_t count = static_cast<std::uint64_t>(info.frames) * frameBytes;
        // A header may claim more than is there: the data never holds more than the file.
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) < count) {
            count = static_cast<std::uint64_t>(st.st_size) / frameBytes * frameBytes;
        }
        file->_byteCount = count;
    }
    return file;
}

AudioFile::~AudioFile() {
    sf_close(handleOf(_handle));
}

std::int64_t AudioFile::readBytes(void* buffer, std::uint64_t count) {
    const sf_count_t read = sf_read_raw(handleOf(_handle), buffer, static_cast<sf_count_t>(count));
    if (read < 0 || (read == 0 && count > 0 && sf_error(handleOf(_handle)) != SF_ERR_NO_ERROR)) {
        log("host: cannot read sound data of \"%s\": %s", _path.c_str(), sf_strerror(handleOf(_handle)));
        return -1;
    }
    return read;
}

std::int64_t AudioFile::readFrames16(std::int16_t* buffer, std::int64_t frames) {
    // Through floats, which every format decodes to at -1..1, so floating-point files come out at full
    // scale and 16-bit ones unchanged.
    SNDFILE* handle = handleOf(_handle);
    const int channels = _format.channelsPerFrame;
    std::vector<float> chunk;
    std::int64_t done = 0;
    while (done < frames) {
        const std::int64_t want = std::min<std::int64_t>(frames - done, kFloatChunkFrames);
        chunk.resize(static_cast<size_t>(want * channels));
        const sf_count_t read = sf_readf_float(handle, chunk.data(), want);
        if (read < 0 || (read == 0 && sf_error(handle) != SF_ERR_NO_ERROR)) {
            log("host: cannot decode sound data of \"%s\": %s", _path.c_str(), sf_strerror(handle));
            return -1;
        }
        std::int16_t* out = buffer + done * channels;
        for (sf_count_t i = 0; i < read * channels; ++i) {
            float scaled = chunk[static_cast<size_t>(i)] * 32768.0f;
            // Clamped with a not-a-number sample going to the bottom, so the conversion is always defined.
            scaled = scaled > -32768.0f ? std::min(scaled, 32767.0f) : -32768.0f;
            out[i] = static_cast<std::int16_t>(std::nearbyint(scaled));
        }
        done += read;
        if (read < want) break;
    }
    return done;
}

}  // namespace host
