/*
 * Checks share enumeration against the Samba server that the fixture provides at fAddress, and the
 * error raised when a server stays silent. The first test walks a TShareEnumerator with Next and
 * checks each share's name, full path, hidden attribute and display name, where the expectation
 * for the display name depends on f445. The second test points the enumerator at SilentAddress and
 * expects the first Next to throw an EOSError that names the address.
 */
#include "core/errors/Exceptions.h"
#include "system/network/NetworkEnumerators.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/SambaServerFixture.h"

#include <gtest/gtest.h>

namespace
{
using SambaTest::SilentAddress;

class SambaServerTest : public SambaServerFixture
{
};

TEST_F(SambaServerTest, SharesOfAnotherServer)
{
    // The server is given in backslash form, but GetFullPath is expected in slash form: server srv
    // and share Daten give "//srv/Daten".
    TShareEnumerator shares(QStringLiteral("\\\\") + fAddress);
    QStringList names;
    QStringList hidden;
    while (shares.Next())
    {
        names.append(shares.GetObjectName());
        EXPECT_EQ(shares.GetFullPath(), QStringLiteral("//") + fAddress + u'/' + names.last());
        if (shares.GetAttributes() & FileAttribute::cHidden)
            hidden.append(names.last());
        // The folder comes with the names and folders of port 445 only.
        if (names.last() == u"Daten")
        {
            // An empty display name is expected exactly when f445 is false.
            EXPECT_EQ(shares.GetDisplayName().isEmpty(), !f445)
                << shares.GetDisplayName().toStdString();
        }
    }
    // Sorting makes the comparison independent of the order in which shares arrive.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Daten", "Verborgen$"})); // IPC$ is never listed
    EXPECT_EQ(hidden, QStringList{"Verborgen$"});
}

TEST(SambaClient, AServerThatDoesNotAnswer)
{
    // Points the Kerberos credential cache at a file that does not exist, so no cached ticket is
    // available for the attempt.
    TEnvironmentVariable noTicket("KRB5CCNAME", "FILE:/nonexistent/krb5cc");
    TShareEnumerator shares(SilentAddress());
    try
    {
        // Construction happens outside the try, so the failure is expected from the first Next.
        shares.Next();
        ADD_FAILURE() << "no exception";
    }
    catch (const EOSError& e)
    {
        EXPECT_NE(e.ErrorCode(), 0u);
        EXPECT_TRUE(e.Message().contains(SilentAddress())) << e.Message().toStdString();
    }
}
} // namespace
