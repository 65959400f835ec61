#include "AppTexts.h"

namespace vernoa::texts {

QString programTitle()
{
    return QStringLiteral("ヴェルノア");
}

} // namespace vernoa::texts
