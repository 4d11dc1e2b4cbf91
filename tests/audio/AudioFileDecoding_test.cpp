/*
 * Decodes small sound files made on the spot and checks the sample format, rate, size and bytes
 * that loadAudioFileData() hands back. Files named .wav in any case, or without an extension, are
 * expected to come out in their stored sample size, while the others are converted to 16-bit.
 * Files that cannot be played must give a null pointer and a log line naming the file. The last
 * test carries such a failure on into the sound engine, where it marks a buffer id as failed until
 * a good file replaces it.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/ios/FSAudioFileDecoding.h"
#include "audio/ios/FSSoundEngine.h"
#include "support/SoundFixtures.h"
#include "support/TemporaryFolder.h"

namespace {

using fern_test::SoundFileFormat;

// Owns the buffer the decoder allocates and frees it on scope exit, also when an ASSERT leaves the
// test early. Freeing null is harmless, so a failed decode needs no special case. It is filled by
// reference, which keeps a single owner.
struct Decoded {
    void* data = nullptr;
    ALsizei size = 0;
    ALenum format = 0;
    ALsizei rate = 0;
    ~Decoded() { std::free(data); }
};

void decode(const std::string& path, Decoded& out) {
    out.data = fern::loadAudioFileData(path, &out.size, &out.format, &out.rate);
}

// Builds a WAV header by hand because a sound library would not write a false length. The data
// chunk's claimed size is separate from the bytes really appended, so a test can make the two
// disagree.
std::string littleEndianWav(int bits, int channels, int rate, const std::vector<std::uint8_t>& data,
                            std::uint32_t claimedDataSize) {
    // Writes the lowest byte first whatever the machine's own order: 22050 is 0x5622 and becomes
    // 22 56 00 00.
    auto u32 = [](std::uint32_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                           char((v >> 24) & 0xFF)};
    };
    auto u16 = [](std::uint16_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
    // Bytes for one frame across all channels: 16-bit mono gives 1 * 16 / 8 = 2, and 8-bit mono
    // gives 1.
    const int blockAlign = channels * bits / 8;
    // The 36 counts the header bytes after the RIFF size field: 4 for WAVE, 24 for the format
    // chunk with its own header, and 8 for the data chunk's header.
    std::string bytes = "RIFF" + u32(36 + static_cast<std::uint32_t>(data.size())) + "WAVEfmt " + u32(16) +
                        u16(1) + u16(channels) + u32(rate) + u32(rate * blockAlign) + u16(blockAlign) +
                        u16(bits) + "data" + u32(claimedDataSize);
    bytes.append(data.begin(), data.end());
    return bytes;
}

class AudioFileDecodingTest : public ::testing::Test {
protected:
    fern_test::TemporaryFolder folder;
};

TEST_F(AudioFileDecodingTest, AnUpperCaseWavOfEightBitMonoComesOutAsStored) {
    std::vector<std::uint8_t> samples{0, 64, 128, 192, 255, 128, 7};
    const std::string path = folder.write("X.WAV", littleEndianWav(8, 1, 22050, samples, 7));
    Decoded d;
    decode(path, d);
    ASSERT_NE(d.data, nullptr);
    EXPECT_EQ(d.format, AL_FORMAT_MONO8);
    EXPECT_EQ(d.rate, 22050);
    ASSERT_EQ(d.size, 7);
    // WAV keeps 8-bit samples unsigned, as AL_FORMAT_MONO8 expects, so the bytes must match
    // without any shift of the midpoint at 128.
    EXPECT_EQ(std::memcmp(d.data, samples.data(), samples.size()), 0);
}

TEST_F(AudioFileDecodingTest, WavAndExtensionlessFilesTakeTheStoredPathByFormat) {
    struct Case {
        const char* name;
        int format;
        int channels;
        ALenum expected;
    };
    const Case cases[] = {
        {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, AL_FORMAT_MONO16},
        {"b.Wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, AL_FORMAT_STEREO16},
        {"c.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, AL_FORMAT_STEREO8},
        {"sound/noextension", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, AL_FORMAT_MONO16},
    };
    for (const Case& c : cases) {
        const std::vector<float> tone = fern_test::sineTone(440, 0.1, 0.5f, 44100, c.channels);
        folder.write(c.name, "");
        ASSERT_TRUE(fern_test::writeSoundFile(folder.file(c.name), tone, {44100, c.channels, c.format}))
            << c.name;
        Decoded d;
        decode(folder.file(c.name), d);
        ASSERT_NE(d.data, nullptr) << c.name;
        EXPECT_EQ(d.format, c.expected) << c.name;
        EXPECT_EQ(d.rate, 44100);
        // Stored samples keep their width, so the 8-bit case takes one byte per sample and the
        // others two.
        const int bytesPerSample = c.expected == AL_FORMAT_STEREO8 ? 1 : 2;
        EXPECT_EQ(d.size, static_cast<ALsizei>(tone.size() * bytesPerSample)) << c.name;
    }
}

TEST_F(AudioFileDecodingTest, OtherFilesAreConvertedToSixteenBit) {
    struct Case {
        const char* name;
        int format;
        int channels;
        ALenum expected;
    };
    const Case cases[] = {
        {"click.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, AL_FORMAT_MONO16},
        {"eight.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 2, AL_FORMAT_STEREO16},
        {"float.caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT, 1, AL_FORMAT_MONO16},
        {"packed.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, AL_FORMAT_MONO16},
    };
    for (const Case& c : cases) {
        const std::vector<float> tone = fern_test::sineTone(441, 0.1, 0.5f, 44100, c.channels);
        ASSERT_TRUE(fern_test::writeSoundFile(folder.file(c.name), tone, {44100, c.channels, c.format}))
            << c.name;
        Decoded d;
        decode(folder.file(c.name), d);
        ASSERT_NE(d.data, nullptr) << c.name;
        EXPECT_EQ(d.format, c.expected) << c.name;
        // Always two bytes per sample, even for the 8-bit AIFF source, since this path widens or
        // narrows everything to 16 bits.
        ASSERT_EQ(d.size, static_cast<ALsizei>(tone.size() * 2)) << c.name;
        // The samples come out at full 16-bit scale, in this machine's byte order.
        const auto* pcm = static_cast<const std::int16_t*>(d.data);
        // The step of 97 is odd, so in the stereo file the check alternates between the left and
        // right samples. The tolerance of 0.01 leaves room for 8-bit sources, whose steps are
        // 1/128, about 0.008.
        for (size_t i = 0; i < tone.size(); i += 97)
            EXPECT_NEAR(pcm[i] / 32768.0, tone[i], 0.01) << c.name << " " << i;
    }
}

// Both paths are given a three-channel file, a damaged one and a missing one. The stored path also
// gets sample layouts that it cannot pass on unchanged.
TEST_F(AudioFileDecodingTest, UnplayableFilesDecodeToNothing) {
    const std::vector<float> three = fern_test::sineTone(440, 0.05, 0.5f, 44100, 3);
    ASSERT_TRUE(fern_test::writeSoundFile(folder.file("three.wav"), three,
                                          {44100, 3, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
    ASSERT_TRUE(fern_test::writeSoundFile(folder.file("three.aif"), three,
                                          {44100, 3, SF_FORMAT_AIFF | SF_FORMAT_PCM_16}));
    const std::vector<float> one = fern_test::sineTone(440, 0.05, 0.5f);
    // Stored as 24-bit, or big-endian under a name that asks for the stored path.
    ASSERT_TRUE(fern_test::writeSoundFile(folder.file("wide.wav"), one,
                                          {44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_24}));
    ASSERT_TRUE(fern_test::writeSoundFile(folder.file("bigendian"), one,
                                          {44100, 1, SF_FORMAT_AIFF | SF_FORMAT_PCM_16}));
    // Compressed samples under a name that asks for the stored path.
    ASSERT_TRUE(fern_test::writeSoundFile(folder.file("flac.wav"), one,
                                          {44100, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16}));
    folder.write("garbage.wav", std::string(300, '\x5A'));
    folder.write("garbage.aif",
                 "FORM\x00\x00\x00\x10"
                 "AIFFCOMM");
    folder.write("empty.wav", "");

    for (const char* name : {"three.wav", "three.aif", "wide.wav", "bigendian", "flac.wav", "garbage.wav",
                             "garbage.aif", "empty.wav", "missing.wav", "missing.aif"}) {
        // Captured anew for every file, so a message about one file cannot satisfy the check for
        // the next.
        testing::internal::CaptureStderr();
        Decoded d;
        decode(folder.file(name), d);
        const std::string logged = testing::internal::GetCapturedStderr();
        EXPECT_EQ(d.data, nullptr) << name;
        EXPECT_NE(logged.find(name), std::string::npos) << name << ": " << logged;
    }
}

TEST_F(AudioFileDecodingTest, AHeaderClaimingMoreDataThanTheFileHoldsGetsOnlyWhatIsThere) {
    std::vector<std::uint8_t> samples(400, 0x11);
    const std::string path = folder.write("liar.wav", littleEndianWav(16, 1, 8000, samples, 0x7FFFFF00));
    Decoded d;
    decode(path, d);
    ASSERT_NE(d.data, nullptr);
    EXPECT_EQ(d.format, AL_FORMAT_MONO16);
    // 400 bytes are present although the header claims about 2 GB, so the size must follow the
    // file. The lower bound of 398 lets the reader drop one 16-bit sample at the end.
    EXPECT_LE(d.size, 400);
    EXPECT_GE(d.size, 398);
}

TEST_F(AudioFileDecodingTest, AFileThatFailsToLoadMarksItsSoundFailed) {
    auto* engine = new fern::FSSoundEngine();
    engine->init();
    ASSERT_TRUE(engine->functioning());
    folder.write("bad.wav", "RIFF....WAVEjunk");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(engine->loadBuffer(2, folder.file("bad.wav")));
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_FALSE(engine->validateBufferId(2));
    // A sound whose file failed to load is answered as muted instead of with an error, so the
    // caller can carry on.
    EXPECT_EQ(engine->playSound(2, 0, 1, 0, 1, false), fern::FS_SOUND_MUTED);
    EXPECT_FALSE(engine->loadBuffer(3, ""));

    const std::vector<float> tone = fern_test::sineTone(440, 0.1, 0.5f);
    ASSERT_TRUE(fern_test::writeSoundFile(folder.file("good.wav"), tone,
                                          {44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
    // The same id is used again on purpose: a successful load must clear the failed mark left by
    // the bad file.
    EXPECT_TRUE(engine->loadBuffer(2, folder.file("good.wav")));
    EXPECT_NEAR(engine->bufferDurationInSeconds(2), 0.1f, 0.001f);
    engine->release();
}

}  // namespace
