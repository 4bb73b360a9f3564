#pragma once

// SQLite writes each page it saves into its rollback journal as three small writes (the page's
// number, the page, a checksum) and each changed page of the database file as one write of its
// own: a system call each, which costs more than the copy it carries. Marking 100,000 bookings
// writes some 20 MB that way. This layer between SQLite and the system's file access collects
// writes that continue one another in the database file and its journal and hands them on as
// one before anything else is done with the file: a read of what they hold, a sync, a
// truncation, a change of lock, the file's size, closing it. The journal is never behind the
// pages it saves: a database write hands on the journal's collected records first, unless the
// journal was synced since its header was written (synchronous NORMAL or FULL sync it before
// they write any page it saves). A process that dies with writes still collected leaves the
// state of an earlier moment of the same transaction, which the journal restores as before.
namespace TWriteCoalescingVfs
{
// Makes the layer SQLite's default for every connection opened from now on; a later call does
// nothing. False when SQLite refused it (the connections then use SQLite's own access).
bool Install();
// The name the layer is registered under.
const char* Name();
} // namespace TWriteCoalescingVfs
