/*
 * Keeps an options file as an in-memory DOM and walks it as a tree of sections. A current element,
 * where null stands for the root, is moved by the MoveTo… calls, and every read and write acts on
 * it. Load parses the file at construction and when the file name changes, and logs most problems
 * instead of raising them. EnsureWriteSettings serializes the whole document back through a
 * temporary file that is renamed over the target, optionally after a backup. Values live as the
 * text or CDATA of child elements, with floats optionally as attributes and the object type as a
 * "Type" attribute. Conversion failures on reading go to fOnConvertException, which logs them by
 * default.
 */
#include "core/options/TXMLOptionsReaderWriter.h"

#include "core/errors/Exceptions.h"
#include "core/eventlog/TWindowsEventLog.h"
#include "core/files/Directory.h"
#include "core/files/FileApiPath.h"
#include "core/files/Files.h"
#include "core/options/TQUORXMLDomElement.h"
#include "core/paths/TPath.h"
#include "core/paths/TQuorPathList.h"
#include "core/rtl/EConvertError.h"
#include "core/utils/StringUtils.h"

#include <QFile>
#include <QHostInfo>
#include <QSaveFile>
#include <QTextStream>

#include <sys/file.h>

#include <cerrno>
#include <cstring>

namespace
{
const QString& NoClassName()
{
    // ReadObjectType returns this when the current section has no Type attribute.
    static const QString text = QStringLiteral("noClassname");
    return text;
}

const QString& TypeAttribute()
{
    // The attribute name shared by WriteObjectType and ReadObjectType.
    static const QString text = QStringLiteral("Type");
    return text;
}

// Load and save problems go to the system log as warnings, conversion errors as errors.
void LogWarning(const QString& pText)
{
    TWindowsEventLog::LogError(pText, 2);
}

void LogError(const QString& pText)
{
    TWindowsEventLog::LogError(pText, 1);
}

// The Unicode noncharacters, and the other characters that XML 1.0 cannot carry, become
// pReplacement: a value holding one of them would otherwise make the whole file unreadable at the
// next start.
QString ReplaceCharactersUnfitForXml(const QString& pText, QChar pReplacement)
{
    QString result = ReplaceNonCharacters(pText, QString(pReplacement));
    for (qsizetype i = 0; i < result.size(); ++i)
    {
        const char16_t c = result.at(i).unicode();
        // Tab, LF and CR are the only characters below 0x20 that XML 1.0 allows.
        const bool control = c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
        const bool nonCharacter = (c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFFFE || c == 0xFFFF;
        bool loneSurrogate = false;
        if (QChar::isHighSurrogate(c))
        {
            // A high surrogate followed by a low one is a valid pair. The index skips the low half
            // so it is not taken for a lone surrogate on the next round.
            if (i + 1 < result.size() && result.at(i + 1).isLowSurrogate())
                ++i;
            else
                loneSurrogate = true;
        }
        else if (QChar::isLowSurrogate(c))
            loneSurrogate = true;
        if (control || nonCharacter || loneSurrogate)
            result[i] = pReplacement;
    }
    return result;
}

QDateTime LastWriteTime(const QString& pFileName)
{
    TQuorFileTime changed;
    // If the time cannot be read, the current time is returned, which rarely matches the recorded
    // time, so SetXMLFileName then reloads.
    return GetFileTime(pFileName, changed, ftLastWrite) ? changed.ToDateTime()
                                                        : QDateTime::currentDateTime();
}

} // namespace

TXMLOptionsReaderWriter::TXMLOptionsReaderWriter(const QString& pXMLFileName,
                                                 const QString& pRootTagName, bool pExclusiveUsage,
                                                 bool pRaiseFileReadWriteError,
                                                 int pNumberOfBackupFiles, bool pXMLIndent)
    : fXMLFileName(pXMLFileName),
      fRootTagName(pRootTagName.isEmpty() ? QStringLiteral("TXMLOptionsReaderWriter")
                                          : pRootTagName),
      fXMLIndent(pXMLIndent), fNumberOfBackupFiles(pNumberOfBackupFiles), fUseCDATA(!pXMLIndent),
      fExclusiveUsage(pExclusiveUsage), fRaiseFileWriteError(pRaiseFileReadWriteError)
{
    // The default handler logs the property name and the error, and the value read stays at its
    // default.
    fOnConvertException = [this](IOptionsReaderWriter*, const QString& pPropertyName,
                                 const EConvertError& pException) {
        LogConvertError(pPropertyName, pException);
    };
    Reset();
    // With exclusive usage, Load can raise EOSError here, so construction fails when another
    // process holds the file.
    Load();
}

TXMLOptionsReaderWriter::~TXMLOptionsReaderWriter() = default;

void TXMLOptionsReaderWriter::Reset()
{
    fXMLDOMDocument = QDomDocument();
    fXMLRootNode = QDomElement();
    fCurrentXMLNode = QDomElement();
    fXMLFileLastChange = QDateTime();
    fLastXMLParseError.clear();
    // Dropping the held file closes it and ends its lock. The cached root and current section are
    // cleared along with the document.
    fXMLStream.reset();
}

void TXMLOptionsReaderWriter::Load()
{
    // Starts from a fresh empty document, so a missing or unnamed file gives an empty document
    // that Root() fills with the root tag on first use.
    fXMLDOMDocument = TQUORXMLDomElement::CreateDOMDocumentSecure();
    if (fXMLFileName.isEmpty() || !FileExists(fXMLFileName))
        return;

    QByteArray content;
    // A network path is opened below the mount point of its share, where FileExists found it.
    auto file = std::make_unique<QFile>(ApiPath(fXMLFileName));
    // An open failure is only logged, and the document stays empty.
    if (!file->open(QIODevice::ReadOnly))
    {
        LogWarning(
            QStringLiteral("An error occurred while opening file \"%1\".").arg(fXMLFileName) +
            file->errorString());
        return;
    }
    if (fExclusiveUsage)
    {
        // Another instance holding the file is an error the caller must see.
        if (::flock(file->handle(), LOCK_EX | LOCK_NB) != 0)
            throw EOSError(QStringLiteral("The file \"%1\" is in use by another process: %2")
                               .arg(fXMLFileName, QString::fromLocal8Bit(std::strerror(errno))),
                           32);
    }
    content = file->readAll();
    // With exclusive usage the file stays open in fXMLStream and keeps the lock until Reset, or
    // until EnsureWriteSettings closes it before saving.
    if (fExclusiveUsage)
        fXMLStream = std::move(file);

    // The parser takes the encoding from a byte-order mark or the declaration (UTF-8 when
    // neither is given), so a file we wrote ourselves always reads back unchanged.
    QString errorMessage;
    int errorLine = 0;
    int errorColumn = 0;
    // On a parse error, the document becomes a fresh empty one. The message, with line and column,
    // is kept in fLastXMLParseError.
    if (!fXMLDOMDocument.setContent(content, &errorMessage, &errorLine, &errorColumn))
    {
        fXMLDOMDocument = TQUORXMLDomElement::CreateDOMDocumentSecure();
        fLastXMLParseError = QStringLiteral("%1 (line %2, column %3)")
                                 .arg(errorMessage)
                                 .arg(errorLine)
                                 .arg(errorColumn);
        LogWarning(QStringLiteral("TXMLOptionsReaderWriter.Load: the file \"%1\" is no valid "
                                  "XML and is read as empty: %2")
                       .arg(fXMLFileName, fLastXMLParseError));
    }
    else
        fLastXMLParseError.clear();
}

void TXMLOptionsReaderWriter::Assign(const QString& pXMLString)
{
    // Collections are not cleared on later reads, and the default conversion handler is installed
    // again.
    fClearCollectionsOnReading = false;
    fOnConvertException = [this](IOptionsReaderWriter*, const QString& pPropertyName,
                                 const EConvertError& pException) {
        LogConvertError(pPropertyName, pException);
    };
    Reset();
    Load();
    // A valid string replaces the document that was just loaded from the file. An invalid one
    // leaves an empty document, so the file's content is dropped in both cases.
    if (!fXMLDOMDocument.setContent(pXMLString))
        fXMLDOMDocument = TQUORXMLDomElement::CreateDOMDocumentSecure();
}

void TXMLOptionsReaderWriter::SetXMLFileName(const QString& pValue)
{
    // File names compare as the file system does: "Remitra.config" and "remitra.config" are two
    // files here.
    if (TPath::Equals(pValue, fXMLFileName))
        return;
    // A name without '/' has no folder to create here. Otherwise the folder is created before
    // anything is loaded.
    if (pValue.contains(u'/'))
        ForceDirectories(AbsoluteFolderOf(pValue));
    fXMLFileName = pValue;
    const QDateTime changed = LastWriteTime(fXMLFileName);
    // The document is reloaded only when the new file's write time differs from the time recorded
    // at the last reload or save. fXMLFileLastChange is updated only in this case.
    if (changed != fXMLFileLastChange)
    {
        Reset();
        Load();
        fXMLFileLastChange = changed;
    }
}

void TXMLOptionsReaderWriter::SetXMLIndent(bool pValue)
{
    fXMLIndent = pValue;
    // Turning indenting on turns CDATA off. Turning it off leaves CDATA as it was.
    if (pValue)
        fUseCDATA = false;
}

void TXMLOptionsReaderWriter::SetUseCDATA(bool pValue)
{
    fUseCDATA = pValue;
    // Turning CDATA on turns indenting off.
    if (pValue)
        fXMLIndent = false;
}

bool TXMLOptionsReaderWriter::RemoteConnected() const
{
    // Only a UNC path can be remote.
    if (!TQuorPathList::IsUNCPath(fXMLFileName))
        return false;
    // "///file" is a local path with a doubled root, naming no computer.
    const QString server = TPath::GetDomain(fXMLFileName);
    // A UNC path that names this computer (compared without case) counts as local.
    return !server.isEmpty() &&
           server.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) != 0;
}

QDomElement TXMLOptionsReaderWriter::Root()
{
    // The root is cached. A document without a document element gets a new root named fRootTagName
    // on first use.
    if (fXMLRootNode.isNull())
    {
        fXMLRootNode = fXMLDOMDocument.documentElement();
        if (fXMLRootNode.isNull())
        {
            fXMLRootNode = fXMLDOMDocument.createElement(fRootTagName);
            fXMLDOMDocument.appendChild(fXMLRootNode);
        }
    }
    return fXMLRootNode;
}

QDomElement TXMLOptionsReaderWriter::Current()
{
    // A null current section stands for the root and is filled in lazily.
    if (fCurrentXMLNode.isNull())
        fCurrentXMLNode = Root();
    return fCurrentXMLNode;
}

bool TXMLOptionsReaderWriter::MoveToFirstChild()
{
    const QDomNode first = Current().firstChild();
    // Only the very first child node is examined. A leading text or comment node makes this return
    // false even when elements follow it.
    if (first.isNull() || !first.isElement())
        return false;
    fCurrentXMLNode = first.toElement();
    return true;
}

bool TXMLOptionsReaderWriter::MoveToNextSibling()
{
    // Only elements can be sections; text or comments between them are passed over.
    for (QDomNode next = Current().nextSibling(); !next.isNull(); next = next.nextSibling())
    {
        if (next.isElement())
        {
            // When no element follows, the current section stays unchanged.
            fCurrentXMLNode = next.toElement();
            return true;
        }
    }
    return false;
}

bool TXMLOptionsReaderWriter::MoveToChildSection(const QString& pSectionName,
                                                 TCreationOption pCreationOptions)
{
    const qsizetype backslash = pSectionName.indexOf(u'\\');
    if (backslash >= 0)
    {
        // "A\B" moves into A and then into B. If B fails, the current section is left at A, not
        // where the call started.
        if (!MoveToChildSection(pSectionName.left(backslash), pCreationOptions))
            return false;
        return MoveToChildSection(pSectionName.mid(backslash + 1), pCreationOptions);
    }

    // When nothing is current yet, a name equal to the root tag (compared without case) selects
    // the root itself instead of one of its children. coAlways never does this.
    if (fCurrentXMLNode.isNull() && pCreationOptions != coAlways)
    {
        const QDomElement root = Root();
        if (!root.isNull() && root.tagName().compare(pSectionName, Qt::CaseInsensitive) == 0)
        {
            fCurrentXMLNode = root;
            return true;
        }
    }

    QDomElement section;
    switch (pCreationOptions)
    {
    case coAlways:
        // WriteStrings and the dictionaries use coAlways for each repeated "Item".
        section = TQUORXMLDomElement::AppendElement(pSectionName, Current(), fXMLDOMDocument);
        break;
    case coNever:
    case coIfNotExists:
        // Creation is allowed only for coIfNotExists.
        section = TQUORXMLDomElement::GetSubNode(pSectionName, Current(), fXMLDOMDocument,
                                                 pCreationOptions == coIfNotExists);
        break;
    }
    // On failure the current section stays where it was.
    if (section.isNull())
        return false;
    fCurrentXMLNode = section;
    return true;
}

void TXMLOptionsReaderWriter::MoveToParentSection()
{
    if (fCurrentXMLNode.isNull())
        return;
    const QDomNode parent = fCurrentXMLNode.parentNode();
    // The root's parent is the document, not an element, so moving up from the root leaves a null
    // current section, which Current() again treats as the root.
    fCurrentXMLNode = parent.isElement() ? parent.toElement() : QDomElement();
}

void TXMLOptionsReaderWriter::MoveToFirstLevelSection()
{
    fCurrentXMLNode = Root();
}

bool TXMLOptionsReaderWriter::SectionExists(const QString& pSectionName)
{
    // An empty name stands for the current section itself.
    if (pSectionName.isEmpty())
        return true;
    return TQUORXMLDomElement::SubNodeExists(pSectionName, Current(), fXMLDOMDocument);
}

void TXMLOptionsReaderWriter::EraseCurrentSection()
{
    TQUORXMLDomElement::RemoveChildNodes(Current());
}

void TXMLOptionsReaderWriter::DeleteOption(const QString& pVarName)
{
    TQUORXMLDomElement::RemoveLastChildNamed(Current(), pVarName);
}

template <typename T, typename F>
bool TXMLOptionsReaderWriter::ReadConverted(const QString& pVarName, T& pValue, F pConvert)
{
    // pValue is reset first, so a missing or unconvertible value yields 0 or false.
    pValue = T();
    QString text;
    if (!ReadString(pVarName, text))
        return false;
    try
    {
        pValue = pConvert(text);
        return true;
    }
    catch (const EConvertError& e)
    {
        // With the handler cleared, a conversion failure is reported only by the false result.
        if (fOnConvertException)
            fOnConvertException(this, pVarName, e);
        pValue = T();
        return false;
    }
}

bool TXMLOptionsReaderWriter::ReadBool(const QString& pVarName, bool& pValue)
{
    return ReadConverted(pVarName, pValue, &TQUORXMLDomElement::TextToBool);
}

bool TXMLOptionsReaderWriter::ReadInteger(const QString& pVarName, int& pValue)
{
    return ReadConverted(pVarName, pValue, &TQUORXMLDomElement::TextToInteger);
}

bool TXMLOptionsReaderWriter::ReadInt64(const QString& pVarName, qint64& pValue)
{
    return ReadConverted(pVarName, pValue, &TQUORXMLDomElement::TextToInt64);
}

bool TXMLOptionsReaderWriter::ReadFloat(const QString& pVarName, double& pValue,
                                        bool pReadFromMetaData)
{
    bool found = false;
    bool failed = false;
    pValue = 0.0;
    if (pReadFromMetaData)
    {
        QString text;
        // From metadata, the value is an attribute of the current section instead of a child
        // element.
        if (TQUORXMLDomElement::GetAttributeText(pVarName, Current(), text))
        {
            try
            {
                pValue = TQUORXMLDomElement::TextToFloat(text);
                found = true;
            }
            catch (const EConvertError& e)
            {
                failed = true;
                if (fOnConvertException)
                    fOnConvertException(this, pVarName, e);
            }
        }
    }
    else
    {
        QString text;
        if (ReadString(pVarName, text))
        {
            try
            {
                pValue = TQUORXMLDomElement::TextToFloat(text);
                found = true;
            }
            catch (const EConvertError& e)
            {
                failed = true;
                if (fOnConvertException)
                    fOnConvertException(this, pVarName, e);
            }
        }
    }
    if (!found)
        pValue = 0.0;
    // Every read of "AppVersion" (in any case) that does not fail conversion updates
    // fLastReadAppVersion. A missing value stores 0.0, and a failed conversion keeps the previous
    // value.
    if (!failed && pVarName.compare(QLatin1String("AppVersion"), Qt::CaseInsensitive) == 0)
        fLastReadAppVersion = pValue;
    return found;
}

bool TXMLOptionsReaderWriter::ReadString(const QString& pVarName, QString& pValue)
{
    return TQUORXMLDomElement::ReadString(pVarName, Current(), fXMLDOMDocument, pValue);
}

bool TXMLOptionsReaderWriter::ReadStrings(QStringList& pStrings)
{
    return TQUORXMLDomElement::ReadStrings(pStrings, Current(), fXMLDOMDocument);
}

void TXMLOptionsReaderWriter::WriteBool(const QString& pVarName, bool pValue)
{
    // Every value type goes through WriteString as text, so all get the same character replacement
    // and the same choice of CDATA.
    WriteString(pVarName, TQUORXMLDomElement::BoolToText(pValue));
}

void TXMLOptionsReaderWriter::WriteInteger(const QString& pVarName, int pValue)
{
    WriteString(pVarName, QString::number(pValue));
}

void TXMLOptionsReaderWriter::WriteInt64(const QString& pVarName, qint64 pValue)
{
    WriteString(pVarName, QString::number(pValue));
}

void TXMLOptionsReaderWriter::WriteFloat(const QString& pVarName, double pValue,
                                         bool pWriteToMetaData)
{
    // Both paths use the same FloatToText, so attribute and element reads parse alike.
    const QString text = TQUORXMLDomElement::FloatToText(pValue);
    if (pWriteToMetaData)
        TQUORXMLDomElement::SetAttributeText(pVarName, Current(), text);
    else
        WriteString(pVarName, text);
}

void TXMLOptionsReaderWriter::WriteString(const QString& pVarName, const QString& pValue)
{
    // An unfit character is stored as '?', so such a value is not read back exactly as it was
    // written.
    const QString value = ReplaceCharactersUnfitForXml(pValue, u'?');
    QDomElement element =
        TQUORXMLDomElement::GetSubNode(pVarName, Current(), fXMLDOMDocument, true);
    // When no child comes back, nothing is written and no error is raised.
    if (element.isNull())
        return;
    if (fUseCDATA)
        TQUORXMLDomElement::AppendCDATASection(value, element, fXMLDOMDocument);
    else
        TQUORXMLDomElement::SetNodeText(value, element, false, fXMLDOMDocument);
}

void TXMLOptionsReaderWriter::WriteStrings(const QStringList& pStrings, const QString& pClassName)
{
    // The section is erased first, so the new list replaces the old items instead of adding to
    // them.
    EraseCurrentSection();
    WriteObjectType(pClassName);
    for (const QString& text : pStrings)
    {
        MoveToChildSection(QStringLiteral("Item"), coAlways);
        // The guard returns to the list section after each item, so the next "Item" becomes a
        // sibling.
        TParentSectionGuard back(*this);
        // The string is written with an empty name while the current section is the "Item"
        // element.
        WriteString(QString(), text);
    }
}

void TXMLOptionsReaderWriter::WriteObjectType(const QString& pType)
{
    TQUORXMLDomElement::SetAttributeText(TypeAttribute(), Current(), pType);
}

QString TXMLOptionsReaderWriter::ReadObjectType()
{
    const QDomElement current = Current();
    // Both a null current section and a missing attribute give "noClassname".
    if (current.isNull() || !current.hasAttribute(TypeAttribute()))
        return NoClassName();
    return current.attribute(TypeAttribute());
}

QString TXMLOptionsReaderWriter::ReadCurrentName()
{
    return Current().nodeName();
}

QByteArray TXMLOptionsReaderWriter::SerializedDocument() const
{
    QString text = TQUORXMLDomElement::SerializeNode(fXMLDOMDocument, fXMLIndent ? 2 : -1, true);
    // The saved file always ends with a line break.
    if (!text.endsWith(u'\n'))
        text += u'\n';
    return text.toUtf8();
}

void TXMLOptionsReaderWriter::EnsureWriteSettings(bool pBackUpIfNeeded)
{
    // The file held open for exclusive use, and with it its lock, is released before anything is
    // written.
    fXMLStream.reset();
    // Without a name or a document there is nothing to save, and no error is raised.
    if (fXMLFileName.isEmpty() || fXMLDOMDocument.isNull())
        return;
    // The options hold account names, IBANs and paths: the file and its copies are the owner's
    // alone, also when an older version left them readable by others.
    if (pBackUpIfNeeded && fNumberOfBackupFiles > 0 &&
        BackupFile(fXMLFileName, fNumberOfBackupFiles) == 0)
        MakeFilePrivate(BackupFileName(fXMLFileName, 0));
    ForceDirectories(AbsoluteFolderOf(fXMLFileName));

    // Written to a temporary file beside the target and renamed over it: a crash while saving
    // leaves the previous file intact.
    QSaveFile file(ApiPath(fXMLFileName));
    QString error;
    if (!file.open(QIODevice::WriteOnly))
        error = file.errorString();
    else
    {
        // Permissions are narrowed on the temporary file before any content is written to it.
        MakeFilePrivate(file.handle());
        const QByteArray content = SerializedDocument();
        // A short write and a failed commit both count as a failed save.
        if (file.write(content) != content.size() || !CommitWhole(file))
            error = file.errorString();
    }
    if (error.isEmpty())
    {
        // The new write time is recorded, so a later SetXMLFileName back to this file does not
        // reload it.
        fXMLFileLastChange = LastWriteTime(fXMLFileName);
        return;
    }
    const QString message =
        QStringLiteral("An error occurred while saving file \"%1\".").arg(fXMLFileName) + error;
    // The constructor's flag decides whether a failed save raises EOSError or is only logged.
    if (fRaiseFileWriteError)
        throw EOSError(message, 29);
    LogWarning(message);
}

QString TXMLOptionsReaderWriter::GetXMLString(bool pLineBreak)
{
    // Only the root's first child node is used, not the root itself and not the nodes after that
    // child.
    const QDomNode first = Root().firstChild();
    return TQUORXMLDomElement::GetNodeMarkup(first, pLineBreak ? 2 : -1);
}

void TXMLOptionsReaderWriter::LogConvertError(const QString& pPropertyName,
                                              const EConvertError& pException)
{
    // The message joins the file name, the conversion error and the property name on separate CRLF
    // lines.
    LogError(QStringLiteral("Error while reading settings form configuration file \"%1\".")
                 .arg(fXMLFileName) +
             QStringLiteral("\r\n") + pException.Message() + QStringLiteral("\r\nProperty name: ") +
             pPropertyName);
}
