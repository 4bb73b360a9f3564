#pragma once

#include <QString>

// The drive part of a path as text: "//server/share" for a network path, empty for everything
// else, since a local path here has no drive letter and starts at the root "/".
QString ExtractFileDrive(const QString& pPath);
