#pragma once

#include <QString>

#include <memory>

// Puts a text of an export (the accompanying note of a DTA file) on the clipboard. The export
// library has no display; the user interface installs the implementation at start-up. Without
// one, the text goes nowhere and the export logs that.
class IExportClipboard
{
public:
    virtual ~IExportClipboard() = default;

    virtual void SetText(const QString& pText) = 0;

    // Installs the clipboard; an empty pointer removes it.
    static void SetService(std::shared_ptr<IExportClipboard> pService);
    static std::shared_ptr<IExportClipboard> Service();
};
