#pragma once

#include "core/BmpWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

namespace vernoa::test {

// The bytes BmpWriter gives for a picture, to compare with a file written in the program's way.
inline QByteArray bmpOf(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(BmpWriter::write(image, buffer));
    return buffer.data();
}

// A file's bytes; none when it cannot be read.
inline QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace vernoa::test
