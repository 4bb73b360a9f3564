#include "files/ui/TExportClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

// Without a printed note the DTAUS road puts the note's text on the clipboard.
TEST(ExportClipboard, ClipboardReceivesTheText)
{
    TExportClipboard().SetText(QStringLiteral("Dateiname: DTAUS0.TXT\r\nAbsender: X"));
    EXPECT_EQ(QStringLiteral("Dateiname: DTAUS0.TXT\r\nAbsender: X"),
              QGuiApplication::clipboard()->text());
}
