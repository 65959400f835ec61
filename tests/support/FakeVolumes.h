#pragma once

#include "browser/Volumes.h"

#include <QSet>

namespace vernoa::test {

// Volumes from a table; any of them can be made "not ready" (a card reader without a card).
class FakeVolumes : public VolumeSource
{
public:
    QList<Volume> list = {{"/", "/"}};
    QSet<QString> notReady;
    mutable int readyQuestions = 0;

    QList<Volume> volumes() const override { return list; }
    bool isReady(const QString& rootPath) const override
    {
        ++readyQuestions;
        return !notReady.contains(rootPath);
    }
};

} // namespace vernoa::test
