/*
 * Converts between Image and PNG files held whole in memory, with zlib doing the compression and
 * the checksums. Writing puts a filter byte before each row, deflates all rows as one stream and
 * wraps it in chunks; reading walks the chunks, joins the compressed data, inflates it and undoes
 * the row filters. Both functions stop at the first problem and report it through Fail. A failed
 * read may already have changed the image passed in, so its contents count only after a true
 * result.
 */
#include "engine/platform/Png.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <zlib.h>

namespace nb {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// PNG numbers are big-endian: 258 is written as 0, 0, 1, 2. Get32 is the inverse and needs four
// readable bytes.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}
uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void Chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    Put32(out, uint32_t(data.size()));
    // The length field counts the data alone, while the checksum covers the type and the data but
    // not the length. So the start is noted after the length has been written.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
    Put32(out, uint32_t(crc));
}

// Returns false so that a caller can set the message and leave in one statement; a null error
// pointer drops the message.
bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// Picks whichever of left, up and upper left is nearest to left + up - upper left. With 10, 20 and
// 12 the estimate is 18, the distances are 8, 2 and 6, and 20 is chosen. Ties must go to left
// first, then up, or the decoded bytes would differ from the encoder's.
int Paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

} // namespace

bool WritePng(const std::string& path, const Image& image, std::string* error) {
    if (image.width <= 0 || image.height <= 0 || (image.channels != 3 && image.channels != 4) ||
        image.pixels.size() != size_t(image.width) * image.height * image.channels)
        return Fail(error, "PNG " + path + ": picture size does not match its pixels");
    // Each row takes one byte more than its pixels for the filter type: a picture 2 wide in RGB
    // has a stride of 6 and 7 raw bytes per row.
    size_t stride = size_t(image.width) * image.channels;
    std::vector<uint8_t> raw;
    raw.reserve((stride + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0); // no row filter: fast, and level 1 deflate does well on renders anyway
        const uint8_t* row = image.pixels.data() + y * stride;
        raw.insert(raw.end(), row, row + stride);
    }
    // This is the worst case for the buffer; compress2 replaces it with the real length, and the
    // buffer is then cut to that.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 1) != Z_OK)
        return Fail(error, "PNG " + path + ": compression failed");
    packed.resize(packedSize);

    std::vector<uint8_t> out(std::begin(kSignature), std::end(kSignature));
    std::vector<uint8_t> header;
    Put32(header, uint32_t(image.width));
    Put32(header, uint32_t(image.height));
    // Bit depth 8, colour type 6 for RGBA or 2 for RGB, then compression, filter method and
    // interlace, all zero. With the two sizes this makes the 13 bytes of the header.
    header.insert(header.end(), {8, uint8_t(image.channels == 4 ? 6 : 2), 0, 0, 0});
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    std::ofstream file(path, std::ios::binary);
    if (!file) return Fail(error, "PNG " + path + ": cannot open for writing: " + std::strerror(errno));
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    // Flushing here brings out errors of data still in the stream's buffer, which would otherwise
    // go unnoticed when the file closes.
    if (!file.flush()) return Fail(error, "PNG " + path + ": write failed");
    return true;
}

bool ReadPng(const std::string& path, Image& image, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return Fail(error, "PNG " + path + ": cannot open");
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (data.size() < 8 || std::memcmp(data.data(), kSignature, 8) != 0)
        return Fail(error, "PNG " + path + ": not a PNG file");
    std::vector<uint8_t> packed;
    size_t at = 8;
    int colorType = -1;
    // A chunk has 12 bytes besides its data: 4 of length, 4 of type and 4 of checksum. Types other
    // than the three handled are stepped over.
    while (at + 12 <= data.size()) {
        uint32_t length = Get32(&data[at]);
        if (at + 12 + length > data.size()) return Fail(error, "PNG " + path + ": truncated chunk");
        std::string type(reinterpret_cast<const char*>(&data[at + 4]), 4);
        const uint8_t* body = &data[at + 8];
        if (type == "IHDR") {
            if (length < 13) return Fail(error, "PNG " + path + ": short header");
            image.width = int(Get32(body));
            image.height = int(Get32(body + 4));
            colorType = body[9];
            if (body[8] != 8 || (colorType != 2 && colorType != 6) || body[12] != 0)
                return Fail(error, "PNG " + path + ": only 8-bit RGB/RGBA without interlace is read");
        } else if (type == "IDAT") {
            // The picture may be split over several of these chunks. They are pieces of one
            // deflate stream, so they are joined before inflating.
            packed.insert(packed.end(), body, body + length);
        } else if (type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    if (colorType < 0) return Fail(error, "PNG " + path + ": no header");
    image.channels = colorType == 6 ? 4 : 3;
    size_t stride = size_t(image.width) * image.channels;
    std::vector<uint8_t> raw((stride + 1) * image.height);
    uLongf rawSize = uLongf(raw.size());
    // The size is known from the header, so a stream that inflates to fewer bytes is refused as
    // well as one that fails.
    if (uncompress(raw.data(), &rawSize, packed.data(), uLong(packed.size())) != Z_OK ||
        rawSize != raw.size())
        return Fail(error, "PNG " + path + ": damaged picture data");
    image.pixels.assign(stride * image.height, 0);
    int bpp = image.channels;
    for (int y = 0; y < image.height; ++y) {
        uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* in = &raw[y * (stride + 1) + 1];
        uint8_t* row = &image.pixels[y * stride];
        const uint8_t* up = y > 0 ? &image.pixels[(y - 1) * stride] : nullptr;
        for (size_t x = 0; x < stride; ++x) {
            // The neighbours are taken from pixels already restored, not from the filtered input,
            // so rows must run top down and bytes left to right. Left means the same channel one
            // pixel back, hence the step of bpp. Neighbours outside the picture count as 0.
            int a = x >= size_t(bpp) ? row[x - bpp] : 0, b = up ? up[x] : 0,
                c = up && x >= size_t(bpp) ? up[x - bpp] : 0;
            int predicted = filter == 0   ? 0
                            : filter == 1 ? a
                            : filter == 2 ? b
                            : filter == 3 ? (a + b) / 2
                                          : Paeth(a, b, c);
            if (filter > 4) return Fail(error, "PNG " + path + ": unknown row filter");
            // The sum wraps at 256, as the filters require: 250 plus a prediction of 10 gives 4.
            row[x] = uint8_t(in[x] + predicted);
        }
    }
    return true;
}

} // namespace nb
