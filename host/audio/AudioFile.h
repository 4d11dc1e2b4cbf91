#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace host {

// A sound file opened for reading (libsndfile: WAV, AIFF, CAF, FLAC, Ogg, MP3 and the rest it knows). Two
// ways to read it: the stored bytes as they are (for linear PCM), or whole frames decoded to 16-bit.
class AudioFile {
public:
    // How the file stores its sound.
    struct DataFormat {
        double sampleRate = 0;
        // Uncompressed samples (integer or floating point), stored as they are.
        bool isLinearPCM = false;
        // Multi-byte samples are stored most significant byte first.
        bool isBigEndian = false;
        int channelsPerFrame = 0;
        // Bits of one stored sample; 0 for compressed formats.
        int bitsPerChannel = 0;
    };

    // Null and a log line when the file cannot be opened or is no sound file.
    static std::unique_ptr<AudioFile> open(const std::string& path);
    ~AudioFile();
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    const DataFormat& dataFormat() const { return _format; }
    // Bytes of stored sound data for linear PCM (never more than the file holds); 0 for other formats.
    std::uint64_t audioDataByteCount() const { return _byteCount; }
    // Frames in the file, as its header tells.
    std::int64_t lengthInFrames() const { return _frames; }

    // Reads up to `count` stored bytes from the current position, unconverted: 8-bit samples keep their
    // sign convention, wider ones the file's byte order. Answers the bytes read, -1 on a read error.
    std::int64_t readBytes(void* buffer, std::uint64_t count);
    // Decodes up to `frames` frames to signed 16-bit native-endian interleaved samples (floating-point
    // samples of -1..1 to the full range). Answers the frames read (0 at the end), -1 on a read error.
    std::int64_t readFrames16(std::int16_t* buffer, std::int64_t frames);

private:
    AudioFile(void* handle, std::string path) : _handle(handle), _path(std::move(path)) {}

    void* _handle;
    std::string _path;
    DataFormat _format;
    std::uint64_t _byteCount = 0;
    std::int64_t _frames = 0;
};

}  // namespace host
