#pragma once

#include <sys/types.h>

#include <string>

#include "base/Ref.h"
#include "renderer/PixelFormat.h"

namespace fern {

struct ImageTGA;

// One level of an image: where its pixels (or compressed blocks) are and how many bytes they take.
struct MipmapInfo {
    unsigned char* address = nullptr;
    int len = 0;
};

// The pixels of an image file in memory, ready for a texture upload: unwraps FNZ and gzip, recognises the
// file by its leading bytes and decodes it, in software where the GPU cannot take the file's format.
// Initialised once; damaged data fails the initialisation with a log line.
class Image : public Ref {
public:
    enum class Format {
        JPG,
        PNG,
        TIFF,
        WEBP,
        PVR,
        ETC,
        S3TC,
        ATITC,
        TGA,
        RAW_DATA,
        UNKNOWN,
    };

    static constexpr int MIPMAP_MAX = 16;
    // The most memory decoding one file may take: its pixels, all levels together, and what an image
    // library keeps while it decodes them. Sizes come from headers, so without it a few bytes could ask
    // for gigabytes. 128 MiB holds an RGBA picture of 16,384 x 2,048 pixels; the texture decides which
    // sizes it can take.
    static constexpr ssize_t MAX_DECODED_BYTES = ssize_t(128) << 20;

    Image();
    ~Image() override;

    // Resolves the name through the search paths.
    bool initWithImageFile(const std::string& path);
    // For a path that is already full; the only variant the texture loader thread calls.
    bool initWithImageFileThreadSafe(const std::string& fullpath);
    // The caller keeps the bytes.
    bool initWithImageData(const unsigned char* data, ssize_t dataLen);
    // Width x height RGBA8888 pixels; `dataLen` must cover them, `bitsPerComponent` is not consulted.
    bool initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height,
                         int bitsPerComponent, bool preMulti = false);

    unsigned char* getData() const { return _data; }
    ssize_t getDataLen() const { return _dataLen; }
    Format getFileType() const { return _fileType; }
    PixelFormat getRenderFormat() const { return _renderFormat; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    int getNumberOfMipmaps() const { return _numberOfMipmaps; }
    const MipmapInfo* getMipmaps() const { return _mipmaps; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    const std::string& getFilePath() const { return _filePath; }
    bool isCompressed() const;

    // Whether PVR version 2 files hold premultiplied colour; false until set.
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);

    // The file type by the leading bytes; UNKNOWN data is then tried as TGA.
    static Format detectFormat(const unsigned char* data, ssize_t dataLen);
    // The format to upload a file's pixel format as, on this GPU.
    static PixelFormat getDevicePixelFormat(PixelFormat format);

protected:
    bool initWithPngData(const unsigned char* data, ssize_t dataLen);
    bool initWithJpgData(const unsigned char* data, ssize_t dataLen);
    bool initWithTiffData(const unsigned char* data, ssize_t dataLen);
    bool initWithWebpData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv2Data(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv3Data(const unsigned char* data, ssize_t dataLen);
    bool initWithETCData(const unsigned char* data, ssize_t dataLen);
    bool initWithS3TCData(const unsigned char* data, ssize_t dataLen);
    bool initWithATITCData(const unsigned char* data, ssize_t dataLen);
    // Takes over the record's pixels on success.
    bool initWithTGAData(ImageTGA* tgaData);

private:
    // Which pixel layout a PVR level holds and how it is laid out in the file.
    struct PVRLevels;
    struct BlockLevels;

    bool decodeByType(const unsigned char* data, ssize_t dataLen);
    // Any size of at least 1 x 1 that the fields hold.
    bool setPixelSize(long width, long height, const char* what);
    bool allocateData(ssize_t length);
    void freeData();
    void premultiplyAlpha();
    bool readPVRLevels(const unsigned char* levels, ssize_t levelsLen, const PVRLevels& layout);
    bool decodeBlockLevels(const unsigned char* data, ssize_t dataLen, ssize_t firstLevel,
                           const BlockLevels& layout);

    unsigned char* _data = nullptr;
    ssize_t _dataLen = 0;
    int _width = 0;
    int _height = 0;
    // The levels were decoded into buffers of their own (PVR only); _data is level 0's.
    bool _unpack = false;
    Format _fileType = Format::UNKNOWN;
    PixelFormat _renderFormat = PixelFormat::NONE;
    MipmapInfo _mipmaps[MIPMAP_MAX];
    int _numberOfMipmaps = 0;
    bool _hasPremultipliedAlpha = true;
    std::string _filePath;
};

}  // namespace fern
