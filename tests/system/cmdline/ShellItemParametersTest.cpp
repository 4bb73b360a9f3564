// A parameter that names a shell item reaches the parser's item event through the namespace the
// system library installs.
#include "core/cmdline/TQuorCommandLineParser.h"

#include "system/shell/IItemIdList.h"
#include "tests/core/cmdline/CommandLineTestSupport.h"

#include <QTemporaryDir>

namespace
{
class ParserEvents : public TCommandLineFixture
{
};

TEST_F(ParserEvents, ShellItemsGoToTheirEventWhenNoFolderEventTakesThem)
{
    QTemporaryDir dir;
    SetArguments({dir.path(), "missing.xml"});
    const auto parser = TQuorCommandLineParser::GetInstance();
    QStringList seen;
    parser->SetOnItemIdListFound(
        [&](const QString&, int i, const std::shared_ptr<IItemIdList>& pItemIdList) {
            seen << QStringLiteral("item%1=").arg(i) + pItemIdList->Path();
        });
    parser->SetOnParameterNotKnown(
        [&](const QString&, int i) { seen << QStringLiteral("unknown%1").arg(i); });

    parser->FireMoment(tmCreate);
    EXPECT_EQ(seen,
              QStringList({QStringLiteral("item1=") + dir.path(), QStringLiteral("unknown2")}));
}
} // namespace
