#pragma once

#include <QByteArray>
#include <QString>

// Rewrites one part of a zip package in place: replaced by pContent, or removed when pRemove is
// set. Lets a test damage a workbook in one precise way.
void RewritePackagePart(const QString& pFileName, const QString& pPart, const QByteArray& pContent,
                        bool pRemove = false);
