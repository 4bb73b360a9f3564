// The options and the current account are process-wide; a test that used them without freeing
// them would otherwise leave them to the end of the process, where the options are saved after
// the file routines' own caches are gone. The program frees them in its shutdown; this program
// frees them when the tests are done.
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"

#include <gtest/gtest.h>

namespace
{
class TFilesTestEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        TCurrentAccount::DestroyInstance();
        TGlobalOptions::DestroyInstance();
    }
};

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new TFilesTestEnvironment);
} // namespace
