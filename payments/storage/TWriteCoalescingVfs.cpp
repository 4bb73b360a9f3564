#include "payments/storage/TWriteCoalescingVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace
{
// Dozens of pages per system call; SQLite's own file access writes less than 128 KiB at once.
constexpr int cCollectBytes = 124 * 1024;
constexpr char cJournalSuffix[] = "-journal";

// The system's file access, to which everything is handed on.
sqlite3_vfs* Os()
{
    static sqlite3_vfs* const os = sqlite3_vfs_find(nullptr);
    return os;
}

class TJournals;

struct TFile
{
    enum TKind : unsigned char
    {
        fkOther,
        fkDatabase,
        fkJournal
    };

    sqlite3_file Base; // first, so SQLite's pointer is this object's
    sqlite3_file* Os = nullptr;
    TKind Kind = fkOther;
    // A database that shares memory with other processes (write-ahead log) writes pages that
    // readers may take before any sync; its writes are handed on at once.
    bool Direct = false;
    // The database file this file is or whose journal it is.
    std::string Database;
    // A journal's collected writes are handed on by a write to its database, which may come
    // from another connection's thread.
    std::mutex Lock;
    // Stretches of the file whose writes are collected. Two, as SQLite's writes alternate
    // between the pages of a table it changes and the pages its growth or an index adds at the
    // end of the file.
    struct TRun
    {
        char* Bytes = nullptr;
        sqlite3_int64 Start = 0;
        int Length = 0;

        bool Overlaps(sqlite3_int64 pOffset, int pAmount) const
        {
            return Length > 0 && pOffset < Start + Length && Start < pOffset + pAmount;
        }
    };
    std::array<TRun, 2> Runs;
    // The run to be handed on next when both are taken: the one started earlier.
    size_t Older = 0;
    // A journal synced since its header was last written: the connection syncs its journal
    // before it writes any page the journal saves, so a database write need not hand on the
    // records collected since. Without syncs (synchronous OFF) every database write does. The
    // program sets a connection's synchronous once, when it opens it, never within a transaction.
    bool Synced = false;

    ~TFile()
    {
        for (TRun& run : Runs)
            std::free(run.Bytes);
    }

    static TFile* Of(sqlite3_file* pFile) { return reinterpret_cast<TFile*>(pFile); }

    // The methods below are called with Lock held.
    int HandOn(TRun& pRun)
    {
        if (pRun.Length == 0)
            return SQLITE_OK;
        const int result = Os->pMethods->xWrite(Os, pRun.Bytes, pRun.Length, pRun.Start);
        // Should the write fail, the bytes stay collected: the next attempt writes them again.
        if (result == SQLITE_OK)
            pRun.Length = 0;
        return result;
    }

    // The runs do not overlap, so their order does not matter.
    int HandOn()
    {
        for (TRun& run : Runs)
            if (const int result = HandOn(run); result != SQLITE_OK)
                return result;
        return SQLITE_OK;
    }

    int HandOnOverlapping(sqlite3_int64 pOffset, int pAmount)
    {
        for (TRun& run : Runs)
            if (run.Overlaps(pOffset, pAmount))
                if (const int result = HandOn(run); result != SQLITE_OK)
                    return result;
        return SQLITE_OK;
    }

    // Adds the write to a run it continues; false when there is none, or when the write also
    // covers another run, whose bytes must then reach the system first.
    bool Continue(const void* pData, int pAmount, sqlite3_int64 pOffset)
    {
        for (const TRun& run : Runs)
            if (run.Overlaps(pOffset, pAmount))
                return false;
        for (TRun& run : Runs)
            if (run.Length > 0 && pOffset == run.Start + run.Length &&
                run.Length + pAmount <= cCollectBytes)
            {
                std::memcpy(run.Bytes + run.Length, pData, size_t(pAmount));
                run.Length += pAmount;
                return true;
            }
        return false;
    }

    // A run for a write that continues none: a free one, or the older one handed on first.
    // Null when the older one could not be handed on (pResult) or no memory was left.
    TRun* Free(int& pResult)
    {
        pResult = SQLITE_OK;
        for (size_t i = 0; i < Runs.size(); ++i)
            if (Runs[i].Length == 0)
            {
                Older = (i + 1) % Runs.size();
                return Allocated(Runs[i]);
            }
        TRun& older = Runs[Older];
        if ((pResult = HandOn(older)) != SQLITE_OK)
            return nullptr;
        Older = (Older + 1) % Runs.size();
        return Allocated(older);
    }

    static TRun* Allocated(TRun& pRun)
    {
        if (!pRun.Bytes)
            pRun.Bytes = static_cast<char*>(std::malloc(cCollectBytes));
        return pRun.Bytes ? &pRun : nullptr;
    }

    int HandOnLocked()
    {
        std::lock_guard lock(Lock);
        return HandOn();
    }
};

// The open journals, so that a database's writes can hand on its journal's writes first.
class TJournals
{
public:
    void Add(TFile* pJournal)
    {
        std::lock_guard lock(fLock);
        fOpen.push_back(pJournal);
    }

    void Remove(TFile* pJournal)
    {
        std::lock_guard lock(fLock);
        fOpen.erase(std::remove(fOpen.begin(), fOpen.end(), pJournal), fOpen.end());
    }

    // pUnsyncedOnly: only journals not synced since their header was written.
    int HandOnFor(const std::string& pDatabase, bool pUnsyncedOnly = false)
    {
        std::lock_guard lock(fLock);
        for (TFile* journal : fOpen)
            if (journal->Database == pDatabase)
            {
                std::lock_guard journalLock(journal->Lock);
                if (pUnsyncedOnly && journal->Synced)
                    continue;
                if (const int result = journal->HandOn(); result != SQLITE_OK)
                    return result;
            }
        return SQLITE_OK;
    }

private:
    std::mutex fLock;
    std::vector<TFile*> fOpen;
};

// Never destroyed: SQLite may close files while the program exits.
TJournals& Journals()
{
    static auto* const journals = new TJournals;
    return *journals;
}

// Everything a database file's writes must follow: its journal's writes, then its own.
int HandOnAll(TFile* pFile)
{
    if (pFile->Kind == TFile::fkDatabase)
        if (const int result = Journals().HandOnFor(pFile->Database); result != SQLITE_OK)
            return result;
    return pFile->HandOnLocked();
}

int Close(sqlite3_file* pFile)
{
    TFile* file = TFile::Of(pFile);
    const int handedOn = HandOnAll(file);
    if (file->Kind == TFile::fkJournal)
        Journals().Remove(file);
    const int closed = file->Os->pMethods->xClose(file->Os);
    file->~TFile();
    return handedOn != SQLITE_OK ? handedOn : closed;
}

int Read(sqlite3_file* pFile, void* pBuffer, int pAmount, sqlite3_int64 pOffset)
{
    TFile* file = TFile::Of(pFile);
    std::lock_guard lock(file->Lock);
    if (const int result = file->HandOnOverlapping(pOffset, pAmount); result != SQLITE_OK)
        return result;
    const int result = file->Os->pMethods->xRead(file->Os, pBuffer, pAmount, pOffset);
    // Past the end of the file as the system has it, a run further on would have made the file
    // longer, and the gap reads as zeros.
    if (result != SQLITE_IOERR_SHORT_READ ||
        std::all_of(file->Runs.begin(), file->Runs.end(),
                    [](const TFile::TRun& pRun) { return pRun.Length == 0; }))
        return result;
    if (const int handedOn = file->HandOn(); handedOn != SQLITE_OK)
        return handedOn;
    return file->Os->pMethods->xRead(file->Os, pBuffer, pAmount, pOffset);
}

int Write(sqlite3_file* pFile, const void* pData, int pAmount, sqlite3_int64 pOffset)
{
    TFile* file = TFile::Of(pFile);
    if (file->Kind == TFile::fkOther)
        return file->Os->pMethods->xWrite(file->Os, pData, pAmount, pOffset);
    // Whatever the connection's syncs, the journal reaches the system before the pages it saves.
    if (file->Kind == TFile::fkDatabase)
        if (const int result = Journals().HandOnFor(file->Database, true); result != SQLITE_OK)
            return result;
    std::lock_guard lock(file->Lock);
    // A header at the start begins a new journal, whose records are not synced yet.
    if (file->Kind == TFile::fkJournal && pOffset == 0)
        file->Synced = false;
    if (file->Continue(pData, pAmount, pOffset))
        return SQLITE_OK;
    // What the write covers goes to the system before it, so the later bytes stay on top.
    if (const int result = file->HandOnOverlapping(pOffset, pAmount); result != SQLITE_OK)
        return result;
    if (file->Direct || pAmount >= cCollectBytes)
        return file->Os->pMethods->xWrite(file->Os, pData, pAmount, pOffset);
    int result = SQLITE_OK;
    TFile::TRun* run = file->Free(result);
    if (result != SQLITE_OK)
        return result;
    if (!run)
        return file->Os->pMethods->xWrite(file->Os, pData, pAmount, pOffset);
    std::memcpy(run->Bytes, pData, size_t(pAmount));
    run->Start = pOffset;
    run->Length = pAmount;
    return SQLITE_OK;
}

int Truncate(sqlite3_file* pFile, sqlite3_int64 pSize)
{
    TFile* file = TFile::Of(pFile);
    if (const int result = HandOnAll(file); result != SQLITE_OK)
        return result;
    {
        std::lock_guard lock(file->Lock);
        file->Synced = false;
    }
    return file->Os->pMethods->xTruncate(file->Os, pSize);
}

int Sync(sqlite3_file* pFile, int pFlags)
{
    TFile* file = TFile::Of(pFile);
    // Held throughout, so no record is collected between handing on and the sync.
    std::lock_guard lock(file->Lock);
    if (file->Kind == TFile::fkDatabase)
        if (const int result = Journals().HandOnFor(file->Database); result != SQLITE_OK)
            return result;
    if (const int result = file->HandOn(); result != SQLITE_OK)
        return result;
    const int result = file->Os->pMethods->xSync(file->Os, pFlags);
    if (result == SQLITE_OK && file->Kind == TFile::fkJournal)
        file->Synced = true;
    return result;
}

int FileSize(sqlite3_file* pFile, sqlite3_int64* pSize)
{
    TFile* file = TFile::Of(pFile);
    if (const int result = HandOnAll(file); result != SQLITE_OK)
        return result;
    return file->Os->pMethods->xFileSize(file->Os, pSize);
}

// Another process sees the file once a lock changes, so it sees everything written before.
int Lock(sqlite3_file* pFile, int pLevel)
{
    TFile* file = TFile::Of(pFile);
    if (const int result = HandOnAll(file); result != SQLITE_OK)
        return result;
    return file->Os->pMethods->xLock(file->Os, pLevel);
}

int Unlock(sqlite3_file* pFile, int pLevel)
{
    TFile* file = TFile::Of(pFile);
    if (const int result = HandOnAll(file); result != SQLITE_OK)
        return result;
    return file->Os->pMethods->xUnlock(file->Os, pLevel);
}

int CheckReservedLock(sqlite3_file* pFile, int* pReserved)
{
    TFile* file = TFile::Of(pFile);
    return file->Os->pMethods->xCheckReservedLock(file->Os, pReserved);
}

int FileControl(sqlite3_file* pFile, int pOperation, void* pArgument)
{
    TFile* file = TFile::Of(pFile);
    if (const int result = HandOnAll(file); result != SQLITE_OK)
        return result;
    return file->Os->pMethods->xFileControl(file->Os, pOperation, pArgument);
}

int SectorSize(sqlite3_file* pFile)
{
    TFile* file = TFile::Of(pFile);
    return file->Os->pMethods->xSectorSize(file->Os);
}

int DeviceCharacteristics(sqlite3_file* pFile)
{
    TFile* file = TFile::Of(pFile);
    return file->Os->pMethods->xDeviceCharacteristics(file->Os);
}

int ShmMap(sqlite3_file* pFile, int pRegion, int pSize, int pExtend, void volatile** pAddress)
{
    TFile* file = TFile::Of(pFile);
    {
        std::lock_guard lock(file->Lock);
        file->Direct = true;
    }
    if (const int result = HandOnAll(file); result != SQLITE_OK)
        return result;
    return file->Os->pMethods->xShmMap(file->Os, pRegion, pSize, pExtend, pAddress);
}

int ShmLock(sqlite3_file* pFile, int pOffset, int pCount, int pFlags)
{
    TFile* file = TFile::Of(pFile);
    if (const int result = HandOnAll(file); result != SQLITE_OK)
        return result;
    return file->Os->pMethods->xShmLock(file->Os, pOffset, pCount, pFlags);
}

void ShmBarrier(sqlite3_file* pFile)
{
    TFile* file = TFile::Of(pFile);
    HandOnAll(file);
    file->Os->pMethods->xShmBarrier(file->Os);
}

int ShmUnmap(sqlite3_file* pFile, int pDelete)
{
    TFile* file = TFile::Of(pFile);
    if (const int result = HandOnAll(file); result != SQLITE_OK)
        return result;
    return file->Os->pMethods->xShmUnmap(file->Os, pDelete);
}

int Fetch(sqlite3_file* pFile, sqlite3_int64 pOffset, int pAmount, void** pPage)
{
    TFile* file = TFile::Of(pFile);
    if (const int result = HandOnAll(file); result != SQLITE_OK)
        return result;
    return file->Os->pMethods->xFetch(file->Os, pOffset, pAmount, pPage);
}

int Unfetch(sqlite3_file* pFile, sqlite3_int64 pOffset, void* pPage)
{
    TFile* file = TFile::Of(pFile);
    return file->Os->pMethods->xUnfetch(file->Os, pOffset, pPage);
}

// One table per version of the methods, so the layer offers what the system's file offers.
const std::array<sqlite3_io_methods, 3>& Methods()
{
    static const std::array<sqlite3_io_methods, 3> methods = [] {
        std::array<sqlite3_io_methods, 3> tables{};
        for (int version = 1; version <= 3; ++version)
        {
            sqlite3_io_methods& table = tables[version - 1];
            table.iVersion = version;
            table.xClose = Close;
            table.xRead = Read;
            table.xWrite = Write;
            table.xTruncate = Truncate;
            table.xSync = Sync;
            table.xFileSize = FileSize;
            table.xLock = Lock;
            table.xUnlock = Unlock;
            table.xCheckReservedLock = CheckReservedLock;
            table.xFileControl = FileControl;
            table.xSectorSize = SectorSize;
            table.xDeviceCharacteristics = DeviceCharacteristics;
            if (version >= 2)
            {
                table.xShmMap = ShmMap;
                table.xShmLock = ShmLock;
                table.xShmBarrier = ShmBarrier;
                table.xShmUnmap = ShmUnmap;
            }
            if (version >= 3)
            {
                table.xFetch = Fetch;
                table.xUnfetch = Unfetch;
            }
        }
        return tables;
    }();
    return methods;
}

constexpr int OsFileOffset()
{
    return int((sizeof(TFile) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
               alignof(std::max_align_t));
}

int Open(sqlite3_vfs*, sqlite3_filename pName, sqlite3_file* pFile, int pFlags, int* pOutFlags)
{
    auto* file = new (pFile) TFile;
    file->Base.pMethods = nullptr;
    file->Os = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(pFile) + OsFileOffset());
    file->Os->pMethods = nullptr;
    const int result = Os()->xOpen(Os(), pName, file->Os, pFlags, pOutFlags);
    if (result != SQLITE_OK || !file->Os->pMethods)
    {
        if (file->Os->pMethods)
            file->Os->pMethods->xClose(file->Os);
        file->~TFile();
        pFile->pMethods = nullptr;
        return result != SQLITE_OK ? result : SQLITE_CANTOPEN;
    }
    try
    {
        const std::string name = pName ? std::string(pName) : std::string();
        if ((pFlags & SQLITE_OPEN_MAIN_DB) && !name.empty())
        {
            file->Database = name;
            file->Kind = TFile::fkDatabase;
        }
        else if ((pFlags & SQLITE_OPEN_MAIN_JOURNAL) && name.ends_with(cJournalSuffix))
        {
            file->Database = name.substr(0, name.size() - (sizeof cJournalSuffix - 1));
            Journals().Add(file);
            file->Kind = TFile::fkJournal;
        }
    }
    catch (const std::bad_alloc&)
    {
        // Without its name the file is handed on as it comes, which is what SQLite alone does.
        file->Kind = TFile::fkOther;
    }
    const int version = std::clamp(file->Os->pMethods->iVersion, 1, 3);
    file->Base.pMethods = &Methods()[size_t(version - 1)];
    return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* pName, int pSyncDirectory)
{
    return Os()->xDelete(Os(), pName, pSyncDirectory);
}

int Access(sqlite3_vfs*, const char* pName, int pFlags, int* pResult)
{
    return Os()->xAccess(Os(), pName, pFlags, pResult);
}

int FullPathname(sqlite3_vfs*, const char* pName, int pSize, char* pOut)
{
    return Os()->xFullPathname(Os(), pName, pSize, pOut);
}

void* DlOpen(sqlite3_vfs*, const char* pName)
{
    return Os()->xDlOpen(Os(), pName);
}

void DlError(sqlite3_vfs*, int pSize, char* pMessage)
{
    Os()->xDlError(Os(), pSize, pMessage);
}

void (*DlSym(sqlite3_vfs*, void* pHandle, const char* pSymbol))(void)
{
    return Os()->xDlSym(Os(), pHandle, pSymbol);
}

void DlClose(sqlite3_vfs*, void* pHandle)
{
    Os()->xDlClose(Os(), pHandle);
}

int Randomness(sqlite3_vfs*, int pSize, char* pOut)
{
    return Os()->xRandomness(Os(), pSize, pOut);
}

int Sleep(sqlite3_vfs*, int pMicroseconds)
{
    return Os()->xSleep(Os(), pMicroseconds);
}

int CurrentTime(sqlite3_vfs*, double* pTime)
{
    return Os()->xCurrentTime(Os(), pTime);
}

int GetLastError(sqlite3_vfs*, int pSize, char* pMessage)
{
    return Os()->xGetLastError ? Os()->xGetLastError(Os(), pSize, pMessage) : 0;
}

int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* pTime)
{
    return Os()->xCurrentTimeInt64(Os(), pTime);
}

int SetSystemCall(sqlite3_vfs*, const char* pName, sqlite3_syscall_ptr pCall)
{
    return Os()->xSetSystemCall(Os(), pName, pCall);
}

sqlite3_syscall_ptr GetSystemCall(sqlite3_vfs*, const char* pName)
{
    return Os()->xGetSystemCall(Os(), pName);
}

const char* NextSystemCall(sqlite3_vfs*, const char* pName)
{
    return Os()->xNextSystemCall(Os(), pName);
}

bool Register()
{
    sqlite3_vfs* const os = Os();
    if (!os)
        return false;
    static sqlite3_vfs layer{};
    layer.iVersion = std::min(os->iVersion, 3);
    layer.szOsFile = OsFileOffset() + os->szOsFile;
    layer.mxPathname = os->mxPathname;
    layer.zName = TWriteCoalescingVfs::Name();
    layer.xOpen = Open;
    layer.xDelete = Delete;
    layer.xAccess = Access;
    layer.xFullPathname = FullPathname;
    layer.xDlOpen = DlOpen;
    layer.xDlError = DlError;
    layer.xDlSym = DlSym;
    layer.xDlClose = DlClose;
    layer.xRandomness = Randomness;
    layer.xSleep = Sleep;
    layer.xCurrentTime = CurrentTime;
    layer.xGetLastError = GetLastError;
    if (layer.iVersion >= 2)
        layer.xCurrentTimeInt64 = CurrentTimeInt64;
    if (layer.iVersion >= 3)
    {
        layer.xSetSystemCall = SetSystemCall;
        layer.xGetSystemCall = GetSystemCall;
        layer.xNextSystemCall = NextSystemCall;
    }
    return sqlite3_vfs_register(&layer, 1) == SQLITE_OK;
}
} // namespace

namespace TWriteCoalescingVfs
{
bool Install()
{
    static const bool installed = Register();
    return installed;
}

const char* Name()
{
    return "remitra-coalescing";
}
} // namespace TWriteCoalescingVfs
