#pragma once

#include "core/utils/PlatformApi.h"
#include "system/shell/TNamespaceItemId.h"
#include "system/shell/TShellColumns.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QMimeData;

// The shell library's side of the platform layer: paths to item-id chains, network resources,
// drops and the detail columns' values. What the base library needs as well (error texts,
// wildcard matching, the temporary folder, environment placeholders) is in PlatformApi.h.

// The chain of an existing object: relative to pFolder when given, else from the desktop. An
// empty path gives Computer; nullopt when nothing of that name exists.
std::optional<TItemIdChain> ParsePathToPidl(const TItemIdChain* pFolder, const QString& pPath);

// The remote name ("//server") of a server of the network folder, the item pItem below pFolder
// (the desktop when null); empty for any other item.
QString GetNetworkResourceName(const TItemIdChain* pFolder, const TItemIdChain& pItem);

// The files of a drop or a pasted clipboard (its file URLs); nullopt for no data or no files.
std::optional<QStringList> GetFileNamesFromHDrop(const QMimeData* pDrop);

// A value as the detail column of its key shows it (sizes always in kilobytes, dates, attribute
// letters); empty for a key no column describes.
QString FormatPropertyValue(const QVariant& pValue, const TShellColumnId& pKey);
