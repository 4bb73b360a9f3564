#pragma once

#include <QString>

// The process-wide numbering of icons: every icon-theme name gets one index the first time it is
// asked, so that views and enumerators can pass icons around as numbers. The image lists of the
// user interface turn an index back into the theme's picture.
class TShellIconIndex
{
public:
    TShellIconIndex() = delete;

    static int IndexOf(const QString& pIconName);
    // Empty for an unknown index.
    static QString NameOf(int pIndex);
    static int Count();
};
