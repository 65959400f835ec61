#pragma once

#include <QString>

namespace vernoa {

// What Qt's readers do not check: whether a file holds the data its header promises. Qt reads a
// cut BMP "successfully" with the missing rows left as whatever memory held, and a cut GIF with
// the missing part black, so these files are checked by their structure before decoding.
class PictureFileCheck
{
public:
    enum class Verdict
    {
        Complete,
        Truncated,
        ZeroSize,
        TooLarge,
        Unknown, // not this format, or a structure the check does not follow: Qt decides
    };

    // A BMP: the header's width and height, and pixel data of that size after the data offset.
    static Verdict bmp(const QString& path);
    // A GIF, up to the end of its first frame (the one that is shown): every block complete.
    static Verdict gif(const QString& path);
    // A JPEG: a progressive one is decoded through a buffer of all its coefficients, about
    // 3 bytes a pixel, which neither Qt's allocation limit nor a reduced size keeps small (a
    // 20000 × 20000 one needs 1.2 GB). Too large when that buffer would exceed `limitBytes`.
    // Truncated when the file is too short to hold the compressed data of the size its header
    // claims (Huffman-coded pictures; arithmetic coding can be too compact to tell).
    static Verdict jpeg(const QString& path, qint64 limitBytes);
};

} // namespace vernoa
