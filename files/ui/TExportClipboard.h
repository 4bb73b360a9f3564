#pragma once

#include "files/export/IExportClipboard.h"

// The system clipboard for the exports. A run without a graphical application object (a pure
// console run) has no clipboard: the text is then logged as not copied instead of crashing.
class TExportClipboard : public IExportClipboard
{
public:
    void SetText(const QString& pText) override;
};
