// The options and the current account are process-wide; the wizard tests use both, so they are
// freed when the tests are done, before the file routines' own caches are gone.
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"

#include <gtest/gtest.h>

namespace
{
class TImportWizardTestEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        TCurrentAccount::DestroyInstance();
        TGlobalOptions::DestroyInstance();
    }
};

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new TImportWizardTestEnvironment);
} // namespace
