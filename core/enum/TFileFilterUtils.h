#pragma once

#include "core/rtl/TSet.h"

#include <QString>

// The kinds of files the program's file dialogs offer and its import recognises.
enum TFileFilter : quint8
{
    ffAllFiles,
    ffSupported,
    ffText,
    ffHtml,
    ffSQL,
    ffCSS,
    ffEml,
    ffMsg,
    ffCsv,
    ffXml,
    ffXslt,
    ffRtf,
    ffPng,
    ffJpeg,
    ffBmp,
    ffGif,
    ffZip,
    ffPdf,
    ffBatch,
    ffExec,
    ffExcelOpen,
    ffExcelSave,
    ffWord,
    ffPowerPoint,
    ffPublisher,
    ffAccess,
    ffMdb,
    ffFireBird,
    ffUndefined
};

using TFileFilters = TSet<TFileFilter, ffUndefined + 1>;

// Filter texts of file dialogs ("Text Files (*.txt)|*.txt|..."), default extensions, and the kind
// of a file by its name.
class TFileFilterUtils
{
public:
    TFileFilterUtils() = delete;

    static QString GetFilterString(const TFileFilters& pFilters, bool pShowExtensionInCaption);
    // The same with one kind first, so that a dialog preselects it.
    static QString GetFilterString(const TFileFilters& pFilters, TFileFilter pSelectedFileType);
    // Only the name counts; the file need not exist.
    static TFileFilter GetFileType(const QString& pFilePath);
    // The default extension of the lowest kind in the set; empty for an empty set.
    static QString GetDefaultExt(const TFileFilters& pFilters);
};

// Per kind; a value outside the enumeration raises EUnknownEnumException.
QString GetFileFilterDescription(TFileFilter pFilter);
QString GetFileFilterWildcards(TFileFilter pFilter);
QString GetFileFilterDefaultWildcard(TFileFilter pFilter);
// The default wildcard without its "*.": "txt", "xlsx", "*" for all files.
QString GetFileFilterExtension(TFileFilter pFilter);
